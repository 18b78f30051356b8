#pragma once

#include <QChar>
#include <QStringView>
#include <optional>
#include <vector>

// What a column of another program's export holds, by the name in its header row.
enum class ExportColumn
{
    Ignored,
    Title,
    Author, // one or more names; several in one cell separated by ";"
    Medium,
    Read,        // true, yes, x, 1, a check mark, or their opposites
    Shelf,       // read when the shelf is "read"
    DateRead,    // read when it holds a date
    Collections, // read when one of its comma-separated collections is "Read" or "Read but unowned"
    Gist
};

struct ExportLayout
{
    QChar delimiter;
    std::vector<ExportColumn> columns; // one per header cell, in file order
    // The header Quirebook itself writes: its cells are taken back exactly as they were written.
    bool ownExport = false;
};

// The column a header cell names: letter case, surrounding blanks and runs of blanks inside do not count.
ExportColumn exportColumnNamed(QStringView name);

// The layout of text whose first record is a header row naming at least a title column, with the
// delimiter (comma, semicolon or TAB) that makes the most of its cells known columns; nothing for text
// that does not start with one. A first line holding a cell that is just "0" or "1" is a book of a list
// file, never a header.
std::optional<ExportLayout> recogniseExportHeader(QStringView text);
