// Opening, saving, printing and the question before changed work is dropped, through the
// program's logic with fake dialogs, files and printer.
#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/app/Skeleton.h"
#include "core/files/FileMessages.h"

#include <QTest>

namespace {

const QString title = QStringLiteral("Velloran");

// The program wired to fakes and started, as a test finds it: one untitled document, an empty log
// and no pointer moves. Each test builds its own, so queued answers, files and settings do not
// pass from one to the next.
struct Fixture
{
    // Declared before program, which is built from it: members are made in this order and
    // destroyed in reverse, so the fakes outlive the program that uses them.
    FakePlatform fake;
    Program program {fake.platform()};

    Fixture()
    {
        program.startUp();
        // Drops what start-up left behind, so that tests can compare the whole log or expect no
        // pointer moves at all.
        fake.log.entries.clear();
        fake.pointer.moves.clear();
    }
    // The newest document, still owned by the fake frame; the pointer is good for as long as the
    // frame keeps that document. There must be one, since back() on an empty list is undefined.
    FakeDocument *last() { return fake.frame.documents.back().get(); }
    int windows() const { return int(fake.frame.documents.size()); }
    QStringList storedPaths()
    {
        QStringList paths;
        // Reads the stored entries in their own order, newest file first, and takes the values
        // without the key names such as RecentFile1.
        for (const auto &entry : fake.settings.sections.value(QStringLiteral("Nimbrel/Recent Files")))
            paths << entry.second;
        return paths;
    }
};

// The entries of the log that are among wanted, in the order they were logged: equal to wanted when
// each happened once and in that order.
QStringList loggedAmong(const QStringList &log, const QStringList &wanted)
{
    QStringList found;
    for (const QString &entry : log) {
        // Repeats are kept, so an entry logged twice makes the result longer than wanted and the
        // comparison fails.
        if (wanted.contains(entry))
            found << entry;
    }
    return found;
}

// The file a document belongs to, another one that exists beside it, and a name that is free
// unless a case puts a link there.
const QString own = QStringLiteral("/site/index.htm");
const QString other = QStringLiteral("/site/other.htm");
const QString fresh = QStringLiteral("/site/new.htm");

// A document that holds own as it came to it: "opened" (read from it), "saved" (made with New and
// saved there), or "new" (made with New, never saved). It is active and changed.
FakeDocument *documentThatHolds(Fixture &f, const QString &origin)
{
    f.fake.files.files.insert(other, "<P>another page</P>\r\n");
    if (origin == QLatin1StringView("opened")) {
        f.fake.files.files.insert(own, "<P>the page as it was</P>\r\n");
        f.fake.fileDialog.answers = {own};
        f.program.openDocument();
    } else {
        f.program.newDocument();
        if (origin == QLatin1StringView("saved")) {
            f.fake.fileDialog.answers = {own};
            // Saving creates own, so its contents are the new page's text and a line end, not the
            // text the other two origins put there.
            f.program.saveDocument(*f.last());
        } else {
            // Put on the disk after the document was made, and without a tie to it: choosing this
            // path later must count as somebody else's file.
            f.fake.files.files.insert(own, "<P>the page as it was</P>\r\n");
        }
    }
    FakeDocument *doc = f.last();
    // Differs from every text the file gets in these cases, so the contents show who wrote last.
    doc->area.setText("<P>typed in this window</P>");
    doc->modified = true;
    return doc;
}

// What another window or program does to own while the document is open.
void changeBehind(FakeFileSystem &files, const QString &change)
{
    // Taken before the change, so that the branches below can put the old stamp back with one
    // field altered.
    FileStamp stamp = files.stampOf(own);
    if (change == QLatin1StringView("rewritten")) {
        files.writeBehind(own, "<P>the page, by another</P>\r\n");
    } else if (change == QLatin1StringView("rewritten, same size")) {
        files.writeBehind(own, QByteArray(files.files.value(own).size(), 'x'));
    } else if (change == QLatin1StringView("renamed over, same size and times")) {
        // A new inode with the old size and times is what a rename over the path leaves when the
        // copy kept its times.
        stamp.inode += 7;
        files.files.insert(own, QByteArray(files.files.value(own).size(), 'r'));
        files.stamps.insert(own, stamp);
    } else if (change == QLatin1StringView("touched")) {
        // The bytes stay the same; the later time by itself is enough for the question to be
        // asked.
        stamp.modified += 1;
        files.stamps.insert(own, stamp);
    } else if (change == QLatin1StringView("removed")) {
        // Both entries go, the contents and the stamp, or the fake disk would contradict itself.
        files.files.remove(own);
        files.stamps.remove(own);
    } else if (change == QLatin1StringView("linked as new.htm")) {
        // A second name with the same stamp, inode included, is the same file, so saving to it
        // must count as saving to own.
        files.files.insert(fresh, files.files.value(own));
        files.stamps.insert(fresh, stamp);
    }
}

} // namespace

class DocumentFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void openReadsTheFileIntoANewWindow();
    void openLimit_data();
    void openLimit();
    void openFailures_data();
    void openFailures();
    void openCancelledDoesNothing();
    void droppedFilesOpenAsOpenOpens_data();
    void droppedFilesOpenAsOpenOpens();
    void sameFileTwiceGivesTwoWindows();
    void reopenSkipsTheLimitAndKeepsTheList();
    void reopenOfAVanishedFile();
    void reopenOpensWhatTheItemShows();
    void reopenPastTheListDoesNothing_data();
    void reopenPastTheListDoesNothing();

    void proposedNames();
    void saveWritesTextAndLineEnd();
    void saveCancelledWritesNothing();
    void saveFailureKeepsCaption();
    void dialogsOpenWhereTheFolderRuleSays();
    void dialogsOfferTheActiveDocumentsAndRecentFilesFolders();
    void saveAsksBeforeReplacingWorkNotSeen_data();
    void saveAsksBeforeReplacingWorkNotSeen();
    void theExitQuestionsSaveAsksTheSameWay_data();
    void theExitQuestionsSaveAsksTheSameWay();

    void printFlagsAndSteps_data();
    void printFlagsAndSteps();
    void printCancelledPrintsNothing();
    void brokenPrinterIsQuiet();

    void exitAsksOnlyAboutChangedDocuments_data();
    void exitAsksOnlyAboutChangedDocuments();
    void closingAChangedWindowAsks();
    void questionNamesThePathAsOpenedOrSaved_data();
    void questionNamesThePathAsOpenedOrSaved();
};

void DocumentFilesTest::openReadsTheFileIntoANewWindow()
{
    Fixture f;
    // The length is passed because the bytes hold a zero, at which a plain C string would end. It
    // counts 10 written bytes and the literal's closing zero, so the text must also keep a zero at
    // its end.
    const QByteArray bytes("a\rb\nc\r\n\0d\xff", 11);
    f.fake.files.files.insert(QStringLiteral("/web/page.htm"), bytes);
    f.fake.fileDialog.answers = {QStringLiteral("/web/page.htm")};

    f.program.openDocument();

    QCOMPARE(f.windows(), 2);
    FakeDocument *doc = f.last();
    // Captions are in capitals while the path is stored and read in its own case.
    QCOMPARE(doc->caption(), QStringLiteral("/WEB/PAGE.HTM"));
    QCOMPARE(doc->area.text(), bytes);
    QCOMPARE(doc->area.selStart(), 0);
    // Loading must not be an undo step, or Ctrl+Z would empty the window.
    QCOMPARE(doc->area.undoSteps, 0);
    QVERIFY(doc->shown);
    QVERIFY(!doc->modified);
    QCOMPARE(f.fake.pointer.busyDepth, 0);
    QCOMPARE(f.storedPaths(), QStringList {QStringLiteral("/web/page.htm")});
    QCOMPARE(f.fake.recentItems.itemCaption(0), QStringLiteral("/web/page.htm"));
    // The dialog opens with an empty name; the file is read before the window exists, and the
    // window gets the document start before its caption and text.
    const QStringList &log = f.fake.log.entries;
    QCOMPARE(log.first(), QStringLiteral("open dialog []"));
    // Each pair fixes the order of its own two entries and leaves the order between pairs open.
    const QList<QStringList> inOrder {{"read /web/page.htm", "create 2"},
                                      {"pointer 300,300", "caption 2: /WEB/PAGE.HTM"},
                                      {"show 2", "store RecentFile1=/web/page.htm"}};
    for (const QStringList &pair : inOrder)
        QCOMPARE(loggedAmong(log, pair), pair);
}

void DocumentFilesTest::openLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("opens");
    QTest::newRow("65,000 bytes") << 65000 << true;
    QTest::newRow("65,001 bytes") << 65001 << false;
}

void DocumentFilesTest::openLimit()
{
    QFETCH(int, size);
    QFETCH(bool, opens);
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/w/big.htm"), QByteArray(size, 'x'));
    f.fake.fileDialog.answers = {QStringLiteral("/w/big.htm")};

    f.program.openDocument();

    // Start-up has made one window already, so 2 means that the file got its own.
    QCOMPARE(f.windows(), opens ? 2 : 1);
    if (opens) {
        QCOMPARE(f.last()->area.text().size(), size);
        QVERIFY(f.fake.messages.shown.isEmpty());
        QCOMPARE(f.storedPaths().size(), 1);
    } else {
        QCOMPARE(f.fake.messages.shown.size(), 1);
        QCOMPARE(f.fake.messages.shown[0].message, QStringLiteral("The file is too large to open."));
        QCOMPARE(f.fake.messages.shown[0].icon, MessageBox::Icon::None);
        QCOMPARE(f.fake.messages.shown[0].title, title);
        // No write at all: a file refused for its size does not enter the recent files, unlike one
        // that fails to be read in openFailures().
        QCOMPARE(f.fake.settings.writes, 0);
        // The size is checked before the reading, so a huge file is not loaded just to be refused.
        QVERIFY(!f.fake.log.entries.contains(QStringLiteral("read /w/big.htm")));
    }
}

void DocumentFilesTest::openFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("missing") << QString();
    QTest::newRow("read error after opening") << QStringLiteral("Input/output error");
    QTest::newRow("size unknown") << QStringLiteral("unknown size");
}

