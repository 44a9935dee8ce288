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
    // Another running copy of the program may have changed the list since the items were filled,
    // and must not change it between this look and this push.
    SettingsUpdate update(m_settings, ProductNames::settingsApplication);
    loadRecentMenu();
    if (!isRecentFile(path))
        pushRecentFile(path);
    loadRecentMenu();
}

bool RecentFiles::isRecentFile(const QString &path) const
{
    for (int i = 0; i < RecentFileItems::Count && m_items.isItemVisible(i); ++i) {
        if (m_items.itemCaption(i) == path)
            return true;
    }
    return false;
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
    if (read(1).isEmpty())
        return;
    // The section is read whole, but only the program's own keys are shown, in their order:
    // keys someone else added and empty values are passed over.
    const QList<QPair<QString, QString>> entries = m_settings.section(ProductNames::settingsApplication, sectionName);
    int item = 0;
    for (int number = 1; number <= MaxEntries; ++number) {
        const QString name = key(number);
        for (const auto &[entryKey, value] : entries) {
            if (entryKey == name && !value.isEmpty()) {
                m_items.setItemCaption(item, value);
                m_items.showItem(item);
                ++item;
                break;
            }
        }
    }
}
