#pragma once

#include "catalogue/BookTable.h"
#include "catalogue/SortRanks.h"
#include "catalogue/SortScratch.h"

#include <cstdint>
#include <vector>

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
