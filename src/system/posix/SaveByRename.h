#pragma once

#include <QByteArray>

#include <sys/stat.h>

class FileOutput;

// The safe save: the bytes go to a new file in the same folder, which is given the old file's
// identity, synced and renamed over it, and the folder is synced so the new name survives a power
// cut. A failure leaves the old file untouched.
class SaveByRename
{
public:
    // Why a save by rename did not replace the file.
    enum class Stop {
        None,              // saved
        Failed,            // a write, sync or rename failed: error says how
        NoNewFile,         // the folder refuses a new file (error says why)
        OwnerNotGiven,     // the new file cannot have the old one's owner and group
        IdentityNotGiven,  // nor its mode, attributes or ACL
        NameMountedOn,     // another file is mounted on the name (EBUSY)
    };
    struct Outcome
    {
        Stop stop = Stop::None;
        int error = 0;
        struct stat written {};  // the saved file's stat, once saved
    };

    explicit SaveByRename(FileOutput &output) : m_output(output) {}

    // Saves bytes as target; old is the stat of the file being replaced, or nullptr for a new file.
    Outcome save(const QByteArray &target, const QByteArray &bytes, const struct stat *old);

private:
    FileOutput &m_output;
};
