#pragma once

#include "catalogue/Book.h"

#include <QString>
#include <QStringMatcher>

// The last accepted search; the painter tests every drawn cell against it.
struct SearchState
{
    QString SearchText;
    bool SearchActive = false;
};

// The search rule: the Title and Author(s) cells are searched for the text, ignoring letter case.
class SearchRule
{
public:
    explicit SearchRule(const QString& text) : m_matcher(text, Qt::CaseInsensitive) {}

    static bool searches(int column) { return column == TitleColumn || column == AuthorsColumn; }
    // Whether the cell in column is searched and holds the text.
    bool matches(const Book& book, int column) const;
    // Whether any searched cell of the book holds the text.
    bool matches(const Book& book) const;

private:
    QStringMatcher m_matcher;
};

class BookModel;

// True when the cell (row, column) is a Title or Author(s) cell that contains the search text.
bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column);
