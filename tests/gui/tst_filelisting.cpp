/*
 * Tests how the Open and Save dialogs, the folder listing behind them and the icon provider name,
 * type, order and refresh a folder's entries. A fresh folder is built before each data row and
 * removed after it, while the user type database is made once for the whole run. A typical test
 * changes the folder on disk, lets the event loop run until the listing has caught up, then
 * compares row names. Spies, watches and connections must be in place before the event loop
 * delivers what they observe, and a call that blocks this thread holds back what the listing hands
 * to it.
 */
#include "EditorFixture.h"

#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"
#include "desktop/filedialog/KindAndNameIconProvider.h"
#include "desktop/adapters/QtFileDialog.h"

#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileIconProvider>
#include <QSignalSpy>
#include <QThread>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Mode { Open, Save };

const QByteArray html = QByteArrayLiteral("<!DOCTYPE html>\n<HTML><Head><Title>t</Title></Head><Body></Body></HTML>\n");
// QByteArrayLiteral takes the length from the literal itself, so the zero bytes inside are kept; a
// conversion from a plain C string would stop at the first one. This makes 33 bytes against the 72
// of html, which is why picture.htm comes before page.htm when a row sorts by size.
const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89");

// The names of the files in a folder that anything opened, as the kernel reports them (inotify).
class OpenWatch
{
public:
    // Non-blocking, so that the read in openedFiles() fails at once when no event is queued,
    // instead of holding up the test.
    explicit OpenWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The watch covers the folder and its direct entries, not what lies inside its subfolders.
        // Events queue in the kernel from here on, so files written earlier leave no trace in the
        // result.
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        // Closing the descriptor drops its watch and any events still queued.
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    // Files opened or read since the last call; the folder's own listing and its subfolders do not count.
    QStringList openedFiles()
    {
        QStringList names;
        // The events are read in place through a cast pointer, so the buffer must have the
        // alignment of the event structure.
        alignas(inotify_event) char buffer[8192];
        // One read may bring many events, and the kernel hands over whole ones, so the inner loop
        // never meets half an event. The outer loop ends when read gives -1 on an empty queue;
        // what was read is gone, which makes the next call start afresh.
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // An event about the watched folder itself carries no name, so its len is 0. The
                // name is padded with zero bytes, and fromUtf8 stops at the first of them.
                if (event->len > 0 && !(event->mask & IN_ISDIR) && !names.contains(QString::fromUtf8(event->name)))
                    names << QString::fromUtf8(event->name);
                // Events vary in length: the step is the fixed header plus the padded name that
                // len counts, not the visible length of the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// `count` empty files in `folder`, named by `pattern` with their number.
bool makeEmptyFiles(const QTemporaryDir &folder, const QString &pattern, int count)
{
    // Numbers start at 0: the pattern "page-%1.htm" with a count of 3 gives page-0.htm, page-1.htm
    // and page-2.htm. Each QFile is a temporary that closes at the end of its statement, so
    // thousands of files do not use up the process's descriptors.
    for (int i = 0; i < count; ++i) {
        if (!QFile(folder.filePath(pattern.arg(i))).open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// The names a listing shows, by row, once it is complete.
QStringList namesOnceListed(FolderListing &listing, int column = FolderListing::Name)
{
    // qWaitFor runs the event loop, without which rows sent to this thread would not arrive. On a
    // timeout the one-entry list makes the caller's comparison fail with words that tell the
    // reason, rather than with half a listing.
    if (!QTest::qWaitFor([&listing] { return !listing.isListing(); }, 30000))
        return {QStringLiteral("(still listing)")};
    QStringList names;
    for (int row = 0; row < listing.rowCount(); ++row)
        names << listing.index(row, column).data().toString();
    return names;
}

// The names a listing shows now, by row.
QStringList namesNow(const FolderListing &listing)
{
    // Neither waits nor runs events, so it can be called from inside a rowsInserted handler or
    // again and again by a QTRY macro, and may then see a listing that is still incomplete.
    QStringList names;
    for (int row = 0; row < listing.rowCount(); ++row)
        names << listing.fileName(row);
    return names;
}

// The Open dialog on `folder`, on screen and active, as a person meets it.
std::unique_ptr<FileChooser> openDialogOn(const QString &folder)
{
    auto dialog = std::make_unique<FileChooser>(nullptr, FileChooser::Mode::Open,
                                                FileChooser::FileType {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    dialog->setFolder(folder);
    dialog->show();
    dialog->activateWindow();
    // Key presses and the focus widget are of use to the tests only in an active window. When the
    // window does not become active the result is null, which callers must check before they use
    // the dialog.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

// What the dialog says in its list area, when it says anything.
QString noticeOf(QWidget *dialog)
{
    const auto *notice = dialog->findChild<QLabel *>(QStringLiteral("listingNotice"));
    // A label that exists but is hidden counts as no notice, so an empty result means that the
    // user sees no words. The dialog must be on screen, since a child of a hidden window is not
    // visible either.
    return notice && notice->isVisible() ? notice->text() : QString();
}

// A shell command run by another program, in `folder`.
bool runElsewhere(const QString &folder, const QString &command)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // Waiting here does not run this thread's event loop, so what the dialog does on this thread
    // about the change comes after the return, when the caller waits. A shell that cannot start, a
    // crash, a timeout and a non-zero exit code all give false.
    return shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// While it stands, the process acts as the unprivileged user nobody when it runs as root, whose
// permission checks pass everywhere; every thread of it alike.
class ActingAsNobody
{
public:
    ActingAsNobody() : m_wasRoot(geteuid() == 0)
    {
        // The group goes first, while the process still has root's right to change it; once the
        // user is nobody, setegid would be refused. A process that was not root changes nothing
        // and counts as acting, because permission checks already apply to it.
        m_acting = !m_wasRoot || (setegid(65534) == 0 && seteuid(65534) == 0);
    }
    ~ActingAsNobody()
    {
        // The reverse order of the constructor: the user must be root again before the group can
        // be set back. Only the effective ids were changed, so the real user id is still root's
        // and allows the return.
        if (m_wasRoot) {
            [[maybe_unused]] const int user = seteuid(0);
            [[maybe_unused]] const int group = setegid(0);
        }
    }
    bool acting() const { return m_acting; }

private:
    bool m_wasRoot;
    bool m_acting;
};

// Longer than anything the dialog needs: these wait for what it must do, not for how soon.
constexpr int patienceMs = 10000;

} // namespace

// The Open and Save dialogs list a folder by its entries' kinds and names, never looking into a file:
// a file whose read blocks (/proc/kmsg, a hung mount) would otherwise freeze the program.
class FileListingTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase once before the tests, and init and cleanup around each data row. A
    // slot whose name ends in _data supplies the rows for the test of the same name, so the two
    // must be renamed together.
    void initTestCase();
    void init();
    void cleanup();

    void typesComeFromKindAndName_data();
    void typesComeFromKindAndName();
    void numberedNamesAreTypedAsTheirPatternsSay_data();
    void numberedNamesAreTypedAsTheirPatternsSay();
    void patternsAreReadFromEveryDatabaseFolder_data();
    void patternsAreReadFromEveryDatabaseFolder();
    void dialogsListAFolderWithoutOpeningItsFiles_data();
    void dialogsListAFolderWithoutOpeningItsFiles();
    void listingShowsFoldersThenMatchingFilesInNaturalOrder();
    void listingSortsByEachColumn_data();
    void listingSortsByEachColumn();
    void aFolderOfManySlicesArrivesWholeAndInOrder_data();
    void aFolderOfManySlicesArrivesWholeAndInOrder();
    void aNewListingDropsWhatIsLeftOfTheOldOne_data();
    void aNewListingDropsWhatIsLeftOfTheOldOne();
    void theListingFollowsWhatAnotherProgramDoes_data();
    void theListingFollowsWhatAnotherProgramDoes();
    void f5ReadsTheFolderAgain();
    void aFolderNobodyChangesIsReadNoMore();
    void aFolderThatGoesAwayLeavesTheDialogInTheNearestOne_data();
    void aFolderThatGoesAwayLeavesTheDialogInTheNearestOne();
    void anUnreadableFolderSaysWhy();
    void rowsShownFirstStayWhereTheyAreWhenTheRestArrives();
    void aTypedNameMeetsTheRowsAsTheyAreNow_data();
    void aTypedNameMeetsTheRowsAsTheyAreNow();

private:
    // Usable between init() and cleanup(), as m_folder is null outside them.
    QString path(const QString &name) const { return m_folder->filePath(name); }
    void write(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_folder;
    // Lives as long as the test object, because XDG_DATA_HOME points into it for the whole run.
    QTemporaryDir m_userData;
};

// The user's own type database, beside the system's: one type whose patterns count two digits, or two
// characters of any kind.
void FileListingTest::initTestCase()
{
    QVERIFY(m_userData.isValid());
    // Set before any test asks for a type, so that the lookups find the user database beside the
    // system's. The programs started from here inherit the variable too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_userData.path()));
    const QString mime = m_userData.filePath(QStringLiteral("mime"));
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    QFile package(mime + QStringLiteral("/packages/numbered-notes.xml"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"text/x-numbered-notes\">\n"
                  "    <comment>numbered notes</comment>\n"
                  "    <glob pattern=\"[0-9][0-9]-notes.vlr\"/>\n"
                  "    <glob pattern=\"notes-??.vlq\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n");
    package.close();
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {mime});
    QVERIFY2(update.waitForFinished(60000), "update-mime-database (shared-mime-info) did not run");
    QCOMPARE(update.exitCode(), 0);
    QVERIFY(QFile::exists(mime + QStringLiteral("/globs2")));
}

// For the filter *.htm this folder shows sub, page.htm and picture.htm, in that order, and many
// tests count on these rows: sub is row 0 and page.htm row 1. The remaining entries are there to
// be left out or to be typed, so a new entry that fits the filter changes the expected lists of
// those tests.
void FileListingTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    write(QStringLiteral("page.htm"), html);
    write(QStringLiteral("picture.htm"), png);
    write(QStringLiteral("page"), html);
    write(QStringLiteral("notes.zzq"), "plain words\n");
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    // Opening a FIFO for reading blocks until a writer comes, so code that looked into this entry
    // would hang. Its name fits the *.htm filter, so the name alone does not keep it out of the
    // list.
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.htm"))).constData(), 0600), 0);
}

void FileListingTest::cleanup()
{
    m_folder.reset();
}

void FileListingTest::write(const QString &name, const QByteArray &bytes)
{
    // The checks return from this function and not from its caller: a failed write marks the test
    // as failed, but the caller goes on to its next line. The file closes when the function ends,
    // so other code then finds all of its bytes.
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void FileListingTest::typesComeFromKindAndName_data()
{
    QTest::addColumn<QString>("name");      // in the test folder; an absolute path stands for itself
    QTest::addColumn<QString>("sameAs");    // an entry whose type must be the same, or empty
    QTest::addColumn<QString>("type");      // the type expected, when sameAs is empty
    QTest::newRow("the root folder") << "/" << "" << "Drive";
    QTest::newRow("a folder") << "sub" << "" << "Folder";
    QTest::newRow("a FIFO, whatever its name") << "pipe.htm" << "" << "Unknown";
    QTest::newRow("an extension nobody knows") << "notes.zzq" << "" << "zzq File";
    // The name decides; what is inside does not count.
    QTest::newRow("HTML in a file without extension") << "page" << "" << "File";
    // Compared with page.htm and not with fixed words, since the description of HTML comes from
    // the installed type database.
    QTest::newRow("PNG bytes in a file named .htm") << "picture.htm" << "page.htm" << "";
}

void FileListingTest::typesComeFromKindAndName()
{
    QFETCH(QString, name);
    QFETCH(QString, sameAs);
    QFETCH(QString, type);
    const KindAndNameIconProvider provider;
    const QFileInfo entry(QDir::isAbsolutePath(name) ? name : path(name));
    // With sameAs set, the expected words come from the provider itself: picture.htm must get
    // whatever page.htm gets, though one holds PNG bytes and the other HTML.
    const QString expected = sameAs.isEmpty() ? type : provider.type(QFileInfo(path(sameAs)));
    QCOMPARE(provider.type(entry), expected);
    QVERIFY(!provider.icon(entry).isNull());
}

void FileListingTest::numberedNamesAreTypedAsTheirPatternsSay_data()
{
    // Asked of one provider in this order; each type is a MIME type's name or the words expected.
    QTest::addColumn<QStringList>("names");
    // The order of the names matters. A provider that kept its answer for one numbered name and
    // reused it for another would be caught: after 123.vdr has given video/mpeg, 1234.vdr must
    // still give "vdr File", and 456.vdr must give video/mpeg again.
    QTest::addColumn<QStringList>("types");
    QTest::newRow("numbered pages and notes") << QStringList {"page-1.htm", "page-22.htm", "notes-3", "notes-44"}
                                              << QStringList {"text/html", "text/html", "File", "File"};
    // [0-9][0-9][0-9].vdr counts the digits before the dot.
    QTest::newRow("digits that a pattern counts") << QStringList {"12.vdr", "123.vdr", "1234.vdr", "456.vdr"}
                                                  << QStringList {"vdr File", "video/mpeg", "vdr File", "video/mpeg"};
    // Patterns match whatever the letter case.
    QTest::newRow("digits that a pattern counts, in capitals") << QStringList {"12.VDR", "123.VDR", "1234.VDR", "456.VDR"}
                                                               << QStringList {"VDR File", "video/mpeg", "VDR File", "video/mpeg"};
    // The user's own database counts too.
    QTest::newRow("digits that the user's pattern counts") << QStringList {"12-notes.vlr", "123-notes.vlr", "45-notes.vlr"}
                                                           << QStringList {"text/x-numbered-notes", "vlr File", "text/x-numbered-notes"};
    // A ? meets a digit as it meets any one character.
    QTest::newRow("characters that the user's ? counts") << QStringList {"notes-12.vlq", "notes-123.vlq", "notes-45.vlq"}
                                                         << QStringList {"text/x-numbered-notes", "vlq File", "text/x-numbered-notes"};
    // *.[1-9] is a manual page; digits after the dot are part of the extension.
    QTest::newRow("digits after the dot") << QStringList {"tool.1", "tool.12", "tool.2"}
                                          << QStringList {"application/x-troff-man", "12 File", "application/x-troff-man"};
}

void FileListingTest::numberedNamesAreTypedAsTheirPatternsSay()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, types);
    const QMimeDatabase database;
    const KindAndNameIconProvider provider;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The same bytes go into each file, so a difference in type can come from the name alone.
        write(names[i], QByteArrayLiteral("<P>\r\n"));
        // Words such as "vdr File" name no MIME type, so the lookup is invalid and they are
        // expected as they stand. For "text/html" the lookup succeeds, and the description the
        // database gives is expected instead.
        const QMimeType type = database.mimeTypeForName(types[i]);
        const QString expected = type.isValid() ? type.comment() : types[i];
        QCOMPARE(provider.type(QFileInfo(path(names[i]))), expected);
    }
}

void FileListingTest::patternsAreReadFromEveryDatabaseFolder_data()
{
    // Two database folders: the first holds these entries, the second a list of one pattern.
    QTest::addColumn<QStringList>("firstHolds");
    // No value and an empty list are different answers: no value says that the patterns could not
    // be learnt, an empty list would say that there are none.
    QTest::addColumn<std::optional<QStringList>>("patterns");
    const QStringList second {"*.second"};
    QTest::newRow("both listed") << QStringList {"globs2", "mime.cache"}
                                 << std::optional(QStringList {"*.htm", "[0-9][0-9].first"} + second);
    // A folder that holds nothing adds nothing and does no harm to the answer; the second folder's
    // pattern still comes through.
    QTest::newRow("a folder without a database") << QStringList {} << std::optional(second);
    // Those patterns are unknown: the caller must ask the database itself.
    QTest::newRow("a cache without its list") << QStringList {"mime.cache"} << std::optional<QStringList>();
    QTest::newRow("packages without a list") << QStringList {"packages/"} << std::optional<QStringList>();
}

void FileListingTest::patternsAreReadFromEveryDatabaseFolder()
{
    QFETCH(QStringList, firstHolds);
    QFETCH(std::optional<QStringList>, patterns);
    const QStringList folders {path(QStringLiteral("first")), path(QStringLiteral("second"))};
    QVERIFY(QDir().mkpath(folders[0]));
    QVERIFY(QDir().mkpath(folders[1]));
    // An entry ending in a slash is made as a folder, any other as a file. The globs2 text carries
    // a comment line, an empty line and a fourth field, none of which may reach the result:
    // "50:text/x-first:[0-9][0-9].first:cs" must yield just "[0-9][0-9].first".
    for (const QString &entry : firstHolds) {
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path(QStringLiteral("first/") + entry)));
        else if (entry == QLatin1String("globs2"))
            write(QStringLiteral("first/globs2"),
                  "# This file was automatically generated\n50:text/html:*.htm\n\n50:text/x-first:[0-9][0-9].first:cs\n");
        else
            write(QStringLiteral("first/") + entry, "cache");
    }
    write(QStringLiteral("second/globs2"), "50:text/x-second:*.second\n");
    // The comparison covers the order as well: the patterns of the first folder come before those
    // of the second.
    QCOMPARE(KindAndNameIconProvider::patternsListedIn(folders), patterns);
}

void FileListingTest::dialogsListAFolderWithoutOpeningItsFiles_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("Open") << Mode::Open;
    QTest::newRow("Save") << Mode::Save;
}

void FileListingTest::dialogsListAFolderWithoutOpeningItsFiles()
{
    QFETCH(Mode, mode);
    QWidget parentWindow;
    parentWindow.show();
    QtFileDialog dialogs(parentWindow);
    // Starts after init() has written the files and before a dialog exists, so the events it
    // collects are those of the dialog's own work.
    OpenWatch watch(m_folder->path());
    QVERIFY(watch.isValid());
    QStringList listed;
    QStringList opened;
    // showOpen and showSave return only when their dialog is done, so the checks must run from
    // this callback while the window is up. The window is closed whatever its class, or the call
    // below would not come back; for another class both lists stay empty and the comparison of
    // listed fails.
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        if (auto *fileDialog = qobject_cast<FileChooser *>(window)) {
            listed = namesOnceListed(fileDialog->listing());
            // Taken once the listing is complete and before the window closes, so the whole
            // reading of the folder is covered.
            opened = watch.openedFiles();
        }
        window->close();
    });
    const QString folder = m_folder->path();
    const QString name = QStringLiteral("page.htm");
    const std::optional<QString> chosen = mode == Mode::Save ? dialogs.showSave(folder, name) : dialogs.showOpen(folder, name);

    // A dialog closed without a choice gives no value, even though a name was proposed to it.
    QCOMPARE(chosen, std::nullopt);
    QCOMPARE(listed, (QStringList {"sub", "page.htm", "picture.htm"}));
    QCOMPARE(opened, QStringList());
}

