#include "catalogue/SearchState.h"

#include "catalogue/BookModel.h"

bool SearchRule::matches(const Book& book, int column) const
{
    if (column == TitleColumn) {
        return m_matcher.indexIn(book.title) >= 0;
    }
    if (column == AuthorsColumn) {
        return m_matcher.indexIn(book.authors) >= 0;
    }
    return false;
}

bool SearchRule::matches(const Book& book) const
{
    return matches(book, TitleColumn) || matches(book, AuthorsColumn);
}

bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column)
{
    if (!state.SearchActive || state.SearchText.isEmpty() || !SearchRule::searches(column) || row < 0 ||
        row >= model.rowCount()) {
        return false;
    }
    return SearchRule(state.SearchText).matches(model.book(row), column);
}
