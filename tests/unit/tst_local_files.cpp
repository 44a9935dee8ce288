// The file layer on real files in a temporary folder, and a document's bytes from file to file.
#include "ChildProcess.h"
#include "FakePlatform.h"
#include "Nobody.h"
#include "core/app/Program.h"
#include "system/posix/FileOutput.h"
#include "system/posix/LocalFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes + QByteArray("line\r\nlone cr\rlone lf\n\r\n\n\r") + QByteArray(3, '\0');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs a write as the user nobody, since permissions do not stop root.
QString writeAsNobody(const QString &path, const QByteArray &bytes)
{
    const std::optional<QByteArray> error =
        inChildProcess(&Nobody::become, [&] { return LocalFileSystem().writeAll(path, bytes).toUtf8(); });
    return error ? QString::fromUtf8(*error) : QStringLiteral("<the child process failed>");
}

// Takes at most a few bytes a call and is interrupted every other call, as a slow pipe or a signal would.
class ChoppyOutput : public FileOutput
{
public:
    ssize_t writeAt(int fd, const char *data, size_t count, off_t offset) override
    {
        if (++m_calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return FileOutput::writeAt(fd, data, qMin<size_t>(count, 1000), offset);
    }

private:
    int m_calls = 0;
};

void makeLink(const QString &text, const QString &link)
{
    QCOMPARE(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
}

} // namespace

class LocalFilesTest : public QObject
{
    Q_OBJECT

private slots:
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

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::optional<QTemporaryDir> m_dir;
};

void LocalFilesTest::roundTripIsByteExact()
{
    LocalFileSystem files;
    const QString name = path(QStringLiteral("every byte.htm"));
    QCOMPARE(files.writeAll(name, everyByte()), QString());
    QCOMPARE(readFile(name), everyByte());
    const FileSystem::ReadResult read = files.readAll(name);
    QVERIFY(read.bytes);
    QCOMPARE(*read.bytes, everyByte());
    QCOMPARE(QFileInfo(name).permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
}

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
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1StringView("device")) {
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

void LocalFilesTest::readOnlyFolder()
{
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/old.htm"), "old");
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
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
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const QString error = LocalFileSystem().writeAll(name, QByteArray(100000, 'n'));
        ::_exit(error == QLatin1StringView("File too large") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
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
    QCOMPARE(LocalFileSystem().writeAll(name, "new"), message);
    QVERIFY(QFileInfo(path(QStringLiteral("real/page.htm"))).isSymLink());
    QCOMPARE(readFile(path(QStringLiteral("target/page.htm"))), message.isEmpty() ? QByteArray("new") : "<unreadable>");
    QCOMPARE(QDir(path(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             layout == QLatin1StringView("loop") ? 2 : 1);
}

void LocalFilesTest::specialFilesAreNotReplaced()
{
    // Saved over, a FIFO would wait for a reader; replaced, it would no longer be one.
    const QString fifo = path(QStringLiteral("fifo.htm"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(LocalFileSystem().writeAll(fifo, "new"), QStringLiteral("Invalid argument"));
    struct stat info {};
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
    const QByteArray bytes = everyByte().repeated(100);
    const QString renamed = path(QStringLiteral("renamed.htm"));
    const QString inPlace = path(QStringLiteral("in place.htm"));
    writeFile(renamed, "old");
    writeFile(inPlace, QByteArray(50000, 'o'));
    QCOMPARE(::link(QFile::encodeName(inPlace).constData(), QFile::encodeName(path(QStringLiteral("second name.htm"))).constData()), 0);

    QCOMPARE(files.writeAll(renamed, bytes), QString());
    QCOMPARE(files.writeAll(inPlace, bytes), QString());
    QCOMPARE(readFile(renamed), bytes);
    QCOMPARE(readFile(inPlace), bytes);
    QCOMPARE(readFile(path(QStringLiteral("second name.htm"))), bytes);
}

void LocalFilesTest::openedAndSavedGainsOneLineEnd()
{
    FakePlatform fake;
    LocalFileSystem files;
    Platform platform = fake.platform();
    Platform real {platform.frame, platform.fileDialog, files, platform.folders, platform.messages, platform.pointer, platform.printer,
                   platform.process, platform.recentItems, platform.settings};
    Program program(real);
    program.startUp();
    const QString original = path(QStringLiteral("original.htm"));
    const QString copy = path(QStringLiteral("copy.htm"));
    writeFile(original, everyByte());

    fake.fileDialog.answers = {original, copy};
    program.openDocument();
    program.saveDocument(*fake.frame.documents.back());
    QCOMPARE(readFile(copy), everyByte() + "\r\n");

    fake.fileDialog.answers = {copy, copy};
    program.openDocument();
    program.saveDocument(*fake.frame.documents.back());
    QCOMPARE(readFile(copy), everyByte() + "\r\n\r\n");
    QVERIFY(fake.messages.shown.isEmpty());
}

QTEST_GUILESS_MAIN(LocalFilesTest)
#include "tst_local_files.moc"
