#pragma once

#include "platform/FileSystem.h"

// Documents on the local disk.
class LocalFileSystem : public FileSystem
{
public:
    std::optional<qint64> size(const QString &path) const override;
    ReadResult readAll(const QString &path) const override;
    QString writeAll(const QString &path, const QByteArray &bytes) override;

private:
    // Writes a file in the same folder under a short name, then renames it over the path.
    static QString writeBeside(const QString &path, const QByteArray &bytes);
};
