#include "CompletionPopup.h"

void CompletionPopup::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The list view's own step tells the screen reader, then does what every view does.
    if (m_quiet)
        QAbstractItemView::currentChanged(current, previous);
    else
        QListView::currentChanged(current, previous);
}
