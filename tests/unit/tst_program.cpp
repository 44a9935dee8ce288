/*
 * Checks how an application object starts up, creates and numbers document windows, reacts to
 * resizing and asks about unsaved changes on exit, with fakes in place of the desktop. A Session
 * wires a Program to one FakePlatform, whose parts report to a shared log, so the tests can
 * compare the order of effects as well as the resulting state. Document numbers start at 1, while
 * Session indexes windows from 0 and closed windows keep their index, so number n sits at index n
 * - 1. Two tests drive DocumentTable alone to reach its slot rules directly.
 */
#include "FakePlatform.h"
#include "core/app/DocumentTable.h"
#include "core/app/Program.h"
#include "core/app/Skeleton.h"

#include <QTest>

namespace {

// The expected text is spelled out here instead of being taken from Skeleton, so an accidental
// edit there fails the tests. The space after the closing Head tag and the spaces on the two blank
// lines belong to the text and count toward its 93 bytes.
const QByteArray skeleton = QByteArrayLiteral(
    "<HTML>\r\n<Head>\r\n<Title>Your_Title_Here</Title>\r\n</Head> \r\n<Body>\r\n   \r\n  \r\n</Body>\r\n</HTML>\r\n");

const QString recentApp = QStringLiteral("Nimbrel");
const QString recentSection = QStringLiteral("Recent Files");

// Member order matters: program is built from fake.platform(), so fake has to be constructed first
// and is destroyed last.
struct Session
{
    FakePlatform fake;
    Program program {fake.platform()};

    FakeDocument &document(int index) { return *fake.document(index); }
    // The fake frame closes the window first, then program is told. The window object is still
    // passed on after the frame has closed it, so the frame must keep it in its list; that also
    // keeps later indexes from shifting.
    void close(int index)
    {
        fake.frame.close(fake.document(index));
        program.documentClosed(document(index));
    }
};

// Collects the offset at which each line begins by jumping to the byte after each CRLF. The text
// must end in CRLF: the last pair of the skeleton, at 91, moves the position to 93, which equals
// the size and ends the loop.
QList<qsizetype> lineStarts(const QByteArray &text)
{
    QList<qsizetype> starts;
    for (qsizetype at = 0; at < text.size(); at = text.indexOf("\r\n", at) + 2)
        starts << at;
    return starts;
}

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void skeletonText();
    void startUpOrder();
    void startUpWithEmptyRecentStore();
    void startUpLoadsRecentMenuAfterShowing();
    void firstDocument();
    void newDocumentsAreNumbered();
    void numbersAreNeverReused();
    void tableSlotLimit();
    void tableKeepsClosedSlots();
    void programSlotLimit();
    void resize_data();
    void resize();
    void eachQuestionComesWithItsDocumentActive_data();
    void eachQuestionComesWithItsDocumentActive();
};

void ProgramTest::skeletonText()
{
    QCOMPARE(Skeleton::text, skeleton);
    QCOMPARE(Skeleton::text.size(), qsizetype(93));
    // Nine CR, nine LF and nine CRLF pairs together prove that no line break is a lone CR or LF.
    QCOMPARE(Skeleton::text.count('\r'), qsizetype(9));
    QCOMPARE(Skeleton::text.count('\n'), qsizetype(9));
    QCOMPARE(Skeleton::text.count("\r\n"), qsizetype(9));
    QCOMPARE(lineStarts(Skeleton::text), (QList<qsizetype> {0, 8, 16, 48, 58, 66, 71, 75, 84}));
    // Offset 66 is the sixth line start above, the first blank line inside Body; its three spaces
    // and CRLF are the five bytes compared next.
    QCOMPARE(Skeleton::caretOffset, qsizetype(66));
    QCOMPARE(Skeleton::text.mid(Skeleton::caretOffset, 5), QByteArray("   \r\n"));
}

void ProgramTest::startUpOrder()
{
    FakePlatform fake;
    Program program(fake.platform());
    program.startUp();
    // The whole log is compared, so an extra, missing or swapped step fails. Pointer and caret are
    // placed before the document is shown.
    QCOMPARE(fake.log.entries, (QStringList {"frame shown", "working folder", "create 1", "pointer 300,300",
                                             "caret 66", "show 1"}));
}

