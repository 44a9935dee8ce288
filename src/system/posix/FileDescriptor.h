#pragma once

#include <utility>

// An open file descriptor, closed when this goes, so that no way out of a function leaks it.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    ~FileDescriptor() { close(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes it now: 0, or the error number close(2) reported (a delayed write error, say). Linux has
    // released the descriptor even then, EINTR included, so it is never closed twice.
    int close();

private:
    int m_fd = -1;
};
