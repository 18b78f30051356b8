#pragma once

#include "catalogue/BookTable.h"

#include <QByteArray>
#include <QString>

// Another program's export (CSV or TSV with a header row), read as books. A file that does not begin with
// such a header is not an export: it is a list file and is read as one.
struct ExportRead
{
    enum Status
    {
        NotExport,
        Ok,
        Unreadable,
        NotText // recognised, but it holds NUL characters, which no cell can keep
    };
    Status status = NotExport;
    BookTable books;
    QString reason; // why an Unreadable file could not be read, as the system words it
};

// Text in the file's encoding: UTF-16 with a byte-order mark, or without one when the first character is
// ASCII; otherwise UTF-8 (after a byte-order mark, if any), or Windows-1252 for a line that is not UTF-8.
QString decodeExportText(const QByteArray& bytes);

ExportRead readExportBytes(const QByteArray& bytes);
// Looks at the file's beginning first, so that a list file is never read whole twice.
ExportRead readExportFile(const QString& path);
