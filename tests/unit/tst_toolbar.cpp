/*
 * Checks the toolbar's table and what its keys do in a program running on a fake platform. The
 * table tests compare each button's texts and resolve its key to a command. The others start a
 * session with two documents, run a command for one document or for none, and compare texts,
 * selections, recorded calls and the platform log with their state before. This shows both that
 * the right thing happened and that nothing else did.
 */
#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/commands/CommandTable.h"
#include "core/commands/TableText.h"
#include "core/editing/TagTable.h"

#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

const QStringList tagKeys {"H1", "H2", "H3", "B1", "I1", "C1", "M1", "HL1",
                           "OL", "LI", "HR", "BO", "IT", "BR", "MA", "NE"};

// A started program with two documents, the second one active.
struct Session
{
    FakePlatform fake;
    // Members are built in the order of declaration, and the program takes its platform from the
    // fake, so the fake must stay declared first. It is also destroyed last.
    Program program {fake.platform()};

    Session()
    {
        // Start-up opens the first document, so the single call after it brings the count to two.
        program.startUp();
        program.newDocument();
    }
    FakeDocument &first() { return *fake.document(0); }
    FakeDocument &second() { return *fake.document(1); }
};

// What a toolbar press could change, to compare before and after.
struct Snapshot
{
    // The four lists run in step: the same index in each belongs to the same document.
    QList<QByteArray> texts;
    QList<qsizetype> starts;
    QList<qsizetype> lengths;
    QList<QStringList> calls;
    QStringList log;
    int exits;
    qsizetype messages;

    // Holds copies, so a snapshot keeps the old state while the session moves on. Of the messages
    // only the number is kept.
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

// A failed QCOMPARE returns from this function only, not from the test that called it, so the call
// belongs at the end of a test.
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
    void commandWithoutItsDocumentChangesNothing_data();
    void commandWithoutItsDocumentChangesNothing();
    void fileCommandRunsItsOwnAction_data();
    void fileCommandRunsItsOwnAction();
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

    // The rows stand in toolbar order and the position is part of the check, so moving a button
    // means moving its row. Caption and key can differ: "Clear" has the key "NE".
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
        // The index in front keeps the row names distinct and shows the position, as in "1 Clear".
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

    const std::span<const ToolbarButton> buttons = CommandTable::toolbar();
    // The size is checked first because indexing a span has no bounds check.
    QCOMPARE(buttons.size(), std::size_t(20));
    const ToolbarButton &button = buttons[std::size_t(index)];
    QCOMPARE(TableText::toString(button.caption), caption);
    QCOMPARE(TableText::toString(button.key), key);
    QCOMPARE(TableText::toString(button.toolTip), toolTip);
    // Checks only whether the button has a picture, not which one.
    QCOMPARE(button.picture != ToolbarButton::Picture::None, picture);
}

void ToolbarTest::everyKeyRunsItsCommand()
{
    using File = Command::File;
    // File::New is absent because no toolbar button runs it. A toolbar key that is not listed here
    // must be a tag key.
    const QHash<QString, File> files {{"Open", File::Open}, {"Save", File::Save},
                                      {"Print", File::Print}, {"Exit", File::Exit}};
    QStringList tagsReached;
    QSet<Command::Tag> rowsReached;
    for (const ToolbarButton &button : CommandTable::toolbar()) {
        const QString key = TableText::toString(button.key);
        const std::optional<Command> command = CommandTable::forKey(key);
        // Must come before the next line, which dereferences the optional.
        QVERIFY2(command, qPrintable(key));
        QVERIFY2(*command == button.command, qPrintable(key));
        if (files.contains(key)) {
            // A command is either a file command or a tag, so the other accessor has to be empty;
            // the branch below checks the reverse.
            QVERIFY2(!command->tag(), qPrintable(key));
            QVERIFY2(command->file() == files.value(key), qPrintable(key));
        } else {
            QVERIFY2(!command->file(), qPrintable(key));
            QVERIFY2(command->tag(), qPrintable(key));
            QVERIFY2(TagTable::command(*command->tag()).tag == *command->tag(), qPrintable(key));
            rowsReached << *command->tag();
            tagsReached << key;
        }
    }
    // Sorted because the toolbar has another order than the key list. As a list it keeps
    // duplicates, so a key on two buttons would fail.
    tagsReached.sort();
    QStringList expected = tagKeys;
    expected.sort();
    QCOMPARE(tagsReached, expected);
    // The set drops repeated tags, so equal sizes mean that the buttons between them reach as many
    // different tags as the table has rows.
    QCOMPARE(rowsReached.size(), qsizetype(TagTable::commands().size()));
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
    // The button with this caption has the key "BO"; captions are not looked up.
    QTest::newRow("a caption, not a key") << "Bold";
    QTest::newRow("another caption") << "Clear";
}

