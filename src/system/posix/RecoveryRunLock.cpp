/*
 * Gives a run its name and shows by a locked file whether the run is still going. take() creates
 * and locks the file; the kernel releases an flock() when the last descriptor for it closes, as at
 * the end of a process, so a later run's holdIfGone() can then get it. An object stands for one
 * run at a time.
 */
#include "RecoveryRunLock.h"

#include "RecoveryFolder.h"
#include "RecoveryNames.h"
#include "RetryInterrupted.h"

#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray RecoveryRunLock::newRunName()
{
    QByteArray boot;
    const FileDescriptor file(::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC));
    char text[64] = {};
    const ssize_t got = file.isOpen() ? retryInterrupted([&] { return ::read(file.get(), text, sizeof text); }) : -1;
    // Drops the line end and any dot, since runOf() cuts a name at its first dot. A failed read
    // gives -1 and skips the loop.
    for (ssize_t i = 0; i < got; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])) || text[i] == '-')
            boot.append(text[i]);
    }
    if (boot.isEmpty())
        boot = "noboot";
    const quint32 nonce = QRandomGenerator::system()->generate();
    return "run-" + boot + '-' + QByteArray::number(::getpid()) + '-' + QByteArray::number(nonce, 16);
}

int RecoveryRunLock::take(int folder, const QByteArray &run)
{
    m_run = run;
    m_file = FileDescriptor(::openat(folder, RecoveryNames::lock(run).constData(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_file.isOpen())
        return errno;
    // Another run looking at a lock made a moment ago may hold it for a moment: this one waits.
    if (retryInterrupted([&] { return ::flock(m_file.get(), LOCK_EX); }) != 0) {
        // Kept before remove(), whose own calls may change errno.
        const int error = errno;
        remove(folder);
        return error;
    }
    return 0;
}

void RecoveryRunLock::remove(int folder)
{
    if (!m_file.isOpen())
        return;
    ::unlinkat(folder, RecoveryNames::lock(m_run).constData(), 0);
    // Closed after the unlink, so the lock is held until its name is gone.
    m_file.close();
}

RecoveryRunLock::State RecoveryRunLock::holdIfGone(int folder, const QByteArray &run)
{
    m_run = run;
    m_file = FileDescriptor(::openat(folder, RecoveryNames::lock(run).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A run whose lock is gone already ended while removing its copies: what is left is its.
    if (!m_file.isOpen())
        return errno == ENOENT ? State::Gone : State::Unsafe;
    struct stat info {};
    if (!RecoveryFolder::isPrivateFile(m_file.get(), info)) {
        m_file.close();
        return State::Unsafe;
    }
    // Does not wait: a lock held elsewhere means the run is live. On success the file stays open,
    // which keeps the lock for the caller.
    if (retryInterrupted([&] { return ::flock(m_file.get(), LOCK_EX | LOCK_NB); }) != 0) {
        m_file.close();
        return State::Live;
    }
    return State::Gone;
}
