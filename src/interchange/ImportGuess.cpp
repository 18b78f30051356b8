#include "interchange/ImportGuess.h"

#include "interchange/ColumnNames.h"
#include "interchange/CsvReader.h"

#include <QStringList>
#include <algorithm>

namespace {
bool onlyBlanks(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The sample without a last line that may be cut short.
std::string_view wholeLines(std::string_view sample, bool whole)
{
    if (whole) {
        return sample;
    }
    const size_t end = sample.find_last_of("\r\n");
    return end == std::string_view::npos ? sample : sample.substr(0, end + 1);
}

// Goodreads' export of 24 columns, for its rows without their header line: the sixth and seventh cells,
// the ISBNs, are spreadsheet formulas ="...".
const QStringList& goodreadsColumns()
{
    static const QStringList names = QStringLiteral("Book Id,Title,Author,Author l-f,Additional "
                                                    "Authors,ISBN,ISBN13,My Rating,Average Rating,Publisher,"
                                                    "Binding,Number of Pages,Year Published,Original "
                                                    "Publication Year,Date Read,Date Added,Bookshelves,"
                                                    "Bookshelves with positions,Exclusive Shelf,My "
                                                    "Review,Spoiler,Private Notes,Read Count,Owned Copies")
                                         .split(u',');
    return names;
}

bool looksLikeGoodreadsRows(std::string_view text)
{
    CsvReader reader(text, ',');
    std::vector<std::string_view> cells;
    int rows = 0;
    for (; rows < sampleRecords && reader.next(cells); ++rows) {
        if (cells.size() != size_t(goodreadsColumns().size()) || !cells[5].starts_with("=\"") ||
            !cells[6].starts_with("=\"")) {
            return false;
        }
    }
    return rows > 0;
}

struct Shape
{
    char delimiter;
    size_t fields = 0;      // of the first record
    bool consistent = true; // every record has that many, and more than one
    bool quoted = false;    // some record needs its quotes
};

Shape shapeOf(std::string_view text, char delimiter)
{
    Shape shape{delimiter};
    CsvReader reader(text, delimiter);
    std::vector<std::string_view> cells;
    bool first = true;
    for (int i = 0; i < sampleRecords && reader.next(cells); ++i) {
        if (cells.size() == 1 && onlyBlanks(cells.front())) {
            continue;
        }
        shape.quoted = shape.quoted || reader.neededQuotes();
        if (first) {
            shape.fields = cells.size();
            first = false;
        } else if (cells.size() != shape.fields) {
            shape.consistent = false;
        }
    }
    shape.consistent = shape.consistent && shape.fields > 1;
    return shape;
}
} // namespace

ImportGuess guessImport(std::string_view sample, bool whole)
{
    ImportGuess guess;
    if (onlyBlanks(sample)) {
        return guess;
    }
    const std::string_view text = wholeLines(sample, whole);
    if (std::optional<ExportLayout> layout = recogniseExportHeader(text)) {
        // A single column named like a field may as well be a list of titles.
        guess.kind = layout->columns.size() > 1 ? ImportGuess::Export : ImportGuess::ExportOrList;
        guess.layout = std::move(*layout);
        return guess;
    }
    guess.kind = ImportGuess::ListFile;
    if (text.find('\t') != std::string_view::npos) {
        return guess;
    }
    const Shape commas = shapeOf(text, ',');
    const Shape semicolons = shapeOf(text, ';');
    const Shape* chosen = nullptr;
    for (const Shape* s : {&commas, &semicolons}) {
        const bool better = !chosen || (s->quoted && !chosen->quoted) ||
                            (s->quoted == chosen->quoted && s->consistent && !chosen->consistent) ||
                            (s->quoted == chosen->quoted && s->consistent == chosen->consistent &&
                             s->fields > chosen->fields);
        if ((s->quoted || s->consistent) && better) {
            chosen = s;
        }
    }
    if (!chosen) {
        return guess;
    }
    guess.kind = chosen->quoted ? ImportGuess::Export : ImportGuess::ExportOrList;
    if (chosen->delimiter == ',' && looksLikeGoodreadsRows(text)) {
        guess.kind = ImportGuess::Export;
        guess.layout = layoutFromHeader(goodreadsColumns(), ',');
        guess.layout.header = false;
        return guess;
    }
    guess.layout = layoutFor(text, chosen->delimiter, false);
    return guess;
}
