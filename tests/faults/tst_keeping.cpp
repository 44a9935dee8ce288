// Saving keeps what the file is: its inode where it has other names, its mode, owner, group, extended
// attributes and ACLs, the links that lead to it; and where it must be written in place, a full disk or
// a failed write still leaves the old bytes.
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "FileSnapshot.h"
#include "SmallDisk.h"
#include "platform/TextArea.h"
#include "ui/DocumentWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray page(const char *what, qsizetype size)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "<P>" + QByteArray(what) + " line " + QByteArray::number(line) + "</P>\r\n";
    return bytes;
}

const QByteArray shortOld = page("old", 5000);
const QByteArray longOld = page("old", 60000);
const QByteArray documentText = page("new", 40000);
const QByteArray savedBytes = documentText + "\r\n";
constexpr off_t faultAt = 16384;

// The real output, counting its writes, but for one write that reaches faultAt: it fails with EIO,
// or the process is killed (or, for Never, it goes through).
class FailingOutput : public FileOutput
{
public:
    enum class Then { Fail, Kill, Never };
    explicit FailingOutput(Then then) : m_then(then) {}

    int writes() const { return m_writes; }

    ssize_t writeAt(int fd, const char *data, size_t count, off_t offset) override
    {
        ++m_writes;
        if (m_done || m_then == Then::Never || offset + off_t(count) <= faultAt)
            return FileOutput::writeAt(fd, data, count, offset);
        if (offset < faultAt)
            return FileOutput::writeAt(fd, data, size_t(faultAt - offset), offset);
        if (m_then == Then::Kill)
            ::raise(SIGKILL);
        m_done = true;
        errno = EIO;
        return -1;
    }

private:
    Then m_then;
    bool m_done = false;
    int m_writes = 0;
};

void run(const QString &program, const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(program, arguments), 0);
}

void changeMode(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void changeOwner(const QString &path, uid_t owner, gid_t group)
{
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, group), 0);
}

void symbolicLink(const QString &text, const QString &link)
{
    QCOMPARE(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
}

// The names a case saves to and watches; made by the default set-up, then changed by the row's.
struct Fixture
{
    QString base;
    QString docs;
    QString saveAs;      // the name given to the Save dialog
    QString file;        // the file that receives the bytes
    QStringList others;  // other names that must stay as they are: hard links, links on the way
    QByteArray old;      // empty when the file does not exist yet
    QStringList immutable;
    std::unique_ptr<SmallDisk> disk;

    QString elsewhere() const { return base + QStringLiteral("/elsewhere"); }
    void addHardLink()
    {
        others << docs + QStringLiteral("/other name.htm");
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(others.last()).constData()), 0);
    }
    void makeImmutable(const QString &folder)
    {
        run(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
        immutable << folder;
    }
    // Moves the docs folder onto a full small disk; the file is made there again.
    bool moveToFullDisk();
};

bool Fixture::moveToFullDisk()
{
    const QString mountPoint = base + QStringLiteral("/disk");
    if (!QDir().mkdir(mountPoint))
        return false;
    disk = std::make_unique<SmallDisk>(mountPoint);
    if (!disk->mounted())
        return true;
    docs = mountPoint + QStringLiteral("/docs");
    saveAs = file = docs + QStringLiteral("/page.htm");
    return QDir().mkdir(docs) && writeBytes(file, old) && disk->fillLeaving(mountPoint + QStringLiteral("/filler"), 8192) > 0;
}

using SetUp = void (*)(Fixture &);

} // namespace

Q_DECLARE_METATYPE(SetUp)

