/*
 * Builds folders of differing owners and modes, plants links and files in them, and describes a
 * name as text, so that its state at two moments can be compared. PlantedFolders::make() comes
 * first, as it fills in the paths that secret(), all() and entries() work from. Giving folders and
 * names to user 4321 takes root's rights.
 */
#include "SharedFolderFixture.h"

#include "FaultEditor.h"
#include "FileSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace SharedFolderFixture {

const QByteArray oldBytes = QByteArray("<HTML>\r\n<Body>the old page</Body>\r\n</HTML>\r\n").repeated(50);

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool PlantedFolders::make(const QString &base)
{
    shared = base + QStringLiteral("/shared");
    group = base + QStringLiteral("/group");
    theirs = base + QStringLiteral("/theirs");
    ordinary = base + QStringLiteral("/ordinary");
    privateOne = base + QStringLiteral("/private");
    openOne = base + QStringLiteral("/open");
    groupOpen = base + QStringLiteral("/group open");
    theirHome = base + QStringLiteral("/their home");
    const struct { QString path; mode_t mode; uid_t owner; gid_t group; } made[] = {
        {shared, 01777, 0, 0}, {group, 01770, 0, planter}, {theirs, 01777, planter, planter},
        {ordinary, 0755, 0, 0}, {privateOne, 0700, 0, 0}, {openOne, 0777, 0, 0}, {groupOpen, 0770, 0, planter},
        {theirHome, 0755, planter, planter}};
    for (const auto &folder : made) {
        // The umask cuts the mode mkdir gives, so chmod sets the exact one afterwards. A folder
        // that already exists counts as a failure, and the first failure returns with the earlier
        // folders left in place.
        if (!QDir().mkdir(folder.path) || ::chown(encoded(folder.path).constData(), folder.owner, folder.group) != 0
            || ::chmod(encoded(folder.path).constData(), folder.mode) != 0)
            return false;
    }
    return writeBytes(secret(), oldBytes) && ::chmod(encoded(secret()).constData(), 0600) == 0;
}

QStringList PlantedFolders::entries() const
{
    QStringList found;
    for (const QString &folder : all()) {
        for (const QString &entry : folderEntries(folder))
            found << QFileInfo(folder).fileName() + QLatin1Char('/') + entry;
    }
    return found;
}

void link(const QString &text, const QString &name, uid_t owner)
{
    QCOMPARE(::symlink(encoded(text).constData(), encoded(name).constData()), 0);
    // lchown changes the link itself, where chown would follow it to its target. A failed QCOMPARE
    // leaves only this function; the caller runs on.
    QCOMPARE(::lchown(encoded(name).constData(), owner, owner), 0);
}

void file(const QString &name, uid_t owner, mode_t mode)
{
    QVERIFY(writeBytes(name, oldBytes));
    QCOMPARE(::chown(encoded(name).constData(), owner, owner), 0);
    QCOMPARE(::chmod(encoded(name).constData(), mode), 0);
}

QString nameState(const QString &name)
{
    struct stat info {};
    if (::lstat(encoded(name).constData(), &info) != 0)
        return QStringLiteral("nothing");
    const FileSnapshot shot = FileSnapshot::of(name);
    // The last arg() call fills %12 to %14 in one pass, so a link text that itself holds "%1" is
    // not taken for a place to fill.
    return QStringLiteral("dev %1 inode %2 mode %3 links %4 owner %5:%6 size %7 mtime %8.%9 ctime %10.%11 %12 %13 %14")
        .arg(info.st_dev).arg(info.st_ino).arg(info.st_mode, 0, 8).arg(info.st_nlink).arg(info.st_uid).arg(info.st_gid)
        .arg(info.st_size).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec).arg(info.st_ctim.tv_sec)
        .arg(info.st_ctim.tv_nsec)
        .arg(shot.isLink ? QString::fromLocal8Bit(shot.linkText)
                         : QString::fromLatin1(QCryptographicHash::hash(shot.bytes, QCryptographicHash::Sha256).toHex()),
             shot.attributes, shot.acl);
}

} // namespace SharedFolderFixture
