#pragma once

#include "core/ports/RecentFileItems.h"

#include <QList>

#include <functional>

class QAction;
class QMenu;

// The recent-file items at the end of the frame's File menu, hidden until the list fills them.
class RecentFileMenuItems : public RecentFileItems
{
public:
    // Adds the items to the end of the menu; choosing one calls reopen with its index.
    RecentFileMenuItems(QMenu &menu, const std::function<void(int)> &reopen);

    void setItemCaption(int index, const QString &caption) override;
    void showItem(int index) override;

    // What an item shows, read back from the menu: its exact path (not the drawn text), and
    // whether it is visible; empty and false for an index outside the items.
    QString itemCaption(int index) const;
    bool isItemVisible(int index) const;

private:
    QList<QAction *> m_items;
};
