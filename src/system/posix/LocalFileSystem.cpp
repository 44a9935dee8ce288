#include "LocalFileSystem.h"

#include "FileDescriptor.h"
#include "LinkTarget.h"
#include "RetryInterrupted.h"
#include "SaveInPlace.h"
#include "SharedFolderRule.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a save shows: nothing when it succeeded, else the system's description of the failure.
QString message(int error)
{
    return error ? systemError(error) : QString();
}

} // namespace

std::optional<qint64> LocalFileSystem::size(const QString &path) const
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

FileSystem::ReadResult LocalFileSystem::readAll(const QString &path) const
{
    // Opened without blocking, so a FIFO or device named here cannot hang the program; only a
    // regular file is read, and only whole.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return {std::nullopt, systemError(errno)};
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {std::nullopt, systemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL)};
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = retryInterrupted([&] { return ::read(file.get(), buffer, sizeof buffer); });
        if (got < 0)
            return {std::nullopt, systemError(errno)};
        if (got == 0)
            return {bytes, QString()};
        bytes.append(buffer, qsizetype(got));
    }
}

QString LocalFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    const LinkTarget target = LinkTarget::of(QFile::encodeName(path));
    if (target.error)
        return systemError(target.error);
    if (!target.exists)
        return message(SaveByRename(*m_output).save(target.path, bytes, nullptr).error);
    if (const int error = refusal(target.path, target.info))
        return systemError(error);
    return message(replace(target.path, bytes, target.info));
}

int LocalFileSystem::refusal(const QByteArray &target, const struct stat &old)
{
    if (S_ISDIR(old.st_mode))
        return EISDIR;
    // A FIFO, socket or device is not a document: opening one to write could wait for ever.
    if (!S_ISREG(old.st_mode))
        return EINVAL;
    if (const int error = SharedFolderRule::refusal(target, old))
        return error;
    // A rename would replace a file that its permissions keep from being written.
    return ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int LocalFileSystem::replace(const QByteArray &target, const QByteArray &bytes, const struct stat &old)
{
    // A new file would leave the other hard links with the old bytes.
    if (old.st_nlink > 1)
        return SaveInPlace(*m_output).save(target, bytes);
    const SaveByRename::Outcome outcome = SaveByRename(*m_output).save(target, bytes, &old);
    return goesInPlace(outcome.stop) ? SaveInPlace(*m_output).save(target, bytes) : outcome.error;
}

bool LocalFileSystem::goesInPlace(SaveByRename::Stop stop)
{
    switch (stop) {
    case SaveByRename::Stop::None:
    // The disk or the system refused the bytes themselves: writing them in place would meet the same.
    case SaveByRename::Stop::Failed:
        return false;
    // A folder that refuses a new file (read-only, immutable) may still let its files be written.
    case SaveByRename::Stop::NoNewFile:
    // Only root gives a file another owner or a group it is not in; the file in place keeps its own.
    case SaveByRename::Stop::OwnerNotGiven:
    // An attribute or mode bit this user may not set: the file in place keeps them all.
    case SaveByRename::Stop::IdentityNotGiven:
    // A name that a file is mounted on cannot be renamed over, but the file can be written.
    case SaveByRename::Stop::NameMountedOn:
        return true;
    }
    return false;
}
