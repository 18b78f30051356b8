#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"

#include <QString>
#include <QStringMatcher>
#include <functional>
#include <string>
#include <string_view>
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
    explicit SearchRule(const QString& text);

    const QString& text() const { return m_text; }
    // Whether the cell (the table's UTF-8) holds the text, letters compared without regard to case. A
    // rule is used on one thread at a time.
    bool holds(std::string_view cell) const;
    // Whether any searched cell of the row holds the text.
    bool matches(const BookTable& rows, size_t row) const;

private:
    QString m_text;
    QStringMatcher m_matcher;
    std::string m_asciiLower; // the text in lower case when all of it is ASCII; else empty
    mutable std::u16string m_units;
};

// The first row, from the top, in which the rule finds text; -1 when there is none. A large table is
// searched in parts on worker threads, with the answer a scan from the top would give.
long firstMatchingRow(const QString& text, const BookTable& rows);

// What a save followed by a search of the rows saved found.
struct SavedSearch
{
    bool saved = false;
    long firstRow = -1; // as firstMatchingRow
};

// Runs save, which writes rows and leaves them as they are, and finds the first row that holds text. The
// rows are searched while save writes them; nothing else may change them until both are done.
SavedSearch saveThenFind(const BookTable& rows, const QString& text, const std::function<bool()>& save);

class BookModel;

// True when the cell (row, column) is a searched cell that contains the search text.
bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column);
