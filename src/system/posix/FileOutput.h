#pragma once

#include <QByteArray>

#include <sys/types.h>

// The calls that put a document's bytes into an open file and onto the disk. Saving goes through
// one of these, so that a test can make a write fail at the moment it chooses.
class FileOutput
{
public:
    virtual ~FileOutput() = default;

    // As pwrite(2): the count written, or -1 with errno set.
    virtual ssize_t writeAt(int fd, const char *data, size_t count, off_t offset);
    // As fsync(2): 0, or -1 with errno set.
    virtual int flush(int fd);
    // As fdatasync(2): the bytes and the size, not the times. 0, or -1 with errno set.
    virtual int flushData(int fd);

    // Writes all of bytes from offset on, through short writes and interruptions: 0 or the error number.
    int writeWhole(int fd, const QByteArray &bytes, off_t offset = 0);
};
