#pragma once

#include <QByteArray>

// Where a save's bytes go: the file a name finally stands for once every symbolic link on the
// way has been followed, so that a save replaces the file and keeps the links.
class LinkTarget
{
public:
    // The final target of path: itself when it is no link or names nothing yet; a link whose
    // target does not exist gives that target, to be created. error is 0 or the error number.
    static LinkTarget of(const QByteArray &path);

    QByteArray path;
    int error = 0;

private:
    // The system follows at most 40 links in one name; a longer chain fails as it would.
    static constexpr int MaxLinks = 40;
};
