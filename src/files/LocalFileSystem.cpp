#include "LocalFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, systemError(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return {std::nullopt, systemError(error)};
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return {std::nullopt, systemError(error)};
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    ::close(fd);
    return {bytes, QString()};
}

QString LocalFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return systemError(EISDIR);

    // The safe-save file is named after the document plus seven characters: for a name near the
    // system's limit of 255 bytes that does not fit, so a file with a short name stands in.
    if (QFile::encodeName(QFileInfo(path).fileName()).size() > 248)
        return writeBeside(path, bytes);

    QSaveFile file(path);
    // Where the folder refuses a new file beside the old one, the file is written in place.
    file.setDirectWriteFallback(true);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        return error ? systemError(error) : file.errorString();
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        return error ? systemError(error) : file.errorString();
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        return error ? systemError(error) : file.errorString();
    }
    return QString();
}

QString LocalFileSystem::writeBeside(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray temporary = folder + "/.velloran-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    int error = 0;
    for (qsizetype written = 0; written < bytes.size() && !error;) {
        const ssize_t done = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (done < 0 && errno != EINTR)
            error = errno;
        else if (done > 0)
            written += done;
    }
    if (!error && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return QString();
}
