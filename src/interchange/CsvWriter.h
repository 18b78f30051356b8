#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

// The catalogue as RFC 4180 CSV for spreadsheets and other catalogue programs: UTF-8 after a byte-order
// mark, the header row "Title,Author(s),Medium,Read,Gist", then one record a book with read as 1 or 0,
// every record ended by CRLF.

// The field as CSV: in double quotes, its quotes doubled, when it holds anything a reader could take for
// the form (a delimiter, a quote, a line break, a blank at either end).
void appendCsvField(QString& out, QStringView field);
void appendCsvRecord(QString& out, BookView book);
QByteArray formatCsvCatalogue(const BookTable& books);

// Replaces the file at path atomically, as the list file is replaced; on failure error says why.
bool writeCsvFile(const QString& path, const BookTable& books, QString* error = nullptr);
