// Saving keeps what the file is: its inode where it has other names, its mode, owner, group, extended
// attributes and ACLs, the links that lead to it; and where it must be written in place, a full disk or
// a failed write still leaves the old bytes.
#include "CaseFolder.h"
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "FileSnapshot.h"
#include "SaveFixture.h"
#include "core/ports/TextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SaveFixtures;

namespace {

// Saves a text through a FaultEditor and compares what stands on disk just before with what stands
// there just after: the file, its other names and the folder entries. A table row supplies the
// set-up function for the fixture, the user or fault to save under, the expected way of writing
// and the expected message. The outcome is reported first and checked second, so a failing case
// still leaves its line. Faults come from a child process or from FailingOutput, which the test
// object holds so that its count can be read after the save. A separate test forks a child that is
// killed halfway through writing.
const QByteArray documentText = page("new", 40000);
// A saved file is the text plus one CR LF, so the checks on disk use this while the check on the
// text area uses documentText.
const QByteArray savedBytes = documentText + "\r\n";
// Must lie inside both the new and the old bytes: otherwise the fault is not reached, or the torn
// file has no old rest to show.
constexpr off_t faultAt = 16384;

// The real output, counting its writes, but for one write that reaches faultAt: it fails with EIO,
// or the process is killed (or, for Never, it goes through).
class FailingOutput : public FileOutput
{
public:
    enum class Then { Fail, Kill, Never };
    explicit FailingOutput(Then then) : m_then(then) {}

    int writes() const { return m_writes; }

    // Splits a write that crosses faultAt, so that exactly the bytes before it reach the file. A
    // write of 40,000 bytes at offset 0 is cut to 16,384 and returns that short count; a caller
    // that carries on comes back at offset 16,384, and that call meets the fault.
    ssize_t writeAt(int fd, const char *data, size_t count, off_t offset) override
    {
        // Counted before any decision, so cut and failed calls count too, and zero means that no
        // write was even tried.
        ++m_writes;
        // A write that ends exactly at 16,384 still passes. Once the failure has happened, m_done
        // lets later writes through, so the old bytes can be put back.
        if (m_done || m_then == Then::Never || offset + off_t(count) <= faultAt)
            return FileOutput::writeAt(fd, data, count, offset);
        if (offset < faultAt)
            return FileOutput::writeAt(fd, data, size_t(faultAt - offset), offset);
        // SIGKILL cannot be caught, so no clean-up code in the process runs and the file stays as
        // the last write left it.
        if (m_then == Then::Kill)
            ::raise(SIGKILL);
        m_done = true;
        // The system's text for EIO is "Input/output error", which the matching row expects as its
        // message.
        errno = EIO;
        return -1;
    }

private:
    Then m_then;
    bool m_done = false;
    int m_writes = 0;
};

} // namespace

// Needed to carry the set-up function through the data table as a column. The macro specialises a
// Qt template and must stand at global scope, hence the break between the two unnamed namespaces.
Q_DECLARE_METATYPE(SaveFixtures::SetUp)

namespace {

// Reads the way of writing from the inode: a rename puts another inode under the name, a write in
// place keeps it. A name that did not exist has no inode to compare, so that case is settled
// first.
QString inodeOutcome(const FileSnapshot &before, const FileSnapshot &after, bool saved)
{
    if (!before.exists)
        return after.exists ? QStringLiteral("the file created") : QStringLiteral("no file created");
    if (before.inode != after.inode)
        return QStringLiteral("replaced by rename (new inode)");
    // An unchanged inode alone does not prove a write, since a refused save leaves it unchanged
    // too.
    return saved ? QStringLiteral("written in place (same inode)") : QStringLiteral("same inode");
}

// The attribute names that `getfattr -d` lists, as "name, name", or "no attributes".
QString attributeNames(const QString &listing)
{
    QStringList names;
    // Only the part before the first equals sign is taken, so user.note="a=b" gives user.note.
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char('='), 0, 0);
    return names.isEmpty() ? QStringLiteral("no attributes") : QStringLiteral("attributes ") + names.join(QStringLiteral(", "));
}

