#include "FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The names of a list from listxattr(2): each ends with a NUL.
QList<QByteArray> attributeNames(const QByteArray &list)
{
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    return names;
}

// The attribute names of an open file, or nothing with errno set; none where attributes are not supported.
std::optional<QList<QByteArray>> namesOf(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
    QByteArray list(size, Qt::Uninitialized);
    const ssize_t got = ::flistxattr(fd, list.data(), size_t(list.size()));
    if (got < 0)
        return std::nullopt;
    list.truncate(got);
    return attributeNames(list);
}

} // namespace

FileIdentity::FileIdentity(const QByteArray &path, const struct stat &info)
    : m_mode(info.st_mode & 07777), m_owner(info.st_uid), m_group(info.st_gid)
{
    readAttributes(path);
}

void FileIdentity::readAttributes(const QByteArray &path)
{
    // Only the attributes this process may read are listed (trusted.* needs privilege to be seen).
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size < 0) {
        m_readError = errno == ENOTSUP ? 0 : errno;
        return;
    }
    QByteArray list(size, Qt::Uninitialized);
    const ssize_t got = ::listxattr(path.constData(), list.data(), size_t(list.size()));
    if (got < 0) {
        m_readError = errno;
        return;
    }
    list.truncate(got);
    for (const QByteArray &name : attributeNames(list)) {
        const ssize_t length = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        QByteArray value(qMax<ssize_t>(length, 0), Qt::Uninitialized);
        if (length < 0 || ::getxattr(path.constData(), name.constData(), value.data(), size_t(value.size())) != length) {
            m_readError = errno ? errno : EIO;
            return;
        }
        m_attributes.append({name, value});
    }
}

int FileIdentity::giveOwner(int fd) const
{
    // A change of owner clears the set-user-ID and set-group-ID bits: the mode is given back last.
    return ::fchown(fd, m_owner, m_group) == 0 ? 0 : errno;
}

int FileIdentity::giveAttributesAndMode(int fd) const
{
    if (m_readError)
        return m_readError;
    if (const int error = removeOtherAttributes(fd))
        return error;
    if (const int error = copyAttributes(fd))
        return error;
    return giveMode(fd);
}

int FileIdentity::removeOtherAttributes(int fd) const
{
    // A new file takes the folder's default ACL, which the old file may not have had.
    const std::optional<QList<QByteArray>> names = namesOf(fd);
    if (!names)
        return errno;
    for (const QByteArray &name : *names) {
        const bool old = std::any_of(m_attributes.cbegin(), m_attributes.cend(),
                                     [&name](const Attribute &attribute) { return attribute.first == name; });
        if (!old && ::fremovexattr(fd, name.constData()) != 0)
            return errno;
    }
    return 0;
}

int FileIdentity::copyAttributes(int fd) const
{
    for (const auto &[name, value] : m_attributes) {
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return errno;
    }
    return 0;
}

int FileIdentity::giveMode(int fd) const
{
    if (::fchmod(fd, m_mode) != 0)
        return errno;
    // The system drops a set-group-ID bit it does not allow without saying so.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if ((info.st_mode & 07777) != m_mode || info.st_uid != m_owner || info.st_gid != m_group)
        return EPERM;
    return 0;
}