void DocumentFilesTest::openFailures()
{
    QFETCH(QString, failure);
    Fixture f;
    const QString path = QStringLiteral("/web/Lower Case.htm");
    // The file is there but its size cannot be told. It must not be taken for too large or for
    // empty: the read is what fails and gives the message.
    if (failure == QLatin1StringView("unknown size")) {
        f.fake.files.files.insert(path, "x");
        f.fake.files.unknownSize.insert(path);
        f.fake.files.readErrors.insert(path, QStringLiteral("Is a directory"));
    } else if (!failure.isEmpty()) {
        // Bytes are there and the read still reports an error, so a part of a file must not end up
        // in a window.
        f.fake.files.files.insert(path, "partial");
        f.fake.files.readErrors.insert(path, failure);
    }
    f.fake.fileDialog.answers = {path};

    f.program.openDocument();

    QCOMPARE(f.windows(), 1);
    QCOMPARE(f.fake.messages.shown.size(), 1);
    QCOMPARE(f.fake.messages.shown[0].message, QStringLiteral("Can't open file: /web/Lower Case.htm"));
    QCOMPARE(f.fake.messages.shown[0].icon, MessageBox::Icon::None);
    QCOMPARE(f.fake.messages.shown[0].title, title);
    QCOMPARE(f.fake.pointer.busyDepth, 0);
    // The pointer is placed when a window gets its document start, and no window was made.
    QVERIFY(f.fake.pointer.moves.isEmpty());
    // The path tried is remembered all the same, and the failure took no slot.
    QCOMPARE(f.storedPaths(), QStringList {path});
    f.program.newDocument();
    QCOMPARE(f.last()->caption(), QStringLiteral("Untitled:2"));
}

void DocumentFilesTest::openCancelledDoesNothing()
{
    Fixture f;
    // No answer is queued, which the fake dialog gives back as a cancel.
    f.program.openDocument();
    QCOMPARE(f.fake.log.entries, QStringList {QStringLiteral("open dialog []")});
    QCOMPARE(f.windows(), 1);
}

void DocumentFilesTest::droppedFilesOpenAsOpenOpens_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("recent");
    const QString tooLarge = QStringLiteral("The file is too large to open.");
    QTest::newRow("two files") << QStringList {"/d/a.htm", "/d/b.htm"} << QStringList {"/d/a.htm", "/d/b.htm"}
                               << QStringList {} << QStringList {"/d/b.htm", "/d/a.htm"};
    // The refused file in the middle does not stop the one after it, and it is missing from the
    // recent files.
    QTest::newRow("too large between two") << QStringList {"/d/a.htm", "/d/big.htm", "/d/b.htm"}
                                           << QStringList {"/d/a.htm", "/d/b.htm"} << QStringList {tooLarge}
                                           << QStringList {"/d/b.htm", "/d/a.htm"};
    // A file that cannot be read is remembered all the same, as with Open.
    QTest::newRow("missing") << QStringList {"/d/gone.htm"} << QStringList {}
                             << QStringList {"Can't open file: /d/gone.htm"} << QStringList {"/d/gone.htm"};
}

void DocumentFilesTest::droppedFilesOpenAsOpenOpens()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, recent);
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/d/a.htm"), "A");
    f.fake.files.files.insert(QStringLiteral("/d/b.htm"), "B");
    // One byte over the limit, taken from the program's own constant so that it follows a change
    // of it.
    f.fake.files.files.insert(QStringLiteral("/d/big.htm"), QByteArray(DocumentFiles::OpenLimit + 1, 'x'));

    f.program.openDropped(dropped);

    QCOMPARE(f.windows(), 1 + opened.size());
    for (int i = 0; i < opened.size(); ++i) {
        // Document 0 is the one from start-up, so the first dropped file is document 1.
        const FakeDocument &doc = *f.fake.frame.documents[i + 1];
        QCOMPARE(doc.filePath(), opened[i]);
        QCOMPARE(doc.caption(), opened[i].toUpper());
        QCOMPARE(doc.area.text(), f.fake.files.files.value(opened[i]));
        QVERIFY(doc.shown);
    }
    QStringList shown;
    for (const auto &message : f.fake.messages.shown)
        shown << message.message;
    QCOMPARE(shown, messages);
    // The list is newest first, so two files dropped as a, b are stored as b, a.
    QCOMPARE(f.storedPaths(), recent);
    // No dialog is asked, and each window gets the document start.
    QVERIFY(!f.fake.log.entries.contains(QStringLiteral("open dialog []")));
    QCOMPARE(f.fake.log.entries.count(QStringLiteral("pointer 300,300")), opened.size());
    QVERIFY(!f.fake.log.entries.contains(QStringLiteral("read /d/big.htm")));
}

void DocumentFilesTest::sameFileTwiceGivesTwoWindows()
{
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/a.htm"), "A");
    f.fake.fileDialog.answers = {QStringLiteral("/a.htm"), QStringLiteral("/a.htm")};
    f.program.openDocument();
    // Taken after the first opening: the path then heads the list already, so the second opening
    // has nothing to write.
    const int writes = f.fake.settings.writes;
    f.program.openDocument();

    QCOMPARE(f.windows(), 3);
    QCOMPARE(f.fake.frame.documents[2]->caption(), QStringLiteral("/A.HTM"));
    QCOMPARE(f.fake.settings.writes, writes);
    f.program.newDocument();
    // Windows opened from files use up numbers as well: three exist, so the next is 4.
    QCOMPARE(f.last()->caption(), QStringLiteral("Untitled:4"));
}

