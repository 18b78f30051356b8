#pragma once

#include <QString>

// One row of the catalogue table.
struct Book
{
    QString title;
    QString authors;
    QString medium;
    bool read = false;
    QString readKey = QStringLiteral("0"); // "1" when read is set, "0" when clear
    QString gist;

    void setRead(bool value)
    {
        read = value;
        readKey = value ? QStringLiteral("1") : QStringLiteral("0");
    }
    bool operator==(const Book&) const = default;
};

// Columns of the table, in cell order.
enum BookColumn
{
    TitleColumn = 0,
    AuthorsColumn = 1,
    MediumColumn = 2,
    ReadColumn = 3,
    ReadKeyColumn = 4,
    GistColumn = 5,
    BookColumnCount = 6
};

// A TAB or a line break has no form in the file: each becomes one blank when text is stored in a cell.
QString cellText(const QString& text);
