#pragma once

#include "platform/SettingsStore.h"

// The per-user store in $XDG_CONFIG_HOME (default ~/.config), one file per application key.
class QtSettingsStore : public SettingsStore
{
public:
    QString value(const QString &app, const QString &section, const QString &key,
                  const QString &defaultValue) const override;
    QList<QPair<QString, QString>> section(const QString &app, const QString &section) const override;
    void setValue(const QString &app, const QString &section, const QString &key, const QString &value) override;
};
