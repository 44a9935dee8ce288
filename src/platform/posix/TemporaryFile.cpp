#include "TemporaryFile.h"

#include "PathParts.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using PathParts::folderOf;

TemporaryFile::TemporaryFile(const QByteArray &target) : m_target(target)
{
    const QByteArray folder = folderOf(target);
    if (!openUnnamed(folder))
        openNamed(folder);
}

TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_name.isEmpty())
        ::unlink(m_name.constData());
}

bool TemporaryFile::openUnnamed(const QByteArray &folder)
{
    // The finished file gets its name through /proc/self/fd; where /proc is not mounted (a bare
    // container or chroot) the file is named from the start.
    if (::access("/proc/self/fd", F_OK) != 0)
        return false;
    // Created as open(2) creates a file: 0666 less the umask, with the folder's default ACL.
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        return true;
    // Older kernels answer EISDIR, file systems without it EOPNOTSUPP: those get a named file.
    m_error = errno;
    return m_error != EISDIR && m_error != EOPNOTSUPP && m_error != EINVAL;
}

void TemporaryFile::openNamed(const QByteArray &folder)
{
    m_error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = freshName(folder);
        m_fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_name = name;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    m_error = errno;
}

int TemporaryFile::replaceTarget()
{
    if (m_name.isEmpty()) {
        if (const int error = giveName())
            return error;
    }
    // The name the file was just given is replaced at once: a kill between the two would leave
    // it beside the document. The file is closed after; its bytes are synced already.
    if (::rename(m_name.constData(), m_target.constData()) != 0)
        return errno;
    m_name.clear();
    ::close(m_fd);
    m_fd = -1;
    return syncFolder();
}

int TemporaryFile::syncFolder() const
{
    // A folder this process may not read cannot be synced; the file itself already is.
    const int fd = ::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Some file systems cannot sync a folder (EINVAL): there the rename is as durable as they make it.
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

int TemporaryFile::giveName()
{
    // linkat(2) cannot replace a name, so the complete file gets one of its own, then is renamed.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const QByteArray folder = folderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = freshName(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_name = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

QByteArray TemporaryFile::freshName(const QByteArray &folder) const
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Drawn from the system's random source: in a shared folder another user must not foresee the name.
    QByteArray name = folder + "/.velloran-";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name;
}
