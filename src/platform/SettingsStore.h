#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings store: texts addressed by application key, section and key.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual QString value(const QString &app, const QString &section, const QString &key,
                          const QString &defaultValue) const = 0;
    // Every key of the section with its value, in the order the keys were first written.
    virtual QList<QPair<QString, QString>> section(const QString &app, const QString &section) const = 0;
    virtual void setValue(const QString &app, const QString &section, const QString &key,
                          const QString &value) = 0;
};
