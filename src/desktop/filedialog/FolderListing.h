#pragma once

#include "FolderWatch.h"
#include "KindAndNameIconProvider.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// One folder's listing for the file dialogs: its folders, then the files whose names match the
// dialog's patterns, in natural order of names, letter case aside (page-9 before page-10). A folder
// of 100,000 files is listed, typed and put in order on a worker thread, never opening a file, and
// taken in by the drawing thread a slice at a time: the dialog answers throughout. The folder shown
// is watched: what another program makes, removes or renames there shows within a moment.
class FolderReader;

class FolderListing : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Size, Type, Modified, ColumnCount };

    explicit FolderListing(QObject *parent = nullptr);
    ~FolderListing() override;

    // Lists `folder` anew; `patterns` are wildcards such as "*.htm", matched whatever the letter case.
    // The rows of an earlier listing go at once, and what is left of its work is dropped.
    void list(const QString &folder, const QStringList &patterns);
    QString folder() const { return m_folder; }
    // Whether the next listings take in the names that start with a dot.
    void setHiddenShown(bool shown) { m_hiddenShown = shown; }
    // Reads the folder shown again; the rows that stay keep their place and the view's hold on them.
    void refresh();
    // The system's words for why the folder shown could not be read; empty when it was.
    QString unreadable() const { return m_unreadable; }
    // Until listed() is emitted.
    bool isListing() const { return m_listing; }

    const QIcon &folderIcon() const { return m_folderIcon; }
    QString fileName(int row) const;
    bool isFolder(int row) const;
    // The first row whose name starts with `prefix`, letter case aside; -1 if none does.
    int rowStartingWith(const QString &prefix) const;
    // Every such row, in row order. A name typed a letter further is looked for only among the rows
    // found for it a letter shorter, so a key costs what is left of a big folder, not all of it.
    const std::vector<int> &rowsStartingWith(const QString &prefix) const;
    // Entries read from folders by every listing of the process so far, its dropped ones too: how much
    // a listing goes on reading once it is left.
    static qint64 entriesRead();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rows taken in on one turn of the drawing thread: a view lays out a slice in a few milliseconds.
    static constexpr int SliceRows = 20000;

signals:
    // The whole folder is in, in order (or could not be read: then it shows no rows).
    void listed();
    // The folder shown was removed or moved away; `nearest` is the nearest folder above it still there.
    void folderGone(const QString &gone, const QString &nearest);

public:
    struct Entry
    {
        QString name;
        QString type;
        qint64 size = 0;
        qint64 modifiedMs = 0;  // since the epoch, UTC
        bool folder = false;
        bool detailed = false;  // size and date read
        int nameRank = 0;       // the place in natural order of names, folders first
    };

    // A worker's part in a listing, and what it makes of the folder.
    struct Job;
    struct Reading;

private:
    void startJob(bool again);
    void takeReading(const std::shared_ptr<Job> &job, Reading &reading);
    void readNamesFirst(const std::shared_ptr<Job> &job, FolderReader &reader, Reading &reading);
    void post(const std::shared_ptr<Job> &job, const std::shared_ptr<Reading> &reading);
    void postThenCheck(const std::shared_ptr<Job> &job, const FolderReader &reader, const std::shared_ptr<Reading> &reading);
    void removeGoneRows(const std::vector<int> &stayedAs);
    void changedBeforeWatched(const std::shared_ptr<Job> &job);
    void takeListing(std::vector<Entry> &entries);
    void takeDetails(std::vector<Entry> &entries);
    void noticeDetails();
    void takeRefresh(Reading &reading);
    void takeFailure(const Reading &reading, bool again);
    void insertNewRows(const std::vector<int> &all, const std::vector<bool> &stays);
    void takeSlice();
    std::vector<int> rowsInOrder(std::vector<int> rows) const;
    void reorder(std::vector<int> rows);
    const Entry &entryAt(int row) const { return m_entries[size_t(m_rows[size_t(row)])]; }
    void cancelJob();
    void finishListing();

    QString m_folder;
    QStringList m_patterns;
    QString m_unreadable;
    bool m_listing = false;
    bool m_hiddenShown = false;
    bool m_refreshing = false;
    bool m_detailsPending = false;    // the rows' names are in; their sizes, dates and types to come
    bool m_changedMeanwhile = false;  // the folder changed while it was being read
    int m_sortColumn = Name;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<Entry> m_entries;
    std::vector<int> m_rows;     // the entries shown, by row
    std::vector<int> m_pending;  // the entries still to take in, in row order
    // The rows found for the last prefix asked, until the rows change.
    mutable std::optional<QString> m_prefix;
    mutable std::vector<int> m_prefixRows;
    QTimer m_slices;
    QTimer m_notices;       // views told of the sizes and dates come in, a part on each turn
    int m_noticedUpTo = 0;
    std::shared_ptr<Job> m_job;
    std::shared_ptr<Job> m_lastJob;  // the listing shown, once in
    const KindAndNameIconProvider m_looks;
    const QIcon m_folderIcon;
    FolderWatch m_watch;
    QTimer m_settle;  // a burst of changes is read once
    QThreadPool m_workers;
};
