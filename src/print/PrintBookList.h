#pragma once

#include "print/BookListLayout.h"

class BookModel;
class QItemSelectionModel;
class QWidget;

// Prints the list of books of model under reportTitle. With selectedOnly only the rows selected in it
// are printed (read after the print dialog has closed); with nullptr every row. A cancelled print dialog
// prints nothing and shows nothing.
void PrintBookList(QWidget* parent, const QString& reportTitle, const BookModel& model,
                   const QItemSelectionModel* selectedOnly);

// The printed rows of model in table order: every row, or only those with a cell selected in selectedOnly.
QList<PrintedRow> printedRows(const BookModel& model, const QItemSelectionModel* selectedOnly);
