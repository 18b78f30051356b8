#pragma once

#include <QString>

// The last accepted search; the painter tests every drawn cell against it.
struct SearchState
{
    QString SearchText;
    bool SearchActive = false;
};

class BookModel;

// True when the cell (row, column) is a Title or Author(s) cell that contains the search text.
bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column);
