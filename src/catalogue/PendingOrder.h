#pragma once

#include "catalogue/BookTable.h"
#include "catalogue/KeySorter.h"
#include "catalogue/SortKeys.h"

#include <cstdint>
#include <utility>
#include <vector>

// The order that a heading sort builds before any row moves: position i of the table is to hold row
// order()[i]. It also knows the runs, the stretches of rows equal in every key sorted so far.
class PendingOrder
{
public:
    // room holds an entry of the sorter per row, and room for the rows themselves: the memory that the
    // passes and the move work in.
    PendingOrder(size_t rows, void* room);

    // The single-column sort of the whole table, which forms the runs of its key.
    void sortOn(const SortColumn& key, int direction);
    // The regroup pass: every run of two or more rows is ordered by the tie column, and the runs are
    // narrowed to the rows that agree on it as well.
    void SortWithinRuns(const SortColumn& tie, int direction);
    // The same two passes on a column whose places an earlier sort learnt (SortRanks): ranks[row] is the
    // row's place among count, and no text is read.
    void sortOnRanks(const std::uint32_t* ranks, std::uint32_t count, int direction);
    void sortWithinRunsOnRanks(const std::uint32_t* ranks, std::uint32_t count, int direction);
    // After sortOn: each position's place among the key's texts, in the order the rows are to stand, and
    // how many places there are. Later passes reorder only within runs, which share a place.
    std::vector<std::uint32_t> placesOfRuns(int direction, std::uint32_t& count) const;
    // Moves every row once to its place. A row that a regroup pass reordered has its box set from its
    // read key, as the scratch table's way back does.
    void applyTo(BookTable& rows);
    // The order, handed over: position i holds row order[i].
    std::vector<std::uint32_t> takeOrder() { return std::move(m_order); }
    // Which positions' rows a regroup pass reordered (what applyTo sets the box of), handed over.
    std::vector<std::uint8_t> takeRegrouped() { return std::move(m_regrouped); }

private:
    // Each position's row's place in the sort's direction, in the room's first numbers.
    std::uint32_t* placesInOrder(const std::uint32_t* ranks, std::uint32_t count, int direction);

    std::vector<std::uint32_t> m_order;
    std::vector<std::uint8_t> m_runStarts;
    std::vector<std::uint8_t> m_regrouped;
    void* m_room;
};
