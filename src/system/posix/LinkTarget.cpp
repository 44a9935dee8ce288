#include "LinkTarget.h"

#include "FileDescriptor.h"
#include "PathParts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using PathParts::folderOf;
using PathParts::leafOf;

namespace {

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The path the system gives an open descriptor (O_PATH is enough), checked to name that very file
// still; where /proc is not mounted, realpath(3) spells the name the descriptor was opened by.
// Nothing, with errno set, when neither names it.
std::optional<QByteArray> realPathOf(int fd, const QByteArray &name, struct stat &info)
{
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(self.constData(), path.data(), size_t(path.size()));
    if (length > 0 && length < path.size()) {
        path.truncate(length);
    } else {
        char *resolved = ::realpath(name.constData(), nullptr);
        if (!resolved)
            return std::nullopt;
        path = resolved;
        std::free(resolved);
    }
    // A name changed meanwhile (or a file deleted, which /proc shows with " (deleted)").
    struct stat now {};
    if (::stat(path.constData(), &now) != 0 || !sameFile(now, info)) {
        errno = EAGAIN;
        return std::nullopt;
    }
    return path;
}

QByteArray linkText(int folder, const QByteArray &leaf)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, leaf.constData(), text.data(), size_t(text.size()));
    if (length < 0)
        return QByteArray();
    text.truncate(length);
    return text;
}

} // namespace

LinkTarget LinkTarget::of(const QByteArray &path)
{
    QByteArray name = path;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        // O_PATH follows every link as an open to write would, and opens nothing (a FIFO cannot block it).
        const FileDescriptor file(::open(name.constData(), O_PATH | O_CLOEXEC));
        if (file.isOpen())
            return found(file, name);
        if (errno != ENOENT)
            return failed(errno);
        QByteArray next;
        LinkTarget target = missing(name, next);
        if (next.isEmpty())
            return target;
        name = next;
    }
    return failed(ELOOP);
}

LinkTarget LinkTarget::failed(int error)
{
    LinkTarget target;
    target.error = error;
    return target;
}

LinkTarget LinkTarget::found(const FileDescriptor &file, const QByteArray &name)
{
    LinkTarget target;
    const std::optional<QByteArray> path = realPathOf(file.get(), name, target.info);
    if (!path)
        return failed(errno);
    target.path = *path;
    target.exists = true;
    return target;
}

LinkTarget LinkTarget::missing(const QByteArray &name, QByteArray &next)
{
    const QByteArray leaf = leafOf(name);
    if (leaf.isEmpty() || leaf == "." || leaf == "..")
        return failed(ENOENT);
    const FileDescriptor folder(::open(folderOf(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo {};
    const std::optional<QByteArray> folderPath =
        folder.isOpen() ? realPathOf(folder.get(), folderOf(name), folderInfo) : std::nullopt;
    if (!folderPath)
        return failed(errno);
    const QByteArray beside = folderPath->endsWith('/') ? *folderPath : *folderPath + '/';
    struct stat link {};
    if (::fstatat(folder.get(), leaf.constData(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return failed(errno);
        LinkTarget target;
        target.path = beside + leaf;
        return target;
    }
    // Made meanwhile, or changed while it was looked at: the next round opens the name again.
    next = name;
    if (S_ISLNK(link.st_mode)) {
        if (const int error = followDangling(folder.get(), leaf, link, beside, next))
            return failed(error);
    }
    return {};
}

int LinkTarget::followDangling(int folder, const QByteArray &leaf, const struct stat &link, const QByteArray &beside,
                               QByteArray &next)
{
    // The system says whether the link may be followed: ENOENT for a link it follows to nothing. Only
    // then is its text read, and only if the link is still the one it judged.
    const FileDescriptor probe(::openat(folder, leaf.constData(), O_PATH | O_CLOEXEC));
    if (probe.isOpen())
        return 0;
    if (errno != ENOENT)
        return errno;
    const QByteArray text = linkText(folder, leaf);
    struct stat again {};
    if (!text.isEmpty() && ::fstatat(folder, leaf.constData(), &again, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(again, link))
        next = text.startsWith('/') ? text : beside + text;
    return 0;
}