void FileListingTest::listingShowsFoldersThenMatchingFilesInNaturalOrder()
{
    // These join the entries made by init(). UPPER.HTM shows that the filter ignores letter case,
    // Page-9.htm before page-10.htm that numbers compare by value, and a.htm.bak that the pattern
    // must fit the end of the name.
    for (const char *name : {"b.htm", "A.htm", "page-10.htm", "Page-9.htm", "UPPER.HTM", ".hidden.htm", "notes.txt", "a.htm.bak"})
        write(QString::fromLatin1(name), html);
    for (const char *name : {"Zeta", "alpha", ".git"})
        QVERIFY(QDir().mkdir(path(QString::fromLatin1(name))));
    // A link to a missing target, which must be left out, and below it a link to an existing file,
    // which must be shown under the link's own name.
    QCOMPARE(symlink("nowhere.htm", QFile::encodeName(path(QStringLiteral("gone.htm"))).constData()), 0);
    QCOMPARE(symlink("page.htm", QFile::encodeName(path(QStringLiteral("link.htm"))).constData()), 0);
    FolderListing listing;
    listing.list(m_folder->path(), {QStringLiteral("*.htm")});
    // Hidden entries, the FIFO pipe.htm and the link that leads nowhere are left out. A hyphen comes
    // before a dot, as in the desktop's file managers.
    QCOMPARE(namesOnceListed(listing), (QStringList {"alpha", "sub", "Zeta", "A.htm", "b.htm", "link.htm", "Page-9.htm",
                                                     "page-10.htm", "page.htm", "picture.htm", "UPPER.HTM"}));
    // Rows 0 to 2 are the folders alpha, sub and Zeta; row 3 is A.htm, the first file. A folder
    // shows an empty size, while A.htm shows that of the html bytes written to it.
    QVERIFY(listing.isFolder(0));
    QVERIFY(!listing.isFolder(3));
    QCOMPARE(listing.index(0, FolderListing::Size).data().toString(), QString());
    QCOMPARE(listing.index(3, FolderListing::Size).data().toString(), QLocale::system().formattedDataSize(html.size()));
}

