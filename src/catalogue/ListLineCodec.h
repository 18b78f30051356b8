#pragma once

#include "catalogue/Book.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <string_view>
#include <vector>

// A list file's lines: one book a line, five TAB-separated fields (title, author(s), medium, "1" or "0",
// gist).

namespace listline {
inline size_t tabFrom(std::string_view line, size_t from)
{
    const size_t tab = line.find('\t', from);
    return tab == std::string_view::npos ? line.size() : tab;
}
inline size_t tabFrom(QStringView line, size_t from)
{
    const qsizetype tab = line.indexOf(u'\t', static_cast<qsizetype>(from));
    return tab < 0 ? static_cast<size_t>(line.size()) : static_cast<size_t>(tab);
}
inline std::string_view part(std::string_view line, size_t from, size_t size)
{
    return line.substr(from, size);
}
inline QStringView part(QStringView line, size_t from, size_t size)
{
    return line.sliced(static_cast<qsizetype>(from), static_cast<qsizetype>(size));
}
} // namespace listline

// A line's five fields, as text or as bytes, split at its TABs: two TABs in a row give an empty field, a
// line of fewer fields leaves the others empty, and whatever follows a fifth TAB is no field.
template <typename Text>
std::array<Text, 5> splitBookLine(Text line)
{
    std::array<Text, 5> fields{};
    const size_t size = static_cast<size_t>(line.size());
    size_t start = 0;
    for (Text& field : fields) {
        if (start > size) {
            break;
        }
        const size_t tab = listline::tabFrom(line, start);
        field = listline::part(line, start, tab - start);
        start = tab + 1;
    }
    return fields;
}

// A NUL in a field becomes a blank, as a typed one does.
Book readBookLine(QStringView line);
// The book's line with its line end.
void appendBookLine(QByteArray& out, BookView book);
void appendBookLine(QByteArray& out, BookBytes book);
// The most bytes the book's line can take: its texts, the TABs, the read flag and the line end.
size_t bookLineRoom(BookBytes book);
// Writes the book's line at out, which has bookLineRoom(book) bytes of room, and returns its end.
char* putBookLine(char* out, BookBytes book);
// Whether reading the book's line back gives this very row: no TAB, line break or NUL in a cell (a NUL
// makes the file not text), a read key that agrees with the box (a read sets it from the box), and, on a
// file's first line, no title that starts with a byte-order mark (a reader takes it for the file's).
bool readsBackExactly(BookBytes book, bool firstLine);
// The same rule for lines that putBookLine wrote, rows of them one after another: the cells are looked at
// in the lines, which must hold no TAB, line break or NUL but the four TABs and the line end of each line.
bool linesReadBackExactly(std::string_view lines, size_t rows);
// What of the rule remains for each row when its cells are looked at in its line.
bool readKeyAndStartReadBack(BookBytes book, bool firstLine);

// Text in the file's encoding: UTF-16 with a byte-order mark; otherwise field by field (the pieces between
// TABs and line ends) UTF-8 (after a byte-order mark, if any), or Windows-1252 for a field that is not
// UTF-8. Line ends LF, CRLF or CR; empty lines are skipped.
QString decodeListText(const QByteArray& bytes);
std::vector<Book> parseBookList(QStringView text);
QByteArray formatBookList(const std::vector<Book>& books);

// How much of the start of a file tells text from data.
constexpr size_t textSampleSize = size_t(64) << 10;
// Whether the start of a file (after a UTF-8 byte-order mark) is text. Text holds no control characters
// but TAB, the line ends, form feed and escape, and no NUL; a picture, a PDF or a program holds them all
// through (about one byte in ten of packed data, more in their headers; UTF-16 without its mark is half
// NULs). So the start is data when more than one byte in a hundred is such a byte, at least four are, and
// one of them is a NUL: a list with a NUL or a stray character here and there is text with a flaw, read with
// its NULs as blanks, and a list this program wrote, which never holds a NUL, is always text, whatever
// other control characters its cells hold.
bool isTextSample(std::string_view sample);
// The same for a whole file's bytes: UTF-16 with a byte-order mark is text; otherwise its first
// textSampleSize bytes after a UTF-8 byte-order mark decide.
bool looksLikeText(const QByteArray& bytes);
