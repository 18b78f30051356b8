#include "catalogue/PendingOrder.h"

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
    size_t first = 0;
    while (first < n) {
        size_t end = first + 1;
        while (end < n && m_runStarts[end] == 0) {
            ++end;
        }
        if (end - first > 1) {
            m_sorter.sort(m_order.data() + first, end - first, tie, direction, m_runStarts.data() + first);
            std::fill(m_regrouped.begin() + static_cast<std::ptrdiff_t>(first),
                      m_regrouped.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t(1));
        }
        first = end;
    }
}

void PendingOrder::applyTo(std::vector<Book>& rows)
{
    // The rows are gathered into a new table in their new order: the reads are independent of each
    // other, so many can be under way at once, where following the cycles of the order in place
    // waits for one row at a time.
    const size_t n = m_order.size();
    std::vector<Book> sorted;
    sorted.reserve(n);
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + ahead < n) {
            prefetchBook(&rows[m_order[i + ahead]]);
        }
        Book& b = sorted.emplace_back(std::move(rows[m_order[i]]));
        if (m_regrouped[i]) {
            b.setRead(readFlagFor(b.readKey));
        }
    }
    rows.swap(sorted);
}
