// The file layer on real files in a temporary folder, and a document's bytes from file to file.
#include "ChildProcess.h"
#include "EveryByte.h"
#include "FakePlatform.h"
#include "Nobody.h"
#include "core/app/Program.h"
#include "core/files/FileMessages.h"
#include "system/posix/FileOutput.h"
#include "system/posix/LocalFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Mixes every line-end form, CR LF, lone CR and lone LF, so a reader or writer that normalizes
// them shows up in a comparison. The three zero bytes are built by count because a literal turned
// into a QByteArray would stop at its first zero.
QByteArray everyByte()
{
    return everyByteValue() + QByteArray("line\r\nlone cr\rlone lf\n\r\n\n\r") + QByteArray(3, '\0');
}

// Goes through QFile and not the file layer, so a test's starting state does not depend on the
// code it tests. Opening with WriteOnly empties an existing file but keeps its inode. A failed
// check returns only from this helper, not from the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable file gives a marker text, since an empty array would look the same as an empty
// file. linksAreFollowed relies on the marker to show that no target was made.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs a write as the user nobody, since permissions do not stop root.
QString writeAsNobody(const QString &path, const QByteArray &bytes)
{
    // The lambda runs in the child, so the error text comes back as UTF-8 bytes. An empty text
    // means that the write succeeded, which is why a child that gives no result gets a text of its
    // own below.
    const std::optional<QByteArray> error =
        inChildProcess(&Nobody::become, [&] { return LocalFileSystem().writeAll(path, bytes).error.toUtf8(); });
    return error ? QString::fromUtf8(*error) : QStringLiteral("<the child process failed>");
}

