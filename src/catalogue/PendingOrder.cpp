#include "catalogue/PendingOrder.h"

#include "catalogue/BulkWork.h"
#include "catalogue/ColumnSort.h"
#include "catalogue/KeySorter.h"

#include <algorithm>
#include <numeric>

namespace {
// Orders rows[0, count) by keys[0, count), a key for each row, keeping the order of rows with equal keys,
// all keys below limit: by insertion for a few rows, else by digits of 11 bits from the lowest up. room
// holds 2 x count numbers; keys is left in the rows' new order.
void sortByKeys(std::uint32_t* rows, std::uint32_t* keys, size_t count, std::uint32_t limit,
                std::uint32_t* room)
{
    if (count < 48) {
        for (size_t i = 1; i < count; ++i) {
            const std::uint32_t key = keys[i];
            const std::uint32_t row = rows[i];
            size_t j = i;
            for (; j > 0 && keys[j - 1] > key; --j) {
                keys[j] = keys[j - 1];
                rows[j] = rows[j - 1];
            }
            keys[j] = key;
            rows[j] = row;
        }
        return;
    }
    constexpr int digitBits = 11;
    constexpr std::uint32_t digits = 1u << digitBits;
    std::uint32_t* fromKeys = keys;
    std::uint32_t* fromRows = rows;
    std::uint32_t* toKeys = room;
    std::uint32_t* toRows = room + count;
    for (int shift = 0; shift < 32 && (limit - 1) >> shift != 0; shift += digitBits) {
        std::vector<size_t> starts(digits + 1, 0);
        for (size_t i = 0; i < count; ++i) {
            ++starts[((fromKeys[i] >> shift) & (digits - 1)) + 1];
        }
        if (starts[((fromKeys[0] >> shift) & (digits - 1)) + 1] == count) {
            continue; // one digit for all: nothing moves
        }
        for (std::uint32_t d = 0; d < digits; ++d) {
            starts[d + 1] += starts[d];
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t at = starts[(fromKeys[i] >> shift) & (digits - 1)]++;
            toKeys[at] = fromKeys[i];
            toRows[at] = fromRows[i];
        }
        std::swap(fromKeys, toKeys);
        std::swap(fromRows, toRows);
    }
    if (fromRows != rows) {
        std::copy(fromRows, fromRows + count, rows);
        std::copy(fromKeys, fromKeys + count, keys);
    }
}

std::uint32_t directedPlace(std::uint32_t rank, std::uint32_t count, int direction)
{
    return direction == Ascending ? rank : count - 1 - rank;
}
} // namespace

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

std::uint32_t* PendingOrder::placesInOrder(const std::uint32_t* ranks, std::uint32_t count, int direction)
{
    auto* const keys = static_cast<std::uint32_t*>(m_room);
    onEqualParts(m_order.size(), [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            keys[i] = directedPlace(ranks[m_order[i]], count, direction);
        }
    });
    return keys;
}

void PendingOrder::sortOnRanks(const std::uint32_t* ranks, std::uint32_t count, int direction)
{
    const size_t n = m_order.size();
    std::uint32_t* const keys = placesInOrder(ranks, count, direction);
    sortByKeys(m_order.data(), keys, n, count, keys + n);
    for (size_t i = 1; i < n; ++i) {
        m_runStarts[i] = keys[i] != keys[i - 1] ? 1 : 0;
    }
}

void PendingOrder::sortWithinRunsOnRanks(const std::uint32_t* ranks, std::uint32_t count, int direction)
{
    const size_t n = m_order.size();
    std::uint32_t* const keys = placesInOrder(ranks, count, direction);
    // The runs in parts on threads, each part split where a run starts; each run is sorted in its own
    // stretch of the keys, with twice its part's stretch past all of the keys to work in.
    const size_t parts = threadPartsFor(n);
    std::vector<size_t> bounds{0};
    for (size_t k = 1; k < parts; ++k) {
        size_t split = std::max(bounds.back() + 1, n / parts * k);
        while (split < n && m_runStarts[split] == 0) {
            ++split;
        }
        if (split < n) {
            bounds.push_back(split);
        }
    }
    bounds.push_back(n);
    std::uint32_t* const work = keys + n;
    onThreadParts(bounds, [&](size_t first, size_t end) {
        std::uint32_t* const partWork = work + 2 * first;
        while (first < end) {
            size_t last = first + 1;
            while (last < end && m_runStarts[last] == 0) {
                ++last;
            }
            if (last - first > 1) {
                sortByKeys(m_order.data() + first, keys + first, last - first, count, partWork);
                for (size_t i = first + 1; i < last; ++i) {
                    m_runStarts[i] = keys[i] != keys[i - 1] ? 1 : 0;
                }
                std::fill(m_regrouped.begin() + static_cast<std::ptrdiff_t>(first),
                          m_regrouped.begin() + static_cast<std::ptrdiff_t>(last), std::uint8_t(1));
            }
            first = last;
        }
    });
}

std::vector<std::uint32_t> PendingOrder::placesOfRuns(int direction, std::uint32_t& count) const
{
    const size_t n = m_order.size();
    std::vector<std::uint32_t> places(n);
    std::uint32_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        run += m_runStarts[i];
        places[i] = run - 1;
    }
    count = run;
    if (direction != Ascending) {
        for (std::uint32_t& p : places) {
            p = count - 1 - p;
        }
    }
    return places;
}
