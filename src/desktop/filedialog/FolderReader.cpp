/*
 * Lists a folder through one open directory stream and fills a vector of entries in two passes.
 * readNames() opens the stream, filters the names and appends an entry for each one kept;
 * readDetails() then adds types, sizes and dates to a range of those entries, so it needs
 * readNames() to have succeeded first. The stream stays open between the passes, because the later
 * stats are made relative to its descriptor. A cancel flag shared with the owner is checked at
 * each entry and cuts the loops short, leaving what was read so far.
 */
#include "FolderReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>

using Entry = FolderListing::Entry;

namespace {

std::atomic<qint64> entriesReadSoFar = 0;

// Below this many entries one thread reads them sooner than several can be started.
constexpr size_t entriesForOneThread = 4096;

// "*.htm" and "*.tar.gz" pass, as nothing after the first star is a wildcard; "*.*" and "*.[ch]"
// do not and become regular expressions.
bool isPlainEnding(const QString &pattern)
{
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    return pattern.startsWith(QLatin1String("*.")) && !pattern.mid(1).contains(wildcard);
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

qint64 modifiedMs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// Whether an entry is a folder (true) or a file (false); nothing for what the listing leaves out.
std::optional<bool> isFolder(int folderFd, const dirent &found)
{
    // The type given by readdir settles most entries without a stat.
    if (found.d_type == DT_DIR || found.d_type == DT_REG)
        return found.d_type == DT_DIR;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN)
        return std::nullopt;
    // What a link leads to, or an entry the file system did not type.
    struct stat status;
    // With flags 0 fstatat follows links, so a link to a folder counts as a folder and a broken
    // link fails here and is left out.
    if (fstatat(folderFd, found.d_name, &status, 0) != 0 || !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)))
        return std::nullopt;
    return S_ISDIR(status.st_mode);
}

} // namespace

qint64 FolderListing::entriesRead()
{
    return entriesReadSoFar.load(std::memory_order_relaxed);
}

// `looks` and `cancelled` are kept by reference and must outlive the reader.
FolderReader::FolderReader(const QString &folder, const QStringList &patterns, bool hiddenShown,
                           const KindAndNameIconProvider &looks, const std::atomic_bool &cancelled)
    : m_folder(folder), m_patterns(patterns), m_hiddenShown(hiddenShown), m_looks(looks), m_cancelled(cancelled), m_everyName(patterns.isEmpty())
{
    for (const QString &pattern : patterns) {
        if (isPlainEnding(pattern))
            m_endings << pattern.mid(1);
        else
            m_others.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    }
}

FolderReader::~FolderReader()
{
    if (m_dir)
        closedir(m_dir);
}