void ProgramTest::startUpWithEmptyRecentStore()
{
    Session s;
    s.program.startUp();
    QCOMPARE(s.fake.settings.writes, 0);
    QCOMPARE(s.fake.recentItems.visible, QList<bool>(RecentFileItems::Count, false));
    // The log is searched too, because a call that set an item to the state it already had would
    // not show in the checks above.
    for (const QString &entry : s.fake.log.entries)
        QVERIFY2(!entry.startsWith("recent item") && !entry.startsWith("store"), qPrintable(entry));
}

void ProgramTest::startUpLoadsRecentMenuAfterShowing()
{
    Session s;
    const QString path = QStringLiteral("/home/someone/page.htm");
    s.fake.settings.setValue(recentApp, recentSection, QStringLiteral("RecentFile1"), path);
    // Whatever the seeding logged is dropped, so the entries examined below come from startUp
    // alone.
    s.fake.log.entries.clear();

    s.program.startUp();
    const QStringList &log = s.fake.log.entries;
    QCOMPARE(log.last(), QStringLiteral("recent item 0: ") + path);
    const qsizetype shown = log.indexOf(QStringLiteral("show 1"));
    QVERIFY2(shown >= 0 && shown < log.size() - 1, qPrintable(log.join(QStringLiteral(" | "))));
    QVERIFY(s.fake.recentItems.isItemVisible(0));
    // The one write counted is the setValue that seeded the store; startUp itself only reads.
    QCOMPARE(s.fake.settings.writes, 1);
}

// The document made at start-up has number 1 and an empty caption, unlike later ones, which are
// named Untitled:n. It counts as unmodified although the skeleton was put into it, so an untouched
// window raises no question on exit.
void ProgramTest::firstDocument()
{
    Session s;
    s.program.startUp();
    QCOMPARE(s.fake.frame.documents.size(), std::size_t(1));
    FakeDocument &first = s.document(0);
    QCOMPARE(first.caption(), QString());
    QCOMPARE(first.area.text(), skeleton);
    QCOMPARE(first.area.selStart(), qsizetype(66));
    QCOMPARE(first.area.selLength(), qsizetype(0));
    QVERIFY(!first.isModified());
    QVERIFY(first.shown);
    QCOMPARE(s.fake.pointer.moves, (QList<QPoint> {{300, 300}}));
    QCOMPARE(s.program.documents().document(1), &first);
}

void ProgramTest::newDocumentsAreNumbered()
{
    Session s;
    s.program.startUp();
    s.program.newDocument();
    s.program.newDocument();

    QCOMPARE(s.fake.frame.documents.size(), std::size_t(3));
    QCOMPARE(s.document(1).caption(), QStringLiteral("Untitled:2"));
    QCOMPARE(s.document(2).caption(), QStringLiteral("Untitled:3"));
    for (int i = 1; i <= 2; ++i) {
        FakeDocument &document = s.document(i);
        QCOMPARE(document.area.text(), skeleton);
        QCOMPARE(document.area.selStart(), qsizetype(66));
        QCOMPARE(document.area.selLength(), qsizetype(0));
        QVERIFY(!document.isModified());
        QVERIFY(document.shown);
    }
    QCOMPARE(s.fake.pointer.moves, QList<QPoint>(3, QPoint(300, 300)));
    QCOMPARE(s.document(0).caption(), QString());
}

// Numbers run on past closed windows. With 1 to 3 open, closing 3 still makes the next one 4; once
// all of these are closed, the next is 5 and not 1.
void ProgramTest::numbersAreNeverReused()
{
    Session s;
    s.program.startUp();
    s.program.newDocument();
    s.program.newDocument();

    s.close(2);
    s.program.newDocument();
    QCOMPARE(s.document(3).caption(), QStringLiteral("Untitled:4"));

    s.close(0);
    s.close(1);
    s.close(3);
    s.program.newDocument();
    QCOMPARE(s.document(4).caption(), QStringLiteral("Untitled:5"));
    QCOMPARE(s.program.documents().document(5), &s.document(4));
    QCOMPARE(s.program.documents().document(3), nullptr);
    QCOMPARE(s.program.documents().openDocuments(), QList<Document *> {&s.document(4)});
}

