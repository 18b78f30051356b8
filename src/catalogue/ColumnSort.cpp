#include "catalogue/ColumnSort.h"

#include "catalogue/PendingOrder.h"
#include "catalogue/SortKeys.h"

void sortByHeading(std::vector<Book>& rows, SortState& state, SortHeading heading, int direction)
{
    state.LB2.clear();
    if (rows.size() < 2) {
        return;
    }
    PendingOrder order(rows.size());
    switch (heading) {
    case SortHeading::Title:
        order.sortOn(readSortColumn(rows, TitleColumn), direction);
        break;
    case SortHeading::Author:
        order.sortOn(readSortColumn(rows, AuthorsColumn), direction);
        order.SortWithinRuns(readSortColumn(rows, TitleColumn), direction);
        break;
    case SortHeading::Medium:
        order.sortOn(readSortColumn(rows, MediumColumn), direction);
        order.SortWithinRuns(readSortColumn(rows, TitleColumn), direction);
        break;
    case SortHeading::Read:
        order.sortOn(readSortColumn(rows, ReadKeyColumn), direction);
        order.SortWithinRuns(readSortColumn(rows, AuthorsColumn), direction);
        order.SortWithinRuns(readSortColumn(rows, TitleColumn), direction);
        break;
    }
    order.applyTo(rows);
}
