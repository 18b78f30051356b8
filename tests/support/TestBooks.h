#pragma once

#include "catalogue/Book.h"

// A book's text cell by column (Title, Author(s), Medium, read key, Gist), as the table's cell(row, column)
// reads a row's; other columns have none.
inline const QString& bookCell(const Book& book, int column)
{
    static const QString none;
    switch (column) {
    case TitleColumn:
        return book.title;
    case AuthorsColumn:
        return book.authors;
    case MediumColumn:
        return book.medium;
    case ReadKeyColumn:
        return book.readKey;
    case GistColumn:
        return book.gist;
    default:
        return none;
    }
}

// A book row with its read key in step with its read box.
inline Book makeBook(const QString& title, const QString& authors, const QString& medium = {},
                     bool read = false, const QString& gist = {})
{
    Book b;
    b.title = title;
    b.authors = authors;
    b.medium = medium;
    b.setRead(read);
    b.gist = gist;
    return b;
}
