#include "catalogue/PendingOrder.h"

#include "catalogue/KeySorter.h"
#include "catalogue/TwoThreads.h"

#include <numeric>

PendingOrder::PendingOrder(size_t rows) : m_order(rows), m_runStarts(rows, 0), m_regrouped(rows, 0)
{
    std::iota(m_order.begin(), m_order.end(), std::uint32_t(0));
    if (rows > 0) {
        m_runStarts[0] = 1;
    }
}

void PendingOrder::sortOn(const SortColumn& key, int direction)
{
    KeySorter sorter;
    sorter.sort(m_order.data(), m_order.size(), key, direction, m_runStarts.data());
}

void PendingOrder::SortWithinRuns(const SortColumn& tie, int direction)
{
    const size_t n = m_order.size();
    size_t split = n / 2;
    while (split < n && m_runStarts[split] == 0) {
        ++split;
    }
    // Split, the two halves hold whole runs, each sorted by a sorter of its own that keeps to its
    // thread; else a large run may use a second thread itself.
    const bool twoThreadsInRuns = !splitsOverTwoThreads(n, split);
    KeySorter lower(twoThreadsInRuns);
    KeySorter upper(twoThreadsInRuns);
    onTwoThreads(n, split, [&](size_t first, size_t end) {
        KeySorter& sorter = first == 0 ? lower : upper;
        while (first < end) {
            size_t last = first + 1;
            while (last < end && m_runStarts[last] == 0) {
                ++last;
            }
            if (last - first > 1) {
                sorter.sort(m_order.data() + first, last - first, tie, direction, m_runStarts.data() + first);
                std::fill(m_regrouped.begin() + static_cast<std::ptrdiff_t>(first),
                          m_regrouped.begin() + static_cast<std::ptrdiff_t>(last), std::uint8_t(1));
            }
            first = last;
        }
    });
}

void PendingOrder::applyTo(BookTable& rows)
{
    rows.reorder(m_order);
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_regrouped[i]) {
            rows.setRead(i, readFlagFor(rows.cell(i, ReadKeyColumn)));
        }
    }
}
