#pragma once

#include "FolderListing.h"

#include <QCollator>

#include <vector>

// The dialog's order of names: natural (page-9 before page-10), letter case aside, as the desktop's
// language sorts. Qt's collator under the C locale compares character codes alone; there the
// listing takes the Unicode collation's own order, as for a language with no rules of its own.
class NameOrder
{
public:
    NameOrder();

    // Folders first, then by name; names alike but for case by their letters, so the order is one.
    // Each entry's nameRank is its place.
    void sort(std::vector<FolderListing::Entry> &entries) const;
    int compare(const QString &left, const QString &right) const { return m_collator.compare(left, right); }

private:
    static void putInOrder(std::vector<FolderListing::Entry> &entries, const std::vector<int> &order);

    QCollator m_collator;
};