void FileListingTest::listingSortsByEachColumn_data()
{
    // a.htm is the largest page and the newest, b.htm the smallest and the oldest; 0.txt, empty, is newer
    // still, and the folder d the newest of all. Folders are typed "Folder", then come "HTML document"
    // and "plain text document".
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("name") << int(FolderListing::Name) << Qt::AscendingOrder
                          << QStringList {"d", "0.txt", "a.htm", "b.htm", "c.htm"};
    // Descending is the full reverse of ascending, so the folder d moves to the end instead of
    // staying above the files.
    QTest::newRow("name, descending") << int(FolderListing::Name) << Qt::DescendingOrder
                                      << QStringList {"c.htm", "b.htm", "a.htm", "0.txt", "d"};
    QTest::newRow("size") << int(FolderListing::Size) << Qt::AscendingOrder
                          << QStringList {"d", "0.txt", "b.htm", "c.htm", "a.htm"};
    QTest::newRow("size, descending") << int(FolderListing::Size) << Qt::DescendingOrder
                                      << QStringList {"a.htm", "c.htm", "b.htm", "0.txt", "d"};
    // Files of one type fall back to their names: the three pages stay in the order a, b, c, and
    // 0.txt comes after them although its name sorts first.
    QTest::newRow("type, then name") << int(FolderListing::Type) << Qt::AscendingOrder
                                     << QStringList {"d", "a.htm", "b.htm", "c.htm", "0.txt"};
    QTest::newRow("date") << int(FolderListing::Modified) << Qt::AscendingOrder
                          << QStringList {"b.htm", "c.htm", "a.htm", "0.txt", "d"};
    QTest::newRow("date, descending") << int(FolderListing::Modified) << Qt::DescendingOrder
                                      << QStringList {"d", "0.txt", "a.htm", "c.htm", "b.htm"};
}

