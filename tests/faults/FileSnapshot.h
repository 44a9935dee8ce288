#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What a name on disk is, as the system's tools show it: lstat (a link as a link), readlink,
// `getfattr -d -m -` and `getfacl`, and the bytes. Taken before and after a save to compare.
struct FileSnapshot
{
    static FileSnapshot of(const QString &path);

    bool exists = false;
    bool isLink = false;
    QByteArray linkText;
    ino_t inode = 0;
    nlink_t links = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    QString attributes;
    QString acl;
    QByteArray bytes;

    // Mode, owner and group as "mode 0751, 1234:5678"; a link as "a link to TEXT".
    QString identity() const;
    // Everything but the inode and the bytes is the same.
    bool sameIdentityAs(const FileSnapshot &other) const;
};

// The output of a tool run on a path, the "# file:" line dropped (it names the path, not the file).
QString toolOutput(const QString &program, const QStringList &arguments);