namespace {

// The rows' set-ups. Each starts from docs/page.htm, mode 0644, owned by root, holding shortOld.
void plain(Fixture &) {}
void mode0751(Fixture &f) { changeMode(f.file, 0751); }
void mode0600(Fixture &f) { changeMode(f.file, 0600); }
void setIdBits(Fixture &f) { changeMode(f.file, 06755); }
void hardLinks(Fixture &f) { f.addHardLink(); }
void hardLinksShorter(Fixture &f)
{
    f.old = longOld;
    QVERIFY(writeBytes(f.file, f.old));
    f.addHardLink();
}
void linkElsewhere(Fixture &f)
{
    QVERIFY(QDir().rename(f.file, f.elsewhere() + QStringLiteral("/page.htm")));
    f.file = f.elsewhere() + QStringLiteral("/page.htm");
    f.others << f.saveAs;
    symbolicLink(QStringLiteral("../elsewhere/page.htm"), f.saveAs);
}
void linkChain(Fixture &f)
{
    linkElsewhere(f);
    QVERIFY(QFile::remove(f.saveAs));
    f.saveAs = f.docs + QStringLiteral("/first.htm");
    f.others << f.saveAs;
    symbolicLink(QStringLiteral("page.htm"), f.saveAs);
    symbolicLink(f.file, f.docs + QStringLiteral("/page.htm"));
}
void danglingLink(Fixture &f)
{
    QVERIFY(QFile::remove(f.file));
    f.old.clear();
    f.file = f.elsewhere() + QStringLiteral("/new.htm");
    f.others << f.saveAs;
    symbolicLink(QStringLiteral("../elsewhere/new.htm"), f.saveAs);
}
void longLinkName(Fixture &f)
{
    linkElsewhere(f);
    QVERIFY(QFile::remove(f.saveAs));
    f.saveAs = f.docs + QLatin1Char('/') + QString(246, QLatin1Char('l')) + QStringLiteral(".htm");
    f.others = {f.saveAs};
    symbolicLink(f.file, f.saveAs);
}
void userAttribute(Fixture &f)
{
    QCOMPARE(::setxattr(QFile::encodeName(f.file).constData(), "user.velloran.note", "kept", 4, 0), 0);
}
void aclEntry(Fixture &f) { run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:1234:rw"), f.file}); }
void defaultAcl(Fixture &f)
{
    run(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:1234:rwx"), f.docs});
}
void otherOwner(Fixture &f) { changeOwner(f.file, 1234, 5678); }
void groupWritableOtherOwner(Fixture &f)
{
    changeOwner(f.file, 1234, ChildFileSystem::nobody);
    changeMode(f.file, 0664);
    changeOwner(f.docs, ChildFileSystem::nobody, ChildFileSystem::nobody);
}
void readOnlyFolder(Fixture &f)
{
    changeMode(f.file, 0666);
    changeMode(f.docs, 0555);
}
void immutableFolder(Fixture &f) { f.makeImmutable(f.docs); }
void fullDiskReadOnlyFolder(Fixture &f)
{
    QVERIFY(f.moveToFullDisk());
    if (f.disk->mounted())
        readOnlyFolder(f);
}
void fullDiskHardLinks(Fixture &f)
{
    QVERIFY(f.moveToFullDisk());
    if (f.disk->mounted())
        f.addHardLink();
}

QString inodeOutcome(const FileSnapshot &before, const FileSnapshot &after, bool saved)
{
    if (!before.exists)
        return after.exists ? QStringLiteral("the file created") : QStringLiteral("no file created");
    if (before.inode != after.inode)
        return QStringLiteral("replaced by rename (new inode)");
    return saved ? QStringLiteral("written in place (same inode)") : QStringLiteral("same inode");
}

// The attribute names that `getfattr -d` lists, as "name, name", or "no attributes".
QString attributeNames(const QString &listing)
{
    QStringList names;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char('='), 0, 0);
    return names.isEmpty() ? QStringLiteral("no attributes") : QStringLiteral("attributes ") + names.join(QStringLiteral(", "));
}

// The ACL entries that `getfacl` lists beyond those the mode bits make, or "no ACL".
QString aclEntries(const QString &listing)
{
    QStringList entries;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('#')) && !line.contains(QLatin1StringView("::")))
            entries << line;
    }
    return entries.isEmpty() ? QStringLiteral("no ACL") : QStringLiteral("ACL ") + entries.join(QStringLiteral(", "));
}

