#pragma once

#include <QByteArray>

// The new file of a save by rename, in the folder of the file it replaces. Where the system allows it
// the file has no name until it is complete (O_TMPFILE), so a process killed while writing it leaves
// nothing behind; elsewhere it has a short hidden name. Removed unless it replaced the target.
class TemporaryFile
{
public:
    // Creates the file in the folder of target; error() tells whether that failed.
    explicit TemporaryFile(const QByteArray &target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    // 0, or the error number of the creation.
    int error() const { return m_error; }
    // Closes the file, gives it the target's name in one step and syncs the folder, so that the
    // new name survives a power cut: 0 or the error number.
    int replaceTarget();

private:
    // False where the system has no unnamed files for this folder.
    bool openUnnamed(const QByteArray &folder);
    void openNamed(const QByteArray &folder);
    int giveName();
    int syncFolder() const;
    // A name that nothing in the folder has: "<folder>/.velloran-XXXXXX".
    QByteArray freshName(const QByteArray &folder) const;

    QByteArray m_target;
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
};
