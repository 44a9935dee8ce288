#pragma once

#include <QString>

// The five recent-file items at the end of the frame's File menu, indices 0 to 4. They only show
// the recent-files list; the list, not the items, says which path each one stands for.
class RecentFileItems
{
public:
    // The menu keeps the five items it was laid out with; the list fills at most four of them
    // (RecentFiles::MaxEntries), so the last one stays hidden.
    static constexpr int Count = 5;

    virtual ~RecentFileItems() = default;

    // The caption is the exact path; how the menu draws it is the menu's business.
    virtual void setItemCaption(int index, const QString &caption) = 0;
    // Items are only ever shown: the list never gets shorter while the program runs.
    virtual void showItem(int index) = 0;
};
