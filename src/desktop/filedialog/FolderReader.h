#pragma once

#include "FolderListing.h"

#include <QRegularExpression>

#include <atomic>
#include <ctime>
#include <dirent.h>
#include <vector>

// Reads one folder for a listing, on the listing's worker: first its names and kinds (what the
// folder itself says of its entries), then each entry's size and date. Nothing here opens an entry.
class FolderReader
{
public:
    FolderReader(const QString &folder, const QStringList &patterns, bool hiddenShown,
                 const KindAndNameIconProvider &looks, const std::atomic_bool &cancelled);
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    // Folders, and the files whose names match the patterns; FIFOs, sockets, devices and links that
    // lead nowhere stay out, and the names that start with a dot unless hidden ones are shown. False when the folder cannot be read (error() says why).
    bool readNames();
    int error() const { return m_error; }
    const QString &folder() const { return m_folder; }
    // The sizes, dates and types of the entries from `from` up to `to`.
    void readDetails(size_t from, size_t to);
    std::vector<FolderListing::Entry> &entries() { return m_entries; }
    // Whether the folder still holds what was read, these names: its time of change is as it was
    // then, or, when that time is too near the reading to tell, its names are these still.
    bool unchangedSinceRead(const std::vector<QString> &names) const;

    // The system's words for why a folder could not be read.
    static QString reason(int error);
    // `gone` itself, or the nearest folder above it that is still there.
    static QString nearestFolder(const QString &gone);

private:
    bool nameMatches(const QString &name) const;
    void readStatus(size_t from, size_t to);

    const QString m_folder;
    const QStringList m_patterns;
    const bool m_hiddenShown;
    const KindAndNameIconProvider &m_looks;
    const std::atomic_bool &m_cancelled;
    QStringList m_endings;                     // "*.htm" matched as a plain ending, letter case aside
    std::vector<QRegularExpression> m_others;  // the other patterns
    bool m_everyName = false;
    DIR *m_dir = nullptr;
    int m_error = 0;
    timespec m_changedAt {};  // the folder's time of change, and the clock, as the reading began
    timespec m_readAt {};
    std::vector<FolderListing::Entry> m_entries;
};
