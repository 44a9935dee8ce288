#pragma once

#include <QString>
#include <QStringList>

class RecentFileItems;
class SettingsStore;

// Up to four paths, newest first, kept in the settings store and shown by the frame's recent-file
// items. A path keeps its place once listed.
class RecentFiles
{
public:
    // The store keeps keys RecentFile1 to RecentFile4; a fifth path pushes the oldest out.
    static constexpr int MaxEntries = 4;

    RecentFiles(SettingsStore &settings, RecentFileItems &items);

    void noteRecentFile(const QString &path);
    bool isRecentFile(const QString &path) const;
    void pushRecentFile(const QString &path);
    void loadRecentMenu();

    // The listed paths, newest first: item i of the menu shows path i.
    const QStringList &paths() const { return m_paths; }

    static QString key(int number);

private:
    QString read(int number) const;
    // The non-empty values of the program's own keys, in the keys' order.
    QStringList storedPaths() const;
    // Takes the stored paths into the list; false, leaving the list as it was, while key 1 is empty.
    bool readRecentFiles();
    void showRecentFiles();

    SettingsStore &m_settings;
    RecentFileItems &m_items;
    // As long as the longest list read in this run: an item once shown keeps its path until a
    // later read gives that place another.
    QStringList m_paths;
};
