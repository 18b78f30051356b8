#include "catalogue/PendingOrder.h"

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
    m_sorter.sort(m_order.data(), m_order.size(), key, direction, m_runStarts.data());
}

void PendingOrder::SortWithinRuns(const SortColumn& tie, int direction)
{
    const size_t n = m_order.size();
    size_t split = n / 2;
    while (split < n && m_runStarts[split] == 0) {
        ++split;
    }
    // The two halves hold whole runs, each sorted by a sorter of its own.
    KeySorter upper;
    onTwoThreads(n, split, [&](size_t first, size_t end) {
        KeySorter& sorter = first == 0 ? m_sorter : upper;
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
    // The rows are gathered in their new order: the reads are independent of each other, so many
    // are under way at once (on two threads, each filling half of the new table), where following
    // the cycles of the order in place waits for one row at a time.
    const size_t n = m_order.size();
    onTwoThreads(n, n / 2, [&](size_t first, size_t end) {
        constexpr size_t ahead = 16;
        for (size_t i = first; i < end; ++i) {
            if (i + ahead < end) {
                prefetchBook(&rows[m_order[i + ahead]]);
            }
            Book& b = placed[i];
            b = std::move(rows[m_order[i]]);
            if (m_regrouped[i]) {
                b.setRead(readFlagFor(b.readKey));
            }
        }
    });
    rows.swap(placed);
}
