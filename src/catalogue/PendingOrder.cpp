#include "catalogue/PendingOrder.h"

#include "catalogue/BulkWork.h"
#include "catalogue/KeySorter.h"

#include <algorithm>
#include <numeric>

PendingOrder::PendingOrder(size_t rows, void* room)
    : m_order(rows), m_runStarts(rows, 0), m_regrouped(rows, 0), m_room(room)
{
    std::iota(m_order.begin(), m_order.end(), std::uint32_t(0));
    if (rows > 0) {
        m_runStarts[0] = 1;
    }
}

void PendingOrder::sortOn(const SortColumn& key, int direction)
{
    KeySorter sorter;
    sorter.sort(m_order.data(), m_order.size(), key, direction, m_runStarts.data(),
                static_cast<KeySorterEntry*>(m_room));
}

void PendingOrder::SortWithinRuns(const SortColumn& tie, int direction)
{
    const size_t n = m_order.size();
    const size_t parts = threadPartsFor(n);
    std::vector<size_t> bounds{0};
    for (size_t k = 1; k < parts; ++k) {
        size_t split = n / parts * k;
        while (split < n && m_runStarts[split] == 0) {
            ++split;
        }
        if (split > bounds.back() && split < n) {
            bounds.push_back(split);
        }
    }
    bounds.push_back(n);
    // Split, the parts hold whole runs, each sorted by a sorter of its own that keeps to its thread. A
    // large run is sorted afterwards on its own, by a sorter that uses the threads.
    // When no part holds more than a third of the rows (a column of several media, each with its share),
    // the parts alone keep enough threads busy.
    size_t largestPart = 0;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        largestPart = std::max(largestPart, bounds[k + 1] - bounds[k]);
    }
    const bool allInParts = parts == 1 || largestPart <= n / 3;
    // A run of half a part's share or more is large: on two threads, the two runs of a column of two texts
    // (the read keys) are then each sorted on both, instead of one of them on one thread while the other
    // thread waits for the other run.
    const size_t largeRun = allInParts ? n + 1 : std::max<size_t>(n / (2 * parts), 2);
    std::vector<KeySorter> sorters;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        sorters.emplace_back(false);
    }
    const auto sortRun = [&](KeySorter& sorter, size_t first, size_t last, size_t following) {
        // A run's entries take the room of its own places, which no other run shares.
        sorter.sort(m_order.data() + first, last - first, tie, direction, m_runStarts.data() + first,
                    static_cast<KeySorterEntry*>(m_room) + first, following);
        std::fill(m_regrouped.begin() + static_cast<std::ptrdiff_t>(first),
                  m_regrouped.begin() + static_cast<std::ptrdiff_t>(last), std::uint8_t(1));
    };
    const auto runEnd = [&](size_t first) {
        size_t last = first + 1;
        while (last < n && m_runStarts[last] == 0) {
            ++last;
        }
        return last;
    };
    onThreadParts(bounds, [&](size_t first, size_t end) {
        KeySorter& sorter = sorters[partStartingAt(bounds, first)];
        while (first < end) {
            const size_t last = runEnd(first);
            if (last - first > 1 && last - first < largeRun) {
                sortRun(sorter, first, last, end - last);
            }
            first = last;
        }
    });
    if (!allInParts) {
        KeySorter sorter;
        for (size_t first = 0; first < n;) {
            const size_t last = runEnd(first);
            if (last - first >= largeRun) {
                sortRun(sorter, first, last, 0);
            }
            first = last;
        }
    }
}

void PendingOrder::applyTo(BookTable& rows)
{
    rows.reorder(m_order, m_regrouped.data(), m_room);
}
