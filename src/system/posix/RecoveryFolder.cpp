#include "RecoveryFolder.h"

#include "PathParts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RecoveryFolder::RecoveryFolder(const QByteArray &path, bool create)
{
    // The folder above (velloran/) and the folder itself are checked one by one, each opened from the
    // one before without following a link; what lies above them is the user's choice of state folder.
    const QByteArray upper = PathParts::folderOf(path);
    const QByteArray above = PathParts::folderOf(upper);
    if (create)
        makeFolders(above);
    const FileDescriptor top(::open(above.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.isOpen()) {
        m_reason = QStringLiteral("%1: %2").arg(QFile::decodeName(above), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const FileDescriptor middle = openStep(top.get(), PathParts::leafOf(upper), upper, create);
    if (middle.isOpen())
        m_folder = openStep(middle.get(), PathParts::leafOf(path), path, create);
}

void RecoveryFolder::makeFolders(const QByteArray &path)
{
    // As mkdir -p, each missing folder private to the user; one that cannot be made is told by the open after.
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? path : path.left(slash);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash < 0)
            return;
    }
}

FileDescriptor RecoveryFolder::openStep(int parent, const QByteArray &name, const QByteArray &path, bool create)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor step(::openat(parent, name.constData(), flags));
    if (!step.isOpen() && errno == ENOENT && create) {
        if (::mkdirat(parent, name.constData(), 0700) == 0 || errno == EEXIST)
            step = FileDescriptor(::openat(parent, name.constData(), flags));
    }
    if (!step.isOpen()) {
        const bool link = errno == ELOOP || errno == ENOTDIR;
        m_reason = link ? QStringLiteral("%1 is a link or not a folder").arg(QFile::decodeName(path))
                        : QStringLiteral("%1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (refuses(step, path))
        return {};
    // A folder of ours that others may read (made by hand, or by an older umask) is made private.
    struct stat info {};
    if (create && ::fstat(step.get(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)))
        ::fchmod(step.get(), 0700);
    return step;
}

bool RecoveryFolder::refuses(const FileDescriptor &step, const QByteArray &path)
{
    struct stat info {};
    if (::fstat(step.get(), &info) != 0)
        m_reason = QStringLiteral("%1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
    else if (info.st_uid != ::geteuid())
        m_reason = QStringLiteral("%1 belongs to another user").arg(QFile::decodeName(path));
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        m_reason = QStringLiteral("%1 can be written by other users").arg(QFile::decodeName(path));
    else
        return false;
    return true;
}

QList<QByteArray> RecoveryFolder::names(int folder)
{
    QList<QByteArray> found;
    // The listing gets a descriptor of its own: closedir() closes the one it is given.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!listing) {
        if (own >= 0)
            ::close(own);
        return found;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            found.append(name);
    }
    ::closedir(listing);
    std::sort(found.begin(), found.end());
    return found;
}

bool RecoveryFolder::isPrivateFile(int fd, struct stat &info)
{
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && !(info.st_mode & (S_IRWXG | S_IRWXO)) && info.st_nlink == 1;
}
