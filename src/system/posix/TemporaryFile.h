#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

#include <functional>

class FileOutput;

// The new file of a save by rename, in the folder of the file it replaces. Where the system allows it
// the file has no name until it is complete (O_TMPFILE), so a process killed while writing it leaves
// nothing behind; elsewhere it has a hidden name no other user can foresee, made exclusively.
// Removed unless it replaced the target.
class TemporaryFile
{
public:
    // Creates the file in the folder of target; error() tells whether that failed. The folder is
    // synced through output.
    TemporaryFile(const QByteArray &target, FileOutput &output);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_file.get(); }
    // 0, or the error number of the creation.
    int error() const { return m_error; }
    // Closes the file, gives it the target's name in one step and syncs the folder, so that the
    // new name survives a power cut: 0 or the error number. written: its stat once it has the name
    // (a rename changes the change time).
    int replaceTarget(struct stat &written);

private:
    enum class Unnamed {
        Opened,
        Failed,       // for a reason a named file would meet as well (error() says which)
        Unsupported,  // no unnamed files here (no /proc, an older kernel, a file system without them)
    };
    Unnamed openUnnamed(const QByteArray &folder);
    void openNamed(const QByteArray &folder);
    int giveName();
    int syncFolder() const;
    // FreshName::make with names "<folder>/.velloran-XXXXXX"; the name it took becomes m_name.
    int withFreshName(const QByteArray &folder, const std::function<bool(const QByteArray &)> &make);

    QByteArray m_target;
    QByteArray m_name;
    FileDescriptor m_file;
    FileOutput &m_output;
    int m_error = 0;
};
