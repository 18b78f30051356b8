#pragma once

#include "catalogue/BookTable.h"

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
std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction);