void FileListingTest::listingSortsByEachColumn()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A day back, so that with 0 to 3 hours added the newest file is still about 21 hours old, and
    // the folder d, made now, is newer than all the files.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    const QList<std::tuple<QString, QByteArray, int>> files {
        {"a.htm", "aaa", 2}, {"b.htm", "b", 0}, {"c.htm", "cc", 1}, {"0.txt", "", 3}};
    for (const auto &[name, bytes, hours] : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // The bytes must reach the disk before the time is set; a buffered write made later, on
        // closing, would put the current time back.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(start.addSecs(hours * 3600), QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("d")));
    FolderListing listing;
    listing.list(folder.path(), {QStringLiteral("*.htm"), QStringLiteral("*.txt")});
    QCOMPARE(namesOnceListed(listing), (QStringList {"d", "0.txt", "a.htm", "b.htm", "c.htm"}));
    // The entry a view has picked stays picked wherever the new order puts it.
    const QPersistentModelIndex picked = listing.index(3, FolderListing::Type);
    // Row 3 is b.htm in the order just checked. Sorted by size it moves to row 2, and the
    // persistent index must go with it and keep its column.
    const QString pickedName = listing.fileName(picked.row());

    listing.sort(column, order);
    QCOMPARE(namesOnceListed(listing), names);
    QCOMPARE(listing.fileName(picked.row()), pickedName);
    QCOMPARE(picked.column(), int(FolderListing::Type));
}

