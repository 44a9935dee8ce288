#include "QtSettingsStore.h"

#include "system/posix/SharedFolderRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (const auto kept = m_unwritten.find({app, section}); kept != m_unwritten.end() && kept->second.contains(key))
        return kept->second.value(key);
    QSettings settings(app, app);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    return value.isValid() ? text(value) : defaultValue;
}

QList<QPair<QString, QString>> QtSettingsStore::section(const QString &app, const QString &section) const
{
    QSettings settings(app, app);
    settings.beginGroup(section);
    // The store lists keys sorted; what it could not be given joins them so.
    QMap<QString, QString> values;
    for (const QString &key : settings.childKeys())
        values.insert(key, text(settings.value(key)));
    if (const auto kept = m_unwritten.find({app, section}); kept != m_unwritten.end())
        values.insert(kept->second);
    QList<QPair<QString, QString>> entries;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        entries.append({entry.key(), entry.value()});
    return entries;
}

void QtSettingsStore::setValue(const QString &app, const QString &section, const QString &key, const QString &value)
{
    QSettings settings(app, app);
    if (!writable(settings.fileName())) {
        m_unwritten[{app, section}].insert(key, value);
        return;
    }
    settings.beginGroup(section);
    settings.setValue(key, value);
}

void QtSettingsStore::beginUpdate(const QString &app)
{
    if (m_depth++ > 0)
        return;
    const QString file = updateLockFile(app);
    if (!writable(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_lock = std::make_unique<QLockFile>(file);
    m_lock->setStaleLockTime(10000);
    // Where the lock cannot be had (an unwritable folder, a copy that hangs) the update goes on
    // without it, as it would without another copy.
    if (!m_lock->tryLock(2000)) {
        m_lock.reset();
        return;
    }
    readAfreshNext(app);
}

// QSettings reads the file again only when its size or its stamp, in whole milliseconds, changed: a look
// before the lock that caught another copy's update half done would outlive that update's end in the same
// millisecond. Synced here, the kept copy has the file's stamp; moved on by one, the next look reads the file.
void QtSettingsStore::readAfreshNext(const QString &app)
{
    QFile file(QSettings(app, app).fileName());
    const QFileInfo info(file);
    // Only a file this user may write can have been changed by another copy of the program.
    if (info.isWritable() && file.open(QIODevice::ReadOnly))
        file.setFileTime(info.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

// A lock file of its own beside the store: the store's own lock is taken for each write.
QString QtSettingsStore::updateLockFile(const QString &app)
{
    return QSettings(app, app).fileName() + QStringLiteral(".update-lock");
}

void QtSettingsStore::endUpdate(const QString &)
{
    if (--m_depth > 0)
        return;
    m_lock.reset();
}

bool QtSettingsStore::writable(const QString &fileInStore)
{
    // QSettings follows a link planted as its file by reading it itself, and waits for ever on a lock
    // file planted beside it: where another user may plant names, the settings are only read.
    const QString folder = QFileInfo(fileInStore).absolutePath();
    return !SharedFolderRule::openToOthers(QFile::encodeName(folder));
}
