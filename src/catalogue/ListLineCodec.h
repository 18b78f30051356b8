#pragma once

#include "catalogue/Book.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

// A list file's lines: one book a line, five TAB-separated fields (title, author(s), medium, "1" or "0",
// gist).

Book readBookLine(QStringView line);
// The book's line with its line end.
void appendBookLine(QByteArray& out, BookView book);
// Whether reading the book's line back gives this very row: no TAB, line break or NUL in a cell (a NUL
// makes the file not text), no half of a surrogate pair (written as a replacement), a read key that
// agrees with the box (a read sets it from the box), and, on a file's first line, no title that starts
// with a byte-order mark (a reader takes it for the file's).
bool readsBackExactly(BookView book, bool firstLine);

// Text in the file's encoding: UTF-16 with a byte-order mark; otherwise line by line UTF-8 (after a
// byte-order mark, if any), or Windows-1252 for a line that is not UTF-8. Line ends LF, CRLF or CR; empty
// lines are skipped.
QString decodeListText(const QByteArray& bytes);
std::vector<Book> parseBookList(QStringView text);
QByteArray formatBookList(const std::vector<Book>& books);

// A file that holds NUL bytes outside UTF-16 is not a list file (a picture, a PDF, a program).
bool looksLikeText(const QByteArray& bytes);
