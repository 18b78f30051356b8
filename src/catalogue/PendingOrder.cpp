#include "catalogue/PendingOrder.h"

#include "catalogue/KeySorter.h"
#include "catalogue/TwoThreads.h"

#include <numeric>

namespace {
void prefetchBook(const Book* book)
{
    const char* p = reinterpret_cast<const char*>(book);
    for (size_t at = 0; at < sizeof(Book); at += 64) {
        __builtin_prefetch(p + at);
    }
}

// Puts items[order[i]] at items[i] by moving them along the cycles of the order, which it uses up;
// placed(i, item) is called as each place receives its item.
template <typename Placed>
void moveAlongCycles(std::vector<Book>& items, std::vector<std::uint32_t>& order, Placed placed)
{
    constexpr std::uint32_t done = UINT32_MAX;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == done) {
            continue;
        }
        if (order[start] == start) {
            order[start] = done;
            placed(start, items[start]);
            continue;
        }
        Book held = std::move(items[start]);
        size_t hole = start;
        // A probe runs a few steps ahead along the cycle and asks for the items that will be moved.
        size_t probe = start;
        for (int k = 0; k < 4; ++k) {
            probe = order[probe];
            prefetchBook(&items[probe]);
        }
        for (;;) {
            const size_t from = order[hole];
            order[hole] = done;
            if (probe != start && order[probe] != done) {
                probe = order[probe];
                prefetchBook(&items[probe]);
            }
            Book& to = items[hole];
            to = from == start ? std::move(held) : std::move(items[from]);
            placed(hole, to);
            if (from == start) {
                break;
            }
            hole = from;
        }
    }
}
} // namespace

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

void PendingOrder::applyTo(std::vector<Book>& rows, std::vector<Book>& placed)
{
    const auto rebuildBox = [this](size_t at, Book& b) {
        if (m_regrouped[at]) {
            b.setRead(readFlagFor(b.readKey));
        }
    };
    const size_t n = m_order.size();
    if (placed.size() != n) {
        moveAlongCycles(rows, m_order, rebuildBox);
        return;
    }
    // The rows are gathered in their new order: the reads are independent of each other, so many
    // are under way at once (on two threads, each filling half of the new table), where following
    // the cycles of the order waits for one row at a time.
    onTwoThreads(n, n / 2, [&](size_t first, size_t end) {
        constexpr size_t ahead = 16;
        for (size_t i = first; i < end; ++i) {
            if (i + ahead < end) {
                prefetchBook(&rows[m_order[i + ahead]]);
            }
            placed[i] = std::move(rows[m_order[i]]);
            rebuildBox(i, placed[i]);
        }
    });
    rows.swap(placed);
}
