#pragma once

#include <QString>

class RecentFileItems;
class SettingsStore;

// Up to four paths, newest first, kept in the settings store and mirrored by the frame's
// recent-file items. A path keeps its place once listed.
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

    static QString key(int number);

private:
    QString read(int number) const;

    SettingsStore &m_settings;
    RecentFileItems &m_items;
};
