#pragma once

#include "print/PrintOp.h"

#include <QString>

struct Book;

// The four texts of one book as the list of books prints them.
struct PrintedRow
{
    QString title;
    QString authors;
    QString medium;
    QString read;

    bool operator==(const PrintedRow&) const = default;
};

// The first count characters of text; a character is a code point, so a surrogate pair is never split.
QString firstCharacters(const QString& text, int count);

// Title cut to 35 characters, author(s) to 25, medium to 10, and "Yes" or "No" from the read box.
PrintedRow printedRow(const Book& book);

// The drawing operations of a list-of-books report: header block, rows 15 points apart from y 65,
// a new page after every 42nd row, and the page number and time stamp at the foot of each page.
PrintOps layoutBookList(const QString& reportTitle, const QList<PrintedRow>& rows, const QString& timeStamp);
