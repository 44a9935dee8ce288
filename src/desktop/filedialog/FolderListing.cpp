#include "FolderListing.h"

#include "FolderReader.h"
#include "NameOrder.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <numeric>

using Entry = FolderListing::Entry;

struct FolderListing::Job
{
    std::atomic_bool cancelled = false;
};

// What a worker made of the folder: its entries in order of names, or why it could not be read.
struct FolderListing::Reading
{
    std::vector<Entry> entries;
    int error = 0;
    QString nearest;            // when the folder is gone, the nearest one still there
    int watch = -1;
    std::vector<int> stayedAs;  // read again: each shown entry's place among the new ones, or -1
    bool complete = true;       // false: names and kinds only, but for the first rows
};

namespace {

// How long a burst of changes has to read them all at once, well within a second.
constexpr int settleMs = 150;

// The rows that a dialog shows first, and a screenful or two more, read whole before the rest is read.
constexpr size_t firstRows = 256;

// Runs on the listing thread: the folder's names in order, or false when it cannot be read.
bool readNames(FolderReader &reader, FolderListing::Reading &reading)
{
    if (!reader.readNames()) {
        reading.error = reader.error();
        if (reading.error == ENOENT || reading.error == ENOTDIR)
            reading.nearest = FolderReader::nearestFolder(reader.folder());
        return false;
    }
    NameOrder().sort(reader.entries());
    return true;
}

// Each name of `shown` at its place in `fresh` (sorted by name), or -1 where it is gone.
std::vector<int> placesOf(const std::vector<QString> &shown, const std::vector<Entry> &fresh)
{
    QHash<QString, int> placeOf;
    placeOf.reserve(qsizetype(fresh.size()));
    for (size_t at = 0; at < fresh.size(); ++at)
        placeOf.insert(fresh[at].name, int(at));
    std::vector<int> places;
    places.reserve(shown.size());
    for (const QString &name : shown)
        places.push_back(placeOf.value(name, -1));
    return places;
}

QString qtWords(const char *text)
{
    return QCoreApplication::translate("QFileSystemModel", text);
}

// Each entry's type's place in the order of types' words. A folder holds a few types: each is put in
// order once, not once for every comparison of two entries.
std::vector<int> ranksOfTypes(const std::vector<Entry> &entries)
{
    QStringList types;
    for (const Entry &entry : entries) {
        if (!types.contains(entry.type))
            types << entry.type;
    }
    const NameOrder order;
    std::sort(types.begin(), types.end(), [&order](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    QHash<QString, int> rankOfType;
    for (const QString &type : types)
        rankOfType.insert(type, int(rankOfType.size()));
    std::vector<int> ranks;
    ranks.reserve(entries.size());
    for (const Entry &entry : entries)
        ranks.push_back(rankOfType.value(entry.type));
    return ranks;
}

} // namespace

FolderListing::FolderListing(QObject *parent)
    : QAbstractTableModel(parent), m_folderIcon(m_looks.icon(QAbstractFileIconProvider::Folder))
{
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &FolderListing::takeSlice);
    m_notices.setInterval(0);
    connect(&m_notices, &QTimer::timeout, this, &FolderListing::noticeDetails);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &FolderListing::refresh);
    connect(&m_watch, &FolderWatch::changed, this, [this] {
        if (!m_settle.isActive())
            m_settle.start();
    });
    // A listing left behind (a folder gone slow, then another chosen) does not hold up the next.
    m_workers.setMaxThreadCount(4);
    const auto rowsChanged = [this] { m_prefix.reset(); };
    connect(this, &FolderListing::modelReset, this, rowsChanged);
    connect(this, &FolderListing::rowsInserted, this, rowsChanged);
    connect(this, &FolderListing::rowsRemoved, this, rowsChanged);
    connect(this, &FolderListing::layoutChanged, this, rowsChanged);
}

FolderListing::~FolderListing()
{
    cancelJob();
    m_workers.waitForDone();
}

void FolderListing::cancelJob()
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
    m_slices.stop();
    m_notices.stop();
    m_refreshing = false;
    m_detailsPending = false;
    m_lastJob.reset();
}

void FolderListing::list(const QString &folder, const QStringList &patterns)
{
    cancelJob();
    m_settle.stop();
    m_watch.follow(-1);
    beginResetModel();
    m_folder = folder;
    m_patterns = patterns;
    m_unreadable.clear();
    m_entries.clear();
    m_rows.clear();
    m_pending.clear();
    m_listing = true;
    m_changedMeanwhile = false;
    endResetModel();
    startJob(false);
}

