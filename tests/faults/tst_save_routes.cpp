// Which way a save goes, at the edges of each way: a file of one's own with another group still goes by
// rename; a chain of as many links as the system follows (40) is followed, one more is refused; a folder
// whose sync fails says so; a new file whose sync fails replaces nothing and is gone; a file that may be
// written but not read is not written over in place.
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "core/ports/TextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The old page is 2,200 bytes and the new text 6,300, so neither can be mistaken for the other
// when the file is read back.
const QByteArray oldBytes = QByteArray("<HTML>\r\n<Body>the old page</Body>\r\n</HTML>\r\n").repeated(50);
const QByteArray documentText = QByteArray("<P>the new page</P>\r\n").repeated(300);
// Saving adds a CR LF even though the text already ends with one, which makes 6,302 bytes.
const QByteArray savedBytes = documentText + "\r\n";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The real output, but the sync of a folder, or of a file, fails: with EIO as a late NFS write error would,
// or with EINVAL as on a file system that cannot sync a folder.
class SyncFails : public FileOutput
{
public:
    SyncFails(bool ofFolders, int error) : m_ofFolders(ofFolders), m_error(error) {}

    int flush(int fd) override
    {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) == m_ofFolders) {
            errno = m_error;
            return -1;
        }
        return FileOutput::flush(fd);
    }

private:
    bool m_ofFolders;
    int m_error;
};

// The names of a case: the one given to the Save dialog, the file that receives the bytes, the other
// names (links, hard links) that must stay as they are, and how the file is saved.
struct Case
{
    // For a chain of links this is the first link, while the file below is where the chain ends;
    // in the other cases the two are the same path.
    QString saveAs;
    QString file;
    QStringList others;
    // The test looks for "nobody" alone, which moves the save to a child process. With the default
    // the save runs as whoever started the tests.
    QString user = QStringLiteral("root");
};

using SetUp = void (*)(Case &, const QString &folder);

// The mode is set after writing, as the umask would otherwise take bits from it. A failed check
// leaves just this helper, so the test has to ask afterwards whether the set-up failed.
void writeOld(const QString &path, mode_t mode)
{
    QVERIFY(writeBytes(path, oldBytes));
    QCOMPARE(::chmod(encoded(path).constData(), mode), 0);
}

void otherGroup(Case &c, const QString &folder)
{
    c.saveAs = c.file = folder + QStringLiteral("/page.htm");
    writeOld(c.file, 0664);
    // The owner stays the same and just the group changes. A file newly made for the rename would
    // not have group 5678 by itself, so the save has to carry it over.
    QCOMPARE(::chown(encoded(c.file).constData(), ::geteuid(), 5678), 0);
}

// Links link1 → link2 → … → linkN → the file, which exists or not.
void chain(Case &c, const QString &folder, int links, bool fileExists)
{
    c.file = folder + QStringLiteral("/page.htm");
    if (fileExists)
        writeOld(c.file, 0644);
    // Made from the last link back to the first, with each name put in front, so the list ends in
    // the order link1, link2 and so on. With 40 links, link40 points to page.htm and link39 to
    // link40.htm. The targets are relative to the links' own folder. At least one link is needed,
    // because the first name in the list becomes the save path.
    for (int i = links; i >= 1; --i) {
        const QString name = folder + QStringLiteral("/link%1.htm").arg(i);
        const QString text = i == links ? QStringLiteral("page.htm") : QStringLiteral("link%1.htm").arg(i + 1);
        QCOMPARE(::symlink(encoded(text).constData(), encoded(name).constData()), 0);
        c.others.prepend(name);
    }
    c.saveAs = c.others.first();
}

void chainOf40(Case &c, const QString &folder) { chain(c, folder, 40, true); }
// A symbolic link may point to a name that does not exist, so the save has to create the file at
// the end of the chain and leave the links alone.
void chainOf40ToNothing(Case &c, const QString &folder) { chain(c, folder, 40, false); }
void chainOf41(Case &c, const QString &folder) { chain(c, folder, 41, true); }

void plainFile(Case &c, const QString &folder)
{
    c.saveAs = c.file = folder + QStringLiteral("/page.htm");
    writeOld(c.file, 0644);
}

