#include "catalogue/ColumnSort.h"

#include "catalogue/PendingOrder.h"
#include "catalogue/SortKeys.h"

#include "catalogue/TwoThreads.h"

namespace {
// The keys of a heading's sort, in order.
std::vector<int> keyColumns(SortHeading heading)
{
    switch (heading) {
    case SortHeading::Title:
        return {TitleColumn};
    case SortHeading::Author:
        return {AuthorsColumn, TitleColumn};
    case SortHeading::Medium:
        return {MediumColumn, TitleColumn};
    case SortHeading::Read:
        return {ReadKeyColumn, AuthorsColumn, TitleColumn};
    }
    return {};
}
} // namespace

void sortByHeading(std::vector<Book>& rows, SortState& state, SortHeading heading, int direction)
{
    state.LB2.clear();
    const size_t n = rows.size();
    if (n < 2) {
        return;
    }
    const std::vector<int> columns = keyColumns(heading);
    std::vector<SortColumn> keys;
    for (const int column : columns) {
        keys.emplace_back(rows, column);
    }
    std::vector<Book> placed;
    // The table the rows move into is made beside the reading of the keys, so that its fresh memory
    // is not waited for when the rows move.
    onTwoThreads(n, n / 2, [&](size_t first, size_t end) {
        if (first > 0) {
            placed.resize(n);
        }
        for (SortColumn& k : keys) {
            k.read(first, end);
        }
    });
    if (placed.size() != n) {
        placed.resize(n);
    }
    PendingOrder order(n);
    order.sortOn(keys[0], direction);
    for (size_t k = 1; k < keys.size(); ++k) {
        order.SortWithinRuns(keys[k], direction);
    }
    order.applyTo(rows, placed);
}