void FolderListing::refresh()
{
    m_settle.stop();
    if (m_folder.isEmpty())
        return;
    // A listing on its way reads the folder again once it is in.
    if (m_listing || m_refreshing) {
        m_changedMeanwhile = true;
        return;
    }
    m_refreshing = true;
    startJob(true);
}

void FolderListing::startJob(bool again)
{
    auto job = std::make_shared<Job>();
    m_job = job;
    std::vector<QString> shown;
    if (again) {
        shown.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            shown.push_back(entry.name);
    }
    // In order of names the rows stand where the names put them: the names can show before the
    // sizes, dates and types are read. Another order waits for those.
    const bool namesFirst = !again && m_sortColumn == Name;
    m_workers.start([this, job, again, namesFirst, shown = std::move(shown), folder = m_folder, patterns = m_patterns, hidden = m_hiddenShown] {
        auto reading = std::make_shared<Reading>();
        // Watched before it is read, so that nothing made meanwhile goes unseen; but a watch on a
        // folder costs a moment for each entry: a big one's names show first.
        if (!again && !namesFirst)
            reading->watch = m_watch.watch(QFile::encodeName(folder));
        FolderReader reader(folder, patterns, hidden, m_looks, job->cancelled);
        if (readNames(reader, *reading)) {
            if (namesFirst)
                readNamesFirst(job, reader, *reading);
            else
                reader.readDetails(0, reader.entries().size());
            reading->entries = std::move(reader.entries());
        }
        if (again)
            reading->stayedAs = placesOf(shown, reading->entries);
        if (namesFirst && reading->watch >= 0)
            postThenCheck(job, reader, reading);
        else
            post(job, reading);
    });
}

// On the listing thread, for a folder watched once read: what changed in between is read again.
void FolderListing::postThenCheck(const std::shared_ptr<Job> &job, const FolderReader &reader,
                                  const std::shared_ptr<Reading> &reading)
{
    std::vector<QString> names;
    names.reserve(reading->entries.size());
    for (const Entry &entry : reading->entries)
        names.push_back(entry.name);
    post(job, reading);
    if (!reader.unchangedSinceRead(names) && !job->cancelled)
        QMetaObject::invokeMethod(this, [this, job] { changedBeforeWatched(job); }, Qt::QueuedConnection);
}

// On the listing thread: the first rows whole and every name go to the view, then the rest is read.
void FolderListing::readNamesFirst(const std::shared_ptr<Job> &job, FolderReader &reader, Reading &reading)
{
    const size_t read = std::min(firstRows, reader.entries().size());
    reader.readDetails(0, read);
    auto first = std::make_shared<Reading>();
    first->entries = reader.entries();
    first->complete = false;
    post(job, first);
    reading.watch = m_watch.watch(QFile::encodeName(reader.folder()));
    reader.readDetails(read, reader.entries().size());
}

void FolderListing::changedBeforeWatched(const std::shared_ptr<Job> &job)
{
    if (job == m_job || job == m_lastJob)
        refresh();
}

void FolderListing::post(const std::shared_ptr<Job> &job, const std::shared_ptr<Reading> &reading)
{
    if (job->cancelled) {
        m_watch.drop(reading->watch);
        return;
    }
    QMetaObject::invokeMethod(this, [this, job, reading] { takeReading(job, *reading); }, Qt::QueuedConnection);
}

void FolderListing::takeReading(const std::shared_ptr<Job> &job, Reading &reading)
{
    if (job != m_job) {
        m_watch.drop(reading.watch);
        return;
    }
    const bool again = m_refreshing;
    m_refreshing = false;
    if (!again && reading.watch >= 0)
        m_watch.follow(reading.watch);
    if (reading.error != 0) {
        takeFailure(reading, again);
    } else if (again && m_unreadable.isEmpty()) {
        takeRefresh(reading);
    } else if (m_detailsPending) {
        takeDetails(reading.entries);
    } else {
        // A folder that could not be read before is listed anew, as when first chosen.
        if (!m_unreadable.isEmpty()) {
            beginResetModel();
            m_unreadable.clear();
            m_listing = true;
            endResetModel();
        }
        m_detailsPending = !reading.complete;
        takeListing(reading.entries);
    }
}

void FolderListing::takeFailure(const Reading &reading, bool again)
{
    m_job.reset();
    if (again || !m_entries.empty()) {
        beginResetModel();
        m_entries.clear();
        m_rows.clear();
        endResetModel();
    }
    m_unreadable = FolderReader::reason(reading.error);
    finishListing();
    if (again && !reading.nearest.isEmpty() && reading.nearest != m_folder)
        emit folderGone(m_folder, reading.nearest);
}