// Without /proc the new file has a name from the start, which a failed save must take away again.
void plainFileWithoutProc(Case &c, const QString &folder)
{
    plainFile(c, folder);
    c.user = QStringLiteral("root without /proc");
}

// A new page in a folder that others may write and enter but not read (0733, root's): it cannot be opened
// to be synced.
void newFileInUnreadableFolder(Case &c, const QString &folder)
{
    c.saveAs = c.file = folder + QStringLiteral("/new.htm");
    QCOMPARE(::chmod(encoded(folder).constData(), 0733), 0);
    c.user = QStringLiteral("nobody");
}

// The file belongs to the user running the tests and its group has no rights, so nobody falls
// under the last digit of 0602, which gives writing without reading.
void writeOnlyWithHardLink(Case &c, const QString &folder)
{
    c.saveAs = c.file = folder + QStringLiteral("/page.htm");
    // Others may write it, not read it; the second name keeps the save from the rename.
    writeOld(c.file, 0602);
    c.others << folder + QStringLiteral("/second name.htm");
    QCOMPARE(::link(encoded(c.file).constData(), encoded(c.others.first()).constData()), 0);
    c.user = QStringLiteral("nobody");
}

// Two states of a missing name are equal, since every field keeps its default; otherwise a new
// inode, owner, group, mode or content makes them differ.
struct NameState
{
    bool exists = false;
    ino_t inode = 0;
    QString identity;
    QByteArray bytes;
    bool operator==(const NameState &) const = default;
};

NameState stateOf(const QString &name)
{
    struct stat info {};
    NameState state;
    // lstat describes a link itself and not the file it leads to, so a link replaced by a file is
    // noticed.
    if (::lstat(encoded(name).constData(), &info) != 0)
        return state;
    state.exists = true;
    state.inode = info.st_ino;
    // The mask drops the file type and keeps the permission bits, written as four octal digits:
    // "mode 0664, 0:5678" for a file of root with the other group.
    state.identity = QStringLiteral("mode %1, %2:%3").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(info.st_uid).arg(info.st_gid);
    // Reading through a link would give the page's bytes, which a good save changes, and the link
    // would then seem changed too. A hard link is not a link in this sense, so its bytes are read.
    state.bytes = S_ISLNK(info.st_mode) ? QByteArray("a link") : fileBytes(name);
    return state;
}

// The case's names as they stand: the file that receives the bytes, and the other names.
struct Names
{
    NameState file;
    QList<NameState> others;
};

Names namesOf(const Case &c)
{
    Names names {stateOf(c.file), {}};
    for (const QString &other : c.others)
        names.others << stateOf(other);
    return names;
}

} // namespace

// Lets a function pointer be stored in a QVariant, as the data table needs for its set-up column.
Q_DECLARE_METATYPE(SetUp)

class SaveRoutesTest : public QObject
{
    Q_OBJECT

private slots:
    void saveGoesTheWayItShould_data();
    void saveGoesTheWayItShould();
};

void SaveRoutesTest::saveGoesTheWayItShould_data()
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QString>("failingSync");  // "folder", "file", "folder, EINVAL" or none
    QTest::addColumn<QString>("route");  // rename, created, refused
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("needsRoot");

    const QString none;
    QTest::newRow("one's own file, another group (5678), mode 0664") << &otherGroup << none << "rename" << "" << true;
    QTest::newRow("a chain of 40 links (the most the system follows)") << &chainOf40 << none << "rename" << "" << false;
    QTest::newRow("a chain of 40 links to a name not made yet") << &chainOf40ToNothing << none << "created" << "" << false;
    QTest::newRow("a chain of 41 links") << &chainOf41 << none << "refused" << "Too many levels of symbolic links" << false;
    QTest::newRow("the folder's sync after the rename fails (EIO)")
        << &plainFile << "folder" << "rename" << "Input/output error" << false;
    QTest::newRow("the folder cannot be synced on its file system (EINVAL)") << &plainFile << "folder, EINVAL" << "rename" << "" << false;
    QTest::newRow("the new file's sync before the rename fails (EIO)")
        << &plainFile << "file" << "refused" << "Input/output error" << false;
    QTest::newRow("the new file's sync before the rename fails (EIO), no /proc (a named new file)")
        << &plainFileWithoutProc << "file" << "refused" << "Input/output error" << true;
    QTest::newRow("a new file in a folder others may write, not read (0733, as nobody)")
        << &newFileInUnreadableFolder << none << "created" << "" << true;
    QTest::newRow("a file others may write, not read, with a second hard link (as nobody)")
        << &writeOnlyWithHardLink << none << "refused" << "Permission denied" << true;
}

