#pragma once

#include "catalogue/BookTable.h"

#include <string_view>

// The books of list text in 8-bit form: whole lines (the last one may lack its line end), each field read
// as UTF-8 when it is valid UTF-8 and as Windows-1252 when it is not, a NUL as a blank. Line ends LF, CRLF or
// CR; empty lines are skipped. A line end split between two texts makes an empty line, so texts cut after a
// line end read together exactly as their concatenation does. The rows' texts are one block of the table.
BookTable readListLines(std::string_view text);
