#pragma once

#include <QtGlobal>

// What the system says of one version of a file: which file it is (device and inode) and what its last
// change left (size, modification and change times to the nanosecond). A write, a rename over it or a
// touch by anyone changes one of them; the change time cannot even be set back.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    // Nanoseconds since the epoch.
    qint64 modified = 0;
    qint64 changed = 0;

    bool isSameFile(const FileStamp &other) const { return device == other.device && inode == other.inode; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