void FileListingTest::aFolderOfManySlicesArrivesWholeAndInOrder_data()
{
    QTest::addColumn<bool>("sortedMidway");
    QTest::newRow("as listed") << false;
    QTest::newRow("sorted again while it arrives") << true;
}

void FileListingTest::aFolderOfManySlicesArrivesWholeAndInOrder()
{
    QFETCH(bool, sortedMidway);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // One file more than a slice holds, the smallest folder that needs two slices: a full one and
    // then a single row.
    const int files = FolderListing::SliceRows + 1;
    QVERIFY(makeEmptyFiles(folder, QStringLiteral("page-%1.htm"), files));
    FolderListing listing;
    QSignalSpy slices(&listing, &FolderListing::rowsInserted);
    bool sorted = false;
    connect(&listing, &FolderListing::rowsInserted, &listing, [&] {
        // Sorts inside the arrival of the first slice, when one row is still to come, so the late
        // row has to be placed by the new order. The flag keeps the second slice from sorting
        // again.
        if (sortedMidway && !sorted) {
            sorted = true;
            listing.sort(FolderListing::Name, Qt::DescendingOrder);
        }
    });
    listing.list(folder.path(), {QStringLiteral("*.htm")});
    const QStringList names = namesOnceListed(listing);
    QCOMPARE(names.size(), files);
    // One insertion for each slice: the sort in between must reorder the rows in place and not
    // insert them anew. The loop below expects the reverse numbering after that sort; with 5
    // files, row 0 would be page-4.htm.
    QCOMPARE(slices.size(), 2);
    // Numbered as natural order puts them: the last name first, when sorted the other way.
    for (int row = 0; row < files; ++row)
        QCOMPARE(names[row], QStringLiteral("page-%1.htm").arg(sortedMidway ? files - 1 - row : row));
}

void FileListingTest::aNewListingDropsWhatIsLeftOfTheOldOne_data()
{
    // How long the thread that draws is busy before the second folder is chosen.
    QTest::addColumn<int>("busyMs");
    QTest::newRow("chosen at once") << 0;
    // Long enough for the first listing to be made and on its way.
    QTest::newRow("chosen once the first is made") << 500;
}

