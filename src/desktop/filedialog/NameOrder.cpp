#include "NameOrder.h"

#include <QLocale>
#include <QThread>

#include <algorithm>
#include <numeric>
#include <thread>

using Entry = FolderListing::Entry;

namespace {

// Below this many names one thread sorts them sooner than several can be started.
constexpr size_t namesForOneThread = 4096;

} // namespace

NameOrder::NameOrder() : m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void NameOrder::sort(std::vector<Entry> &entries) const
{
    // A sort key costs one pass over a name; then each of the million comparisons that 100,000
    // names take is a comparison of bytes, not another pass of the collator over two names. The
    // keys are made and put in order in parts, each on a thread of its own with its own collator,
    // and the parts merged.
    const size_t count = entries.size();
    const size_t parts = count < namesForOneThread ? 1 : size_t(std::clamp(QThread::idealThreadCount(), 1, 4));
    const size_t partSize = (count + parts - 1) / std::max<size_t>(parts, 1);
    std::vector<std::vector<QCollatorSortKey>> keys(parts);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](int a, int b) {
        const Entry &left = entries[size_t(a)];
        const Entry &right = entries[size_t(b)];
        if (left.folder != right.folder)
            return left.folder;
        const int compared = keys[size_t(a) / partSize][size_t(a) % partSize].compare(keys[size_t(b) / partSize][size_t(b) % partSize]);
        return compared != 0 ? compared < 0 : left.name < right.name;
    };
    const auto sortPart = [&](size_t part) {
        const size_t from = part * partSize;
        const size_t to = std::min(count, from + partSize);
        const NameOrder own;
        keys[part].reserve(to - from);
        for (size_t at = from; at < to; ++at)
            keys[part].push_back(own.m_collator.sortKey(entries[at].name));
        std::sort(order.begin() + qsizetype(from), order.begin() + qsizetype(to), before);
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part)
        helpers.emplace_back(sortPart, part);
    if (count > 0)
        sortPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (size_t merged = partSize; merged < count; merged += partSize)
        std::inplace_merge(order.begin(), order.begin() + qsizetype(merged),
                           order.begin() + qsizetype(std::min(count, merged + partSize)), before);
    putInOrder(entries, order);
}

void NameOrder::putInOrder(std::vector<Entry> &entries, const std::vector<int> &order)
{
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const int at : order) {
        sorted.push_back(std::move(entries[size_t(at)]));
        sorted.back().nameRank = int(sorted.size() - 1);
    }
    entries = std::move(sorted);
}
