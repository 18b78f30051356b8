#pragma once

#include "catalogue/Book.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

// The list file: one book a line, five TAB-separated fields (title, author(s), medium, "1" or "0", gist).

Book readBookLine(QStringView line);
// The book's line with its line end.
void appendBookLine(QByteArray& out, const Book& book);

// Text in the file's encoding: UTF-8 with or without a byte-order mark, UTF-16 with one, other
// 8-bit text as Latin-1. Line ends LF, CRLF or CR; empty lines are skipped.
QString decodeListText(const QByteArray& bytes);
std::vector<Book> parseBookList(QStringView text);
QByteArray formatBookList(const std::vector<Book>& books);

// A file that holds NUL bytes outside UTF-16 is not a list file (a picture, a PDF, a program).
bool looksLikeText(const QByteArray& bytes);

struct BookListRead
{
    enum Status
    {
        Ok,
        Missing,
        Unreadable,
        NotText
    };
    Status status = Missing;
    std::vector<Book> books;
};

// Reads a list file. With requireText a file that is not text is refused and yields no books.
BookListRead readBookListFile(const QString& path, bool requireText);

// Replaces the file atomically: the old content stays whole until the new one is on disk.
bool writeBookListFile(const QString& path, const std::vector<Book>& books, QString* error = nullptr);

// Removes what a save killed half-way may leave where the file system has no unnamed temporary files:
// siblings of path named "<file name>.XXXXXX" that were last written more than minimumAge ago (a younger one
// may be another running copy's save in progress). Returns how many were removed.
int removeStaleSaveFiles(const QString& path, int minimumAgeSeconds = 60);