void FileListingTest::aNewListingDropsWhatIsLeftOfTheOldOne()
{
    QFETCH(int, busyMs);
    QTemporaryDir first;
    QVERIFY(first.isValid());
    QVERIFY(makeEmptyFiles(first, QStringLiteral("first-%1.htm"), 3000));
    FolderListing listing;
    listing.list(first.path(), {QStringLiteral("*.htm")});
    // Sleeps without running events, so whatever the first listing sends to this thread waits
    // undelivered. The second call to list() then has to make those results worthless.
    QThread::msleep(busyMs);
    listing.list(m_folder->path(), {QStringLiteral("*.htm")});
    // No events run between list() and this line, so the spy sees each signal delivered from now
    // on. One signal is expected, for the second listing; a late end of the first would make it
    // two.
    QSignalSpy listed(&listing, &FolderListing::listed);
    const QStringList expected {"sub", "page.htm", "picture.htm"};
    QCOMPARE(namesOnceListed(listing), expected);
    // Whatever the first listing had done by then does not arrive later.
    QTest::qWait(settleMs);
    QCOMPARE(namesOnceListed(listing), expected);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listing.folder(), m_folder->path());
}

void FileListingTest::theListingFollowsWhatAnotherProgramDoes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selected");  // picked in the list before, and still picked after
    QTest::addColumn<int>("sortedBy");
    const int byName = FolderListing::Name;
    QTest::newRow("a file made") << "echo x > another.htm" << QStringList {"sub", "another.htm", "page.htm", "picture.htm"}
                                 << "picture.htm" << byName;
    // Here picture.htm moves up from row 2 to row 1, so a selection kept by row number would end
    // on another entry or on none.
    QTest::newRow("a file removed") << "rm page.htm" << QStringList {"sub", "picture.htm"} << "picture.htm" << byName;
    QTest::newRow("a file renamed") << "mv page.htm zebra.htm" << QStringList {"sub", "picture.htm", "zebra.htm"}
                                    << "picture.htm" << byName;
    QTest::newRow("a folder made") << "mkdir alpha" << QStringList {"alpha", "sub", "page.htm", "picture.htm"} << "page.htm"
                                   << byName;
    // A burst of changes must end in one correct list. The selected picture.htm goes from row 2 to
    // row 10 while a row above it vanishes.
    QTest::newRow("many files at once") << "for i in 1 2 3 4 5 6 7 8 9; do echo x > n-$i.htm; done; rm page.htm"
                                        << QStringList {"sub", "n-1.htm", "n-2.htm", "n-3.htm", "n-4.htm", "n-5.htm",
                                                        "n-6.htm", "n-7.htm", "n-8.htm", "n-9.htm", "picture.htm"}
                                        << "picture.htm" << byName;
    // Listed by size, the folder is read whole before it shows.
    QTest::newRow("a file made, listed by size") << "echo x > another.htm"
                                                 << QStringList {"sub", "another.htm", "picture.htm", "page.htm"}
                                                 << "page.htm" << int(FolderListing::Size);
}

void FileListingTest::theListingFollowsWhatAnotherProgramDoes()
{
    QFETCH(QString, command);
    QFETCH(QStringList, names);
    QFETCH(QString, selected);
    QFETCH(int, sortedBy);
    const auto dialog = openDialogOn(m_folder->path());
    QVERIFY(dialog);
    FolderListing &listing = dialog->listing();
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (sortedBy != FolderListing::Name) {
        // The first listing must be complete before the sort. The folder is then set again, so
        // that it is read anew with the size order already in force.
        QVERIFY(!namesOnceListed(listing).isEmpty());
        view->sortByColumn(sortedBy, Qt::AscendingOrder);
        dialog->setFolder(m_folder->path());
    }
    QCOMPARE(namesOnceListed(listing).size(), 3);
    // The row is looked up by name, as the selected entry sits in different rows under different
    // orders. The name has to be in the list before the command runs.
    view->setCurrentIndex(listing.index(int(namesNow(listing).indexOf(selected)), 0));

    QVERIFY(runElsewhere(m_folder->path(), command));
    // Retries while events run, comparing names and order together, so states halfway through a
    // burst are passed over until the final list appears.
    QTRY_COMPARE_WITH_TIMEOUT(namesNow(listing), names, patienceMs);
    QCOMPARE(listing.fileName(view->currentIndex().row()), selected);
    QCOMPARE(noticeOf(dialog.get()), QString());
}

