#include "QtSettingsStore.h"

#include <QSettings>

namespace {

// A hand-edited value with an unquoted comma reads back as a list; it is still that one text.
QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

// Each call opens the store afresh, so a value another running copy of the program wrote is seen.
QString QtSettingsStore::value(const QString &app, const QString &section, const QString &key,
                               const QString &defaultValue) const
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    return value.isValid() ? text(value) : defaultValue;
}

QList<QPair<QString, QString>> QtSettingsStore::section(const QString &app, const QString &section) const
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    QList<QPair<QString, QString>> entries;
    for (const QString &key : settings.childKeys())
        entries.append({key, text(settings.value(key))});
    return entries;
}

void QtSettingsStore::setValue(const QString &app, const QString &section, const QString &key, const QString &value)
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    settings.setValue(key, value);
}
