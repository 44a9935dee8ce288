#include "RecentFiles.h"

#include "core/ProductNames.h"
#include "core/ports/RecentFileItems.h"
#include "core/ports/SettingsStore.h"

namespace {

const QString sectionName = QStringLiteral("Recent Files");

} // namespace

RecentFiles::RecentFiles(SettingsStore &settings, RecentFileItems &items) : m_settings(settings), m_items(items) {}

QString RecentFiles::key(int number)
{
    return QStringLiteral("RecentFile") + QString::number(number);
}

QString RecentFiles::read(int number) const
{
    return m_settings.value(ProductNames::settingsApplication, sectionName, key(number), QString());
}

void RecentFiles::noteRecentFile(const QString &path)
{
    // The list never holds an empty value; a name is always given, but the list does not rely on it.
    if (path.isEmpty())
        return;
    // Another running copy of the program may have changed the list since it was read, and must
    // not change it between this look and this push.
    SettingsUpdate update(m_settings, ProductNames::settingsApplication);
    bool read = readRecentFiles();
    if (!isRecentFile(path)) {
        pushRecentFile(path);
        read = readRecentFiles() || read;
    }
    if (read)
        showRecentFiles();
}

bool RecentFiles::isRecentFile(const QString &path) const
{
    return m_paths.contains(path, Qt::CaseSensitive);
}

void RecentFiles::pushRecentFile(const QString &path)
{
    for (int i = MaxEntries - 1; i >= 1; --i) {
        const QString value = read(i);
        if (!value.isEmpty())
            m_settings.setValue(ProductNames::settingsApplication, sectionName, key(i + 1), value);
    }
    m_settings.setValue(ProductNames::settingsApplication, sectionName, key(1), path);
}

void RecentFiles::loadRecentMenu()
{
    if (readRecentFiles())
        showRecentFiles();
}

QStringList RecentFiles::storedPaths() const
{
    // The section is read whole, but only the program's own keys count, in their order: keys
    // someone else added and empty values are passed over.
    const QList<QPair<QString, QString>> entries = m_settings.section(ProductNames::settingsApplication, sectionName);
    QStringList paths;
    for (int number = 1; number <= MaxEntries; ++number) {
        const QString name = key(number);
        for (const auto &[entryKey, value] : entries) {
            if (entryKey == name && !value.isEmpty()) {
                paths << value;
                break;
            }
        }
    }
    return paths;
}

bool RecentFiles::readRecentFiles()
{
    if (read(1).isEmpty())
        return false;
    const QStringList stored = storedPaths();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (i < m_paths.size())
            m_paths[i] = stored[i];
        else
            m_paths << stored[i];
    }
    return true;
}

void RecentFiles::showRecentFiles()
{
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        m_items.setItemCaption(int(i), m_paths[i]);
        m_items.showItem(int(i));
    }
}