void SaveRoutesTest::saveGoesTheWayItShould()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, failingSync);
    QFETCH(QString, route);
    QFETCH(QString, message);
    QFETCH(bool, needsRoot);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::chmod(encoded(dir.path()).constData(), 0755), 0);
    useSettingsFolder(dir.filePath(QStringLiteral("config")));
    const QString folder = dir.filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkdir(folder));
    Case c;
    setUp(c, folder);
    if (QTest::currentTestFailed())
        return;
    if (needsRoot && ::geteuid() != 0)
        QSKIP("this case needs root: to give a file another group, to become nobody or to unmount /proc");

    SyncFails output(failingSync.startsWith(QLatin1StringView("folder")),
                     failingSync.endsWith(QLatin1StringView("EINVAL")) ? EINVAL : EIO);
    FileOutput *failing = failingSync.isEmpty() ? nullptr : &output;
    LocalFileSystem localFiles(output);
    ChildFileSystem asNobody(ChildFileSystem::Conditions {true, -1});
    ChildFileSystem withoutProc(ChildFileSystem::Conditions {false, -1, true, failing});
    FileSystem *files = failing ? &localFiles : nullptr;
    if (c.user == QLatin1StringView("nobody"))
        files = &asNobody;
    else if (c.user == QLatin1StringView("root without /proc"))
        files = &withoutProc;
    const Names before = namesOf(c);
    const QStringList entriesBefore = folderEntries(folder);
    FaultEditor editor(files);
    QVERIFY(editor.start());
    editor.active()->textArea().setText(documentText);
    const QString caption = editor.active()->caption();
    editor.save(c.saveAs);

    const Names after = namesOf(c);
    QStringList entriesAfter = folderEntries(folder);
    if (!before.file.exists)
        entriesAfter.removeOne(QFileInfo(c.file).fileName());
    const QString way = after.file.bytes != savedBytes     ? QStringLiteral("the file as it was")
                        : !before.file.exists              ? QStringLiteral("the file created")
                        : after.file.inode == before.file.inode ? QStringLiteral("written in place (same inode)")
                                                                : QStringLiteral("replaced by rename (new inode)");
    FaultReport::line(QStringLiteral("Saving: the way a save goes"), QString::fromUtf8(QTest::currentDataTag()),
                      {FaultReport::messages(editor.fakes.messages, dir.path()), way,
                       before.file.exists ? (after.file.identity == before.file.identity
                                                 ? before.file.identity + QStringLiteral(" kept")
                                                 : QStringLiteral("now ") + after.file.identity)
                                          : QStringLiteral("nothing there before"),
                       after.others == before.others ? QStringLiteral("the other names as they were")
                                                     : QStringLiteral("another name CHANGED"),
                       entriesAfter == entriesBefore ? QStringLiteral("no temporary file left")
                                                     : QStringLiteral("the folder now holds ") + entriesAfter.join(u' ')});

    QCOMPARE(editor.fakes.messages.shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(editor.fakes.messages.shown.first().message, message);
    QCOMPARE(after.others, before.others);
    QCOMPARE(entriesAfter, entriesBefore);
    if (route == QLatin1StringView("refused")) {
        QCOMPARE(after.file, before.file);
    } else {
        QCOMPARE(after.file.bytes, savedBytes);
        QCOMPARE(after.file.exists && after.file.inode != before.file.inode,
                 route == QLatin1StringView("rename") || !before.file.exists);
        if (before.file.exists)
            QCOMPARE(after.file.identity, before.file.identity);
    }
    QCOMPARE(editor.active()->isModified(), !message.isEmpty());
    QCOMPARE(editor.active()->caption(), message.isEmpty() ? c.saveAs.toUpper() : caption);
}

QTEST_MAIN(SaveRoutesTest)
#include "tst_save_routes.moc"