// The ACL entries that `getfacl` lists beyond those the mode bits make, or "no ACL".
QString aclEntries(const QString &listing)
{
    QStringList entries;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Entries for the owner, the owning group and others have an empty qualifier, as in
        // "user::rw-", and are dropped with the mask and the # header lines. A named entry such as
        // "user:1234:rw-" stays.
        if (!line.startsWith(QLatin1Char('#')) && !line.contains(QLatin1StringView("::")))
            entries << line;
    }
    return entries.isEmpty() ? QStringLiteral("no ACL") : QStringLiteral("ACL ") + entries.join(QStringLiteral(", "));
}

// Phrases one observation: "2 link(s) kept", or "2 link(s) CHANGED to 1".
QString kept(const QString &what, bool same, const QString &now)
{
    if (!same)
        return what + QStringLiteral(" CHANGED to ") + now;
    // "no ACL kept" would misread, so texts that start with "no " get "(as before)" instead.
    return what.startsWith(QLatin1StringView("no ")) ? what + QStringLiteral(" (as before)") : what + QStringLiteral(" kept");
}

} // namespace

// Qt Test calls init and cleanup around each data row, so every row starts with a new folder and a
// new fixture. The helpers take the fixture's names in one fixed order, the file itself first.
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
    // Where a case's names and folders stand: the names' snapshots, the folders' entries.
    struct DiskState
    {
        // Index 0 is the file and the rest follow names(), so the same index means the same name
        // before and after.
        QList<FileSnapshot> names;
        QStringList entries;
    };

    std::unique_ptr<FileSystem> filesFor(const QString &user);
    DiskState diskState(const Fixture &f) const;
    void report(const FaultEditor &editor, const QString &caption, const DiskState &before, const DiskState &after,
                bool refusedUnwritten);
    void verifyFiles(const QList<FileSnapshot> &before, const QList<FileSnapshot> &after, bool saved, bool inPlace);
    QStringList observe(const Fixture &f, const QList<FileSnapshot> &before, const QList<FileSnapshot> &after);
    // The order matters to diskState, verifyFiles and observe, which match names to snapshots by
    // index.
    QStringList names(const Fixture &f) const { return QStringList {f.file} + f.others; }

    std::optional<CaseFolder> m_dir;
    Fixture m_fixture;
    // Has a value only in the rows that write through FailingOutput; saveKeepsTheFile also takes
    // that as the sign that a write count is available.
    std::optional<FailingOutput> m_output;
};

void KeepingTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_fixture = Fixture();
    QVERIFY(m_fixture.make(m_dir->path()));
}

// The fixture is undone before the folder goes, because a mount or an immutable folder still in
// place would stop the folder from being removed.
void KeepingTest::cleanup()
{
    m_fixture.tearDown();
    m_output.reset();
    m_dir.reset();
}

// Turns the row's user text into the file system to save through. "this user" and "root" match no
// branch and give null. Where m_output is used it must outlive the save, so it belongs to the test
// object and is dropped in cleanup.
std::unique_ptr<FileSystem> KeepingTest::filesFor(const QString &user)
{
    if (user == QLatin1StringView("nobody"))
        return std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {true, -1});
    // The limit lies below the length of the new text, so writing it cannot be completed.
    if (user == QLatin1StringView("size limit"))
        return std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {false, 8192});
    if (user == QLatin1StringView("write error"))
        return std::make_unique<LocalFileSystem>(m_output.emplace(FailingOutput::Then::Fail));
    if (user == QLatin1StringView("root, writes counted"))
        return std::make_unique<LocalFileSystem>(m_output.emplace(FailingOutput::Then::Never));
    return nullptr;
}

