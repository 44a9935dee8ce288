#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/editing/TableText.h"
#include "core/editing/TagTable.h"
#include "core/editing/ToolbarTable.h"

#include <QTest>

namespace {

const QStringList tagKeys {"H1", "H2", "H3", "B1", "I1", "C1", "M1", "HL1",
                           "OL", "LI", "HR", "BO", "IT", "BR", "MA", "NE"};

// A started program with two documents, the second one active.
struct Session
{
    FakePlatform fake;
    Program program {fake.platform()};

    Session()
    {
        program.startUp();
        program.newDocument();
    }
    FakeDocument &first() { return *fake.document(0); }
    FakeDocument &second() { return *fake.document(1); }
};

// What a toolbar press could change, to compare before and after.
struct Snapshot
{
    QList<QByteArray> texts;
    QList<qsizetype> starts;
    QList<qsizetype> lengths;
    QList<QStringList> calls;
    QStringList log;
    int exits;
    qsizetype messages;

    explicit Snapshot(Session &s) : log(s.fake.log.entries), exits(s.fake.process.exits),
                                    messages(s.fake.messages.shown.size())
    {
        for (const auto &document : s.fake.frame.documents) {
            texts << document->area.text();
            starts << document->area.selStart();
            lengths << document->area.selLength();
            calls << document->area.calls;
        }
    }
};

void compare(const Snapshot &before, const Snapshot &after)
{
    QCOMPARE(after.texts, before.texts);
    QCOMPARE(after.starts, before.starts);
    QCOMPARE(after.lengths, before.lengths);
    QCOMPARE(after.calls, before.calls);
    QCOMPARE(after.log, before.log);
    QCOMPARE(after.exits, before.exits);
    QCOMPARE(after.messages, before.messages);
}

} // namespace

class ToolbarTest : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
    void everyKeyRunsItsCommand();
    void unknownKeys_data();
    void unknownKeys();
    void unknownKeyChangesNothing_data();
    void unknownKeyChangesNothing();
    void exitEndsTheProgram();
    void tagKeyEditsOnlyItsDocument_data();
    void tagKeyEditsOnlyItsDocument();
};

void ToolbarTest::buttons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("picture");

    const struct { const char *caption, *key, *toolTip; bool picture; } rows[] = {
        {"Open", "Open", "Open Existing File", true},
        {"Clear", "NE", "Clear The Screen", false},
        {"Save", "Save", "Save Current File", true},
        {"Exit", "Exit", "Get Me Outta Here", true},
        {"Print", "Print", "", true},
        {"H1", "H1", "Size 1 Heading", false},
        {"H2", "H2", "Size 2 Heading Text", false},
        {"H3", "H3", "Size 3 Heading Text", false},
        {"Button", "B1", "Place Command Button On Page", false},
        {"Image", "I1", "Place Image On Page", false},
        {"Center", "C1", "Center The Selected Text Or Item", false},
        {"Marq", "M1", "Marquee For Use With Internet Explorer", false},
        {"Link", "HL1", "Insert A Hyperlink", false},
        {"List", "OL", "Begin An Ordered List", false},
        {"Item", "LI", "List An Item In An Ordered List", false},
        {"HRule", "HR", "Insert A Horizontal Rule", false},
        {"Bold", "BO", "Make Selected Text Bold", false},
        {"Italic", "IT", "Italicize Selected Text", false},
        {"Break", "BR", "Insert A Line Break", false},
        {"MailTo", "MA", "Insert A MailTo Link", false},
    };
    int index = 0;
    for (const auto &row : rows) {
        QTest::addRow("%d %s", index, row.caption)
            << index << row.caption << row.key << row.toolTip << row.picture;
        ++index;
    }
}

void ToolbarTest::buttons()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QFETCH(QString, toolTip);
    QFETCH(bool, picture);

    const std::span<const ToolbarButton> buttons = ToolbarTable::buttons();
    QCOMPARE(buttons.size(), std::size_t(20));
    const ToolbarButton &button = buttons[std::size_t(index)];
    QCOMPARE(TableText::toString(button.caption), caption);
    QCOMPARE(TableText::toString(button.key), key);
    QCOMPARE(TableText::toString(button.toolTip), toolTip);
    QCOMPARE(button.picture != ToolbarButton::Picture::None, picture);
}

