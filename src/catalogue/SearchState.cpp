#include "catalogue/SearchState.h"

#include "catalogue/BookModel.h"

bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column)
{
    if (!state.SearchActive || state.SearchText.isEmpty() || row < 0 || row >= model.rowCount()) {
        return false;
    }
    // One cell at a time a plain search is quicker than preparing a matcher.
    const QString* cell = searchedCell(model.book(row), column);
    return cell && cell->contains(state.SearchText, searchCase);
}