QString kept(const QString &what, bool same, const QString &now)
{
    if (!same)
        return what + QStringLiteral(" CHANGED to ") + now;
    return what.startsWith(QLatin1StringView("no ")) ? what + QStringLiteral(" (as before)") : what + QStringLiteral(" kept");
}

} // namespace

class KeepingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveKeepsTheFile_data();
    void saveKeepsTheFile();
    void killedWhileWritingInPlace();

private:
    std::unique_ptr<FileSystem> filesFor(const QString &user);
    QStringList observe(const Fixture &f, const QList<FileSnapshot> &before, const QList<FileSnapshot> &after);
    QStringList names(const Fixture &f) const { return QStringList {f.file} + f.others; }

    std::optional<QTemporaryDir> m_dir;
    Fixture m_fixture;
    std::optional<FailingOutput> m_output;
};

void KeepingTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // The unprivileged cases must reach their folders.
    changeMode(m_dir->path(), 0755);
    useSettingsFolder(m_dir->filePath(QStringLiteral("config")));
    m_fixture = Fixture();
    m_fixture.base = m_dir->path();
    m_fixture.docs = m_dir->filePath(QStringLiteral("docs"));
    m_fixture.saveAs = m_fixture.file = m_fixture.docs + QStringLiteral("/page.htm");
    m_fixture.old = shortOld;
    QVERIFY(QDir().mkdir(m_fixture.docs) && QDir().mkdir(m_fixture.elsewhere()));
    QVERIFY(writeBytes(m_fixture.file, shortOld));
    changeMode(m_fixture.file, 0644);
}

void KeepingTest::cleanup()
{
    for (const QString &folder : std::as_const(m_fixture.immutable))
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    m_fixture.disk.reset();
    m_output.reset();
    if (m_dir)
        makeRemovable(m_dir->path());
    m_dir.reset();
}

std::unique_ptr<FileSystem> KeepingTest::filesFor(const QString &user)
{
    if (user == QLatin1StringView("nobody"))
        return std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {true, -1});
    if (user == QLatin1StringView("size limit"))
        return std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {false, 8192});
    if (user == QLatin1StringView("write error"))
        return std::make_unique<LocalFileSystem>(m_output.emplace(FailingOutput::Then::Fail));
    if (user == QLatin1StringView("root, writes counted"))
        return std::make_unique<LocalFileSystem>(m_output.emplace(FailingOutput::Then::Never));
    return nullptr;
}

void KeepingTest::saveKeepsTheFile_data()
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString rename = QStringLiteral("rename"), inPlace = QStringLiteral("in place");
    // Saved by the user running the test, by root, or by nobody (in a child that root made nobody).
    const QString me = QStringLiteral("this user"), root = QStringLiteral("root"), nobody = QStringLiteral("nobody");
    QTest::newRow("plain file") << &plain << me << rename << "";
    QTest::newRow("mode 0751") << &mode0751 << me << rename << "";
    QTest::newRow("mode 0600") << &mode0600 << me << rename << "";
    QTest::newRow("set-user-ID and set-group-ID bits (mode 6755)") << &setIdBits << me << rename << "";
    QTest::newRow("two hard links") << &hardLinks << me << inPlace << "";
    QTest::newRow("two hard links, the old file longer than the new") << &hardLinksShorter << me << inPlace << "";
    QTest::newRow("a link to a file in another folder") << &linkElsewhere << me << rename << "";
    QTest::newRow("a chain of two links") << &linkChain << me << rename << "";
    QTest::newRow("a dangling link") << &danglingLink << me << QStringLiteral("created") << "";
    QTest::newRow("a link with a 250-byte name") << &longLinkName << me << rename << "";
    QTest::newRow("a user.* attribute") << &userAttribute << me << rename << "";
    QTest::newRow("an ACL entry (setfacl -m u:1234:rw)") << &aclEntry << me << rename << "";
    QTest::newRow("a default ACL on the folder") << &defaultAcl << me << rename << "";
    QTest::newRow("owned by 1234:5678, saved as root") << &otherOwner << root << rename << "";
    QTest::newRow("group-writable, owned by 1234:65534, saved as nobody")
        << &groupWritableOtherOwner << nobody << inPlace << "";
    QTest::newRow("writable file in a 0555 folder (as nobody)") << &readOnlyFolder << nobody << inPlace << "";
    QTest::newRow("writable file in an immutable folder (chattr +i)") << &immutableFolder << root << inPlace << "";
    QTest::newRow("writable file in a 0555 folder on a full 64 KiB tmpfs (as nobody)")
        << &fullDiskReadOnlyFolder << nobody << inPlace << "No space left on device";
    QTest::newRow("two hard links on a full 64 KiB tmpfs")
        << &fullDiskHardLinks << QStringLiteral("root, writes counted") << inPlace << "No space left on device";
    QTest::newRow("two hard links, file size limit below the new length")
        << &hardLinks << QStringLiteral("size limit") << inPlace << "File too large";
    QTest::newRow("two hard links, a write error after the reservation (EIO at 16 KiB)")
        << &hardLinks << QStringLiteral("write error") << inPlace << "Input/output error";
}

