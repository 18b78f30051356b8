#include "print/PrintBookList.h"

#include "catalogue/BookModel.h"
#include "platform/Platform.h"
#include "print/PrintPlayer.h"
#include "print/ReportTimeStamp.h"

#include <QItemSelectionModel>
#include <QPrinter>
#include <vector>

QList<PrintedRow> printedRows(const BookModel& model, const QItemSelectionModel* selectedOnly)
{
    const int rowCount = model.rowCount();
    // One pass over the selection ranges rather than one search of them per row.
    std::vector<bool> taken(static_cast<size_t>(rowCount), selectedOnly == nullptr);
    if (selectedOnly) {
        const QItemSelection selection = selectedOnly->selection();
        for (const QItemSelectionRange& range : selection) {
            for (int row = qMax(range.top(), 0); row <= qMin(range.bottom(), rowCount - 1); ++row) {
                taken[static_cast<size_t>(row)] = true;
            }
        }
    }
    QList<PrintedRow> rows;
    for (int row = 0; row < rowCount; ++row) {
        if (taken[static_cast<size_t>(row)]) {
            rows.append(printedRow(model.book(row)));
        }
    }
    return rows;
}

void PrintBookList(QWidget* parent, const QString& reportTitle, const BookModel& model,
                   const QItemSelectionModel* selectedOnly)
{
    const QString timeStamp = reportTimeStamp();
    const std::unique_ptr<QPrinter> printer = platform().printDialog(parent);
    if (!printer) {
        return;
    }
    playOnPrinter(*printer, layoutBookList(reportTitle, printedRows(model, selectedOnly), timeStamp));
}
