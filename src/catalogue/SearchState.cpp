#include "catalogue/SearchState.h"

#include "catalogue/BookModel.h"

bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column)
{
    if (!state.SearchActive || state.SearchText.isEmpty() || row < 0 || row >= model.rowCount()) {
        return false;
    }
    const Book& book = model.book(row);
    if (column == TitleColumn) {
        return book.title.contains(state.SearchText, Qt::CaseInsensitive);
    }
    if (column == AuthorsColumn) {
        return book.authors.contains(state.SearchText, Qt::CaseInsensitive);
    }
    return false;
}
