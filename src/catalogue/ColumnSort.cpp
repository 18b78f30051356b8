#include "catalogue/ColumnSort.h"

#include "catalogue/KeySorter.h"
#include "catalogue/PendingOrder.h"
#include "catalogue/SortKeys.h"

#include <algorithm>
#include <malloc.h>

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

// The sort's arrays of the heap (its large ones are given back as they are freed) are free now; the heap
// keeps freed pages in its arenas, which grew with every sort of a large table, unless told. A few
// milliseconds at a million rows; a small table leaves little to give back.
void trimAfterSorting(size_t rows)
{
    constexpr size_t worthTrimming = 65536;
    if (rows >= worthTrimming) {
        malloc_trim(0);
    }
}
} // namespace

std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction,
                                         SortScratch& scratch, SortRanks* ranks)
{
    const size_t n = rows.size();
    if (n < 2) {
        return std::vector<std::uint32_t>(n, 0);
    }
    // One sorter's entry per row, and then the rows in their new places: the sort's largest memory.
    void* const room = scratch.room(n * std::max(sizeof(KeySorterEntry), BookTable::rowBytes));
    const std::vector<int> columns = keyColumns(heading);
    PendingOrder order(n, room);
    const auto known = [&](int column) { return ranks && ranks->has(column); };
    std::vector<std::uint32_t> learnt;
    std::uint32_t learntCount = 0;
    if (known(columns[0])) {
        order.sortOnRanks(ranks->of(columns[0]), ranks->count(columns[0]), direction);
    } else {
        order.sortOn(SortColumn(rows, columns[0]), direction);
        if (ranks) {
            learnt = order.placesOfRuns(direction, learntCount);
        }
    }
    for (size_t k = 1; k < columns.size(); ++k) {
        if (known(columns[k])) {
            order.sortWithinRunsOnRanks(ranks->of(columns[k]), ranks->count(columns[k]), direction);
        } else {
            order.SortWithinRuns(SortColumn(rows, columns[k]), direction);
        }
    }
    order.applyTo(rows);
    std::vector<std::uint32_t> moved = order.takeOrder();
    if (ranks) {
        ranks->reorder(moved);
        if (!learnt.empty()) {
            ranks->learn(columns[0], std::move(learnt), learntCount);
        }
    }
    trimAfterSorting(n);
    return moved;
}

bool planHeadingSort(PendingOrder& order, SortHeading heading, int direction,
                     const std::function<ColumnPlaces(int)>& placesOf, const std::atomic<bool>* stop)
{
    const std::vector<int> columns = keyColumns(heading);
    std::vector<ColumnPlaces> places;
    for (const int column : columns) {
        places.push_back(placesOf(column));
        if (!places.back().places) {
            return false;
        }
    }
    order.sortOnRanks(places[0].places, places[0].count, direction);
    for (size_t k = 1; k < places.size(); ++k) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            return false;
        }
        order.sortWithinRunsOnRanks(places[k].places, places[k].count, direction);
    }
    return !(stop && stop->load(std::memory_order_relaxed));
}

std::vector<std::uint32_t> applyPlannedSort(BookTable& rows, PlannedSort plan, SortScratch& scratch,
                                            SortRanks& ranks)
{
    const size_t n = rows.size();
    rows.reorder(plan.order, plan.regrouped.data(), scratch.room(n * BookTable::rowBytes));
    ranks.reorder(plan.order);
    trimAfterSorting(n);
    return std::move(plan.order);
}

std::vector<std::uint32_t> sortByHeading(BookTable& rows, SortHeading heading, int direction)
{
    SortScratch scratch;
    return sortByHeading(rows, heading, direction, scratch, nullptr);
}
