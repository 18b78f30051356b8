#pragma once

#include "catalogue/Book.h"

// A row's text cell by column (Title, Author(s), Medium, read key, Gist); other columns have no text.
const QString& bookCell(const Book& book, int column);
