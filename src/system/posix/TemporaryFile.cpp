#include "TemporaryFile.h"

#include "FileOutput.h"
#include "FreshName.h"
#include "PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using PathParts::folderOf;

TemporaryFile::TemporaryFile(const QByteArray &target, FileOutput &output) : m_target(target), m_output(output)
{
    const QByteArray folder = folderOf(target);
    if (openUnnamed(folder) == Unnamed::Unsupported)
        openNamed(folder);
}

TemporaryFile::~TemporaryFile()
{
    m_file.close();
    if (!m_name.isEmpty())
        ::unlink(m_name.constData());
}

TemporaryFile::Unnamed TemporaryFile::openUnnamed(const QByteArray &folder)
{
    // The finished file gets its name through /proc/self/fd; where /proc is not mounted (a bare
    // container or chroot) the file is named from the start.
    if (::access("/proc/self/fd", F_OK) != 0)
        return Unnamed::Unsupported;
    // Created as open(2) creates a file: 0666 less the umask, with the folder's default ACL.
    m_file = FileDescriptor(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (m_file.isOpen())
        return Unnamed::Opened;
    // Older kernels answer EISDIR, file systems without it EOPNOTSUPP: those get a named file.
    m_error = errno;
    return m_error == EISDIR || m_error == EOPNOTSUPP || m_error == EINVAL ? Unnamed::Unsupported : Unnamed::Failed;
}

void TemporaryFile::openNamed(const QByteArray &folder)
{
    m_error = withFreshName(folder, [this](const QByteArray &name) {
        m_file = FileDescriptor(::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
        return m_file.isOpen();
    });
}

int TemporaryFile::replaceTarget(struct stat &written)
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
    // Read from the file itself, since another could have the name by now; one that cannot be read
    // stays empty, which the next save takes for a change.
    if (::fstat(m_file.get(), &written) != 0)
        written = {};
    m_file.close();
    return syncFolder();
}

int TemporaryFile::syncFolder() const
{
    // A folder this process may not read cannot be synced; the file itself already is.
    const FileDescriptor folder(::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return 0;
    // Some file systems cannot sync a folder (EINVAL): there the rename is as durable as they make it.
    return m_output.flush(folder.get()) == 0 || errno == EINVAL ? 0 : errno;
}

int TemporaryFile::giveName()
{
    // linkat(2) cannot replace a name, so the complete file gets one of its own, then is renamed.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.get());
    return withFreshName(folderOf(m_target), [&self](const QByteArray &name) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    });
}

int TemporaryFile::withFreshName(const QByteArray &folder, const std::function<bool(const QByteArray &)> &make)
{
    return FreshName::make(folder + "/.velloran-", make, m_name);
}
