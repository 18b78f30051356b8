#include "catalogue/ColumnSort.h"

#include "catalogue/BulkWork.h"
#include "catalogue/PendingOrder.h"
#include "catalogue/SortKeys.h"

#include <algorithm>
#include <malloc.h>
#include <memory>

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

std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction)
{
    const size_t n = rows.size();
    if (n < 2) {
        return std::vector<std::uint32_t>(n, 0);
    }
    const std::vector<int> columns = keyColumns(heading);
    std::vector<std::unique_ptr<SortColumn>> keys;
    for (const int column : columns) {
        keys.push_back(std::make_unique<SortColumn>(rows, column));
    }
    // A row's texts lie together: its keys are read a few hundred rows at a time, each column in turn,
    // so that a later column finds the row's texts still in the cache.
    onEqualParts(n, [&](size_t first, size_t end) {
        constexpr size_t rowsAtOnce = 256;
        for (size_t from = first; from < end; from += rowsAtOnce) {
            for (const auto& k : keys) {
                k->read(from, std::min(end, from + rowsAtOnce));
            }
        }
    });
    // Each column's keys are let go once its pass is done.
    PendingOrder order(n);
    order.sortOn(*keys[0], direction);
    keys[0].reset();
    for (size_t k = 1; k < keys.size(); ++k) {
        order.SortWithinRuns(*keys[k], direction);
        keys[k].reset();
    }
    order.applyTo(rows);
    std::vector<std::uint32_t> moved = order.takeOrder();
    // The sort's arrays of the heap (its large ones are given back as they are freed) are free now; the
    // heap keeps freed pages in its arenas, which grew with every sort of a large table, unless told. A
    // few milliseconds at a million rows; a small table leaves little to give back.
    constexpr size_t worthTrimming = 65536;
    if (n >= worthTrimming) {
        malloc_trim(0);
    }
    return moved;
}