void DocumentFilesTest::reopenSkipsTheLimitAndKeepsTheList()
{
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/old.htm"), "old");
    f.fake.files.files.insert(QStringLiteral("/new.htm"), "new");
    f.fake.fileDialog.answers = {QStringLiteral("/old.htm"), QStringLiteral("/new.htm")};
    f.program.openDocument();
    f.program.openDocument();
    // Grown past the 65,000 bytes Open allows, after it was listed.
    f.fake.files.files.insert(QStringLiteral("/old.htm"), QByteArray(70000, 'o'));
    const int writes = f.fake.settings.writes;

    // Opening old, then new, leaves new at index 0 and old at index 1.
    f.program.reopenRecent(1);

    QCOMPARE(f.last()->caption(), QStringLiteral("/OLD.HTM"));
    QCOMPARE(f.last()->area.text().size(), 70000);
    // Reopening leaves the order alone: old.htm does not move to the top, so nothing is stored.
    QCOMPARE(f.fake.settings.writes, writes);
    QCOMPARE(f.fake.recentItems.itemCaption(0), QStringLiteral("/new.htm"));
    QCOMPARE(f.fake.recentItems.itemCaption(1), QStringLiteral("/old.htm"));
}

void DocumentFilesTest::reopenOfAVanishedFile()
{
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/gone.htm"), "x");
    f.fake.fileDialog.answers = {QStringLiteral("/gone.htm")};
    f.program.openDocument();
    f.fake.files.files.remove(QStringLiteral("/gone.htm"));
    const int windows = f.windows();

    // The list has one entry, so index 0 is the vanished file and gives the single message
    // expected below.
    f.program.reopenRecent(0);
    // An item that shows nothing does nothing.
    f.program.reopenRecent(3);

    QCOMPARE(f.windows(), windows);
    QCOMPARE(f.fake.messages.shown.size(), 1);
    QCOMPARE(f.fake.messages.shown[0].message, QStringLiteral("Can't open file: /gone.htm"));
    QCOMPARE(f.storedPaths(), QStringList {QStringLiteral("/gone.htm")});
}

void DocumentFilesTest::reopenOpensWhatTheItemShows()
{
    Fixture f;
    for (const char *name : {"/old.htm", "/new.htm", "/third.htm"})
        f.fake.files.files.insert(QString::fromLatin1(name), name);
    f.fake.fileDialog.answers = {QStringLiteral("/old.htm"), QStringLiteral("/new.htm")};
    f.program.openDocument();
    f.program.openDocument();
    // Another running copy noted a third file since: item 2 of the menu still shows /old.htm.
    f.fake.settings.sections[QStringLiteral("Nimbrel/Recent Files")] = {{QStringLiteral("RecentFile1"), QStringLiteral("/third.htm")},
                                                                        {QStringLiteral("RecentFile2"), QStringLiteral("/new.htm")},
                                                                        {QStringLiteral("RecentFile3"), QStringLiteral("/old.htm")}};

    // Index 1 shows /old.htm in the menu but is /new.htm in the store, so going by the store would
    // open the wrong file.
    f.program.reopenRecent(1);

    QCOMPARE(f.last()->filePath(), QStringLiteral("/old.htm"));
    // Then the menu shows what the store holds now.
    QCOMPARE(f.fake.recentItems.captions.mid(0, 3),
             (QStringList {QStringLiteral("/third.htm"), QStringLiteral("/new.htm"), QStringLiteral("/old.htm")}));
    // The menu had two paths before; the third item must have been made visible as well as given a
    // caption.
    QVERIFY(f.fake.recentItems.isItemVisible(2));
}

void DocumentFilesTest::reopenPastTheListDoesNothing_data()
{
    // The list has two files, so 0 and 1 are the valid indexes; 4 is still a menu item, 5 is not.
    QTest::addColumn<int>("index");
    QTest::newRow("before the first") << -1;
    QTest::newRow("just past the list") << 2;
    QTest::newRow("the fifth item") << 4;
    QTest::newRow("past the items") << 5;
}

void DocumentFilesTest::reopenPastTheListDoesNothing()
{
    QFETCH(int, index);
    Fixture f;
    f.fake.files.files.insert(QStringLiteral("/a.htm"), "a");
    f.fake.files.files.insert(QStringLiteral("/b.htm"), "b");
    f.fake.fileDialog.answers = {QStringLiteral("/a.htm"), QStringLiteral("/b.htm")};
    f.program.openDocument();
    f.program.openDocument();
    f.fake.log.entries.clear();
    const int windows = f.windows();

    f.program.reopenRecent(index);

    QCOMPARE(f.windows(), windows);
    QCOMPARE(f.fake.messages.shown.size(), 0);
    QCOMPARE(f.fake.log.entries, QStringList());
}

