#include "ChildFileSystem.h"

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<QByteArray> ChildFileSystem::inChild(const std::function<QByteArray()> &work) const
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
        // The child's own view of the mounts: /proc goes from it alone.
        if (m_conditions.withoutProc
            && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self", F_OK) == 0))
            ::_exit(6);
        // A user other than root is held to the permissions already.
        if (m_conditions.asNobody && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(3);
        if (m_conditions.fileSizeLimit >= 0) {
            // Past the limit a write fails with EFBIG instead of the signal ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {rlim_t(m_conditions.fileSizeLimit), rlim_t(m_conditions.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(4);
        }
        const QByteArray result = work();
        for (qsizetype done = 0; done < result.size();) {
            const ssize_t put = ::write(fds[1], result.constData() + done, size_t(result.size() - done));
            if (put <= 0)
                ::_exit(5);
            done += put;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray result;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            result.append(buffer, qsizetype(got));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

std::optional<qint64> ChildFileSystem::size(const QString &path) const
{
    const std::optional<QByteArray> answer = inChild([&path] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const std::optional<qint64> size = LocalFileSystem().size(path);
        stream << bool(size) << size.value_or(-1);
        return out;
    });
    if (!answer)
        return std::nullopt;
    QDataStream stream(*answer);
    bool known = false;
    qint64 size = -1;
    stream >> known >> size;
    return known ? std::optional<qint64>(size) : std::nullopt;
}

FileSystem::ReadResult ChildFileSystem::readAll(const QString &path) const
{
    const std::optional<QByteArray> answer = inChild([&path] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const ReadResult read = LocalFileSystem().readAll(path);
        stream << bool(read.bytes) << read.bytes.value_or(QByteArray()) << read.error;
        return out;
    });
    if (!answer)
        return {std::nullopt, QStringLiteral("<the child process failed>")};
    QDataStream stream(*answer);
    bool read = false;
    QByteArray bytes;
    QString error;
    stream >> read >> bytes >> error;
    return {read ? std::optional<QByteArray>(bytes) : std::nullopt, error};
}

QString ChildFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    const std::optional<QByteArray> answer =
        inChild([&path, &bytes] { return LocalFileSystem().writeAll(path, bytes).toUtf8(); });
    return answer ? QString::fromUtf8(*answer) : QStringLiteral("<the child process failed>");
}
