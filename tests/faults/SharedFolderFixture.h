#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Shared folders with names another user planted first, for the writers that must not be led by them.
namespace SharedFolderFixture {

// The user who planted the names.
constexpr uid_t planter = 4321;
// What the planted files and root's private file hold.
extern const QByteArray oldBytes;

// The folders of a case, under base: shared (1777, root's), group (1770, root's, group 4321), theirs (1777,
// the planter's), ordinary (0755), private (0700, holding root's private file secret.htm, mode 0600), openOne
// (0777, root's, not sticky), groupOpen (0770, root's, group 4321, not sticky) and theirHome (0755, the
// planter's).
struct PlantedFolders
{
    bool make(const QString &base);

    QString shared, group, theirs, ordinary, privateOne, openOne, groupOpen, theirHome;
    QString secret() const { return privateOne + QStringLiteral("/secret.htm"); }
    QStringList all() const { return {shared, group, theirs, ordinary, privateOne, openOne, groupOpen, theirHome}; }
    // Every entry of every folder, as "folder/entry".
    QStringList entries() const;
};

// A symbolic link name → text owned by owner; a file holding oldBytes with that owner and mode.
void link(const QString &text, const QString &name, uid_t owner);
void file(const QString &name, uid_t owner, mode_t mode);

// A name as the system shows it: lstat's fields (all but the access time, which reading it changes),
// a link's text or the bytes' digest, the attributes and ACL; "nothing" where there is no such name.
QString nameState(const QString &name);

} // namespace SharedFolderFixture