void ProgramTest::tableSlotLimit()
{
    DocumentTable table;
    // The counter is an int because it must reach 32768 to end the loop, one more than a qint16
    // can hold.
    for (int expected = 1; expected <= DocumentTable::MaxSlots; ++expected) {
        const std::optional<qint16> slot = table.newDocumentSlot();
        if (!slot || *slot != expected)
            QFAIL(qPrintable(QStringLiteral("slot %1 not handed out in order").arg(expected)));
    }
    QCOMPARE(DocumentTable::MaxSlots, 32767);
    // Asked twice, since a full table must go on refusing and its slot count must not grow.
    QCOMPARE(table.newDocumentSlot(), std::nullopt);
    QCOMPARE(table.newDocumentSlot(), std::nullopt);
    QCOMPARE(table.slotCount(), 32767);

    EventLog log;
    FakeDocument last(log, 32767);
    table.setDocument(32767, &last);
    QCOMPARE(table.document(32767), &last);
    // Zero and negative numbers name no slot and give nullptr, down to the lowest qint16.
    QCOMPARE(table.document(0), nullptr);
    QCOMPARE(table.document(-1), nullptr);
    QCOMPARE(table.document(qint16(-32768)), nullptr);
}

void ProgramTest::tableKeepsClosedSlots()
{
    EventLog log;
    FakeDocument one(log, 1);
    FakeDocument two(log, 2);
    DocumentTable table;
    table.setDocument(1, &one);  // no such slot yet: ignored
    QCOMPARE(table.slotCount(), 0);
    QCOMPARE(table.document(1), nullptr);

    table.setDocument(*table.newDocumentSlot(), &one);
    table.setDocument(*table.newDocumentSlot(), &two);
    // Forgetting empties slot 1 but does not remove it, so the next number handed out is 3.
    table.forget(&one);
    QCOMPARE(table.document(1), nullptr);
    QCOMPARE(table.document(2), &two);
    QCOMPARE(table.openDocuments(), QList<Document *> {&two});
    QCOMPARE(table.newDocumentSlot(), std::optional<qint16>(3));
}

void ProgramTest::programSlotLimit()
{
    Session s;
    s.program.startUp();
    // startUp has already used number 1, so the loop begins at 2 and adds 32766 windows.
    for (int i = 2; i <= DocumentTable::MaxSlots; ++i)
        s.program.newDocument();
    QCOMPARE(s.fake.frame.documents.size(), std::size_t(DocumentTable::MaxSlots));
    QCOMPARE(s.fake.frame.documents.back()->caption(), QStringLiteral("Untitled:32767"));
    QVERIFY(s.fake.messages.shown.isEmpty());

    s.close(0);  // a closed window does not free its number
    // Measured after the close, so that entries made by closing do not blur the count of what the
    // refused request logs.
    const qsizetype logSize = s.fake.log.entries.size();
    s.program.newDocument();
    QCOMPARE(s.fake.messages.shown.size(), qsizetype(1));
    QCOMPARE(s.fake.messages.shown[0].title, QStringLiteral("Velloran"));
    QCOMPARE(s.fake.messages.shown[0].icon, MessageBox::Icon::Exclamation);
    QCOMPARE(s.fake.messages.shown[0].message,
             QStringLiteral("No more documents can be opened in this run: all 32767 document numbers have been used. "
                            "Save your work and start Velloran again."));
    QCOMPARE(s.fake.frame.documents.size(), std::size_t(DocumentTable::MaxSlots));
    QCOMPARE(s.fake.log.entries.size(), logSize + 1);  // the message and nothing else

    // A further attempt repeats the message and still creates no window.
    s.program.newDocument();
    QCOMPARE(s.fake.messages.shown.size(), qsizetype(2));
    QCOMPARE(s.fake.frame.documents.size(), std::size_t(DocumentTable::MaxSlots));
}

