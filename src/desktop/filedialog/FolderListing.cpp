#include "FolderListing.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

using Entry = FolderListing::Entry;

struct FolderListing::Job
{
    std::atomic_bool cancelled = false;
};

namespace {

std::atomic<qint64> entriesReadSoFar = 0;

// The dialog's order of names: natural (page-9 before page-10), letter case aside, as the desktop's
// language sorts. Qt's collator under the C locale compares character codes alone; there the
// listing takes the Unicode collation's own order, as for a language with no rules of its own.
class NameOrder
{
public:
    NameOrder() : m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
    {
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    // Folders first, then by name; names alike but for case by their letters, so the order is one.
    void sort(std::vector<Entry> &entries) const
    {
        // A sort key costs one pass over a name; then each of the million comparisons that 100,000
        // names take is a comparison of bytes, not another pass of the collator over two names.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(entries.size());
        for (const Entry &entry : entries)
            keys.push_back(m_collator.sortKey(entry.name));
        std::vector<int> order(entries.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Entry &left = entries[size_t(a)];
            const Entry &right = entries[size_t(b)];
            if (left.folder != right.folder)
                return left.folder;
            const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
            return compared != 0 ? compared < 0 : left.name < right.name;
        });
        std::vector<Entry> sorted;
        sorted.reserve(entries.size());
        for (const int at : order) {
            sorted.push_back(std::move(entries[size_t(at)]));
            sorted.back().nameRank = int(sorted.size() - 1);
        }
        entries = std::move(sorted);
    }

    int compare(const QString &left, const QString &right) const { return m_collator.compare(left, right); }

private:
    QCollator m_collator;
};

// Runs on the listing thread. Nothing here opens an entry: the iterator reads the folder and stats
// each name, and the type comes from the name.
std::vector<Entry> listEntries(const QString &folder, const QStringList &patterns, QDir::Filters shown,
                               const KindAndNameIconProvider &looks, const std::atomic_bool &cancelled)
{
    std::vector<Entry> entries;
    // FIFOs, sockets, devices and links that lead nowhere stay out, and hidden entries unless asked
    // for; folders are listed whatever their names.
    QDirIterator found(folder, patterns, shown);
    while (!cancelled.load(std::memory_order_relaxed) && found.hasNext()) {
        found.next();
        const QFileInfo info = found.fileInfo();
        Entry entry;
        entry.name = info.fileName();
        entry.folder = info.isDir();
        entry.size = entry.folder ? 0 : info.size();
        entry.modifiedMs = info.lastModified().toMSecsSinceEpoch();
        entry.type = entry.folder ? looks.type(info) : looks.fileType(entry.name);
        entries.push_back(std::move(entry));
        entriesReadSoFar.fetch_add(1, std::memory_order_relaxed);
    }
    if (!cancelled.load(std::memory_order_relaxed))
        NameOrder().sort(entries);
    return entries;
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
    // A listing left behind (a folder gone slow, then another chosen) does not hold up the next.
    m_workers.setMaxThreadCount(4);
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
}

void FolderListing::list(const QString &folder, const QStringList &patterns)
{
    cancelJob();
    beginResetModel();
    m_folder = folder;
    m_entries.clear();
    m_rows.clear();
    m_pending.clear();
    m_listing = true;
    endResetModel();

    auto job = std::make_shared<Job>();
    m_job = job;
    const QDir::Filters shown =
        QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | (m_hiddenShown ? QDir::Hidden : QDir::Filters());
    m_workers.start([this, job, folder, patterns, shown] {
        auto entries = std::make_shared<std::vector<Entry>>(listEntries(folder, patterns, shown, m_looks, job->cancelled));
        if (job->cancelled)
            return;
        QMetaObject::invokeMethod(this, [this, job, entries] { takeListing(job, *entries); }, Qt::QueuedConnection);
    });
}

void FolderListing::takeListing(const std::shared_ptr<Job> &job, std::vector<Entry> &entries)
{
    if (job != m_job)
        return;
    m_entries = std::move(entries);
    std::vector<int> all(m_entries.size());
    std::iota(all.begin(), all.end(), 0);
    m_pending = rowsInOrder(std::move(all));
    // The first slice now, the rest on the next turns, with drawing and typing in between.
    takeSlice();
    if (m_listing)
        m_slices.start();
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
    if (m_rows.size() == m_pending.size())
        finishListing();
}

void FolderListing::finishListing()
{
    m_slices.stop();
    m_pending.clear();
    m_job.reset();
    m_listing = false;
    emit listed();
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
    if (rest)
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
    for (int row = 0; row < rowCount(); ++row) {
        if (entryAt(row).name.startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

qint64 FolderListing::entriesRead()
{
    return entriesReadSoFar.load(std::memory_order_relaxed);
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
        return entry.folder ? QString() : QLocale::system().formattedDataSize(entry.size);
    case Type:
        return entry.type;
    case Modified:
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
