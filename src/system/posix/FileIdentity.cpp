#include "FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// What a call of the attribute kind gives (listxattr(2), getxattr(2): asked with no buffer it tells
// the size), asked again where it grew in between (ERANGE); nothing, with errno set, when it fails.
template<class Call>
std::optional<QByteArray> sizedRead(Call call)
{
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t got = call(bytes.data(), size_t(bytes.size()));
        if (got >= 0) {
            bytes.truncate(got);
            return bytes;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// The attribute names that list gives (each ends with a NUL), or nothing with errno set; none where
// the file system has no attributes.
template<class List>
std::optional<QList<QByteArray>> attributeNames(List list)
{
    const std::optional<QByteArray> listed = sizedRead(list);
    if (!listed)
        return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
    QList<QByteArray> names = listed->split('\0');
    names.removeAll(QByteArray());
    return names;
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
    const std::optional<QList<QByteArray>> names =
        attributeNames([&path](char *list, size_t size) { return ::listxattr(path.constData(), list, size); });
    if (!names) {
        m_readError = errno;
        return;
    }
    for (const QByteArray &name : *names) {
        const std::optional<QByteArray> value = sizedRead([&path, &name](char *value, size_t size) {
            return ::getxattr(path.constData(), name.constData(), value, size);
        });
        if (!value) {
            m_readError = errno;
            return;
        }
        m_attributes.append({name, *value});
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
    const std::optional<QList<QByteArray>> names =
        attributeNames([fd](char *list, size_t size) { return ::flistxattr(fd, list, size); });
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
