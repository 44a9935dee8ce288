/*
 * Turns calls into requests that one worker thread handles in the order asked, and reads back the
 * copies of runs that have ended. A successful open() must come first, since it takes the run's
 * lock, makes the writer and starts the worker; without a worker a request is dropped. m_mutex
 * guards the queue, the pending counts and the two stop flags. The writer is called from the
 * worker without that mutex and from the caller's thread too, where the pending counts keep a
 * direct append from overtaking queued work for the same document.
 */
#include "LocalRecoveryStore.h"

#include "RecoveryCopyFormat.h"
#include "RecoveryFolder.h"
#include "RecoveryNames.h"
#include "RecoveryWriter.h"
#include "RetryInterrupted.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

// The copy name in folder, read whole if it is a sound private file no larger than the cap.
std::optional<RecoveryCopyFormat::Content> readCopy(int folder, const QByteArray &name)
{
    // Non-blocking, so that a planted pipe is not waited on; it is then refused as not a regular file.
    const FileDescriptor file(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // The order matters: isPrivateFile() fills info, so the size can be tested only after it. Both
    // look at the open file, so what is checked is what is read.
    if (!file.isOpen() || !RecoveryFolder::isPrivateFile(file.get(), info) || info.st_size > RecoveryCopyFormat::MaxBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // One read may give less than asked, so this goes on to the size stat gave. An error or an
    // early end keeps what came so far, and the format decides whether that is still a copy.
    while (done < bytes.size()) {
        const ssize_t got = retryInterrupted([&] { return ::read(file.get(), bytes.data() + done, size_t(bytes.size() - done)); });
        if (got <= 0)
            break;
        done += got;
    }
    // Cuts off the tail that was never filled, as the buffer starts uninitialized.
    bytes.truncate(done);
    return RecoveryCopyFormat::read(bytes);
}

} // namespace

LocalRecoveryStore::LocalRecoveryStore(const QString &folder) : m_folder(folder) {}

LocalRecoveryStore::LocalRecoveryStore(const QString &folder, FileOutput &output) : m_folder(folder), m_output(&output)
{
}

LocalRecoveryStore::~LocalRecoveryStore()
{
    // There is no thread to stop when open() was not called or failed.
    if (!m_worker.joinable())
        return;
    {
        // Set under the mutex, so the worker cannot test the flag, miss the change and then sleep
        // through the notification.
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

QString LocalRecoveryStore::defaultFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/velloran/recovery");
}

QString LocalRecoveryStore::open()
{
    // The first outcome is kept, a failure too, so a second call neither tries again nor starts a
    // second worker.
    if (m_opened)
        return *m_opened;
    m_place = std::make_unique<RecoveryFolder>(QFile::encodeName(m_folder), true);
    if (!m_place->isOpen()) {
        m_opened = m_place->reason();
        m_place.reset();
        return *m_opened;
    }
    m_run = RecoveryRunLock::newRunName();
    if (const int error = m_lock.take(m_place->folder(), m_run)) {
        m_opened = QStringLiteral("%1: %2").arg(m_folder, QString::fromLocal8Bit(std::strerror(error)));
        m_place.reset();
        return *m_opened;
    }
    // The writer must exist before the thread starts, because work() uses it straight away.
    m_writer = std::make_unique<RecoveryWriter>(m_place->folder(), m_run, *m_output);
    m_worker = std::thread(&LocalRecoveryStore::work, this);
    m_opened = QString();
    return *m_opened;
}

void LocalRecoveryStore::keepText(int key, const Label &label, const QByteArray &text)
{
    ask({Request::Kind::Text, key, label, text, {}, {}});
}

void LocalRecoveryStore::keepEdits(int key, const Label &label, const QList<Edit> &edits)
{
    if (!appendNow(key, label, edits))
        ask({Request::Kind::Edits, key, label, {}, edits, {}});
}

bool LocalRecoveryStore::appendNow(int key, const Label &label, const QList<Edit> &edits)
{
    qsizetype bytes = 0;
    for (const Edit &edit : edits)
        bytes += edit.inserted.size();
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // Held while appending, so that nothing for this copy can be asked or taken in between.
        const auto pending = m_pending.find(key);
        // The count falls only after a request is handled, so one already off the queue but still
        // being written also holds the append back. Only inserted text is measured: 65536 bytes
        // are appended here, 65537 go to the worker.
        if (!m_worker.joinable() || m_closed || bytes > DirectBytes || (pending != m_pending.end() && pending->second > 0))
            return false;
        m_writer->keepEdits(key, label, edits, now());
    }
    // The worker learns when the journal is due to be synced.
    m_wake.notify_one();
    return true;
}

void LocalRecoveryStore::drop(int key)
{
    ask({Request::Kind::Drop, key, {}, {}, {}, {}});
}

void LocalRecoveryStore::close()
{
    ask({Request::Kind::Close, 0, {}, {}, {}, {}});
}

void LocalRecoveryStore::discard(const QStringList &ids)
{
    ask({Request::Kind::Discard, 0, {}, {}, {}, ids});
}

void LocalRecoveryStore::ask(Request &&request)
{
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_worker.joinable() || m_closed)
            return;
        // This cannot turn the flag back off, since a closed store has returned above. Close is
        // therefore the last request let in.
        m_closed = request.kind == Request::Kind::Close;
        // The kinds counted here must be the same as those handled() counts down, or a document's
        // count never returns to zero.
        if (request.kind == Request::Kind::Text || request.kind == Request::Kind::Edits || request.kind == Request::Kind::Drop)
            ++m_pending[request.key];
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_one();
}

