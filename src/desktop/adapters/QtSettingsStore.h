#pragma once

#include "core/ports/SettingsStore.h"

#include <QLockFile>
#include <QMap>
#include <map>
#include <memory>

// The per-user store in $XDG_CONFIG_HOME (default ~/.config), one file per application key; in a
// folder that other users may put names into, it is read but never written (what it is given is
// then kept for the run).
class QtSettingsStore : public SettingsStore
{
public:
    QString value(const QString &app, const QString &section, const QString &key,
                  const QString &defaultValue) const override;
    QList<QPair<QString, QString>> section(const QString &app, const QString &section) const override;
    void setValue(const QString &app, const QString &section, const QString &key, const QString &value) override;
    void beginUpdate(const QString &app) override;
    void endUpdate(const QString &app) override;

    // The lock file that every running copy's update of that application's store holds.
    static QString updateLockFile(const QString &app);

private:
    // False where the folder of a file of the store is open to other users (a shared folder, another user's).
    static bool writable(const QString &fileInStore);
    // Under the update lock: the next look reads the file itself, not what this process kept of it.
    static void readAfreshNext(const QString &app);

    std::unique_ptr<QLockFile> m_lock;
    // What was not written, kept for the rest of the run, as QSettings keeps a write its file refused.
    std::map<std::pair<QString, QString>, QMap<QString, QString>> m_unwritten;
    int m_depth = 0;
};