void DocumentFilesTest::proposedNames()
{
    Fixture f;
    f.fake.folders.existing = {QStringLiteral("/web")};
    // An answer without a value cancels the dialog; the name it was offered is in the log all the
    // same.
    f.fake.fileDialog.answers = {std::nullopt};
    f.program.saveDocument(*f.fake.document(0));
    f.program.newDocument();
    f.fake.fileDialog.answers = {std::nullopt};
    f.program.saveDocument(*f.last());
    f.fake.files.files.insert(QStringLiteral("/web/page.htm"), "p");
    // The first answer goes to the open dialog, the second cancels the save dialog.
    f.fake.fileDialog.answers = {QStringLiteral("/web/page.htm"), std::nullopt};
    f.program.openDocument();
    f.program.saveDocument(*f.last());
    // The first save goes through as Other.htm though page.htm was proposed; the second,
    // cancelled, shows that the new name has taken over.
    f.fake.fileDialog.answers = {QStringLiteral("/web/Other.htm"), std::nullopt};
    f.program.saveDocument(*f.last());
    f.program.saveDocument(*f.last());

    // A path is proposed as its folder and its name, exactly as read or saved, never the caption.
    const QStringList dialogs = f.fake.log.entries.filter(QStringLiteral("save dialog"));
    QCOMPARE(dialogs, (QStringList {QStringLiteral("save dialog []"), QStringLiteral("save dialog [Untitled.txt]"),
                                    QStringLiteral("save dialog [page.htm]"), QStringLiteral("save dialog [page.htm]"),
                                    QStringLiteral("save dialog [Other.htm]")}));
    // Six dialogs were shown; the first three are two saves without a path and the open dialog, so
    // mid(3) leaves the three saves of a document with a path.
    QCOMPARE(f.fake.fileDialog.folders.mid(3), (QStringList {QStringLiteral("/web"), QStringLiteral("/web"), QStringLiteral("/web")}));
}

void DocumentFilesTest::saveWritesTextAndLineEnd()
{
    Fixture f;
    FakeDocument *doc = f.fake.document(0);
    doc->modified = true;
    f.fake.fileDialog.answers = {QStringLiteral("/w/Page.htm")};
    f.program.saveDocument(*doc);

    QCOMPARE(f.fake.files.files.value(QStringLiteral("/w/Page.htm")), Skeleton::text + "\r\n");
    QCOMPARE(doc->caption(), QStringLiteral("/W/PAGE.HTM"));
    QVERIFY(!doc->modified);
    QCOMPARE(f.fake.pointer.busyDepth, 0);
    QCOMPARE(f.storedPaths(), QStringList {QStringLiteral("/w/Page.htm")});

    // An empty document is written as a line end alone.
    doc->area.setText(QByteArray());
    f.fake.fileDialog.answers = {QStringLiteral("/w/empty.htm")};
    f.program.saveDocument(*doc);
    QCOMPARE(f.fake.files.files.value(QStringLiteral("/w/empty.htm")), QByteArray("\r\n"));
}

void DocumentFilesTest::dialogsOfferTheActiveDocumentsAndRecentFilesFolders()
{
    Fixture f;
    f.fake.folders.existing = {QStringLiteral("/site"), QStringLiteral("/docs"), QStringLiteral("/web")};
    f.fake.files.files.insert(QStringLiteral("/site/a.htm"), "a");
    f.fake.files.files.insert(QStringLiteral("/web/w.htm"), "w");
    f.fake.fileDialog.answers = {QStringLiteral("/web/w.htm")};
    f.program.openDocument();
    f.fake.fileDialog.answers = {QStringLiteral("/site/a.htm")};
    f.program.openDocument();
    FakeDocument *opened = f.last();
    f.program.newDocument();
    f.fake.fileDialog.answers = {QStringLiteral("/docs/s.htm")};
    f.program.saveDocument(*f.last());
    // The active document's folder first, then the recent files' newest first.
    f.fake.frame.active = opened;
    // The recent files are now s.htm, a.htm and w.htm. The active a.htm gives /site, then /docs
    // and /web follow; the second /site is skipped.
    f.fake.fileDialog.answers = {std::nullopt};
    f.program.openDocument();

    // At the first dialog nothing was recent and the start-up document had no path.
    QCOMPARE(f.fake.fileDialog.places.first(), QStringList());
    QCOMPARE(f.fake.fileDialog.places.last(),
             (QStringList {QStringLiteral("/site"), QStringLiteral("/docs"), QStringLiteral("/web")}));
}

void DocumentFilesTest::dialogsOpenWhereTheFolderRuleSays()
{
    Fixture f;
    f.fake.folders.existing = {QStringLiteral("/site"), QStringLiteral("/docs")};
    f.fake.files.files.insert(QStringLiteral("/site/a.htm"), "a");

    // Nothing chosen yet: the home folder, never the program's own.
    f.fake.fileDialog.answers = {QStringLiteral("/site/a.htm")};
    f.program.openDocument();
    FakeDocument *opened = f.last();
    // A bare proposal starts in the folder chosen last.
    f.program.newDocument();
    f.fake.fileDialog.answers = {QStringLiteral("/docs/s.htm")};
    f.program.saveDocument(*f.last());
    // A document's own path starts in its own folder, whatever was chosen last.
    f.fake.frame.active = opened;
    f.fake.fileDialog.answers = {std::nullopt};
    f.program.saveDocument(*opened);

    QCOMPARE(f.fake.fileDialog.folders, (QStringList {QStringLiteral("/home/user"), QStringLiteral("/site"), QStringLiteral("/site")}));
    QCOMPARE(f.fake.log.entries.filter(QStringLiteral("dialog [")),
             (QStringList {QStringLiteral("open dialog []"), QStringLiteral("save dialog [Untitled.txt]"), QStringLiteral("save dialog [a.htm]")}));
}