// In the path column, "rename" expects a new inode, "in place" the same one, and "created" a file
// that was not there before. An empty message means that the save succeeds; any other text is the
// message the user must see.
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
    // A rename would give the new bytes to one name only and leave the other name on the old
    // inode, so hard links call for a write in place.
    QTest::newRow("two hard links") << &hardLinks << me << inPlace << "";
    QTest::newRow("two hard links, the old file longer than the new") << &hardLinksShorter << me << inPlace << "";
    QTest::newRow("a link to a file in another folder") << &linkElsewhere << me << rename << "";
    QTest::newRow("a chain of two links") << &linkChain << me << rename << "";
    QTest::newRow("a dangling link") << &danglingLink << me << QStringLiteral("created") << "";
    QTest::newRow("a dangling link to an absolute name in another folder")
        << &danglingAbsoluteLink << me << QStringLiteral("created") << "";
    QTest::newRow("a link with a 250-byte name") << &longLinkName << me << rename << "";
    QTest::newRow("a user.* attribute") << &userAttribute << me << rename << "";
    QTest::newRow("an ACL entry (setfacl -m u:1234:rw)") << &aclEntry << me << rename << "";
    QTest::newRow("a default ACL on the folder") << &defaultAcl << me << rename << "";
    // Root may give a new file to 1234:5678, so the rename can keep the owner; nobody in the next
    // row may not, and must write in place.
    QTest::newRow("owned by 1234:5678, saved as root") << &otherOwner << root << rename << "";
    QTest::newRow("group-writable, owned by 1234:65534, saved as nobody")
        << &groupWritableOtherOwner << nobody << inPlace << "";
    // Without write permission on the folder no temporary file can be created beside the file,
    // although the file itself can be written.
    QTest::newRow("writable file in a 0555 folder (as nobody)") << &readOnlyFolder << nobody << inPlace << "";
    QTest::newRow("writable file in an immutable folder (chattr +i)") << &immutableFolder << root << inPlace << "";
    // A name that is a mount point cannot be replaced by a rename, not even by root.
    QTest::newRow("another file mounted on the name (mount --bind)") << &bindMounted << root << inPlace << "";
    QTest::newRow("writable file in a 0555 folder on a full 64 KiB tmpfs (as nobody)")
        << &fullDiskReadOnlyFolder << nobody << inPlace << "No space left on device";
    // Here the writes go through m_output in this process, so they can be counted; the row before
    // saves in a child and has no count to check.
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

    // "root, writes counted" is not matched here; without the rights to mount, that row is skipped
    // by the disk check further down.
    if ((user == QLatin1StringView("nobody") || user == QLatin1StringView("root")) && ::geteuid() != 0)
        QSKIP("this case needs root: to give a file another owner, make a folder immutable or become nobody");
    Fixture &f = m_fixture;
    setUp(f);
    // A failed check inside the set-up function returns only from that function, so the failure
    // has to be looked for here.
    if (QTest::currentTestFailed())
        return;
    if (f.disk && !f.disk->mounted())
        QSKIP(qPrintable(QStringLiteral("the full-disk case needs a small tmpfs: ") + f.disk->whyNot()));
    const std::unique_ptr<FileSystem> files = filesFor(user);
    // Taken after the set-up and before the editor starts, so the only differences later are those
    // the save made.
    const DiskState before = diskState(f);

    FaultEditor editor(files.get());
    QVERIFY(editor.start());
    editor.active()->textArea().setText(documentText);
    const QString caption = editor.active()->caption();
    editor.save(f.saveAs);

    DiskState after = diskState(f);
    // The created file is an expected new entry; it is taken out so that the comparison below
    // finds only leftovers.
    if (path == QLatin1StringView("created"))
        after.entries.removeOne(QFileInfo(f.file).fileName());
    // True only for the full-disk row with a counted output; the write-error row has an output
    // too, but another message.
    const bool refusedUnwritten = message == QLatin1StringView("No space left on device") && m_output;
    report(editor, caption, before, after, refusedUnwritten);

    const bool saved = message.isEmpty();
    QCOMPARE(editor.fakes.messages.shown.size(), saved ? 0 : 1);
    if (!saved)
        QCOMPARE(editor.fakes.messages.shown.first().message, message);
    verifyFiles(before.names, after.names, saved, path == QLatin1StringView("in place"));
    // The save's temporary file is gone, whatever became of the save.
    QCOMPARE(after.entries, before.entries);
    // The new length is reserved first: a full disk refuses the save before a byte is written.
    if (refusedUnwritten)
        QCOMPARE(m_output->writes(), 0);
    // A successful save names the window after the path that was asked for, which may be a link,
    // and not after the file it leads to.
    QCOMPARE(editor.active()->caption(), saved ? f.saveAs.toUpper() : caption);
    QCOMPARE(editor.active()->isModified(), !saved);
    QCOMPARE(editor.active()->textArea().text(), documentText);
}

