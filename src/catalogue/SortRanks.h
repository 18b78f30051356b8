#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What earlier heading sorts learnt of the key columns (Title, Author(s), Medium, read key): for each row,
// its place among the column's texts as the sorts order them (texts that fold alike share a place). A
// later sort orders such a column by these numbers without reading a text. A column's places hold only
// while none of its cells changes and no row is added; the owner forgets them then.
class SortRanks
{
public:
    bool has(int column) const;
    // The places of the rows, in row order, and how many places there are.
    const std::uint32_t* of(int column) const { return m_columns[slot(column)].ranks.data(); }
    std::uint32_t count(int column) const { return m_columns[slot(column)].count; }

    void learn(int column, std::vector<std::uint32_t> ranks, std::uint32_t count);
    void forget(int column);
    void forgetAll();
    // Row i becomes the row that stood at order[i], as BookTable::reorder moves them.
    void reorder(const std::vector<std::uint32_t>& order);
    // Gives back the room kept for the next reorder.
    void releaseSpare();
    // Rows [first, last] are gone; the others keep their places, which still order them.
    void remove(size_t first, size_t last);

private:
    struct Column
    {
        std::vector<std::uint32_t> ranks;
        std::uint32_t count = 0;
        std::vector<std::uint32_t> spare; // room for the next reorder
    };
    // Where a key column's places are kept, or -1 for a column that is no key; of, count and learn take
    // key columns only.
    static int slot(int column);
    static constexpr int columnCount = 4;
    Column m_columns[columnCount];
};
