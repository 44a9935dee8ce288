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

    // Brackets a read-and-write of several values that another running copy of the program must
    // not interleave with; calls nest.
    virtual void beginUpdate(const QString &app) { Q_UNUSED(app); }
    virtual void endUpdate(const QString &app) { Q_UNUSED(app); }
};

// Holds one update of the store for as long as it lives.
class SettingsUpdate
{
public:
    SettingsUpdate(SettingsStore &store, const QString &app) : m_store(store), m_app(app) { m_store.beginUpdate(m_app); }
    ~SettingsUpdate() { m_store.endUpdate(m_app); }
    SettingsUpdate(const SettingsUpdate &) = delete;
    SettingsUpdate &operator=(const SettingsUpdate &) = delete;

private:
    SettingsStore &m_store;
    QString m_app;
};