KeepingTest::DiskState KeepingTest::diskState(const Fixture &f) const
{
    DiskState state;
    for (const QString &name : names(f))
        state.names << FileSnapshot::of(name);
    // The two folders differ where a link leads elsewhere, and a temporary file could be left in
    // either.
    for (const QString &folder : {QFileInfo(f.saveAs).path(), QFileInfo(f.file).path()})
        state.entries << folderEntries(folder);
    return state;
}

void KeepingTest::report(const FaultEditor &editor, const QString &caption, const DiskState &before,
                         const DiskState &after, bool refusedUnwritten)
{
    QStringList observed {FaultReport::messages(editor.fakes.messages, m_dir->path())};
    observed << observe(m_fixture, before.names, after.names)
             << (after.entries == before.entries ? QStringLiteral("no temporary file left")
                                                 : QStringLiteral("the folders now hold ") + after.entries.join(u' '))
             << (editor.active()->caption() == caption ? QStringLiteral("caption kept")
                                                       : QStringLiteral("caption now the name"))
             << (editor.active()->isModified() ? QStringLiteral("still marked changed") : QStringLiteral("marked saved"));
    // Reading m_output is allowed here because refusedUnwritten is true only when it has a value.
    if (refusedUnwritten)
        observed << QStringLiteral("%1 writes into the file before the refusal").arg(m_output->writes());
    for (QString &observation : observed)
        observation = FaultReport::shown(observation, m_dir->path());
    FaultReport::line(QStringLiteral("Saving keeps the file"), QString::fromUtf8(QTest::currentDataTag()), observed);
}

void KeepingTest::verifyFiles(const QList<FileSnapshot> &before, const QList<FileSnapshot> &after, bool saved,
                              bool inPlace)
{
    // After a refused save the file must hold its old bytes in full, whatever part of the new ones
    // had been written.
    QCOMPARE(after.first().bytes, saved ? savedBytes : m_fixture.old);
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!before[i].exists)
            continue;
        QVERIFY2(after[i].sameIdentityAs(before[i]),
                 qPrintable(names(m_fixture)[i] + QStringLiteral(" was ") + before[i].identity() + QStringLiteral(", is ")
                            + after[i].identity() + QStringLiteral("\n") + after[i].attributes + after[i].acl));
        // Another hard link holds what the file holds.
        if (!after[i].isLink)
            QCOMPARE(after[i].bytes, after.first().bytes);
    }
    // The inode must be the same after a write in place or a refused save, and must differ after a
    // successful rename. A file that was just created has nothing to compare.
    if (before.first().exists)
        QCOMPARE(after.first().inode == before.first().inode, !saved || inPlace);
}

QStringList KeepingTest::observe(const Fixture &f, const QList<FileSnapshot> &before, const QList<FileSnapshot> &after)
{
    const FileSnapshot &was = before.first(), &is = after.first();
    // Whether the save worked is judged here by the bytes on disk, not by what the row expects, so
    // the report shows what really happened.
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
        // Shortened because one row uses a name of 250 bytes.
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

// Makes the kill happen in a forked child, so that the test process survives to look at the file.
// The set-up must come before the fork, because the parent needs the old bytes to work out the
// expected mixture.
void KeepingTest::killedWhileWritingInPlace()
{
    Fixture &f = m_fixture;
    hardLinksShorter(f);
    const QStringList entriesBefore = folderEntries(f.docs);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FailingOutput killing(FailingOutput::Then::Kill);
        // If the kill does not come, _exit ends the child with status 0, without running the test
        // program's exit handlers a second time; the parent then reports "NOT killed".
        LocalFileSystem(killing).writeAll(f.saveAs, savedBytes);
        ::_exit(0);
    }
    int status = 0;
    // The file may be read only after the child has ended, or the bytes could still be changing.
    QCOMPARE(::waitpid(child, &status, 0), child);
    const QByteArray bytes = fileBytes(f.file);
    // The first 16,384 bytes are new and the old ones follow from the same offset, so the file
    // still has its old, longer length.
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
    // WTERMSIG has a meaning only when the child was ended by a signal, so this check must come
    // first.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);
    // Killed between writing the new bytes and cutting the file to their length: a known limit.
    QCOMPARE(bytes, torn);
    QCOMPARE(fileBytes(f.others.first()), bytes);
    QCOMPARE(folderEntries(f.docs), entriesBefore);
}

QTEST_MAIN(KeepingTest)
#include "tst_keeping.moc"
