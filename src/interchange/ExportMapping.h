#pragma once

#include "catalogue/Book.h"
#include "interchange/ExportHeader.h"

#include <QStringView>
#include <optional>
#include <vector>

// One record of an export as a book: the authors of every author column joined with ", ", the first
// medium, read when any read column says so, the gists joined with a blank. Line breaks and TABs in a cell
// become blanks, and blanks around a cell's text are dropped (the program's own export keeps its cells
// exactly). Nothing for a record whose cells are all empty.
std::optional<Book> bookFromRecord(const ExportLayout& layout, const std::vector<QStringView>& cells);

// Whether a read column's text says read: true, yes, y, x, 1 or a check mark, in any letter case.
bool readCellSaysRead(QStringView cell);
