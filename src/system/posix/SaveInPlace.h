#pragma once

#include <QByteArray>

#include <optional>

#include <sys/stat.h>

class FileOutput;

// The save that keeps the very file (its inode, so its other hard links, owner and attributes): its
// bytes are written over. The new length is reserved first where the file system can reserve, so a
// full disk or a quota refuses the save before a byte changes; a write that fails after that puts the
// old bytes back, which is why a file this process may not read is refused. Only a process killed
// while writing can leave a file that is part new, part old.
class SaveInPlace
{
public:
    explicit SaveInPlace(FileOutput &output) : m_output(output) {}

    // Writes bytes over the existing file target: 0 or the error number of the failure; written
    // holds the file's stat after the write.
    int save(const QByteArray &target, const QByteArray &bytes, struct stat &written);

private:
    int overwrite(int fd, const QByteArray &bytes);
    // The old bytes to put back, or nothing with errno set.
    static std::optional<QByteArray> readOld(int fd, off_t size);
    static int reserve(int fd, off_t length);
    // Gives the file back its old bytes (where they could be read) and its old length.
    void putBack(int fd, const std::optional<QByteArray> &old, off_t size);

    FileOutput &m_output;
};
