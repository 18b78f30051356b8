#include "catalogue/SortRanks.h"

#include "catalogue/Book.h"
#include "catalogue/BulkWork.h"

int SortRanks::slot(int column)
{
    switch (column) {
    case TitleColumn:
        return 0;
    case AuthorsColumn:
        return 1;
    case MediumColumn:
        return 2;
    case ReadKeyColumn:
        return 3;
    default:
        return -1; // no key column
    }
}

bool SortRanks::has(int column) const
{
    const int s = slot(column);
    return s >= 0 && !m_columns[s].ranks.empty();
}

void SortRanks::learn(int column, std::vector<std::uint32_t> ranks, std::uint32_t count)
{
    Column& c = m_columns[slot(column)];
    c.ranks = std::move(ranks);
    c.count = count;
}

void SortRanks::forget(int column)
{
    if (const int s = slot(column); s >= 0) {
        m_columns[s] = Column{};
    }
}

void SortRanks::forgetAll()
{
    for (Column& c : m_columns) {
        c = Column{};
    }
}

void SortRanks::reorder(const std::vector<std::uint32_t>& order)
{
    std::vector<Column*> known;
    for (Column& c : m_columns) {
        if (!c.ranks.empty()) {
            known.push_back(&c);
            // The places of the sort before are the memory of these, already the system's.
            c.spare.resize(order.size());
        }
    }
    if (known.empty()) {
        return;
    }
    onEqualParts(order.size(), [&](size_t first, size_t end) {
        for (Column* c : known) {
            const std::uint32_t* const from = c->ranks.data();
            std::uint32_t* const to = c->spare.data();
            for (size_t i = first; i < end; ++i) {
                to[i] = from[order[i]];
            }
        }
    });
    for (Column* c : known) {
        c->ranks.swap(c->spare);
    }
}

void SortRanks::releaseSpare()
{
    for (Column& c : m_columns) {
        c.spare = {};
    }
}

void SortRanks::remove(size_t first, size_t last)
{
    for (Column& c : m_columns) {
        if (last < c.ranks.size()) {
            c.ranks.erase(c.ranks.begin() + static_cast<std::ptrdiff_t>(first),
                          c.ranks.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        } else {
            c = Column{};
        }
    }
}
