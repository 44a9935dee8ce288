#include "RecoveryWriter.h"

#include "FileOutput.h"
#include "FreshName.h"
#include "RecoveryCopyFormat.h"
#include "RecoveryFolder.h"
#include "RecoveryNames.h"
#include "RecoveryRunLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

RecoveryWriter::RecoveryWriter(int folder, const QByteArray &run, FileOutput &output)
    : m_folder(folder), m_run(run), m_output(output)
{
}

void RecoveryWriter::keepText(int key, const RecoveryStore::Label &label, const QByteArray &text)
{
    const QByteArray bytes = RecoveryCopyFormat::base(label, text);
    FileDescriptor file;
    // The old copy's file stays sound until the new one replaces it; its journal ends with it.
    {
        const std::lock_guard<std::mutex> guard(m_copiesMutex);
        m_copies.erase(key);
    }
    // A copy over the size the next run reads would be written for nothing.
    if (bytes.size() > RecoveryCopyFormat::MaxBytes) {
        fail(EFBIG);
        return;
    }
    if (const int error = writeWhole(key, bytes, file)) {
        fail(error);
        return;
    }
    const std::lock_guard<std::mutex> guard(m_copiesMutex);
    m_copies[key] = Copy {std::move(file), bytes.size(), false};
}

int RecoveryWriter::writeWhole(int key, const QByteArray &bytes, FileDescriptor &kept)
{
    QByteArray name;
    FileDescriptor file;
    const auto create = [&](const QByteArray &fresh) {
        file = FileDescriptor(::openat(m_folder, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        return file.isOpen();
    };
    if (const int error = FreshName::make(m_run + '.' + QByteArray::number(key) + ".new-", create, name))
        return error;
    int error = m_output.writeWhole(file.get(), bytes);
    if (!error && m_output.flush(file.get()) != 0)
        error = errno;
    if (!error && ::renameat(m_folder, name.constData(), m_folder, RecoveryNames::copy(m_run, key).constData()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(m_folder, name.constData(), 0);
        return error;
    }
    kept = std::move(file);
    syncFolder();
    return 0;
}

void RecoveryWriter::keepEdits(int key, const RecoveryStore::Label &label, const QList<RecoveryStore::Edit> &edits,
                               qint64 now)
{
    const QByteArray record = RecoveryCopyFormat::journal(label, edits);
    const std::lock_guard<std::mutex> guard(m_copiesMutex);
    const auto found = m_copies.find(key);
    if (found == m_copies.end())
        return;
    Copy &copy = found->second;
    // Past the size the next run reads, the whole copy would be lost: it stays as it is instead.
    if (copy.size + record.size() > RecoveryCopyFormat::MaxBytes) {
        fail(EFBIG);
        m_copies.erase(found);
        return;
    }
    if (const int error = m_output.writeWhole(copy.file.get(), record, off_t(copy.size))) {
        // A part of a record written would spoil every record after it: this journal ends here.
        fail(error);
        ::ftruncate(copy.file.get(), off_t(copy.size));
        m_copies.erase(found);
        return;
    }
    copy.size += record.size();
    copy.unsynced = true;
    if (m_firstUnsynced < 0)
        m_firstUnsynced = now;
    m_lastWrite = now;
}

void RecoveryWriter::drop(int key)
{
    {
        const std::lock_guard<std::mutex> guard(m_copiesMutex);
        m_copies.erase(key);
    }
    if (::unlinkat(m_folder, RecoveryNames::copy(m_run, key).constData(), 0) == 0)
        syncFolder();
}

void RecoveryWriter::removeAll()
{
    {
        const std::lock_guard<std::mutex> guard(m_copiesMutex);
        m_copies.clear();
        m_firstUnsynced = m_lastWrite = -1;
    }
    for (const QByteArray &name : RecoveryFolder::names(m_folder)) {
        if (RecoveryNames::runOf(name) == m_run && !RecoveryNames::isLock(name))
            ::unlinkat(m_folder, name.constData(), 0);
    }
    // Removed for good, so that a power cut after a normal end brings back nothing to offer.
    syncFolder();
}

void RecoveryWriter::discard(const QStringList &ids)
{
    for (const QString &id : ids)
        discardOne(id.toUtf8());
}

void RecoveryWriter::discardOne(const QByteArray &name)
{
    const QByteArray run = RecoveryNames::runOf(name);
    if (!RecoveryNames::isCopy(name) || run == m_run)
        return;
    RecoveryRunLock lock;
    if (lock.holdIfGone(m_folder, run) != RecoveryRunLock::State::Gone)
        return;
    if (::unlinkat(m_folder, name.constData(), 0) == 0)
        syncFolder();
    const QList<QByteArray> names = RecoveryFolder::names(m_folder);
    const auto isRunsCopy = [&run](const QByteArray &other) {
        return RecoveryNames::runOf(other) == run && RecoveryNames::isCopy(other);
    };
    if (std::any_of(names.cbegin(), names.cend(), isRunsCopy))
        return;
    for (const QByteArray &other : names) {
        if (RecoveryNames::runOf(other) == run && !RecoveryNames::isLock(other))
            ::unlinkat(m_folder, other.constData(), 0);
    }
    lock.remove(m_folder);
    syncFolder();
}

void RecoveryWriter::sync(qint64 now, bool all)
{
    // Each journal is synced through a descriptor of its own, so a drop meanwhile closes nothing in use.
    std::vector<FileDescriptor> journals;
    {
        const std::lock_guard<std::mutex> guard(m_copiesMutex);
        const qint64 due = dueLocked();
        if (due < 0 || (!all && now < due))
            return;
        for (auto &[key, copy] : m_copies) {
            if (copy.unsynced)
                journals.emplace_back(::fcntl(copy.file.get(), F_DUPFD_CLOEXEC, 0));
            copy.unsynced = false;
        }
        m_firstUnsynced = m_lastWrite = -1;
    }
    for (const FileDescriptor &journal : journals) {
        if (!journal.isOpen() || m_output.flushData(journal.get()) != 0)
            fail(errno);
    }
}

qint64 RecoveryWriter::syncDue() const
{
    const std::lock_guard<std::mutex> guard(m_copiesMutex);
    return dueLocked();
}

qint64 RecoveryWriter::dueLocked() const
{
    return m_firstUnsynced < 0 ? -1 : qMin(m_lastWrite + QuietMs, m_firstUnsynced + LongestMs);
}

void RecoveryWriter::syncFolder()
{
    // Some file systems cannot sync a folder (EINVAL): there a rename is as durable as they make it.
    if (m_output.flush(m_folder) != 0 && errno != EINVAL)
        fail(errno);
}

void RecoveryWriter::fail(int error)
{
    const std::lock_guard<std::mutex> guard(m_failureMutex);
    if (m_failed)
        return;
    m_failed = true;
    m_failure = QString::fromLocal8Bit(std::strerror(error));
}

QString RecoveryWriter::takeFailure()
{
    const std::lock_guard<std::mutex> guard(m_failureMutex);
    return std::exchange(m_failure, QString());
}
