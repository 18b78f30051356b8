#pragma once

#include <vector>

// The field of a book that a column of an export fills: the choices the import dialog offers above
// each column.
enum class BookField
{
    Nothing,
    Title,
    Authors,
    Medium,
    Read,
    Gist
};

// How a column's cells become its field, where the exporting program writes them its own way.
enum class CellRule
{
    Text,        // the cell as it is; authors separated by ";" or "|"
    LastFirst,   // authors as "Last, First", separated by ";" or "|"
    Ampersands,  // authors separated by " & ", ";" or "|"
    Flag,        // read: a yes or no word in one of the languages known, 1, x or a check mark
    Shelf,       // read when the shelf is "read"
    DateRead,    // read when it holds a date
    Collections, // read when one of its comma-separated collections is "Read" or "Read but unowned"
    Status       // read when the status is "read"
};

struct ColumnUse
{
    BookField field = BookField::Nothing;
    CellRule rule = CellRule::Text;
    bool operator==(const ColumnUse&) const = default;
};

// The plain way a field is read when the user chose it for a column.
inline ColumnUse plainUse(BookField field)
{
    return {field, field == BookField::Read ? CellRule::Flag : CellRule::Text};
}

struct ExportLayout
{
    char delimiter = ',';
    bool header = true;
    std::vector<ColumnUse> columns; // one per column, in file order; a record's further cells are ignored
    // The header Quirebook itself writes: its cells are taken back exactly as they were written.
    bool ownExport = false;

    bool hasTitle() const
    {
        for (const ColumnUse& c : columns) {
            if (c.field == BookField::Title) {
                return true;
            }
        }
        return false;
    }
    bool operator==(const ExportLayout&) const = default;
};