void ToolbarTest::everyKeyRunsItsCommand()
{
    using File = ToolbarCommand::File;
    const QHash<QString, File> files {{"Open", File::Open}, {"Save", File::Save},
                                      {"Print", File::Print}, {"Exit", File::Exit}};
    QStringList tagsReached;
    for (const ToolbarButton &button : ToolbarTable::buttons()) {
        const QString key = TableText::toString(button.key);
        const std::optional<ToolbarCommand> command = ToolbarTable::commandForKey(key);
        QVERIFY2(command, qPrintable(key));
        if (files.contains(key)) {
            QCOMPARE(command->tag, nullptr);
            QVERIFY2(command->file == files.value(key), qPrintable(key));
        } else {
            QVERIFY2(!command->file, qPrintable(key));
            QVERIFY2(command->tag, qPrintable(key));
            QCOMPARE(TableText::toString(command->tag->key), key);
            tagsReached << key;
        }
    }
    tagsReached.sort();
    QStringList expected = tagKeys;
    expected.sort();
    QCOMPARE(tagsReached, expected);
}

void ToolbarTest::unknownKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("lower-case tag") << "h1";
    QTest::newRow("leading space") << " H1";
    QTest::newRow("trailing space") << "H1 ";
    QTest::newRow("empty") << "";
    QTest::newRow("lower-case exit") << "exit";
    QTest::newRow("upper-case exit") << "EXIT";
    QTest::newRow("a caption, not a key") << "Bold";
    QTest::newRow("another caption") << "Clear";
}

void ToolbarTest::unknownKeys()
{
    QFETCH(QString, key);
    QVERIFY(!ToolbarTable::commandForKey(key));
}

void ToolbarTest::unknownKeyChangesNothing_data()
{
    unknownKeys_data();
}

void ToolbarTest::unknownKeyChangesNothing()
{
    QFETCH(QString, key);

    Session s;
    s.second().area.select(66, 3);
    const Snapshot before(s);
    s.program.toolbarButton(s.second(), key);
    compare(before, Snapshot(s));
}

void ToolbarTest::exitEndsTheProgram()
{
    Session s;
    const QByteArray text = s.second().area.text();
    s.program.toolbarButton(s.second(), QStringLiteral("Exit"));
    QCOMPARE(s.fake.process.exits, 1);
    QCOMPARE(s.second().area.text(), text);
    QCOMPARE(s.first().area.text(), text);
}

void ToolbarTest::tagKeyEditsOnlyItsDocument_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : tagKeys)
        QTest::newRow(qPrintable(key)) << key;
}

void ToolbarTest::tagKeyEditsOnlyItsDocument()
{
    QFETCH(QString, key);

    // The pressed document is not the active one, so the command must go to the document given.
    Session s;
    QCOMPARE(s.fake.frame.activeDocument(), &s.second());
    s.first().area.select(58, 6);
    const Snapshot before(s);
    s.program.toolbarButton(s.first(), key);

    QVERIFY(s.first().area.text() != before.texts[0]);
    QVERIFY(s.first().area.hasFocus);
    QCOMPARE(s.second().area.text(), before.texts[1]);
    QCOMPARE(s.second().area.calls, before.calls[1]);
    QVERIFY(!s.second().area.hasFocus);
    // Beyond its own text area's caret, a tag command uses nothing of the platform.
    QCOMPARE(s.fake.log.entries.mid(0, before.log.size()), before.log);
    for (const QString &entry : s.fake.log.entries.mid(before.log.size()))
        QVERIFY2(entry.startsWith(QLatin1StringView("caret ")), qPrintable(entry));
}

QTEST_GUILESS_MAIN(ToolbarTest)
#include "tst_toolbar.moc"
