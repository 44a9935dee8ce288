#include "QtSettingsStore.h"

#include <QSettings>

// Each call opens the store afresh, so a value another running copy of the program wrote is seen.
QString QtSettingsStore::value(const QString &app, const QString &section, const QString &key,
                               const QString &defaultValue) const
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    return value.isValid() && value.canConvert<QString>() ? value.toString() : defaultValue;
}

QList<QPair<QString, QString>> QtSettingsStore::section(const QString &app, const QString &section) const
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    QList<QPair<QString, QString>> entries;
    for (const QString &key : settings.childKeys())
        entries.append({key, settings.value(key).toString()});
    return entries;
}

void QtSettingsStore::setValue(const QString &app, const QString &section, const QString &key, const QString &value)
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    settings.setValue(key, value);
}
