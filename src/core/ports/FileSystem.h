#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The files that documents are read from and written to, whole.
class FileSystem
{
public:
    // stamp: the file as it was read, taken from the open file.
    struct ReadResult { std::optional<QByteArray> bytes; QString error; std::optional<FileStamp> stamp = std::nullopt; };
    // stamp: the file as the save left it, once it has its name.
    struct WriteResult { QString error; std::optional<FileStamp> stamp = std::nullopt; };
    // What a name leads to now, links followed: a regular file, nothing at all, or something else (a
    // folder, a FIFO, a name the system will not look up for this user).
    struct Presence
    {
        enum class Kind { File, Nothing, Other };
        Kind kind = Kind::Other;
        FileStamp stamp {};
    };

    virtual ~FileSystem() = default;

    // Size in bytes of a regular file, or nothing when it cannot be read.
    virtual std::optional<qint64> size(const QString &path) const = 0;
    // The whole content of a regular file, or nothing with the system's description of the failure.
    virtual ReadResult readAll(const QString &path) const = 0;
    // Gives the file the bytes: a new file, or the existing one replaced whole (atomically where it can
    // be replaced by another, else written over). The error is empty on success, else the system's
    // description of the failure, and the old file is then as it was.
    virtual WriteResult writeAll(const QString &path, const QByteArray &bytes) = 0;
    virtual Presence presence(const QString &path) const = 0;
};