// Takes at most a few bytes a call and is interrupted every other call, as a slow pipe or a signal would.
class ChoppyOutput : public FileOutput
{
public:
    // Writing 2500 bytes takes five calls: the first, third and fifth take 1000, 1000 and 500
    // bytes, and the second and fourth fail with EINTR. A caller gets through only if it moves on
    // by the returned count and repeats an interrupted call at the same offset.
    ssize_t writeAt(int fd, const char *data, size_t count, off_t offset) override
    {
        if (++m_calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        // The count is cut before the real write, so the result is a true short write: the bytes
        // reported are in the file.
        return FileOutput::writeAt(fd, data, qMin<size_t>(count, 1000), offset);
    }

private:
    // Never reset, so a second file written through the same object may begin with an interrupted
    // call.
    int m_calls = 0;
};

// The text is stored in the link as given and need not name anything that exists. A relative text
// is resolved from the folder that holds the link, not from the current one.
void makeLink(const QString &text, const QString &link)
{
    QCOMPARE(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
}

// Widens the seconds before multiplying, so the product is computed in 64 bits. 2 s and 5 ns give
// 2000000005; setModified splits such a number again.
qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Waits until the file system's clock has moved past the stamp's change time, so that whatever
// changes a file from now on gives it times of its own (the clock moves a tick at a time).
void waitForTheClockToPass(const QString &folder, const FileStamp &stamp)
{
    // The probe lies in the same folder as the test's files, so its times come from the same file
    // system's clock.
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.tick"));
    // The zeroed info makes the first comparison hold for any stamp time from 0 up, so the probe
    // is touched at least once. Setting its times to now also renews its change time, which stat
    // then reads back. The loop ends only when that time is strictly later than the stamp's, as an
    // equal one could still be the same tick.
    for (struct stat info {}; nanoseconds(info.st_ctim) <= stamp.changed; ::usleep(500)) {
        ::close(::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ::utimensat(AT_FDCWD, probe.constData(), nullptr, 0);
        ::stat(probe.constData(), &info);
    }
    ::unlink(probe.constData());
}

// Sets the file's modification time to the stamp's, as touch -d or a copy that keeps times would.
void setModified(const QString &path, const FileStamp &stamp)
{
    // The first entry is the access time, left as it is; the second is the modification time, so
    // 1500000000 ns becomes 1 s and 500000000 ns. The change time cannot be set this way: the
    // system moves it to now, and that still gives the file away.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(stamp.modified / 1000000000), long(stamp.modified % 1000000000)}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// Qt Test runs each private slot as a test, except init, which it calls before every test and
// every data row, and the slots ending in _data, which supply the rows for the test of the same
// name.
class LocalFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // emplace destroys the previous folder along with its files before it makes the next, so no
    // row sees what another left behind.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void roundTripIsByteExact();
    void sizes();
    void notRegularFiles_data();
    void notRegularFiles();
    void readOnlyFolder();
    void failedWriteLeavesTheOldFileWhole();
    void linksAreFollowed_data();
    void linksAreFollowed();
    void specialFilesAreNotReplaced();
    void ownReadOnlyFileIsRefused();
    void shortAndInterruptedWritesComplete();
    void openedAndSavedGainsOneLineEnd();
    void stampsTellEveryChange_data();
    void stampsTellEveryChange();
    void savesTellWhatTheyLeft_data();
    void savesTellWhatTheyLeft();
    void twoWindowsOnOneFile_data();
    void twoWindowsOnOneFile();

private:
    // Only builds a name inside the current folder; nothing is created.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::optional<QTemporaryDir> m_dir;
};

// The written file is first read back with plain QFile and only then with readAll, so a fault in
// writing cannot be hidden by a matching one in reading.
void LocalFilesTest::roundTripIsByteExact()
{
    LocalFileSystem files;
    const QString name = path(QStringLiteral("every byte.htm"));
    QCOMPARE(files.writeAll(name, everyByte()).error, QString());
    QCOMPARE(readFile(name), everyByte());
    const FileSystem::ReadResult read = files.readAll(name);
    QVERIFY(read.bytes);
    QCOMPARE(*read.bytes, everyByte());
    QCOMPARE(QFileInfo(name).permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
}

// An empty file has the size 0, while a missing file and a folder have no size at all. Callers can
// tell the two apart only because the result is optional.
void LocalFilesTest::sizes()
{
    LocalFileSystem files;
    writeFile(path(QStringLiteral("65000")), QByteArray(65000, 'a'));
    writeFile(path(QStringLiteral("empty")), QByteArray());
    QCOMPARE(files.size(path(QStringLiteral("65000"))), std::optional<qint64>(65000));
    QCOMPARE(files.size(path(QStringLiteral("empty"))), std::optional<qint64>(0));
    QCOMPARE(files.size(path(QStringLiteral("missing"))), std::nullopt);
    QCOMPARE(files.size(m_dir->path()), std::nullopt);
    QVERIFY(files.readAll(path(QStringLiteral("empty"))).bytes->isEmpty());
}

void LocalFilesTest::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("device") << QStringLiteral("device");
}

// The kind doubles as the file's name. "missing" matches no branch below, so nothing is created
// for it.
void LocalFilesTest::notRegularFiles()
{
    QFETCH(QString, kind);
    QString name = path(kind);
    int sock = -1;
    if (kind == QLatin1StringView("directory")) {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == QLatin1StringView("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == QLatin1StringView("socket")) {
        // Binding the socket is what makes its file appear. sun_path is a fixed array, so the copy
        // is bounded and ends with a zero byte.
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1StringView("device")) {
        // Reading this device never reaches an end, so only a check of the file's type, or a
        // limit, can stop the read.
        name = QStringLiteral("/dev/zero");
    }
    // A FIFO with no writer, or an endless device, must not hang the program or fill memory.
    const FileSystem::ReadResult read = LocalFileSystem().readAll(name);
    QVERIFY(!read.bytes);
    QVERIFY(!read.error.isEmpty());
    QCOMPARE(LocalFileSystem().size(name), std::nullopt);
    if (sock >= 0)
        ::close(sock);
}

// Here the folder itself forbids new entries; ownReadOnlyFileIsRefused covers the case where only
// the file's mode forbids the write.
void LocalFilesTest::readOnlyFolder()
{
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/old.htm"), "old");
    // A temporary folder is open to its owner only. Without this, nobody could not even enter it,
    // and the refusals below would come from the wrong folder.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    // The old file had to be written before this, since 0555 lets a user list and enter the folder
    // but not add to it. The mode is put back at the end so that the temporary folder can be
    // cleared.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder + QStringLiteral("/old.htm")).constData(), 0444) == 0);

    QCOMPARE(writeAsNobody(folder + QStringLiteral("/new.htm"), "new"), QStringLiteral("Permission denied"));
    QCOMPARE(writeAsNobody(folder + QStringLiteral("/old.htm"), "new"), QStringLiteral("Permission denied"));
    QCOMPARE(readFile(folder + QStringLiteral("/old.htm")), QByteArray("old"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/new.htm")));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

void LocalFilesTest::failedWriteLeavesTheOldFileWhole()
{
    const QString name = path(QStringLiteral("page.htm"));
    const QByteArray old(4096, 'o');
    writeFile(name, old);
    // A file size limit makes the write fail halfway, as a full disk would.
    const pid_t child = ::fork();
    // The limit is set in a child because it holds for the whole process and would otherwise hit
    // the later tests too.
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the file layer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 8192 bytes lie between the old file's 4096 and the new 100000, so the write gets under
        // way before it fails.
        rlimit limit {8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit status alone: 0 for the expected error, 1 for
        // anything else. _exit skips the exit handlers and buffered output that the child shares
        // with the test program.
        const QString error = LocalFileSystem().writeAll(name, QByteArray(100000, 'n')).error;
        ::_exit(error == QLatin1StringView("File too large") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status means something only if the child ended by itself; a child killed by a
    // signal fails here.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readFile(name), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("page.htm")});
}

void LocalFilesTest::linksAreFollowed_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("message");
    QTest::newRow("a relative link in a folder reached through a link") << "relative" << "";
    QTest::newRow("a link into a folder that does not exist") << "missing folder" << "No such file or directory";
    QTest::newRow("two links that lead to each other") << "loop" << "Too many levels of symbolic links";
}

// alias leads to the folder real, and real/page.htm is itself a link, so the name passes through
// two links. In the relative layout it ends at target/page.htm.
void LocalFilesTest::linksAreFollowed()
{
    QFETCH(QString, layout);
    QFETCH(QString, message);
    QVERIFY(QDir().mkdir(path(QStringLiteral("real"))) && QDir().mkdir(path(QStringLiteral("target"))));
    makeLink(QStringLiteral("real"), path(QStringLiteral("alias")));
    const QString name = path(QStringLiteral("alias/page.htm"));
    if (layout == QLatin1StringView("relative")) {
        makeLink(QStringLiteral("../target/page.htm"), path(QStringLiteral("real/page.htm")));
    } else if (layout == QLatin1StringView("missing folder")) {
        makeLink(QStringLiteral("../gone/page.htm"), path(QStringLiteral("real/page.htm")));
    } else {
        makeLink(QStringLiteral("other.htm"), path(QStringLiteral("real/page.htm")));
        makeLink(QStringLiteral("page.htm"), path(QStringLiteral("real/other.htm")));
    }
    QCOMPARE(LocalFileSystem().writeAll(name, "new").error, message);
    // A rename onto the given name would have put a plain file where the link was.
    QVERIFY(QFileInfo(path(QStringLiteral("real/page.htm"))).isSymLink());
    QCOMPARE(readFile(path(QStringLiteral("target/page.htm"))), message.isEmpty() ? QByteArray("new") : "<unreadable>");
    // Only the links made above may be in the folder, two for the loop and one otherwise; a
    // leftover working file would raise the count. The System filter is needed because QDir
    // otherwise leaves out links that lead nowhere.
    QCOMPARE(QDir(path(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             layout == QLatin1StringView("loop") ? 2 : 1);
}

void LocalFilesTest::specialFilesAreNotReplaced()
{
    // Saved over, a FIFO would wait for a reader; replaced, it would no longer be one.
    const QString fifo = path(QStringLiteral("fifo.htm"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(LocalFileSystem().writeAll(fifo, "new").error, QStringLiteral("Invalid argument"));
    struct stat info {};
    // lstat looks at the entry itself without opening it, so the check cannot block on the FIFO.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("fifo.htm")});
}

void LocalFilesTest::ownReadOnlyFileIsRefused()
{
    // A rename could replace a file its mode keeps from being written, in a folder that allows new files.
    if (::geteuid() != 0)
        QSKIP("needs root to hand the folder to nobody");
    const QString folder = path(QStringLiteral("nobody's"));
    const QString name = folder + QStringLiteral("/page.htm");
    QVERIFY(QDir().mkdir(folder));
    writeFile(name, "old");
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0444) == 0);
    // Nobody now owns the folder and may create and rename files in it, so the file's mode 0444 is
    // the only thing left to refuse the save. Giving files away takes root, hence the skip above.
    QVERIFY(::chown(QFile::encodeName(folder).constData(), Nobody::id, Nobody::id) == 0);
    QVERIFY(::chown(QFile::encodeName(name).constData(), Nobody::id, Nobody::id) == 0);

    QCOMPARE(writeAsNobody(name, "new"), QStringLiteral("Permission denied"));
    QCOMPARE(readFile(name), QByteArray("old"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {QStringLiteral("page.htm")});
}

void LocalFilesTest::shortAndInterruptedWritesComplete()
{
    ChoppyOutput output;
    LocalFileSystem files(output);
    // The part spelled out in everyByte alone is 29 bytes, so this is at least 2900 and cannot
    // pass in one call of at most 1000.
    const QByteArray bytes = everyByte().repeated(100);
    const QString renamed = path(QStringLiteral("renamed.htm"));
    const QString inPlace = path(QStringLiteral("in place.htm"));
    writeFile(renamed, "old");
    // Any of these 50000 bytes left beyond the end of the new content would fail the comparison
    // below.
    writeFile(inPlace, QByteArray(50000, 'o'));
    // With a second hard link, a save by rename would leave the other name on the old content. The
    // last check of this test shows that both names still reach one file.
    QCOMPARE(::link(QFile::encodeName(inPlace).constData(), QFile::encodeName(path(QStringLiteral("second name.htm"))).constData()), 0);

    QCOMPARE(files.writeAll(renamed, bytes).error, QString());
    QCOMPARE(files.writeAll(inPlace, bytes).error, QString());
    QCOMPARE(readFile(renamed), bytes);
    QCOMPARE(readFile(inPlace), bytes);
    QCOMPARE(readFile(path(QStringLiteral("second name.htm"))), bytes);
}

void LocalFilesTest::openedAndSavedGainsOneLineEnd()
{
    FakePlatform fake;
    LocalFileSystem files;
    // The program gets the real file system, while the dialogs, messages and frame it works with
    // are fakes.
    Program program(fake.platform(&files));
    program.startUp();
    const QString original = path(QStringLiteral("original.htm"));
    const QString copy = path(QStringLiteral("copy.htm"));
    writeFile(original, everyByte());

    // The answers are used in order, the first for opening and the second for the save.
    fake.fileDialog.answers = {original, copy};
    program.openDocument();
    program.saveDocument(*fake.frame.documents.back());
    QCOMPARE(readFile(copy), everyByte() + "\r\n");

    // The copy is now opened and saved onto itself. It already ends in a line end and still gains
    // another, so each round adds exactly one and alters nothing else.
    fake.fileDialog.answers = {copy, copy};
    program.openDocument();
    program.saveDocument(*fake.frame.documents.back());
    QCOMPARE(readFile(copy), everyByte() + "\r\n\r\n");
    QVERIFY(fake.messages.shown.isEmpty());
}

void LocalFilesTest::stampsTellEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("same");  // the stamp as read
    const int file = int(FileSystem::Presence::Kind::File);
    QTest::newRow("unchanged") << "" << file << true;
    QTest::newRow("read through a link to it") << "link" << file << true;
    QTest::newRow("written over, the same size") << "same size" << file << false;
    // The file keeps its inode, size and modification time here, so only the change time can tell.
    QTest::newRow("written over, the same size and modification time") << "same size and time" << file << false;
    QTest::newRow("replaced by a rename, the same size and modification time") << "renamed over" << file << false;
    QTest::newRow("touched: only its time") << "touched" << file << false;
    QTest::newRow("removed") << "removed" << int(FileSystem::Presence::Kind::Nothing) << false;
    QTest::newRow("a folder in its place") << "folder" << int(FileSystem::Presence::Kind::Other) << false;
}

void LocalFilesTest::stampsTellEveryChange()
{
    QFETCH(QString, change);
    QFETCH(int, kind);
    QFETCH(bool, same);
    LocalFileSystem files;
    const QString page = path(QStringLiteral("page.htm"));
    const QByteArray bytes = "<P>the page as read</P>\r\n";
    writeFile(page, bytes);
    const FileSystem::ReadResult read = files.readAll(page);
    QVERIFY(read.stamp);
    const FileStamp stamp = *read.stamp;
    QCOMPARE(stamp.size, bytes.size());
    // Without the wait, a change could fall on the same tick as the first write and leave an equal
    // stamp.
    waitForTheClockToPass(m_dir->path(), stamp);

    QString asked = page;
    if (change == QLatin1StringView("link")) {
        // The stamp has to be that of the file behind the link, so asking through the link gives
        // the same one.
        asked = path(QStringLiteral("link.htm"));
        makeLink(QStringLiteral("page.htm"), asked);
    } else if (change.startsWith(QLatin1StringView("same size"))) {
        // Overwrites the same inode with as many bytes as before, so neither the file's identity
        // nor its size gives the change away.
        writeFile(page, QByteArray(bytes.size(), 'x'));
        if (change.endsWith(QLatin1StringView("time")))
            setModified(page, stamp);
    } else if (change == QLatin1StringView("renamed over")) {
        const QString other = path(QStringLiteral("other.htm"));
        writeFile(other, QByteArray(bytes.size(), 'r'));
        // The time is set before the rename, so the file arrives with the old size and
        // modification time but with an inode of its own.
        setModified(other, stamp);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(page).constData()), 0);
    } else if (change == QLatin1StringView("touched")) {
        // setModified reads only the modification time, here one second later; the other fields
        // just fill the stamp.
        setModified(page, {stamp.device, stamp.inode, stamp.size, stamp.modified + 1000000000, 0});
    } else if (change == QLatin1StringView("removed")) {
        QVERIFY(QFile::remove(page));
    } else if (change == QLatin1StringView("folder")) {
        QVERIFY(QFile::remove(page) && QDir().mkdir(page));
    }

    // The stamp is compared only when a file is there, so for the removed and folder rows the kind
    // alone decides.
    const FileSystem::Presence now = files.presence(asked);
    QCOMPARE(int(now.kind), kind);
    if (now.kind == FileSystem::Presence::Kind::File)
        QCOMPARE(now.stamp == stamp, same);
}

void LocalFilesTest::savesTellWhatTheyLeft_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("by rename") << false;
    QTest::newRow("in place (a second hard link)") << true;
}

void LocalFilesTest::savesTellWhatTheyLeft()
{
    QFETCH(bool, inPlace);
    LocalFileSystem files;
    const QString page = path(QStringLiteral("page.htm"));
    writeFile(page, "old");
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(page).constData(), QFile::encodeName(path(QStringLiteral("second.htm"))).constData()), 0);

    // Two saves at once, well within one second.
    const FileSystem::WriteResult first = files.writeAll(page, "<P>first</P>\r\n");
    // The stamp a save returns must equal the one a later look at the file gives, or the program
    // would take its own save for someone else's change.
    QVERIFY(first.stamp);
    QVERIFY(files.presence(page).stamp == *first.stamp);
    const FileSystem::WriteResult second = files.writeAll(page, "<P>again</P>\r\n");
    QVERIFY(second.stamp);
    const FileSystem::Presence now = files.presence(page);
    QCOMPARE(now.kind, FileSystem::Presence::Kind::File);
    QVERIFY(now.stamp == *second.stamp);
    // A save by rename makes another file, one in place keeps it.
    QCOMPARE(second.stamp->isSameFile(*first.stamp), inPlace);
    // sizeof counts the closing zero byte of the literal, hence 15 - 1 = 14.
    QCOMPARE(second.stamp->size, qint64(sizeof "<P>again</P>\r\n" - 1));
}

void LocalFilesTest::twoWindowsOnOneFile_data()
{
    // Both tests fetch a column named inPlace, so the same two rows serve them.
    savesTellWhatTheyLeft_data();
}

void LocalFilesTest::twoWindowsOnOneFile()
{
    QFETCH(bool, inPlace);
    FakePlatform fake;
    LocalFileSystem files;
    Program program(fake.platform(&files));
    program.startUp();
    const QString page = path(QStringLiteral("index.htm"));
    writeFile(page, "<P>as it was</P>\r\n");
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(page).constData(), QFile::encodeName(path(QStringLiteral("second.htm"))).constData()), 0);
    fake.fileDialog.answers = {page, page};
    program.openDocument();
    program.openDocument();
    // One document is already there after the start, so the two opened ones are at 1 and 2. Both
    // hold the page as it was before either saves.
    FakeDocument *a = fake.frame.documents[1].get();
    FakeDocument *b = fake.frame.documents[2].get();
    a->area.setText("EDIT-A");
    b->area.setText("EDIT-B");
    a->modified = b->modified = true;
    // Returns how many replace questions have been asked since the start, not in this save alone,
    // so an unchanged number means that this save asked nothing. The replace answer is supplied
    // whether or not it will be needed.
    const auto save = [&](FakeDocument *document, bool replace) {
        // Two saves in place of the same size within one tick of the file system's clock would leave
        // the same stamp: each save here falls on a tick of its own.
        waitForTheClockToPass(m_dir->path(), files.presence(page).stamp);
        fake.frame.active = document;
        fake.fileDialog.answers = {page};
        fake.messages.replaceAnswers = {replace};
        program.saveDocument(*document);
        return fake.messages.replaceAsked.size();
    };

    // The file is still as this window read it, so nothing is asked. The saved text gains one line
    // end, as in openedAndSavedGainsOneLineEnd.
    QCOMPARE(save(a, true), 0);
    QCOMPARE(readFile(page), QByteArray("EDIT-A\r\n"));
    // The other window's save changed the file after this one read it. The answer no must leave
    // the file alone and the document still marked as modified.
    QCOMPARE(save(b, false), 1);
    QCOMPARE(fake.messages.replaceAsked.last().message, FileMessages::changedOnDisk(page, false));
    QCOMPARE(readFile(page), QByteArray("EDIT-A\r\n"));
    QVERIFY(b->modified);
    QCOMPARE(save(b, true), 2);
    QCOMPARE(readFile(page), QByteArray("EDIT-B\r\n"));
    // The count stays at 2: after its own save, the window knows the file as it left it.
    QCOMPARE(save(b, true), 2);
    // Now the first window is the one out of date, although it has saved this file before. The
    // flag given to changedOnDisk is true this time; it was false for the window that had not
    // saved yet.
    QCOMPARE(save(a, false), 3);
    QCOMPARE(fake.messages.replaceAsked.last().message, FileMessages::changedOnDisk(page, true));
    QCOMPARE(readFile(page), QByteArray("EDIT-B\r\n"));
    if (inPlace)
        QCOMPARE(readFile(path(QStringLiteral("second.htm"))), QByteArray("EDIT-B\r\n"));
    QVERIFY(fake.messages.shown.isEmpty());
}

// Runs the tests with a core application and no GUI. The moc file is included below because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(LocalFilesTest)
#include "tst_local_files.moc"
