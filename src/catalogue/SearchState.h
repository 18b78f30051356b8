#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"

#include <QString>
#include <QStringMatcher>
#include <vector>

// The last accepted search; the painter tests every drawn cell against it.
struct SearchState
{
    QString SearchText;
    bool SearchActive = false;
};

// The search rule: the Title and Author(s) cells are searched for the text, ignoring letter case.
inline constexpr Qt::CaseSensitivity searchCase = Qt::CaseInsensitive;
inline constexpr int searchedColumns[] = {TitleColumn, AuthorsColumn};

// Whether the search looks in the column.
inline bool isSearchedColumn(int column)
{
    return column == TitleColumn || column == AuthorsColumn;
}

// The rule prepared once for a scan of many books.
class SearchRule
{
public:
    explicit SearchRule(const QString& text) : m_matcher(text, searchCase) {}

    // Whether any searched cell of the book holds the text.
    bool matches(const BookTable& rows, size_t row) const
    {
        for (const int column : searchedColumns) {
            if (m_matcher.indexIn(rows.cell(row, column)) >= 0) {
                return true;
            }
        }
        return false;
    }

private:
    QStringMatcher m_matcher;
};

// The first row, from the top, in which the rule finds text; -1 when there is none. A large table is
// searched in parts on worker threads, with the answer a scan from the top would give.
long firstMatchingRow(const QString& text, const BookTable& rows);

class BookModel;

// True when the cell (row, column) is a searched cell that contains the search text.
bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column);