QString LocalRecoveryStore::takeFailure()
{
    return m_writer ? m_writer->takeFailure() : QString();
}

qint64 LocalRecoveryStore::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LocalRecoveryStore::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const qint64 due = m_writer->syncDue();
        // The waits need no predicate: a wake without cause only makes a pass over an empty queue.
        // Requests already queued or a stop skip the wait.
        if (m_requests.empty() && !m_stopping) {
            // A negative due time means sleeping until notified. Otherwise the sleep ends when the
            // sync is due: due 5000 at time 4200 waits 800 ms, and a time already past waits 0.
            if (due < 0)
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(0, due - now())));
        }
        std::deque<Request> taken;
        // Taking the whole queue lets callers go on asking while the slow writing runs unlocked.
        taken.swap(m_requests);
        const bool stopping = m_stopping;
        lock.unlock();
        handle(taken);
        m_writer->sync(now());
        lock.lock();
        // A request that came in during the unlocked part leaves the queue filled, so it gets
        // another round before the thread ends.
        if ((stopping || m_closed) && m_requests.empty())
            break;
    }
    m_writer->sync(now(), true);
}

void LocalRecoveryStore::handle(std::deque<Request> &requests)
{
    // A whole text that a later one or a drop replaces is not written, nor the edits that follow it.
    std::map<int, size_t> last;
    // Finds the last text or drop of each document. With Text, Edits, Text, Edits for one key,
    // last is 2, so requests 0 and 1 are skipped and 2 and 3 are written.
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].kind == Request::Kind::Text || requests[i].kind == Request::Kind::Drop)
            last[requests[i].key] = i;
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        Request &request = requests[i];
        const auto replaced = last.find(request.key);
        const bool superseded = replaced != last.end() && i < replaced->second;
        switch (request.kind) {
        case Request::Kind::Text:
            if (!superseded)
                m_writer->keepText(request.key, request.label, request.text);
            break;
        case Request::Kind::Edits:
            if (!superseded)
                m_writer->keepEdits(request.key, request.label, request.edits, now());
            break;
        case Request::Kind::Drop:
            m_writer->drop(request.key);
            break;
        case Request::Kind::Close:
            m_writer->removeAll();
            // The lock goes last: once it is missing, holdIfGone() in another run takes this run
            // as gone.
            m_lock.remove(m_place->folder());
            break;
        case Request::Kind::Discard:
            m_writer->discard(request.ids);
            break;
        }
        // Skipped requests are counted down too, otherwise their document could not be appended to
        // directly again.
        handled(request);
    }
}

void LocalRecoveryStore::handled(const Request &request)
{
    // Close and Discard carry key 0 without being counted, so counting them here would upset the
    // count of a document whose key is 0.
    if (request.kind != Request::Kind::Text && request.kind != Request::Kind::Edits && request.kind != Request::Kind::Drop)
        return;
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (--m_pending[request.key] == 0)
        m_pending.erase(request.key);
}

QList<RecoveryStore::Found> LocalRecoveryStore::leftBehind()
{
    QList<Found> found;
    // Opens the folder anew without making it, so this works before open() as well; m_run is then
    // empty and matches no copy's run.
    const RecoveryFolder place(QFile::encodeName(m_folder), false);
    if (!place.isOpen())
        return found;
    const QList<QByteArray> names = RecoveryFolder::names(place.folder());
    std::set<QByteArray> runs;
    for (const QByteArray &name : names) {
        if (RecoveryNames::isCopy(name) && RecoveryNames::runOf(name) != m_run)
            runs.insert(RecoveryNames::runOf(name));
    }
    for (const QByteArray &run : runs) {
        // Lives for one turn of the loop, so a lock it gets on a gone run's file is held while
        // that run's copies are read.
        RecoveryRunLock lock;
        if (lock.holdIfGone(place.folder(), run) != RecoveryRunLock::State::Gone)
            continue;
        for (const QByteArray &name : names) {
            if (!RecoveryNames::isCopy(name) || RecoveryNames::runOf(name) != run)
                continue;
            // A copy that cannot be read back is passed over, and the others are still returned.
            if (const std::optional<RecoveryCopyFormat::Content> content = readCopy(place.folder(), name))
                found.append({QString::fromUtf8(name), content->label, content->text});
        }
    }
    return found;
}