void DocumentFilesTest::saveAsksBeforeReplacingWorkNotSeen_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("question");  // empty: none is asked
    QTest::addColumn<bool>("goOn");         // the answer to it
    // The second argument is true in the cases where the document was saved under the path and
    // false where it was opened from it.
    const auto changed = FileMessages::changedOnDisk;
    const auto removed = FileMessages::removedFromDisk;
    // Columns: row name, origin, change behind the document, chosen path, expected question.
    const QList<QStringList> cases {
        {"opened, unchanged", "opened", "", own, ""},
        {"saved, unchanged: the same window saves again", "saved", "", own, ""},
        {"opened, saved by another window", "opened", "rewritten", own, changed(own, false)},
        {"saved, rewritten with the same size", "saved", "rewritten, same size", own, changed(own, true)},
        {"opened, renamed over with the same size and times", "opened", "renamed over, same size and times", own, changed(own, false)},
        {"opened, only touched", "opened", "touched", own, changed(own, false)},
        {"opened, removed", "opened", "removed", own, removed(own, false)},
        {"saved, removed", "saved", "removed", own, removed(own, true)},
        {"opened, another existing file", "opened", "", other, FileMessages::alreadyExists(other)},
        {"new, onto an existing file", "new", "", own, FileMessages::alreadyExists(own)},
        {"opened, a name with nothing there", "opened", "", fresh, ""},
        {"opened, its own file by another name (a link)", "opened", "linked as new.htm", fresh, ""},
    };
    // Each question answered both ways.
    for (const QStringList &c : cases) {
        // Where nothing is asked there is nothing to answer, so one row will do and the answer in
        // it does not matter.
        if (c[4].isEmpty()) {
            QTest::newRow(qPrintable(c[0])) << c[1] << c[2] << c[3] << c[4] << true;
            continue;
        }
        QTest::newRow(qPrintable(c[0] + QStringLiteral(", Cancel"))) << c[1] << c[2] << c[3] << c[4] << false;
        QTest::newRow(qPrintable(c[0] + QStringLiteral(", Replace"))) << c[1] << c[2] << c[3] << c[4] << true;
    }
}

void DocumentFilesTest::saveAsksBeforeReplacingWorkNotSeen()
{
    QFETCH(QString, origin);
    QFETCH(QString, change);
    QFETCH(QString, chosen);
    QFETCH(QString, question);
    QFETCH(bool, goOn);
    const bool asked = !question.isEmpty();
    Fixture f;
    FakeDocument *doc = documentThatHolds(f, origin);
    changeBehind(f.fake.files, change);
    // The default tells a file that is not there from an empty one; the same marker is used after
    // the save.
    const QByteArray before = f.fake.files.files.value(chosen, "<nothing>");
    const QString caption = doc->caption();
    const QStringList recent = f.storedPaths();
    f.fake.frame.active = doc;
    // Making the document has logged dialogs too, which the counts below must not include.
    f.fake.log.entries.clear();
    // One answer only: if the dialog comes back after a Cancel, it finds none and is cancelled,
    // which ends the command.
    f.fake.fileDialog.answers = {chosen};
    f.fake.messages.replaceAnswers = {goOn};

    // The save goes through when no question is asked or when it is answered with go on.
    const bool written = !asked || goOn;
    QCOMPARE(f.program.files().saveCommand(*doc), written);

    QCOMPARE(f.fake.messages.replaceAsked.size(), asked ? 1 : 0);
    if (asked) {
        const FakeMessageBox::Replace &shown = f.fake.messages.replaceAsked[0];
        QCOMPARE(shown.message, question);
        QCOMPARE(shown.title, title);
        // With the file gone there is nothing to replace, so the button says Save.
        QCOMPARE(shown.button, question.contains(QLatin1StringView("removed")) ? MessageBox::GoOnButton::Save
                                                                               : MessageBox::GoOnButton::Replace);
        // Asked with the document in front, before anything is written.
        const QString activated = QStringLiteral("activate %1").arg(doc->number());
        const QString asking = QStringLiteral("ask replace ") + question;
        // The write is searched for too and cut off by mid(0, 2): logged before the question, it
        // would push into the first two entries and fail the comparison; a cancelled save has
        // none.
        QCOMPARE(loggedAmong(f.fake.log.entries, {activated, asking, QStringLiteral("write ") + chosen}).mid(0, 2),
                 (QStringList {activated, asking}));
    }
    // Written, the file is the document's text and a line end; given up, it is what it was, or
    // still missing.
    QCOMPARE(f.fake.files.files.value(chosen, "<nothing>"), written ? doc->area.text() + "\r\n" : before);
    QCOMPARE(doc->modified, !written);
    QCOMPARE(doc->caption(), written ? chosen.toUpper() : caption);
    // A name given up at its question is not a recent file.
    QCOMPARE(f.storedPaths().contains(chosen), written || recent.contains(chosen));
    // Another existing file: Cancel goes back to the dialog with that name in it.
    const QStringList dialogs = f.fake.log.entries.filter(QStringLiteral("save dialog"));
    // The dialog returns only for the question about another existing file; Cancel on a changed or
    // removed own file ends the command.
    const bool again = !written && question == FileMessages::alreadyExists(chosen);
    QCOMPARE(dialogs.size(), again ? 2 : 1);
    if (again)
        QCOMPARE(dialogs.last(), QStringLiteral("save dialog [%1]").arg(chosen.section(QLatin1Char('/'), -1)));
}

void DocumentFilesTest::saveCancelledWritesNothing()
{
    Fixture f;
    f.program.saveDocument(*f.fake.document(0));
    QCOMPARE(f.fake.log.entries, QStringList {QStringLiteral("save dialog []")});
}