void ProgramTest::resize_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("calls");

    // Only this row touches the text area, which is hidden while its width changes and then shown
    // again. Being minimized or having no inner height is each enough to leave the area alone.
    QTest::newRow("normal") << false << 4000 << QStringList {"hide", "width 7500", "show"};
    QTest::newRow("minimized") << true << 4000 << QStringList();
    QTest::newRow("inner height 0") << false << 0 << QStringList();
    QTest::newRow("minimized with height 0") << true << 0 << QStringList();
}

void ProgramTest::resize()
{
    QFETCH(bool, minimized);
    QFETCH(int, height);
    QFETCH(QStringList, calls);

    Session s;
    s.program.startUp();
    FakeTextArea &area = s.document(0).area;
    area.calls.clear();
    // Kept for the rows without calls, where the width must stay what start-up made it.
    const int widthBefore = area.widthTwips;

    s.program.documentResized(s.document(0), minimized, 7500, height);
    QCOMPARE(area.calls, calls);
    QVERIFY(area.visible);
    QCOMPARE(area.widthTwips, calls.isEmpty() ? widthBefore : 7500);
}

void ProgramTest::eachQuestionComesWithItsDocumentActive_data()
{
    using C = MessageBox::UnsavedChoice;
    QTest::addColumn<QList<int>>("changed");  // of the windows 1 (start-up), 2 and 3 (Untitled:2, :3)
    QTest::addColumn<QList<C>>("choices");
    QTest::addColumn<QStringList>("seen");    // activations, questions and the exit, in order
    QTest::addColumn<int>("activeAfter");     // the window left active, 0 when the program ended

    const QString first = QStringLiteral("ask Do you want to save the changes to the untitled document?");
    const QString second = QStringLiteral("ask Do you want to save the changes to \"Untitled:2\"?");
    const QString third = QStringLiteral("ask Do you want to save the changes to \"Untitled:3\"?");
    // Window 1 is unchanged here, so it is neither activated nor asked about.
    QTest::newRow("two changed behind each other, both discarded")
        << QList<int> {2, 3} << QList<C> {C::Discard, C::Discard}
        << QStringList {"activate 2", second, "activate 3", third, "exit"} << 0;
    // Cancel ends the round: window 3 is changed as well but is never reached, and window 2 stays
    // active.
    QTest::newRow("three changed, Cancel on the second")
        << QList<int> {1, 2, 3} << QList<C> {C::Discard, C::Cancel}
        << QStringList {"activate 1", first, "activate 2", second} << 2;
    QTest::newRow("Cancel on the first, hidden behind the active one")
        << QList<int> {1, 3} << QList<C> {C::Cancel} << QStringList {"activate 1", first} << 1;
    // Window 3 is activated before its question even though it is already in front.
    QTest::newRow("only the active one changed")
        << QList<int> {3} << QList<C> {C::Discard} << QStringList {"activate 3", third, "exit"} << 0;
}

void ProgramTest::eachQuestionComesWithItsDocumentActive()
{
    QFETCH(QList<int>, changed);
    QFETCH(QList<MessageBox::UnsavedChoice>, choices);
    QFETCH(QStringList, seen);
    QFETCH(int, activeAfter);
    Session s;
    s.program.startUp();
    s.program.newDocument();
    s.program.newDocument();
    for (int number : changed)
        s.document(number - 1).modified = true;
    s.fake.messages.choices = choices;
    s.fake.log.entries.clear();

    // exitProgram returns true when the program ends, which the rows express as activeAfter 0.
    QCOMPARE(s.program.exitProgram(), activeAfter == 0);

    QStringList happened;
    for (const QString &entry : s.fake.log.entries) {
        // Other log entries are left out, so the rows depend only on the order of activations,
        // questions and the exit.
        if (entry.startsWith(QLatin1String("activate ")) || entry.startsWith(QLatin1String("ask ")) || entry == "exit")
            happened << entry;
    }
    QCOMPARE(happened, seen);
    if (activeAfter != 0)
        QCOMPARE(s.fake.frame.activeDocument(), static_cast<Document *>(&s.document(activeAfter - 1)));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
