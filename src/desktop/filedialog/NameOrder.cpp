#include "NameOrder.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

using Entry = FolderListing::Entry;

NameOrder::NameOrder() : m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void NameOrder::sort(std::vector<Entry> &entries) const
{
    // A sort key costs one pass over a name; then each of the million comparisons that 100,000
    // names take is a comparison of bytes, not another pass of the collator over two names.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const Entry &entry : entries)
        keys.push_back(m_collator.sortKey(entry.name));
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Entry &left = entries[size_t(a)];
        const Entry &right = entries[size_t(b)];
        if (left.folder != right.folder)
            return left.folder;
        const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
        return compared != 0 ? compared < 0 : left.name < right.name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const int at : order) {
        sorted.push_back(std::move(entries[size_t(at)]));
        sorted.back().nameRank = int(sorted.size() - 1);
    }
    entries = std::move(sorted);
}