void FileListingTest::f5ReadsTheFolderAgain()
{
    // A file still being written says nothing until it is closed; F5 shows what it holds so far.
    const auto dialog = openDialogOn(m_folder->path());
    QVERIFY(dialog);
    FolderListing &listing = dialog->listing();
    const QString wasSize = QLocale::system().formattedDataSize(html.size());
    // Row 1 is page.htm. value() gives an empty string when the list is shorter, so a listing that
    // timed out fails the comparison rather than reading past the end.
    QCOMPARE(namesOnceListed(listing, FolderListing::Size).value(1), wasSize);
    QFile growing(path(QStringLiteral("page.htm")));
    QVERIFY(growing.open(QIODevice::WriteOnly | QIODevice::Append));
    QCOMPARE(growing.write(html), html.size());
    // Puts the added bytes on disk while the file stays open: its size there is now 144 bytes, but
    // no close has happened. It must stay open until the test ends, or the close could refresh the
    // row without F5.
    QVERIFY(growing.flush());
    QTest::qWait(settleMs);
    // The old size still shows after the wait, which proves that the new one below comes from the
    // key press.
    QCOMPARE(listing.index(1, FolderListing::Size).data().toString(), wasSize);

    QTest::keyClick(dialog->focusWidget(), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(listing.index(1, FolderListing::Size).data().toString(),
                              QLocale::system().formattedDataSize(2 * html.size()), patienceMs);
    QCOMPARE(namesNow(listing), (QStringList {"sub", "page.htm", "picture.htm"}));
}

void FileListingTest::aFolderNobodyChangesIsReadNoMore()
{
    // The listing's own reading of the folder is no change to it.
    const auto dialog = openDialogOn(m_folder->path());
    QVERIFY(dialog);
    QCOMPARE(namesOnceListed(dialog->listing()), (QStringList {"sub", "page.htm", "picture.htm"}));
    // The first wait lets late work from the opening die down, so that the count is taken at rest.
    QTest::qWait(4 * settleMs);
    // A running total, so only its growth means anything. Were the listing to take its own reading
    // for a change, it would read again and again, and the total would rise during the second
    // wait.
    const qint64 read = FolderListing::entriesRead();
    QTest::qWait(4 * settleMs);
    QCOMPARE(FolderListing::entriesRead(), read);
}

void FileListingTest::aFolderThatGoesAwayLeavesTheDialogInTheNearestOne_data()
{
    QTest::addColumn<QString>("command");  // run in the test folder, where the dialog shows sub/deep/deeper
    QTest::addColumn<QString>("nearest");
    QTest::addColumn<QString>("gone");
    QTest::newRow("removed") << "rm -r sub/deep/deeper" << "sub/deep" << "sub/deep/deeper";
    // The nearest folder left is two levels up, yet the notice names the folder that was shown,
    // not the topmost one removed.
    QTest::newRow("removed with the folder above") << "rm -r sub/deep" << "sub" << "sub/deep/deeper";
    // The dialog does not follow a renamed folder to its new name; it treats it as gone.
    QTest::newRow("renamed") << "mv sub/deep/deeper sub/deep/other" << "sub/deep" << "sub/deep/deeper";
    // The path exists again but is no folder, so a mere test for existence would not be enough to
    // notice the loss.
    QTest::newRow("a file put in its place") << "rm -r sub/deep/deeper && echo x > sub/deep/deeper" << "sub/deep"
                                             << "sub/deep/deeper";
}

void FileListingTest::aFolderThatGoesAwayLeavesTheDialogInTheNearestOne()
{
    QFETCH(QString, command);
    QFETCH(QString, nearest);
    QFETCH(QString, gone);
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub/deep/deeper"))));
    write(QStringLiteral("sub/deep/deeper/inside.htm"), html);
    const auto dialog = openDialogOn(path(QStringLiteral("sub/deep/deeper")));
    QVERIFY(dialog);
    QCOMPARE(namesOnceListed(dialog->listing()), QStringList {"inside.htm"});
    QCOMPARE(noticeOf(dialog.get()), QString());

    QVERIFY(runElsewhere(m_folder->path(), command));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->folder(), path(nearest), patienceMs);
    // The dialog changes its folder before the new listing is complete, so the rows are looked at
    // only after this second wait.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->listing().isListing(), patienceMs);
    QCOMPARE(noticeOf(dialog.get()), QStringLiteral("The folder %1 is no longer there.").arg(path(gone)));
    QVERIFY(!namesNow(dialog->listing()).contains(QStringLiteral("inside.htm")));
    // The words go with the next folder chosen.
    dialog->setFolder(m_folder->path());
    QCOMPARE(namesOnceListed(dialog->listing()), (QStringList {"sub", "page.htm", "picture.htm"}));
    QCOMPARE(noticeOf(dialog.get()), QString());
}

