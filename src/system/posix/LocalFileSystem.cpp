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

FileStamp stampOf(const struct stat &info)
{
    constexpr qint64 perSecond = 1000000000;
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * perSecond + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * perSecond + info.st_ctim.tv_nsec};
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
            return {bytes, QString(), stampOf(info)};
        bytes.append(buffer, qsizetype(got));
    }
}

FileSystem::WriteResult LocalFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    const LinkTarget target = LinkTarget::of(QFile::encodeName(path));
    struct stat written {};
    const int error = target.error ? target.error : save(target, bytes, written);
    if (error)
        return {systemError(error)};
    return {QString(), stampOf(written)};
}

FileSystem::Presence LocalFileSystem::presence(const QString &path) const
{
    // Links are followed as a save follows them, and where the system refuses to follow one (another
    // user's link in a shared folder) there is no answer.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? Presence::Kind::Nothing : Presence::Kind::Other};
    if (!S_ISREG(info.st_mode))
        return {Presence::Kind::Other};
    return {Presence::Kind::File, stampOf(info)};
}

int LocalFileSystem::save(const LinkTarget &target, const QByteArray &bytes, struct stat &written)
{
    if (!target.exists) {
        const SaveByRename::Outcome outcome = SaveByRename(*m_output).save(target.path, bytes, nullptr);
        written = outcome.written;
        return outcome.error;
    }
    if (const int error = refusal(target.path, target.info))
        return error;
    return replace(target.path, bytes, target.info, written);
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

int LocalFileSystem::replace(const QByteArray &target, const QByteArray &bytes, const struct stat &old, struct stat &written)
{
    // A new file would leave the other hard links with the old bytes.
    if (old.st_nlink > 1)
        return SaveInPlace(*m_output).save(target, bytes, written);
    const SaveByRename::Outcome outcome = SaveByRename(*m_output).save(target, bytes, &old);
    if (goesInPlace(outcome.stop))
        return SaveInPlace(*m_output).save(target, bytes, written);
    written = outcome.written;
    return outcome.error;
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
