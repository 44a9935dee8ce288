/*
 * Moves a descriptor between owners and closes it, leaving -1 behind.
 */
#include "FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // Self-assignment would otherwise close the descriptor it should keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close()
{
    if (m_fd < 0)
        return 0;
    const int error = ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
    return error == EINTR ? 0 : error;
}