void FileListingTest::anUnreadableFolderSaysWhy()
{
    const QString locked = path(QStringLiteral("sub/locked"));
    QVERIFY(QDir().mkdir(locked));
    write(QStringLiteral("sub/locked/inside.htm"), html);
    // Open to all on the way, closed at the folder itself.
    for (const QString &folder : {m_folder->path(), path(QStringLiteral("sub"))})
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
    // With no permission left, even the owner is refused. Root would still get in, which is why
    // the dialog is opened under ActingAsNobody below.
    QVERIFY(QFile::setPermissions(locked, {}));
    // Declared outside the block so that the dialog outlives the borrowed identity and can be
    // examined and refreshed afterwards.
    std::unique_ptr<FileChooser> dialog;
    {
        const ActingAsNobody nobody;
        if (!nobody.acting())
            QSKIP("running as root, the test could not take the user nobody's permissions to be refused the folder");
        dialog = openDialogOn(locked);
        QVERIFY(dialog);
        // Waits inside the block, since the attempt to read the folder has to happen while the
        // process is still nobody.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->listing().isListing(); }, patienceMs));
    }
    // Done after the block, because nobody may not change a folder that root owns. No events run
    // between here and the checks below, so the dialog still shows the refusal; and should one of
    // them fail, cleanup() can still remove the folder.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(dialog->listing().rowCount(), 0);
    QCOMPARE(dialog->listing().unreadable(), QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(noticeOf(dialog.get()), QStringLiteral("This folder cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(EACCES))));
    // Once readable, it is listed again as any folder.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(namesNow(dialog->listing()), QStringList {"inside.htm"}, patienceMs);
    QCOMPARE(noticeOf(dialog.get()), QString());
}

void FileListingTest::rowsShownFirstStayWhereTheyAreWhenTheRestArrives()
{
    // More than a slice of files, and folders, whose order on disk is not their order by name.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Leaves 500 files and more for after the first slice, so rows really do arrive while others
    // are on show.
    const int files = FolderListing::SliceRows + 500;
    QVERIFY(makeEmptyFiles(folder, QStringLiteral("page-%1.htm"), files));
    for (const char *name : {"zeta", "Alpha", "mid"})
        QVERIFY(QDir(folder.path()).mkdir(QString::fromLatin1(name)));
    // Built by hand and not with openDialogOn(), because the handler below must be connected
    // before the folder is set, or the first rows could be missed.
    FileChooser dialog(nullptr, FileChooser::Mode::Open, {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    FolderListing &listing = dialog.listing();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    const int picked = 7;
    QStringList firstShown;
    bool restToCome = false;
    connect(&listing, &FolderListing::rowsInserted, &dialog, [&] {
        // Only the first insertion counts; later slices must not overwrite what the user saw first
        // or move the selection again.
        if (!firstShown.isEmpty())
            return;
        // The user picks a row as soon as the first rows show.
        firstShown = namesNow(listing).mid(0, 100);
        // Records that the first rows came before the listing was complete. Without that, the
        // comparisons below would hold trivially, with nothing left to disturb the rows.
        restToCome = listing.isListing();
        view->setCurrentIndex(listing.index(picked, FolderListing::Name));
    });
    dialog.setFolder(folder.path());
    dialog.show();
    const QStringList names = namesOnceListed(listing);
    QVERIFY(restToCome);
    QCOMPARE(names.size(), files + 3);
    // The folders come first in name order, then the numbered pages, so the picked row 7 is
    // page-4.htm.
    QCOMPARE(names.mid(0, 5), (QStringList {"Alpha", "mid", "zeta", "page-0.htm", "page-1.htm"}));
    QCOMPARE(names.mid(0, 100), firstShown);
    QCOMPARE(view->currentIndex().row(), picked);
    QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList {listing.index(picked, FolderListing::Name)});
    // Every row has its size, type and date in the end, the first and the last alike.
    for (const int row : {picked, int(names.size()) - 1}) {
        QCOMPARE(listing.index(row, FolderListing::Size).data().toString(), QLocale::system().formattedDataSize(0));
        // The expected type is asked by name alone, which is enough for these regular files.
        QCOMPARE(listing.index(row, FolderListing::Type).data().toString(),
                 KindAndNameIconProvider().fileType(names[row]));
        QCOMPARE(listing.index(row, FolderListing::Modified).data().toString(),
                 QLocale::system().toString(QFileInfo(folder.filePath(names[row])).lastModified(), QLocale::ShortFormat));
    }
}

// What happens to the rows or the text between two key presses, so that a match worked out for the
// earlier state would be out of date.
enum class Between { LetterTypedBack, SortedBySize, FileCameIn };

void FileListingTest::aTypedNameMeetsTheRowsAsTheyAreNow_data()
{
    QTest::addColumn<QString>("before");  // typed before the change, which comes before the last letter
    QTest::addColumn<Between>("change");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("offered");  // as the popup lists them
    // Nothing starts with "bx", so the match is lost and has to be found again when the backspace
    // leaves "b".
    QTest::newRow("a letter typed back") << "bx" << Between::LetterTypedBack << "bet.htm" << QStringList {"bet.htm", "beta.htm"};
    QTest::newRow("the rows sorted by size") << "b" << Between::SortedBySize << "beta.htm" << QStringList {"beta.htm", "bet.htm"};
    QTest::newRow("a file come in") << "b" << Between::FileCameIn << "bean.htm" << QStringList {"bean.htm", "bet.htm", "beta.htm"};
}

void FileListingTest::aTypedNameMeetsTheRowsAsTheyAreNow()
{
    QFETCH(QString, before);
    QFETCH(Between, change);
    QFETCH(QString, selected);
    QFETCH(QStringList, offered);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Sized so that the order by size is none of the orders by name.
    for (const auto &[name, size] : {std::pair {"alpha.htm", 10}, {"bet.htm", 20}, {"beta.htm", 40}, {"zeta.htm", 30}}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    std::unique_ptr<FileChooser> dialog = openDialogOn(folder.path());
    QVERIFY(dialog);
    FolderListing &listing = dialog->listing();
    QCOMPARE(namesOnceListed(listing).size(), 4);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    box->setFocus();
    // Sent as key presses, as typing would be, so that the box's completion takes part; setting
    // the text from code would not count as an edit by the user.
    QTest::keyClicks(box, before);
    if (change == Between::LetterTypedBack) {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (change == Between::SortedBySize) {
        // Largest first gives beta.htm (40), zeta.htm (30), bet.htm (20), alpha.htm (10). Typing
        // "be" must therefore pick beta.htm and offer it ahead of bet.htm, the reverse of the
        // order by name.
        view->sortByColumn(FolderListing::Size, Qt::DescendingOrder);
        QTest::keyClick(box, 'e');
    } else {
        QVERIFY(QFile(folder.filePath(QStringLiteral("bean.htm"))).open(QIODevice::WriteOnly));
        // The new file must be a row before the last letter is typed, since it is the one that
        // letter has to select.
        QTRY_COMPARE_WITH_TIMEOUT(listing.rowCount(), 5, patienceMs);
        QTest::keyClick(box, 'e');
    }
    QCOMPARE(listing.fileName(view->currentIndex().row()), selected);
    // The names are read from the popup's own model, so both the filtering and the order are those
    // the user is offered.
    QAbstractItemView *popup = dialog->findChild<QCompleter *>()->popup();
    QVERIFY(popup->isVisible());
    QStringList names;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        names << popup->model()->index(row, 0).data().toString();
    QCOMPARE(names, offered);
}

// Makes a main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(FileListingTest)
#include "tst_filelisting.moc"
