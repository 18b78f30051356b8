#pragma once

#include "catalogue/BookListFile.h"
#include "catalogue/BookTable.h"
#include "interchange/ExportLayout.h"
#include "interchange/ImportGuess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <string_view>

// A file picked in File / Open, looked at before anything is imported, and another program's export
// read as books.

// A file's text as the import reads it: UTF-16 (with a byte-order mark, or without one when the first
// character is ASCII) becomes UTF-8; a UTF-8 byte-order mark is dropped; other bytes stay as they are, for
// each field to be decoded on its own.
QByteArray importText(QByteArray bytes);

struct ImportProbe
{
    enum Status
    {
        Ok,
        Unreadable,
        NotText // it holds NUL characters, which no cell can keep
    };
    Status status = Ok;
    QString reason; // why an Unreadable file could not be read, as the system words it
    ImportGuess guess;
    // The whole text, read only for an export (a list file is read by the list file's reader) and only
    // by probeImportFile.
    QByteArray text;
    // What text may be a view into (a large file's bytes after their byte-order mark).
    QByteArray storage;
};

// Looks at the file's beginning first, so that a list file is never read whole twice.
ImportProbe probeImportFile(const QString& path);
// The same without the whole text: what the file is and how an export in it is laid out.
ImportProbe probeImportHead(const QString& path);
ImportProbe probeImportBytes(const QByteArray& bytes);

// How an export is cut into segments read at once; 0 for the program's own choice. Tests make the
// segments small.
struct ExportReadShape
{
    size_t segmentBytes = 0;
    unsigned threads = 0;
};

// The books of an export's records after its header row, if it has one.
BookTable readExportBooks(std::string_view text, const ExportLayout& layout);
BookTable readExportBooks(std::string_view text, const ExportLayout& layout, const ExportReadShape& shape);
// The same read from the file in blocks, each read into books while the next is read, as a list file is:
// the file's text is never in memory whole. The text as importText gives it (UTF-16 is read whole).
BookListRead readExportFile(const QString& path, const ExportLayout& layout);
BookListRead readExportFile(const QString& path, const ExportLayout& layout, const ExportReadShape& shape);
// How many books those records make, without making them (counted on all threads).
size_t countExportBooks(std::string_view text, const ExportLayout& layout);
size_t countExportBooks(std::string_view text, const ExportLayout& layout, const ExportReadShape& shape);
// Whether they make any book: the records up to the first that does.
bool hasExportBooks(std::string_view text, const ExportLayout& layout);
// The first count records, the header row among them, decoded, as the import dialog shows them.
QList<QStringList> firstRecords(std::string_view text, char delimiter, int count);
