/*
 * Runs a function in a forked child and carries its bytes back through a pipe. The child writes
 * the whole result and leaves with code 0; the parent reads until the pipe closes, waits for the
 * child, and hands the bytes on only when that code is 0.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void runChild(int out, const std::function<bool()> &prepare, const std::function<QByteArray()> &work)
{
    if (!prepare())
        ::_exit(3);
    QByteArray result;
    // Nothing may leave the child but its bytes: an exception let through would go on to run the
    // rest of the test program here, twice over.
    try {
        result = work();
    } catch (...) {
        ::_exit(4);
    }
    // One write may take only part of the bytes, so done moves on by what was taken.
    for (qsizetype done = 0; done < result.size();) {
        const ssize_t put = ::write(out, result.constData() + done, size_t(result.size() - done));
        if (put <= 0)
            ::_exit(5);
        done += put;
    }
    ::_exit(0);
}

QByteArray readToEnd(int in)
{
    QByteArray result;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            result.append(buffer, qsizetype(got));
        else if (errno != EINTR)
            break;
    }
    return result;
}

} // namespace

std::optional<QByteArray> inChildProcess(const std::function<bool()> &prepare, const std::function<QByteArray()> &work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], prepare, work);
    }
    ::close(fds[1]);
    // Reading comes before waiting: a child with more bytes than the pipe holds blocks in write
    // until they are taken, so a parent that waited first would wait forever.
    const QByteArray result = readToEnd(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}