bool FolderReader::nameMatches(const QString &name) const
{
    if (m_everyName)
        return true;
    for (const QString &ending : m_endings) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    for (const QRegularExpression &pattern : m_others) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

bool FolderReader::readNames()
{
    m_dir = opendir(QFile::encodeName(m_folder).constData());
    if (!m_dir) {
        m_error = errno;
        return false;
    }
    const int folderFd = dirfd(m_dir);
    struct stat status;
    // Taken before the first readdir, so that a change made during the reading gives a later time
    // than the one kept.
    if (fstat(folderFd, &status) == 0)
        m_changedAt = status.st_mtim;
    clock_gettime(CLOCK_REALTIME_COARSE, &m_readAt);
    QString folderType;
    while (!m_cancelled.load(std::memory_order_relaxed)) {
        const dirent *found = readdir(m_dir);
        if (!found)
            break;
        // Tested before isFolder(), which may cost a stat; "." and ".." stay out even when hidden
        // names are shown.
        if (found->d_name[0] == '.' && (!m_hiddenShown || isDotOrDotDot(found->d_name)))
            continue;
        const std::optional<bool> folder = isFolder(folderFd, *found);
        if (!folder)
            continue;
        Entry entry;
        entry.name = QFile::decodeName(found->d_name);
        entry.folder = *folder;
        // Patterns choose among files only; folders stay in whatever their names.
        if (!entry.folder && !nameMatches(entry.name))
            continue;
        // Asked for the first folder kept, then shared by the rest, which spares a QFileInfo
        // look-up for each.
        if (entry.folder && folderType.isEmpty())
            folderType = m_looks.type(QFileInfo(m_folder + QLatin1Char('/') + entry.name));
        if (entry.folder)
            entry.type = folderType;
        m_entries.push_back(std::move(entry));
        entriesReadSoFar.fetch_add(1, std::memory_order_relaxed);
    }
    // Also reached when cancelled, so true does not prove the entries complete.
    return true;
}

void FolderReader::readDetails(size_t from, size_t to)
{
    if (!m_dir)
        return;
    // `from` must not be past the clamped `to`: the difference below is unsigned.
    to = std::min(to, m_entries.size());
    // A stat waits on the file system: a big folder's are asked on several threads at once, while
    // this one finds the types, which the names alone give.
    const size_t parts = to - from < entriesForOneThread ? 0 : size_t(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    // Rounded up so that no entry is left over: 10000 entries in 3 parts give 3334, 3334 and 3332.
    const size_t partSize = parts == 0 ? 0 : (to - from + parts - 1) / parts;
    std::vector<std::thread> helpers;
    for (size_t part = 0; part < parts; ++part) {
        const size_t first = from + part * partSize;
        // No lock is needed: helpers have separate ranges and write size, date and `detailed`,
        // while this thread writes only `type`. The vector must not grow meanwhile.
        helpers.emplace_back([this, first, last = std::min(to, first + partSize)] { readStatus(first, last); });
    }
    for (size_t at = from; at < to && !m_cancelled.load(std::memory_order_relaxed); ++at) {
        if (!m_entries[at].folder)
            m_entries[at].type = m_looks.fileType(m_entries[at].name);
    }
    if (parts == 0)
        readStatus(from, to);
    // Joined even after a cancel, since the helpers use this reader's entries and descriptor.
    for (std::thread &helper : helpers)
        helper.join();
}

void FolderReader::readStatus(size_t from, size_t to)
{
    const int folderFd = dirfd(m_dir);
    for (size_t at = from; at < to && !m_cancelled.load(std::memory_order_relaxed); ++at) {
        Entry &entry = m_entries[at];
        struct stat status;
        // An entry that vanished since its name was read keeps its row, with `detailed` still
        // false.
        if (fstatat(folderFd, QFile::encodeName(entry.name).constData(), &status, 0) != 0)
            continue;
        entry.size = entry.folder ? 0 : qint64(status.st_size);
        entry.modifiedMs = modifiedMs(status);
        entry.detailed = true;
    }
}

bool FolderReader::unchangedSinceRead(const std::vector<QString> &names) const
{
    struct stat status;
    if (!m_dir || fstat(dirfd(m_dir), &status) != 0)
        return false;
    if (status.st_mtim.tv_sec != m_changedAt.tv_sec || status.st_mtim.tv_nsec != m_changedAt.tv_nsec)
        return false;
    // A change in the same tick of the file system's clock as the reading leaves the time as it was.
    constexpr qint64 tickNs = 50'000'000;
    const auto ns = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    // Changed at 10.000 s and read at 10.200 s, the time can be relied on; read at 10.030 s, it is
    // within the 50 ms and the names are compared instead.
    if (ns(m_changedAt) + tickNs < ns(m_readAt))
        return true;
    FolderReader again(m_folder, m_patterns, m_hiddenShown, m_looks, m_cancelled);
    if (!again.readNames() || again.m_entries.size() != names.size())
        return false;
    QSet<QString> held;
    held.reserve(qsizetype(names.size()));
    for (const QString &name : names) {
        if (m_cancelled.load(std::memory_order_relaxed))
            return false;
        held.insert(name);
    }
    // The counts are equal and a folder holds no name twice, so finding each name suffices, in
    // whatever order the caller has them.
    return std::all_of(again.m_entries.begin(), again.m_entries.end(),
                       [&held](const Entry &entry) { return held.contains(entry.name); });
}

QString FolderReader::reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FolderReader::nearestFolder(const QString &gone)
{
    QString at = gone;
    // If /a/b is gone, /a/b/c gives /a; the walk ends where a path is its own parent, as "/" is.
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    return at;
}
