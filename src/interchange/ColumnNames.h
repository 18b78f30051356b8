#pragma once

#include "interchange/ExportLayout.h"

#include <QStringList>
#include <QStringView>
#include <optional>
#include <string_view>

// Header rows of exports: which field each column fills, from the names other programs and spreadsheets
// give their columns, in English, German, French, Spanish, Italian and Dutch.

// A header row's cells, decoded. The names LibraryThing's older CSV puts in apostrophes come without them.
QStringList headerNames(const std::vector<std::string_view>& cells);

// The layout that a header row's names give, delimiter and all; columns not known fill nothing. The
// exporting program's own ways (LibraryThing's last-first authors and generated summaries, calibre's
// " & ", the program's own export) are read off the names.
ExportLayout layoutFromHeader(const QStringList& names, char delimiter);

// How many of the names are ones an export uses, whether or not they fill a field.
qsizetype knownNameCount(const QStringList& names);

// The layout of text whose first record is a header row: the delimiter (TAB, comma or semicolon) that
// makes the most of its cells known names. Nothing when no delimiter makes any known, or when a cell is
// just "0" or "1" (a book of a list file, never a header).
std::optional<ExportLayout> recogniseExportHeader(std::string_view text);

// A layout for the delimiter and header choice given: from the header's names, or with every column
// filling nothing (as many as the widest of the first records).
ExportLayout layoutFor(std::string_view text, char delimiter, bool header);