void KeepingTest::saveKeepsTheFile()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(QString, message);

    if ((user == QLatin1StringView("nobody") || user == QLatin1StringView("root")) && ::geteuid() != 0)
        QSKIP("this case needs root: to give a file another owner, make a folder immutable or become nobody");
    Fixture &f = m_fixture;
    setUp(f);
    if (QTest::currentTestFailed())
        return;
    if (f.disk && !f.disk->mounted())
        QSKIP(qPrintable(QStringLiteral("the full-disk case needs a small tmpfs: ") + f.disk->whyNot()));
    const std::unique_ptr<FileSystem> files = filesFor(user);
    QList<FileSnapshot> before;
    for (const QString &name : names(f))
        before << FileSnapshot::of(name);
    const QStringList folders {QFileInfo(f.saveAs).path(), QFileInfo(f.file).path()};
    QStringList entriesBefore;
    for (const QString &folder : folders)
        entriesBefore << folderEntries(folder);

    FaultEditor editor(files.get());
    QVERIFY(editor.start());
    editor.active()->textArea().setText(documentText);
    const QString caption = editor.active()->caption();
    editor.save(f.saveAs);

    QList<FileSnapshot> after;
    for (const QString &name : names(f))
        after << FileSnapshot::of(name);
    QStringList entriesAfter;
    for (const QString &folder : folders)
        entriesAfter << folderEntries(folder);
    if (path == QLatin1StringView("created"))
        entriesAfter.removeOne(QFileInfo(f.file).fileName());
    QStringList observed {FaultReport::messages(editor.fakes.messages, m_dir->path())};
    observed << observe(f, before, after)
             << (entriesAfter == entriesBefore ? QStringLiteral("no temporary file left")
                                               : QStringLiteral("the folders now hold ") + entriesAfter.join(u' '))
             << (editor.active()->caption() == caption ? QStringLiteral("caption kept")
                                                       : QStringLiteral("caption now the name"))
             << (editor.active()->isModified() ? QStringLiteral("still marked changed") : QStringLiteral("marked saved"));
    const bool refusedUnwritten = message == QLatin1StringView("No space left on device") && m_output;
    if (refusedUnwritten)
        observed << QStringLiteral("%1 writes into the file before the refusal").arg(m_output->writes());
    for (QString &observation : observed)
        observation = FaultReport::shown(observation, m_dir->path());
    FaultReport::line(QStringLiteral("Saving keeps the file"), QString::fromUtf8(QTest::currentDataTag()), observed);

    if (message.isEmpty()) {
        QVERIFY2(editor.fakes.messages.shown.isEmpty(), qPrintable(observed.first()));
    } else {
        QCOMPARE(editor.fakes.messages.shown.size(), 1);
        QCOMPARE(editor.fakes.messages.shown.first().message, message);
    }
    const bool saved = message.isEmpty();
    QCOMPARE(after.first().bytes, saved ? savedBytes : f.old);
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!before[i].exists)
            continue;
        QVERIFY2(after[i].sameIdentityAs(before[i]), qPrintable(names(f)[i] + QStringLiteral(": ") + observed.join(u';')));
        // Another hard link holds what the file holds.
        if (!after[i].isLink)
            QCOMPARE(after[i].bytes, after.first().bytes);
    }
    if (before.first().exists)
        QCOMPARE(after.first().inode == before.first().inode, !saved || path == QLatin1StringView("in place"));
    QCOMPARE(entriesAfter, entriesBefore);
    // The new length is reserved first: a full disk refuses the save before a byte is written.
    if (refusedUnwritten)
        QCOMPARE(m_output->writes(), 0);
    QCOMPARE(editor.active()->caption(), saved ? f.saveAs.toUpper() : caption);
    QCOMPARE(editor.active()->isModified(), !saved);
    QCOMPARE(editor.active()->textArea().text(), documentText);
}

