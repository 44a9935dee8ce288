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

    // The system follows at most 40 links in one name; a longer chain fails as it would.
    static constexpr int MaxLinks = 40;
};
