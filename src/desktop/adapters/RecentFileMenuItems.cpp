#include "RecentFileMenuItems.h"

#include "core/commands/ObjectNames.h"

#include <QAction>
#include <QMenu>

namespace {

// A menu caption that shows a path literally: no access key from "&", no shortcut column from a tab.
QString literalMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&")).replace(QLatin1Char('\t'), QChar(0x2409));
}

} // namespace

RecentFileMenuItems::RecentFileMenuItems(QMenu &menu, const std::function<void(int)> &reopen)
{
    for (int i = 0; i < Count; ++i) {
        // The captions the items start with, before the list names any file.
        const QString start = i == 0 ? QStringLiteral("-") : QStringLiteral("RecentFile%1").arg(i);
        QAction *item = menu.addAction(start);
        item->setObjectName(ObjectNames::mnuRecentFile);
        item->setProperty("index", i);
        item->setData(start);
        item->setVisible(false);
        QObject::connect(item, &QAction::triggered, &menu, [reopen, i] { reopen(i); });
        m_items.append(item);
    }
}

QString RecentFileMenuItems::itemCaption(int index) const
{
    return m_items.value(index) ? m_items[index]->data().toString() : QString();
}

void RecentFileMenuItems::setItemCaption(int index, const QString &caption)
{
    if (QAction *item = m_items.value(index)) {
        item->setData(caption);
        item->setText(literalMenuText(caption));
    }
}

bool RecentFileMenuItems::isItemVisible(int index) const
{
    return m_items.value(index) && m_items[index]->isVisible();
}

void RecentFileMenuItems::showItem(int index)
{
    if (QAction *item = m_items.value(index))
        item->setVisible(true);
}
