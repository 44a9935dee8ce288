#pragma once

#include <QByteArray>

#include <sys/stat.h>

class FileDescriptor;

// Where a save's bytes go: the file a name stands for once every symbolic link on the way has been
// followed, so that a save replaces the file and keeps the links. The system follows the links, as
// it does for an open that may create the file, so its rules for links in shared folders hold: a
// link it would not follow there (another user's, fs.protected_symlinks) is refused, not read.
class LinkTarget
{
public:
    // The target of path: a file that exists (exists, with info its stat), or the name to create
    // where path names nothing yet or a dangling link points. error is 0 or the error number.
    static LinkTarget of(const QByteArray &path);

    // The target's real path: absolute, with no link on the way.
    QByteArray path;
    bool exists = false;
    struct stat info {};
    int error = 0;

private:
    static LinkTarget failed(int error);
    static LinkTarget found(const FileDescriptor &file, const QByteArray &name);
    // One step further where name leads nowhere: the name to create, or the next name when the
    // missing file is named by a dangling link (then next is set and the result is empty).
    static LinkTarget missing(const QByteArray &name, QByteArray &next);
    // Where the dangling link leaf of folder (whose lstat is link) leads, into next, if the system
    // lets it be followed: 0, or the error number of its refusal.
    static int followDangling(int folder, const QByteArray &leaf, const struct stat &link, const QByteArray &beside,
                              QByteArray &next);

    // The system follows at most 40 links in one name; a longer chain fails as it would.
    static constexpr int MaxLinks = 40;
};
