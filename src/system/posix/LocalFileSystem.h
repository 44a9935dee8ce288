#pragma once

#include "FileOutput.h"
#include "SaveByRename.h"
#include "core/ports/FileSystem.h"

#include <sys/stat.h>

class LinkTarget;

// Documents on the local disk. A save replaces a file that has one name by rename, when the new file
// can be given everything the old one was (owner, group, mode, attributes); a file with other names,
// or one whose identity or folder a new file cannot have, is written in place (goesInPlace). Links stay
// links, and a failure it can see leaves the old file whole. Where a name leads is the system's answer,
// and in a shared folder a file another user planted is refused. Reads and saves tell what the file was
// then (its stamp), from the open file.
class LocalFileSystem : public FileSystem
{
public:
    LocalFileSystem() = default;
    // Saves through output, which a test may make fail.
    explicit LocalFileSystem(FileOutput &output) : m_output(&output) {}
    LocalFileSystem(const LocalFileSystem &) = delete;
    LocalFileSystem &operator=(const LocalFileSystem &) = delete;

    std::optional<qint64> size(const QString &path) const override;
    ReadResult readAll(const QString &path) const override;
    WriteResult writeAll(const QString &path, const QByteArray &bytes) override;
    Presence presence(const QString &path) const override;

private:
    // Saves bytes where target leads: 0 or the error number, with written the saved file's stat.
    int save(const LinkTarget &target, const QByteArray &bytes, struct stat &written);
    // Why the existing file target, whose stat is old, cannot be saved over: 0 when it can.
    static int refusal(const QByteArray &target, const struct stat &old);
    int replace(const QByteArray &target, const QByteArray &bytes, const struct stat &old, struct stat &written);
    // Whether a save by rename that stopped so is done in place instead.
    static bool goesInPlace(SaveByRename::Stop stop);

    FileOutput m_ownOutput;
    FileOutput *m_output = &m_ownOutput;
};
