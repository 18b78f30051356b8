#pragma once

#include "catalogue/Book.h"

#include <array>
#include <vector>

// The scratch table of the regroup pass: title, author(s), medium, read key, gist.
using ScratchRow = std::array<QString, 5>;

enum ScratchColumn
{
    ScratchTitle = 0,
    ScratchAuthors = 1,
    ScratchMedium = 2,
    ScratchReadKey = 3,
    ScratchGist = 4
};

// The regroup parameters and the scratch table; empty between sorts.
struct SortState
{
    std::vector<ScratchRow> LB2;
    std::vector<int> keyColumns;
    int tieColumn = ScratchTitle;
    int direction = 1;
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

const QString& bookCell(const Book& book, int column);

// The single-column sort of the table: case ignored, stable, all keys in one direction.
void sortByColumn(std::vector<Book>& rows, int column, int direction);

void CopyRunToLB2(std::vector<Book>& rows, SortState& state, size_t f, size_t m);
void CopyLB2ToRun(std::vector<Book>& rows, SortState& state, size_t f, size_t m);
// Reorders every run of rows equal in all keyColumns by the scratch column tieColumn.
void SortWithinRuns(std::vector<Book>& rows, SortState& state, const std::vector<int>& keyColumns,
                    int tieColumn, int direction);

// The sort that a click on a heading starts.
void sortByHeading(std::vector<Book>& rows, SortState& state, SortHeading heading, int direction);
