#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

// A run's hold on its copies: "<run>.lock" in the recovery folder, locked with flock(2) for as long as
// the run lasts. The system lets the lock go when the process ends in any way, so a lock that can be
// taken is a run that is gone.
class RecoveryRunLock
{
public:
    // This run's name, made of the boot id, the pid and a nonce (a pid comes back in the same boot).
    static QByteArray newRunName();

    // Makes and takes this run's lock in folder: 0 or the error number.
    int take(int folder, const QByteArray &run);
    // Removes the lock file and lets the lock go.
    void remove(int folder);

    enum class State { Live, Gone, Unsafe };
    // Whether the run is gone; while it is, this holds its lock (so it stays gone while its copies are
    // read or removed). A lock that is a link or not the user's own is Unsafe, and left alone.
    State holdIfGone(int folder, const QByteArray &run);

private:
    QByteArray m_run;
    FileDescriptor m_file;
};