void ToolbarTest::unknownKeys()
{
    QFETCH(QString, key);
    QVERIFY(!CommandTable::forKey(key));
}

void ToolbarTest::commandWithoutItsDocumentChangesNothing_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : tagKeys + QStringList {"Save", "Print"})
        QTest::newRow(qPrintable(key)) << key;
}

void ToolbarTest::commandWithoutItsDocumentChangesNothing()
{
    QFETCH(QString, key);

    // Only a document window has these; from the frame's own menu they would have nothing to work on.
    Session s;
    // Selected in the active document and before the snapshot: a command that fell back on the
    // active document would show up as a change, while the selecting itself does not.
    s.second().area.select(66, 3);
    const Snapshot before(s);
    s.program.run(*CommandTable::forKey(key), nullptr);
    compare(before, Snapshot(s));
}

void ToolbarTest::fileCommandRunsItsOwnAction_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("fromDocument");
    QTest::addColumn<QString>("mark");

    using File = Command::File;
    // The session already has two documents, so the new one is logged as the third.
    QTest::newRow("New, from the frame") << int(File::New) << false << "create 3";
    QTest::newRow("Open, from the frame") << int(File::Open) << false << "open dialog";
    QTest::newRow("Exit, from the frame") << int(File::Exit) << false << "exit";
    QTest::newRow("Open, from a document") << int(File::Open) << true << "open dialog";
    QTest::newRow("Save") << int(File::Save) << true << "save dialog";
    QTest::newRow("Print") << int(File::Print) << true << "print dialog";
    QTest::newRow("Exit, from a document") << int(File::Exit) << true << "exit";
}

void ToolbarTest::fileCommandRunsItsOwnAction()
{
    QFETCH(int, command);
    QFETCH(bool, fromDocument);
    QFETCH(QString, mark);

    // The mark each file command leaves in the fakes' log: its own, and no other command's.
    const QStringList marks {"create 3", "open dialog", "save dialog", "print dialog", "exit"};
    Session s;
    // Starting the session writes to the log too, so only entries after this point count as the
    // command's.
    const qsizetype logged = s.fake.log.entries.size();
    s.program.run(Command::File(command), fromDocument ? &s.first() : nullptr);
    const QStringList added = s.fake.log.entries.mid(logged);
    for (const QString &other : marks) {
        const bool left = std::any_of(added.begin(), added.end(), [&other](const QString &e) { return e.startsWith(other); });
        // Checks both directions at once: the command's own mark must be there and the four others
        // must not. For Save, "save dialog" has to appear, and "exit" or "print dialog" fails the
        // row.
        QVERIFY2(left == (other == mark), qPrintable(other + QStringLiteral(" in: ") + added.join(QStringLiteral(" | "))));
    }
}

void ToolbarTest::exitEndsTheProgram()
{
    Session s;
    const QByteArray text = s.second().area.text();
    s.program.run(Command::File::Exit, &s.second());
    QCOMPARE(s.fake.process.exits, 1);
    QCOMPARE(s.second().area.text(), text);
    // One saved text serves for both because new documents start out with the same text.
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
    // Without this the test would prove nothing: a command sent to the active document would then
    // reach the right one by accident.
    QCOMPARE(s.fake.frame.activeDocument(), &s.second());
    s.first().area.select(58, 6);
    const Snapshot before(s);
    s.program.run(*CommandTable::forKey(key), &s.first());

    // Also holds for "NE", which empties the document, since a new document starts with some text.
    QVERIFY(s.first().area.text() != before.texts[0]);
    QVERIFY(s.first().area.hasFocus);
    QCOMPARE(s.second().area.text(), before.texts[1]);
    // Equal call lists mean that the other document was not even refreshed or given the focus.
    QCOMPARE(s.second().area.calls, before.calls[1]);
    QVERIFY(!s.second().area.hasFocus);
    // Beyond its own text area's caret, a tag command uses nothing of the platform.
    QCOMPARE(s.fake.log.entries.mid(0, before.log.size()), before.log);
    // The entries before the press were just found unchanged, so everything from that position on
    // was added by the command.
    for (const QString &entry : s.fake.log.entries.mid(before.log.size()))
        QVERIFY2(entry.startsWith(QLatin1StringView("caret ")), qPrintable(entry));
}

QTEST_GUILESS_MAIN(ToolbarTest)
#include "tst_toolbar.moc"
