#pragma once

#include "interchange/ExportLayout.h"

#include <string_view>

// What a file picked in File / Open is, told from a sample of its first lines (the text as
// importText gives it):
// - nothing to import: it is empty, a byte-order mark alone, or blanks and line ends;
// - an export: a header row of known column names, or records that need their quotes (a quoted field
//   holding the delimiter, a quote or a line break);
// - an export or a list: lines without TAB that all have the same number (one or more) of commas or of
//   semicolons outside quotes, and nothing else to go by (title-only lines with commas, say);
// - otherwise a list file: TAB-separated book lines, or lines of titles.
struct ImportGuess
{
    enum Kind
    {
        NoBooks,
        ListFile,
        Export,
        ExportOrList
    };
    Kind kind = NoBooks;
    ExportLayout layout; // for an export: the delimiter, whether there is a header, the columns' fields
};

// The sample's first records are read up to this many.
constexpr int sampleRecords = 200;

// whole: the sample is the whole file (otherwise its last line may be cut short and is not looked at).
ImportGuess guessImport(std::string_view sample, bool whole);
