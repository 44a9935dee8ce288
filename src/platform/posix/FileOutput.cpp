#include "FileOutput.h"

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

int FileOutput::writeWhole(int fd, const QByteArray &bytes, off_t offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = writeAt(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (put < 0 && errno != EINTR)
            return errno;
        // A write that takes nothing while no error is reported would loop for ever.
        if (put == 0)
            return EIO;
        if (put > 0)
            done += put;
    }
    return 0;
}
