#include "SaveInPlace.h"

#include "FileDescriptor.h"
#include "FileOutput.h"
#include "RetryInterrupted.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int SaveInPlace::save(const QByteArray &target, const QByteArray &bytes, struct stat &written)
{
    // Read too: a file this process may write but not read could not be given its old bytes back,
    // so it is not written over (EACCES).
    FileDescriptor file(::open(target.constData(), O_RDWR | O_CLOEXEC));
    if (!file.isOpen())
        return errno;
    const int error = overwrite(file.get(), bytes);
    // A stat that cannot be read stays empty, which the next save takes for a change.
    if (!error && ::fstat(file.get(), &written) != 0)
        written = {};
    // A file system that writes late (NFS) reports a failed write when the file is closed.
    const int closeError = file.close();
    return error ? error : closeError;
}

int SaveInPlace::overwrite(int fd, const QByteArray &bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    const std::optional<QByteArray> old = readOld(fd, info.st_size);
    if (!old)
        return errno;
    if (const int error = reserve(fd, off_t(bytes.size()))) {
        // Nothing was written, but a reservation that failed halfway may have made the file longer.
        putBack(fd, std::nullopt, info.st_size);
        return error;
    }
    int error = m_output.writeWhole(fd, bytes);
    if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (!error && m_output.flush(fd) != 0)
        error = errno;
    if (error)
        putBack(fd, old, info.st_size);
    return error;
}

std::optional<QByteArray> SaveInPlace::readOld(int fd, off_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t got =
            retryInterrupted([&] { return ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done)); });
        if (got < 0)
            return std::nullopt;
        // The file grew shorter since its size was read: what is there is what it holds.
        if (got == 0) {
            bytes.truncate(done);
            break;
        }
        done += got;
    }
    return bytes;
}

int SaveInPlace::reserve(int fd, off_t length)
{
    if (length == 0)
        return 0;
    if (retryInterrupted([&] { return ::fallocate(fd, 0, 0, length); }) == 0)
        return 0;
    int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS)
        return error;
    // Where the file system cannot reserve, the C library writes the blocks; where even that is
    // impossible the save goes on unreserved.
    error = ::posix_fallocate(fd, 0, length);
    return error == EOPNOTSUPP ? 0 : error;
}

void SaveInPlace::putBack(int fd, const std::optional<QByteArray> &old, off_t size)
{
    // The save has failed already: what putting back meets is not reported over that first failure.
    if (old && m_output.writeWhole(fd, *old) != 0)
        return;
    if (::ftruncate(fd, size) == 0)
        m_output.flush(fd);
}
