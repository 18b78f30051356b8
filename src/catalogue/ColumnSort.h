#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"

#include <array>
#include <vector>

// The scratch table of the regroup pass: title, author(s), medium, read key, gist.
using ScratchRow = std::array<QString, 5>;

// The sort's shared state. The regroup pass reorders each run where it stands instead of copying it
// through the scratch table, so LB2 is empty before, during and after every sort.
struct SortState
{
    std::vector<ScratchRow> LB2;
};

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
// every key in the order they stood.
void sortByHeading(BookTable& rows, SortState& state, SortHeading heading, int direction);
// The same for rows kept as books.
void sortByHeading(std::vector<Book>& rows, SortState& state, SortHeading heading, int direction);
