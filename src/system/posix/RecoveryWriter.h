#pragma once

#include "FileDescriptor.h"
#include "core/ports/RecoveryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>

class FileOutput;

// Writes one run's recovery copies into the open recovery folder, as told; the store's worker thread
// calls it, and the typing thread appends edits itself where nothing for that copy waits before them.
// Journal syncs run outside the lock those appends take, so a slow disk never holds back an append.
// Times are milliseconds on a steady clock, given by the caller.
class RecoveryWriter
{
public:
    // A journal is synced once changes have paused this long, or at the latest this long after the
    // first change not yet synced: well within two seconds of any change.
    static constexpr qint64 QuietMs = 200;
    static constexpr qint64 LongestMs = 1500;

    RecoveryWriter(int folder, const QByteArray &run, FileOutput &output);

    // A whole new copy: a fresh name, the bytes, fsync, rename over the old copy, the folder synced.
    // Neither a copy nor its journal grows past the size the next run reads back (a failure, EFBIG).
    void keepText(int key, const RecoveryStore::Label &label, const QByteArray &text);
    // Appended to the copy's journal at once (a kill keeps what the system was given); synced later.
    // Ignored for a key without a sound copy: its next whole copy brings it back.
    void keepEdits(int key, const RecoveryStore::Label &label, const QList<RecoveryStore::Edit> &edits, qint64 now);
    void drop(int key);
    // Every file of this run but its lock goes.
    void removeAll();
    // Other runs' copies go, and the run's lock and leftovers once it has no copy left; a run that is
    // running, or a name that is not a copy's, is left alone.
    void discard(const QStringList &ids);

    // Syncs the journals when their time has come (or now, when all is set); appends may go on meanwhile.
    void sync(qint64 now, bool all = false);
    // When the next sync is due, or -1 when nothing waits for one.
    qint64 syncDue() const;
    // The first failure's description, once.
    QString takeFailure();

private:
    struct Copy
    {
        FileDescriptor file;
        qint64 size = 0;
        bool unsynced = false;
    };

    int writeWhole(int key, const QByteArray &bytes, FileDescriptor &kept);
    void fail(int error);
    void discardOne(const QByteArray &name);
    void syncFolder();
    qint64 dueLocked() const;

    int m_folder;
    QByteArray m_run;
    FileOutput &m_output;
    // The copies and the times of their unsynced appends, for the worker and the typing thread.
    mutable std::mutex m_copiesMutex;
    std::map<int, Copy> m_copies;
    qint64 m_firstUnsynced = -1;
    qint64 m_lastWrite = -1;

    std::mutex m_failureMutex;
    QString m_failure;
    bool m_failed = false;
};
