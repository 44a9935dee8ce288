/*
 * Answers from stat results and the kernel's setting whether a file may be saved over and whether
 * others can put names into a folder.
 */
#include "SharedFolderRule.h"

#include "FileDescriptor.h"
#include "PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char Setting[] = "/proc/sys/fs/protected_regular";
// Where the setting cannot be read (no /proc), the rule holds as Debian and systemd set it.
constexpr int UnknownLevel = 1;

} // namespace

int SharedFolderRule::level()
{
    const FileDescriptor setting(::open(Setting, O_RDONLY | O_CLOEXEC));
    if (!setting.isOpen())
        return UnknownLevel;
    char digit = 0;
    const ssize_t got = ::read(setting.get(), &digit, 1);
    return got == 1 && digit >= '0' && digit <= '9' ? digit - '0' : UnknownLevel;
}

int SharedFolderRule::refusal(const QByteArray &target, const struct stat &file)
{
    if (!S_ISREG(file.st_mode))
        return 0;
    struct stat folder {};
    if (::stat(PathParts::folderOf(target).constData(), &folder) != 0)
        return errno;
    // Without the sticky bit, or with the file owned by the folder's owner or this user, the level
    // need not be read.
    if (!(folder.st_mode & S_ISVTX) || file.st_uid == folder.st_uid || file.st_uid == ::geteuid())
        return 0;
    const int rule = level();
    // World-writable is tested first: mode 1777 is refused from level 1 on, mode 1770 only from
    // level 2.
    const bool shared = (folder.st_mode & S_IWOTH) ? rule >= 1 : (folder.st_mode & S_IWGRP) && rule >= 2;
    return shared ? EACCES : 0;
}

bool SharedFolderRule::openToOthers(const QByteArray &folder)
{
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0) {
        const QByteArray parent = PathParts::folderOf(folder);
        // A missing folder is judged by its nearest existing ancestor; a path that is its own
        // parent ends the climb.
        return errno == ENOENT && parent != folder && openToOthers(parent);
    }
    const bool othersOwn = info.st_uid != 0 && info.st_uid != ::geteuid();
    return othersOwn || (info.st_mode & S_IWOTH) || ((info.st_mode & S_ISVTX) && (info.st_mode & S_IWGRP));
}
