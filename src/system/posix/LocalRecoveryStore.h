#pragma once

#include "FileOutput.h"
#include "RecoveryRunLock.h"
#include "core/ports/RecoveryStore.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class RecoveryFolder;
class RecoveryWriter;

// The private copies of changed documents, kept as files in a folder of the user's own (0700, each
// copy 0600) and written by a thread of their own in the order asked, so that a large document
// never holds up typing. A small batch of edits to a copy with nothing waiting before it is appended
// at once by the caller, so a kill a moment later still finds it. The store must be destroyed before
// the process ends normally: that waits for the writing asked for.
class LocalRecoveryStore : public RecoveryStore
{
public:
    explicit LocalRecoveryStore(const QString &folder);
    // Writing and syncing through output, as a test sees them.
    LocalRecoveryStore(const QString &folder, FileOutput &output);
    ~LocalRecoveryStore() override;
    LocalRecoveryStore(const LocalRecoveryStore &) = delete;
    LocalRecoveryStore &operator=(const LocalRecoveryStore &) = delete;

    // $XDG_STATE_HOME/velloran/recovery, or ~/.local/state/velloran/recovery where that is unset or relative.
    static QString defaultFolder();

    QString open() override;
    void keepText(int key, const Label &label, const QByteArray &text) override;
    void keepEdits(int key, const Label &label, const QList<Edit> &edits) override;
    void drop(int key) override;
    void close() override;
    QString takeFailure() override;
    QList<Found> leftBehind() override;
    void discard(const QStringList &ids) override;

private:
    struct Request
    {
        enum class Kind { Text, Edits, Drop, Close, Discard };
        Kind kind;
        int key = 0;
        Label label;
        QByteArray text;
        QList<Edit> edits;
        QStringList ids;
    };

    // The largest journal record the caller appends itself; a larger one waits for the worker.
    static constexpr qsizetype DirectBytes = 64 * 1024;

    void ask(Request &&request);
    bool appendNow(int key, const Label &label, const QList<Edit> &edits);
    void handled(const Request &request);
    void work();
    void handle(std::deque<Request> &requests);
    static qint64 now();

    QString m_folder;
    FileOutput m_ownOutput;
    FileOutput *m_output = &m_ownOutput;
    std::optional<QString> m_opened;
    std::unique_ptr<RecoveryFolder> m_place;
    QByteArray m_run;
    RecoveryRunLock m_lock;
    std::unique_ptr<RecoveryWriter> m_writer;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    // For each document, how many of its requests are asked and not yet handled.
    std::map<int, int> m_pending;
    bool m_stopping = false;
    bool m_closed = false;
    std::thread m_worker;
};