QStringList KeepingTest::observe(const Fixture &f, const QList<FileSnapshot> &before, const QList<FileSnapshot> &after)
{
    const FileSnapshot &was = before.first(), &is = after.first();
    QStringList observed {inodeOutcome(was, is, is.bytes == savedBytes),
                          is.bytes == savedBytes ? QStringLiteral("the new bytes")
                          : is.bytes == f.old    ? QStringLiteral("the old bytes")
                                                 : QStringLiteral("%1 bytes, neither old nor new").arg(is.bytes.size())};
    if (was.exists) {
        observed << kept(QStringLiteral("%1 link(s)").arg(was.links), is.links == was.links, QString::number(is.links))
                 << kept(was.identity(), is.identity() == was.identity(), is.identity())
                 << kept(attributeNames(was.attributes), is.attributes == was.attributes, attributeNames(is.attributes))
                 << kept(aclEntries(was.acl), is.acl == was.acl, aclEntries(is.acl));
    }
    for (qsizetype i = 1; i < before.size(); ++i) {
        const QString name = QFileInfo(names(f)[i]).fileName().left(20);
        if (before[i].isLink)
            observed << kept(QStringLiteral("link %1 (%2)").arg(name, before[i].identity()),
                             after[i].sameIdentityAs(before[i]), after[i].identity());
        else
            observed << QStringLiteral("other name %1 holds %2").arg(name,
                                                                      after[i].bytes == is.bytes ? QStringLiteral("the same bytes")
                                                                                                 : QStringLiteral("OTHER bytes"));
    }
    return observed;
}

void KeepingTest::killedWhileWritingInPlace()
{
    Fixture &f = m_fixture;
    hardLinksShorter(f);
    const QStringList entriesBefore = folderEntries(f.docs);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FailingOutput killing(FailingOutput::Then::Kill);
        LocalFileSystem(killing).writeAll(f.saveAs, savedBytes);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    const QByteArray bytes = fileBytes(f.file);
    const QByteArray torn = savedBytes.left(faultAt) + f.old.mid(faultAt);
    FaultReport::line(QStringLiteral("Saving keeps the file"),
                      QStringLiteral("killed in the middle of a save in place (two hard links, 60 KB over 40 KB)"),
                      {WIFSIGNALED(status) ? QStringLiteral("killed") : QStringLiteral("NOT killed"),
                       bytes == torn ? QStringLiteral("the file is torn: its first %1 bytes new, the rest old "
                                                      "(the one case that can tear a file)").arg(faultAt)
                                     : QStringLiteral("%1 bytes, not the expected mixture").arg(bytes.size()),
                       fileBytes(f.others.first()) == bytes ? QStringLiteral("both names hold the same bytes")
                                                            : QStringLiteral("the names differ"),
                       folderEntries(f.docs) == entriesBefore ? QStringLiteral("no temporary file left")
                                                              : QStringLiteral("the folder holds more")});
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);
    // Killed between writing the new bytes and cutting the file to their length: a known limit.
    QCOMPARE(bytes, torn);
    QCOMPARE(fileBytes(f.others.first()), bytes);
    QCOMPARE(folderEntries(f.docs), entriesBefore);
}

QTEST_MAIN(KeepingTest)
#include "tst_keeping.moc"
