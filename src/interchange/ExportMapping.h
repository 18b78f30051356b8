#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"
#include "interchange/ExportLayout.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>
#include <vector>

// One record of an export as a book. Each cell used is decoded on its own: UTF-8 when it is valid UTF-8,
// otherwise Windows-1252, so that a stray 8-bit byte in one cell leaves the others as they are. The
// authors of every author column are joined with ", ", the first medium is kept, the book is read when
// any read column says so, and the gists are joined with a blank, HTML in them turned to plain text. Line
// breaks and TABs in a cell become blanks, and blanks around a cell's text are dropped (the program's own
// export keeps its cells exactly). Nothing for a record whose cells are all blank.
std::optional<Book> bookFromRecord(const ExportLayout& layout, const std::vector<std::string_view>& cells);

// The book of the record, as bookFromRecord makes it, appended to books; false for a blank record. Cells that
// need no more than decoding are decoded straight into the table. tabsOrBreaks false: no cell holds a TAB,
// a line break or a NUL.
bool appendBookOfRecord(BookTable& books, const ExportLayout& layout,
                        const std::vector<std::string_view>& cells, bool tabsOrBreaks = true);

// Whether a read column's text says read: true, yes, y, x, 1 or a check mark, or yes or true in German,
// French, Spanish, Italian or Dutch (wahr, ja, vrai, oui, verdadero, sí, vero, waar...), in any letter case.
bool readCellSaysRead(QStringView cell);

// "Last, First" as "First Last"; a name with no comma or more than one is kept as it is.
QString firstNameFirst(QStringView name);