void FolderListing::takeListing(std::vector<Entry> &entries)
{
    m_entries = std::move(entries);
    std::vector<int> all(m_entries.size());
    std::iota(all.begin(), all.end(), 0);
    m_pending = rowsInOrder(std::move(all));
    // The first slice now, the rest on the next turns, with drawing and typing in between.
    takeSlice();
    if (m_rows.size() < m_pending.size())
        m_slices.start();
}

void FolderListing::takeDetails(std::vector<Entry> &entries)
{
    // The same entries in the same order, now with their sizes, dates and types.
    m_detailsPending = false;
    for (size_t at = 0; at < std::min(entries.size(), m_entries.size()); ++at) {
        Entry &entry = m_entries[at];
        entry.type = std::move(entries[at].type);
        entry.size = entries[at].size;
        entry.modifiedMs = entries[at].modifiedMs;
        entry.detailed = entries[at].detailed;
    }
    m_noticedUpTo = 0;
    noticeDetails();
    if (m_noticedUpTo < rowCount())
        m_notices.start();
    // Sorted by another column meanwhile: now that order can be known.
    if (m_sortColumn != Name)
        reorder(rowsInOrder(m_rows));
    if (m_rows.size() == m_pending.size())
        finishListing();
}

void FolderListing::noticeDetails()
{
    // A view looks at every row a change names: told of 100,000 at once, it would be busy for
    // longer than a frame.
    const int to = std::min(rowCount(), m_noticedUpTo + SliceRows / 4);
    if (to > m_noticedUpTo)
        emit dataChanged(index(m_noticedUpTo, 0), index(to - 1, ColumnCount - 1));
    m_noticedUpTo = to;
    if (m_noticedUpTo >= rowCount())
        m_notices.stop();
}

void FolderListing::removeGoneRows(const std::vector<int> &stayedAs)
{
    // The last first, so that the rows above keep their numbers.
    const auto gone = [&](int row) { return stayedAs[size_t(m_rows[size_t(row)])] < 0; };
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!gone(row))
            continue;
        int first = row;
        while (first > 0 && gone(first - 1))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first;
    }
}

void FolderListing::takeRefresh(Reading &reading)
{
    m_job.reset();
    removeGoneRows(reading.stayedAs);
    // The rows that stay show their entries as read now, in the order the new listing gives them.
    std::vector<bool> stays(reading.entries.size(), false);
    for (int &entry : m_rows) {
        entry = reading.stayedAs[size_t(entry)];
        stays[size_t(entry)] = true;
    }
    m_entries = std::move(reading.entries);
    m_noticedUpTo = 0;
    noticeDetails();
    if (m_noticedUpTo < rowCount())
        m_notices.start();
    std::vector<int> all(m_entries.size());
    std::iota(all.begin(), all.end(), 0);
    all = rowsInOrder(std::move(all));
    std::vector<int> staying;
    std::copy_if(all.begin(), all.end(), std::back_inserter(staying), [&](int entry) { return stays[size_t(entry)]; });
    if (staying != m_rows)
        reorder(std::move(staying));
    insertNewRows(all, stays);
    if (m_changedMeanwhile) {
        m_changedMeanwhile = false;
        refresh();
    }
}

void FolderListing::insertNewRows(const std::vector<int> &all, const std::vector<bool> &stays)
{
    // m_rows holds the entries that stay in the order of `all`: each run of new ones goes in where it belongs.
    for (size_t at = 0; at < all.size();) {
        if (stays[size_t(all[at])]) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < all.size() && !stays[size_t(all[end])])
            ++end;
        beginInsertRows({}, int(at), int(end - 1));
        m_rows.insert(m_rows.begin() + qsizetype(at), all.begin() + qsizetype(at), all.begin() + qsizetype(end));
        endInsertRows();
        at = end;
    }
}

void FolderListing::takeSlice()
{
    const size_t from = m_rows.size();
    const size_t count = std::min(m_pending.size() - from, size_t(SliceRows));
    if (count > 0) {
        beginInsertRows({}, int(from), int(from + count - 1));
        m_rows.insert(m_rows.end(), m_pending.begin() + qsizetype(from), m_pending.begin() + qsizetype(from + count));
        endInsertRows();
    }
    if (m_rows.size() < m_pending.size())
        return;
    m_slices.stop();
    if (!m_detailsPending)
        finishListing();
}

void FolderListing::finishListing()
{
    m_slices.stop();
    m_pending.clear();
    m_lastJob = std::exchange(m_job, nullptr);
    m_listing = false;
    emit listed();
    if (m_changedMeanwhile) {
        m_changedMeanwhile = false;
        refresh();
    }
}

