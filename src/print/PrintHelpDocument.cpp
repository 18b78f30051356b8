#include "print/PrintHelpDocument.h"

#include "print/PrintPlayer.h"
#include "print/StyledTextPrinter.h"

#include <QPageLayout>
#include <QPrinter>

HelpPageGeometry defaultHelpPageGeometry()
{
    QPrinter setup;
    setup.setPageOrientation(QPageLayout::Portrait);
    const QRectF printable = setup.pageLayout().paintRect(QPageLayout::Point);
    return {printable.width(), printable.height()};
}

void printHelpDocument(QPrinter& printer, const QTextDocument& document, const HelpPageGeometry& geometry,
                       const QString& timeStamp)
{
    const StyledTextPrinter text(document, geometry.columnWidth());
    playOnPrinter(printer, layoutHelpPages(text.lines(), geometry, timeStamp), &text);
}
