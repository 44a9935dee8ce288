#include "KernelProtection.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Written with plain system calls: the watcher is a forked copy of a threaded process.
bool put(const char *path, const QByteArray &value)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, value.constData(), size_t(value.size())) == ssize_t(value.size());
    return ::close(fd) == 0 && written;
}

QByteArray current(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

QByteArray KernelProtection::lockFile()
{
    // The same name as the end-to-end test's (test_faults_shared_folders.py).
    const char *folder = ::access("/run/lock", W_OK) == 0 ? "/run/lock" : "/tmp";
    return QByteArray(folder) + "/velloran-kernel-protection.lock";
}

QString KernelProtection::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("it needs root, to set fs.protected_symlinks and fs.protected_regular and to plant "
                              "names as another user");
    for (const char *path : {"/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular"}) {
        if (::access(path, W_OK) != 0)
            return QStringLiteral("%1 cannot be written here").arg(QString::fromLatin1(path));
    }
    return QString();
}

KernelProtection::KernelProtection(int symlinks, int regular)
{
    // Two tests that read the old values while the other has them on would leave them on.
    const QByteArray lock = lockFile();
    m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    int locked = -1;
    while (m_lock >= 0 && (locked = ::flock(m_lock, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        m_whyNot = QStringLiteral("no lock on %1").arg(QString::fromLocal8Bit(lock));
        return;
    }
    for (Setting &setting : m_settings)
        setting.old = current(setting.path);
    startWatcher();
    if (!m_whyNot.isEmpty())
        return;
    const QByteArray wanted[2] = {QByteArray::number(symlinks), QByteArray::number(regular)};
    for (int i = 0; i < 2; ++i) {
        if (m_settings[i].old.isEmpty() || !put(m_settings[i].path, wanted[i]) || current(m_settings[i].path) != wanted[i])
            m_whyNot = QStringLiteral("%1 could not be set to %2").arg(QString::fromLatin1(m_settings[i].path),
                                                                      QString::fromLatin1(wanted[i]));
    }
}

KernelProtection::~KernelProtection()
{
    restore();
    if (m_watcher > 0) {
        // The watcher sees the pipe close, gives the old values back once more and ends.
        ::close(m_watcherPipe);
        while (::waitpid(m_watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // The watcher held the lock too, until it had given the values back.
    if (m_lock >= 0)
        ::close(m_lock);
}

void KernelProtection::restore() const
{
    for (const Setting &setting : m_settings) {
        if (!setting.old.isEmpty())
            put(setting.path, setting.old);
    }
}

void KernelProtection::startWatcher()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_whyNot = QStringLiteral("no pipe for the watcher");
        return;
    }
    m_watcher = ::fork();
    if (m_watcher == 0) {
        // Out of the test's process group and deaf to its signals, so that what ends the test ends not this.
        ::setsid();
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(signal, SIG_IGN);
        ::close(fds[1]);
        char byte;
        while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        restore();
        ::_exit(0);
    }
    ::close(fds[0]);
    m_watcherPipe = fds[1];
    if (m_watcher < 0) {
        ::close(m_watcherPipe);
        m_whyNot = QStringLiteral("no watcher process");
    }
}
