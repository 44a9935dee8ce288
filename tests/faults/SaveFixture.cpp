/*
 * Prepares the file that a save is tried on, in one of many states: modes, owners, links,
 * attributes, mounts or a full disk. make() builds the plain page first, one of the case functions
 * then alters the Fixture, and tearDown() takes back flags and mounts. Throughout, file is the
 * real target, saveAs the name to save under, others the further names that lead there, and old
 * the bytes present beforehand, so a case that changes one on disk must keep the fields in step.
 */
#include "SaveFixture.h"

#include "ChildFileSystem.h"
#include "FaultEditor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SaveFixtures {

QByteArray page(const char *what, qsizetype size)
{
    QByteArray bytes;
    // Adds whole lines until the size is reached, so the result may be longer than asked: a first
    // line of "old" takes 19 bytes, and page("old", 20) gives two lines, 38 bytes.
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "<P>" + QByteArray(what) + " line " + QByteArray::number(line) + "</P>\r\n";
    return bytes;
}

const QByteArray shortOld = page("old", 5000);
const QByteArray longOld = page("old", 60000);

namespace {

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

} // namespace

bool Fixture::make(const QString &where)
{
    base = where;
    docs = base + QStringLiteral("/docs");
    saveAs = file = docs + QStringLiteral("/page.htm");
    old = shortOld;
    // mkdir() neither makes parents nor accepts an existing folder, so where must exist and hold
    // neither folder yet. The chmod() gives the page the same mode under any umask.
    return QDir().mkdir(docs) && QDir().mkdir(elsewhere()) && writeBytes(file, shortOld)
        && ::chmod(QFile::encodeName(file).constData(), 0644) == 0;
}

void Fixture::tearDown()
{
    // While the flag is set not even root can remove entries from the folder. The lists are
    // emptied as they are worked off, so a second call finds nothing left to undo.
    for (const QString &folder : std::as_const(immutable))
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    immutable.clear();
    for (const QString &point : std::as_const(mounts))
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    mounts.clear();
    disk.reset();
}

void Fixture::addHardLink()
{
    others << docs + QStringLiteral("/other name.htm");
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(others.last()).constData()), 0);
}

void Fixture::makeImmutable(const QString &folder)
{
    run(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    immutable << folder;
}

bool Fixture::moveToFullDisk()
{
    const QString mountPoint = base + QStringLiteral("/disk");
    if (!QDir().mkdir(mountPoint))
        return false;
    disk = std::make_unique<SmallDisk>(mountPoint);
    // A disk that could not be mounted still returns true, with docs and file left at their old
    // place, so callers must ask disk->mounted() before they build on it.
    if (!disk->mounted())
        return true;
    docs = mountPoint + QStringLiteral("/docs");
    saveAs = file = docs + QStringLiteral("/page.htm");
    // The page has to be written before the filler takes up the room.
    return QDir().mkdir(docs) && writeBytes(file, old) && disk->fillLeaving(mountPoint + QStringLiteral("/filler"), 8192) > 0;
}

void plain(Fixture &) {}
void mode0751(Fixture &f) { changeMode(f.file, 0751); }
void mode0600(Fixture &f) { changeMode(f.file, 0600); }
// Set-user-ID (4000) and set-group-ID (2000) on top of 0755.
void setIdBits(Fixture &f) { changeMode(f.file, 06755); }
void hardLinks(Fixture &f) { f.addHardLink(); }
void hardLinksShorter(Fixture &f)
{
    // At least 60000 bytes instead of 5000, so that writing a shorter page into the same inode
    // leaves an old tail unless the file is truncated.
    f.old = longOld;
    QVERIFY(writeBytes(f.file, f.old));
    f.addHardLink();
}
void linkElsewhere(Fixture &f)
{
    QVERIFY(QDir().rename(f.file, f.elsewhere() + QStringLiteral("/page.htm")));
    f.file = f.elsewhere() + QStringLiteral("/page.htm");
    f.others << f.saveAs;
    // A relative link text is resolved from the folder of the link, here docs, not from the
    // working folder.
    symbolicLink(QStringLiteral("../elsewhere/page.htm"), f.saveAs);
}
void linkChain(Fixture &f)
{
    // Ends as first.htm to page.htm to the file elsewhere, the first hop relative and the second
    // by the path in file. The link made by linkElsewhere() is removed because its name is needed
    // again, and it stays listed in others.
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
    // Nothing exists at the target yet, so there are no old bytes, but its folder does exist and a
    // save can create the file there.
    f.old.clear();
    f.file = f.elsewhere() + QStringLiteral("/new.htm");
    f.others << f.saveAs;
    symbolicLink(QStringLiteral("../elsewhere/new.htm"), f.saveAs);
}
void danglingAbsoluteLink(Fixture &f)
{
    QVERIFY(QFile::remove(f.file));
    f.old.clear();
    f.file = f.elsewhere() + QStringLiteral("/new.htm");
    f.saveAs = f.docs + QStringLiteral("/new.htm");
    f.others << f.saveAs;
    symbolicLink(f.file, f.saveAs);
}
void longLinkName(Fixture &f)
{
    linkElsewhere(f);
    QVERIFY(QFile::remove(f.saveAs));
    // 246 letters and ".htm" make 250 bytes, which fits the usual limit of 255 for one name but
    // leaves only 5 for anything added to it.
    f.saveAs = f.docs + QLatin1Char('/') + QString(246, QLatin1Char('l')) + QStringLiteral(".htm");
    f.others = {f.saveAs};
    symbolicLink(f.file, f.saveAs);
}
void userAttribute(Fixture &f)
{
    // The length 4 leaves out the closing null of "kept".
    QCOMPARE(::setxattr(QFile::encodeName(f.file).constData(), "user.velloran.note", "kept", 4, 0), 0);
}
void aclEntry(Fixture &f) { run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:1234:rw"), f.file}); }
void defaultAcl(Fixture &f)
{
    // A default entry is inherited by files created in the folder later; the page already there
    // does not get it.
    run(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:1234:rwx"), f.docs});
}
void otherOwner(Fixture &f) { changeOwner(f.file, 1234, 5678); }
void groupWritableOtherOwner(Fixture &f)
{
    // The user nobody can write the file only through its group, but owns the folder and so can
    // create and rename names in it.
    changeOwner(f.file, 1234, ChildFileSystem::nobody);
    changeMode(f.file, 0664);
    changeOwner(f.docs, ChildFileSystem::nobody, ChildFileSystem::nobody);
}
void readOnlyFolder(Fixture &f)
{
    // The page itself stays writable to everyone, while an unprivileged user can create, rename or
    // remove no name beside it.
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

void bindMounted(Fixture &f)
{
    // As a container is given a single file: another file mounted on the name.
    const QString source = f.elsewhere() + QStringLiteral("/mounted.htm");
    QVERIFY(writeBytes(source, f.old));
    // The name is now a mount point, so renaming another file over it fails with EBUSY, while
    // writing into it reaches the source file.
    QCOMPARE(::mount(QFile::encodeName(source).constData(), QFile::encodeName(f.file).constData(), nullptr, MS_BIND,
                     nullptr),
             0);
    f.mounts << f.file;
    f.others << source;
}

} // namespace SaveFixtures
