#pragma once

#include "catalogue/Book.h"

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
