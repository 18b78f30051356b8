#pragma once

#include "catalogue/BookTable.h"
#include "files/AtomicFile.h"

#include <QString>
#include <vector>

// Reading and writing whole list files; the line format is in ListLineCodec.h.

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
    BookTable books;
    QString reason; // why an Unreadable file could not be read, as the system words it
};

// Reads a list file. With requireText a file that is not text is refused and yields no books.
BookListRead readBookListFile(const QString& path, bool requireText);

// How a read is cut up: blocks of the file, whose lines are read on up to `threads` threads. Any shape reads
// the same books; the defaults (0: chosen for the file and the machine) suit every file.
struct ListReadShape
{
    size_t blockSize = 0;
    unsigned threads = 0;
};
BookListRead readBookListFile(const QString& path, bool requireText, const ListReadShape& shape);

// Replaces the file atomically: the old content stays whole until the new one is on disk, and the new file
// keeps the old one's permissions. On failure error says why, as the system words it. After a write,
// readsBack (when given) tells whether reading the file back gives exactly these rows. links: whether a link
// at path is written through or replaced.
bool writeBookListFile(const QString& path, const BookTable& books, QString* error = nullptr,
                       bool* readsBack = nullptr, AtomicFile::Links links = AtomicFile::Links::Follow);
