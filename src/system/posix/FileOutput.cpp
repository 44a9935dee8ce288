/*
 * Puts bytes at explicit offsets with pwrite, so the descriptor's own position plays no part;
 * writeWhole goes through writeAt, which a subclass may override.
 */
#include "FileOutput.h"

#include "RetryInterrupted.h"

#include <cerrno>
#include <unistd.h>

ssize_t FileOutput::writeAt(int fd, const char *data, size_t count, off_t offset)
{
    return ::pwrite(fd, data, count, offset);
}

int FileOutput::flush(int fd)
{
    return ::fsync(fd);
}

int FileOutput::flushData(int fd)
{
    return ::fdatasync(fd);
}

int FileOutput::writeWhole(int fd, const QByteArray &bytes, off_t offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        // Of 10 bytes at offset 100, a first write of 4 leaves 6 to write from 104.
        const ssize_t put = retryInterrupted(
            [&] { return writeAt(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done); });
        if (put < 0)
            return errno;
        // A write that takes nothing while no error is reported would loop for ever.
        if (put == 0)
            return EIO;
        done += put;
    }
    return 0;
}