void DocumentFilesTest::saveFailureKeepsCaption()
{
    Fixture f;
    f.program.newDocument();
    FakeDocument *doc = f.last();
    doc->modified = true;
    // The fake disk refuses this path with the system's text, which the message passes on
    // unchanged.
    f.fake.files.writeErrors.insert(QStringLiteral("/ro/x.htm"), QStringLiteral("Permission denied"));
    f.fake.fileDialog.answers = {QStringLiteral("/ro/x.htm")};

    f.program.saveDocument(*doc);

    QCOMPARE(f.fake.messages.shown.size(), 1);
    QCOMPARE(f.fake.messages.shown[0].message, QStringLiteral("Permission denied"));
    QCOMPARE(f.fake.messages.shown[0].icon, MessageBox::Icon::Exclamation);
    QCOMPARE(f.fake.messages.shown[0].title, title);
    QCOMPARE(doc->caption(), QStringLiteral("Untitled:2"));
    // Still changed, so closing the window will ask again and the work is not lost.
    QVERIFY(doc->modified);
    QCOMPARE(f.fake.pointer.busyDepth, 0);
    // The path counts as recent although the write failed, just as a path that could not be opened
    // does.
    QCOMPARE(f.storedPaths(), QStringList {QStringLiteral("/ro/x.htm")});
}

void DocumentFilesTest::printFlagsAndSteps_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("selectionRange");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("printed");
    // The flags depend on whether text is selected, 8 without and 9 with, and not on the range
    // chosen in the dialog.
    QTest::newRow("no selection") << 0 << false << 8 << Skeleton::text;
    QTest::newRow("selection, all chosen") << 6 << false << 9 << Skeleton::text;
    QTest::newRow("selection, selection chosen") << 6 << true << 9 << QByteArray("<HTML>");
}

void DocumentFilesTest::printFlagsAndSteps()
{
    QFETCH(int, selected);
    QFETCH(bool, selectionRange);
    QFETCH(int, flags);
    QFETCH(QByteArray, printed);
    Fixture f;
    FakeDocument *doc = f.fake.document(0);
    doc->area.select(0, selected);
    // A leftover value that must not show through: the flags are set anew before the dialog is
    // shown.
    doc->printer.setFlags(123);
    doc->printer.range = selectionRange ? PrintDialog::Range::Selection : PrintDialog::Range::All;

    f.program.printDocument(*doc);

    QCOMPARE(doc->printer.shownWithFlags, QList<int> {flags});
    // The printer gets an empty line first, then the text, then the end of the document; the range
    // picks what the middle part holds.
    QCOMPARE(f.fake.printer.printed, (QList<QByteArray> {QByteArray(), printed, QByteArray("<end>")}));
    QVERIFY(f.fake.messages.shown.isEmpty());
}

void DocumentFilesTest::printCancelledPrintsNothing()
{
    Fixture f;
    f.fake.document(0)->printer.cancel = true;
    f.program.printDocument(*f.fake.document(0));
    QVERIFY(f.fake.printer.printed.isEmpty());
    // Not even the empty line that comes before the text goes out.
    QVERIFY(!f.fake.log.entries.contains(QStringLiteral("print empty line")));
}

void DocumentFilesTest::brokenPrinterIsQuiet()
{
    Fixture f;
    f.fake.printer.broken = true;
    f.program.run(Command::File::Print, f.fake.document(0));
    // Counts every entry with "print" in it. A broken printer does not keep the document from
    // being ended, and no message is shown.
    QCOMPARE(f.fake.log.entries.filter(QStringLiteral("print")).size(), 3);
    QVERIFY(f.fake.log.entries.contains(QStringLiteral("end document")));
    QVERIFY(f.fake.messages.shown.isEmpty());
}

void DocumentFilesTest::exitAsksOnlyAboutChangedDocuments_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<MessageBox::UnsavedChoice>>("choices");
    QTest::addColumn<QList<std::optional<QString>>>("saveAnswers");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<bool>("written");
    using C = MessageBox::UnsavedChoice;
    // The queued answers of the save dialog: none, a good path, a cancel, and a path whose write
    // the test makes fail.
    const QList<std::optional<QString>> none;
    const QList<std::optional<QString>> saved {QStringLiteral("/w/keep.htm")};
    const QList<std::optional<QString>> cancelled {std::nullopt};
    const QList<std::optional<QString>> failing {QStringLiteral("/full/keep.htm")};
    QTest::newRow("nothing changed") << false << QList<C> {} << none << true << false;
    QTest::newRow("discard") << true << QList<C> {C::Discard} << none << true << false;
    QTest::newRow("cancel") << true << QList<C> {C::Cancel} << none << false << false;
    QTest::newRow("save") << true << QList<C> {C::Save} << saved << true << true;
    // A save that did not happen, by cancel or by error, stops the exit; otherwise the changes
    // would be lost.
    QTest::newRow("save dialog cancelled") << true << QList<C> {C::Save} << cancelled << false << false;
    QTest::newRow("save fails") << true << QList<C> {C::Save} << failing << false << false;
}

