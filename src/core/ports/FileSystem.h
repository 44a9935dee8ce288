#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The files that documents are read from and written to, whole.
class FileSystem
{
public:
    struct ReadResult { std::optional<QByteArray> bytes; QString error; };

    virtual ~FileSystem() = default;

    // Size in bytes of a regular file, or nothing when it cannot be read.
    virtual std::optional<qint64> size(const QString &path) const = 0;
    // The whole content of a regular file, or nothing with the system's description of the failure.
    virtual ReadResult readAll(const QString &path) const = 0;
    // Gives the file the bytes: a new file, or the existing one replaced whole (atomically where it can
    // be replaced by another, else written over). Returns an empty text on success, or the system's
    // description of the failure, and the old file is then as it was.
    virtual QString writeAll(const QString &path, const QByteArray &bytes) = 0;
};
