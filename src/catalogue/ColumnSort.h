#pragma once

#include "catalogue/BookTable.h"
#include "catalogue/SortRanks.h"
#include "catalogue/SortScratch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class PendingOrder;

enum class SortHeading
{
    Title,
    Author,
    Medium,
    Read
};

constexpr int Ascending = 1;
constexpr int Descending = -1;

// The sort that a click on a heading starts: case ignored, all keys in one direction, rows equal in
// every key in the order they stood. Its regroup passes reorder the runs where they stand, so it needs no
// scratch table (LB2). Returns where each row came from: row i of the sorted table was row order[i].
// It works in the memory of scratch, which it leaves holding room for the next sort of as many rows. With
// ranks, the columns whose places they know are sorted by them, the places of the first key column are
// learnt when they were not known, and all of them move with the rows.
std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction,
                                         SortScratch& scratch, SortRanks* ranks = nullptr);
// The same in memory of its own, given back at the end.
std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction);

// The places of a key column, as SortRanks keeps them: none when they are not known.
struct ColumnPlaces
{
    const std::uint32_t* places = nullptr;
    std::uint32_t count = 0;
};
// A heading sort worked out ahead, from the places of its key columns alone, for the table as it stands:
// what sortByHeading would do to it.
struct PlannedSort
{
    SortHeading heading;
    int direction;
    std::vector<std::uint32_t> order;
    std::vector<std::uint8_t> regrouped;
};
// Works out the heading's sort into order when the places of all its key columns are known; false when
// one is not, or when stop was set between two of its passes.
bool planHeadingSort(PendingOrder& order, SortHeading heading, int direction,
                     const std::function<ColumnPlaces(int)>& placesOf, const std::atomic<bool>* stop);
// Does a planned sort to the rows it was planned for, as sortByHeading would, and returns its order.
std::vector<std::uint32_t> applyPlannedSort(BookTable& rows, PlannedSort plan, SortScratch& scratch,
                                            SortRanks& ranks);
