#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

#include <sys/stat.h>

// What makes a file the one the user knows beyond its bytes: its mode, owner and group, and its
// extended attributes (the POSIX ACLs among them). Read from the old file and given to the new
// one that replaces it by rename.
class FileIdentity
{
public:
    // The identity of the file at path, whose stat is info.
    FileIdentity(const QByteArray &path, const struct stat &info);

    // Give the open file fd this identity in two steps, the owner before the bytes are written (so
    // a refusal costs no writing) and the rest after (a write drops security.capability): 0 when
    // it now has it, or the error number of what the system refused (another owner, a group the
    // process is not in, an attribute it may not set).
    int giveOwner(int fd) const;
    int giveAttributesAndMode(int fd) const;

private:
    using Attribute = std::pair<QByteArray, QByteArray>;

    void readAttributes(const QByteArray &path);
    int copyAttributes(int fd) const;
    int removeOtherAttributes(int fd) const;
    int giveMode(int fd) const;

    mode_t m_mode;
    uid_t m_owner;
    gid_t m_group;
    QList<Attribute> m_attributes;
    // Set when the old file's attributes could not all be read: the new file cannot be given them.
    int m_readError = 0;
};