std::vector<int> FolderListing::rowsInOrder(std::vector<int> rows) const
{
    const auto byName = [this](int a, int b) { return m_entries[size_t(a)].nameRank < m_entries[size_t(b)].nameRank; };
    const auto sortBy = [&](auto key) {
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            const auto left = key(m_entries[size_t(a)]);
            const auto right = key(m_entries[size_t(b)]);
            return left != right ? left < right : byName(a, b);
        });
    };
    switch (m_sortColumn) {
    case Size:
        // Folders first, as by name; they have no size.
        sortBy([](const Entry &entry) { return std::pair(!entry.folder, entry.folder ? 0 : entry.size); });
        break;
    case Type: {
        // Each entry's type looked up once, not twice in each of a million comparisons.
        const std::vector<int> typeRank = ranksOfTypes(m_entries);
        sortBy([this, &typeRank](const Entry &entry) { return typeRank[size_t(&entry - m_entries.data())]; });
        break;
    }
    case Modified:
        sortBy([](const Entry &entry) { return entry.modifiedMs; });
        break;
    default:
        // Entries come in order of names: a listing's rows are mostly in order already.
        if (!std::is_sorted(rows.begin(), rows.end(), byName))
            std::sort(rows.begin(), rows.end(), byName);
        break;
    }
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void FolderListing::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // What is still to come is put in the new order with what shows: all of it is taken in now.
    const bool rest = m_listing && !m_pending.empty();
    if (rest) {
        m_slices.stop();
        if (m_rows.size() < m_pending.size()) {
            beginInsertRows({}, rowCount(), int(m_pending.size() - 1));
            m_rows = m_pending;
            endInsertRows();
        }
    }
    reorder(rowsInOrder(m_rows));
    if (rest && !m_detailsPending)
        finishListing();
}

void FolderListing::reorder(std::vector<int> rows)
{
    // What a view holds on to (its current and selected entries) moves with its entry.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entriesBefore;
    for (const QModelIndex &index : before)
        entriesBefore.push_back(m_rows[size_t(index.row())]);
    m_rows = std::move(rows);
    std::vector<int> rowOfEntry(m_entries.size(), -1);
    for (size_t row = 0; row < m_rows.size(); ++row)
        rowOfEntry[size_t(m_rows[row])] = int(row);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOfEntry[size_t(entriesBefore[size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString FolderListing::fileName(int row) const
{
    return row >= 0 && row < rowCount() ? entryAt(row).name : QString();
}

bool FolderListing::isFolder(int row) const
{
    return row >= 0 && row < rowCount() && entryAt(row).folder;
}

int FolderListing::rowStartingWith(const QString &prefix) const
{
    const std::vector<int> &rows = rowsStartingWith(prefix);
    return rows.empty() ? -1 : rows.front();
}

const std::vector<int> &FolderListing::rowsStartingWith(const QString &prefix) const
{
    if (m_prefix && prefix.compare(*m_prefix, Qt::CaseInsensitive) == 0)
        return m_prefixRows;
    std::vector<int> rows;
    if (m_prefix && prefix.startsWith(*m_prefix, Qt::CaseInsensitive)) {
        for (const int row : m_prefixRows) {
            if (entryAt(row).name.startsWith(prefix, Qt::CaseInsensitive))
                rows.push_back(row);
        }
    } else {
        for (int row = 0; row < rowCount(); ++row) {
            if (entryAt(row).name.startsWith(prefix, Qt::CaseInsensitive))
                rows.push_back(row);
        }
    }
    m_prefix = prefix;
    m_prefixRows = std::move(rows);
    return m_prefixRows;
}

int FolderListing::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FolderListing::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FolderListing::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &entry = entryAt(index.row());
    if (role == Qt::DecorationRole && index.column() == Name)
        return entry.folder ? m_folderIcon : m_looks.fileIcon(entry.name);
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name:
        return entry.name;
    case Size:
        return entry.folder || !entry.detailed ? QString() : QLocale::system().formattedDataSize(entry.size);
    case Type:
        return entry.type;
    case Modified:
        if (!entry.detailed)
            return QString();
        return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(entry.modifiedMs), QLocale::ShortFormat);
    default:
        return {};
    }
}

QVariant FolderListing::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return qtWords("Name");
    case Size:
        return qtWords("Size");
    case Type:
        return qtWords("Type");
    case Modified:
        return qtWords("Date Modified");
    default:
        return {};
    }
}

Qt::ItemFlags FolderListing::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
