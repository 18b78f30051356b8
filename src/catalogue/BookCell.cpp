#include "catalogue/BookCell.h"

namespace {
const QString emptyText;
}

const QString& bookCell(const Book& book, int column)
{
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
        return emptyText;
    }
}
