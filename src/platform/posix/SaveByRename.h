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
    struct Outcome
    {
        int error = 0;
        // The new file could not be made, be given the old one's identity or take the old one's name.
        bool needsInPlace = false;
    };

    explicit SaveByRename(FileOutput &output) : m_output(output) {}

    // Saves bytes as target; old is the stat of the file being replaced, or nullptr for a new file.
    Outcome save(const QByteArray &target, const QByteArray &bytes, const struct stat *old);

private:
    FileOutput &m_output;
};
