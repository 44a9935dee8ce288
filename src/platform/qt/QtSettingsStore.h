#pragma once

#include "platform/SettingsStore.h"

#include <QLockFile>
#include <memory>

// The per-user store in $XDG_CONFIG_HOME (default ~/.config), one file per application key.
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
    std::unique_ptr<QLockFile> m_lock;
    int m_depth = 0;
};