void DocumentFilesTest::exitAsksOnlyAboutChangedDocuments()
{
    QFETCH(bool, changed);
    QFETCH(QList<MessageBox::UnsavedChoice>, choices);
    QFETCH(QList<std::optional<QString>>, saveAnswers);
    QFETCH(bool, exits);
    QFETCH(bool, written);
    Fixture f;
    f.program.newDocument();
    FakeDocument *second = f.last();
    // Unlike the first document's, so that the file shows which document was written.
    const QByteArray secondText = QByteArrayLiteral("<P>the second document</P>");
    second->area.loadBytes(secondText);
    second->modified = changed;
    // The other document is active at first, which makes the program bring the changed one forward
    // before it saves.
    f.fake.frame.active = f.fake.document(0);
    f.fake.messages.choices = choices;
    f.fake.fileDialog.answers = saveAnswers;
    f.fake.files.writeErrors.insert(QStringLiteral("/full/keep.htm"), QStringLiteral("No space left on device"));

    QCOMPARE(f.program.exitProgram(), exits);

    QCOMPARE(f.fake.process.exits, exits ? 1 : 0);
    QCOMPARE(f.fake.messages.asked.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(f.fake.messages.asked[0].message, QStringLiteral("Do you want to save the changes to \"Untitled:2\"?"));
        QCOMPARE(f.fake.messages.asked[0].title, title);
    }
    // Saving writes the active document, so the one asked about was made active first.
    QCOMPARE(f.fake.files.files.contains(QStringLiteral("/w/keep.htm")), written);
    if (written) {
        QCOMPARE(f.fake.files.files.value(QStringLiteral("/w/keep.htm")), secondText + "\r\n");
        QCOMPARE(f.fake.frame.active, static_cast<Document *>(second));
    }
}

void DocumentFilesTest::theExitQuestionsSaveAsksTheSameWay_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Cancel: the exit is cancelled, their file kept") << false;
    QTest::newRow("Replace: the document written, the program ends") << true;
}

void DocumentFilesTest::theExitQuestionsSaveAsksTheSameWay()
{
    QFETCH(bool, replace);
    Fixture f;
    FakeDocument *doc = documentThatHolds(f, "opened");
    changeBehind(f.fake.files, "rewritten");
    const QByteArray theirs = f.fake.files.files.value(own);
    f.fake.frame.active = f.fake.document(0);
    // Two questions follow each other: Save answers the one about changes, replaceAnswers the one
    // about the file changed on disk.
    f.fake.messages.choices = {MessageBox::UnsavedChoice::Save};
    f.fake.fileDialog.answers = {own};
    f.fake.messages.replaceAnswers = {replace};

    // Cancel at the second question cancels the exit too, so the result equals replace.
    QCOMPARE(f.program.exitProgram(), replace);

    QCOMPARE(f.fake.process.exits, replace ? 1 : 0);
    QCOMPARE(f.fake.messages.asked.size(), 1);
    QCOMPARE(f.fake.messages.replaceAsked.size(), 1);
    QCOMPARE(f.fake.messages.replaceAsked[0].message, FileMessages::changedOnDisk(own, false));
    QCOMPARE(f.fake.files.files.value(own), replace ? doc->area.text() + "\r\n" : theirs);
    QCOMPARE(f.fake.frame.active, static_cast<Document *>(doc));
    QCOMPARE(doc->modified, !replace);
}

void DocumentFilesTest::closingAChangedWindowAsks()
{
    Fixture f;
    FakeDocument *doc = f.fake.document(0);
    // No choice is queued and none is needed: an unchanged document closes without a question.
    QVERIFY(f.program.documentMayClose(*doc));
    doc->area.setSelText("typed");
    doc->modified = true;
    // Used up in order: the first call is refused by Cancel, the second allowed by Discard.
    f.fake.messages.choices = {MessageBox::UnsavedChoice::Cancel, MessageBox::UnsavedChoice::Discard};
    QVERIFY(!f.program.documentMayClose(*doc));
    QVERIFY(f.program.documentMayClose(*doc));
    // The start-up document has no name to quote, so the wording differs from the one for
    // "Untitled:2" in the exit test.
    QCOMPARE(f.fake.messages.asked[0].message, QStringLiteral("Do you want to save the changes to the untitled document?"));
    QCOMPARE(f.fake.process.exits, 0);
}

void DocumentFilesTest::questionNamesThePathAsOpenedOrSaved_data()
{
    QTest::addColumn<bool>("opened");  // else the start-up document, saved
    QTest::addColumn<QString>("path");
    QTest::newRow("opened") << true << QStringLiteral("/home/ann/Site/index.htm");
    QTest::newRow("saved") << false << QStringLiteral("/home/ann/Site/Page.HTM");
}

void DocumentFilesTest::questionNamesThePathAsOpenedOrSaved()
{
    QFETCH(bool, opened);
    QFETCH(QString, path);
    Fixture f;
    f.fake.files.files.insert(path, "p");
    f.fake.fileDialog.answers = {path};
    if (opened)
        f.program.openDocument();
    else
        f.program.saveDocument(*f.fake.document(0));
    // The second window when the file was opened, the start-up document when it was saved; either
    // way the newest.
    FakeDocument *doc = f.last();
    QCOMPARE(doc->caption(), path.toUpper());
    doc->modified = true;
    f.fake.messages.choices = {MessageBox::UnsavedChoice::Cancel};

    QVERIFY(!f.program.documentMayClose(*doc));
    // The question keeps the path's own case, though the caption has it in capitals: Page.HTM
    // here, PAGE.HTM there.
    QCOMPARE(f.fake.messages.asked[0].message, QStringLiteral("Do you want to save the changes to \"%1\"?").arg(path));
    QCOMPARE(doc->caption(), path.toUpper());
}

QTEST_GUILESS_MAIN(DocumentFilesTest)
#include "tst_document_files.moc"
