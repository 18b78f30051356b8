#include "HelpPrint.h"

#include "Help.h"
#include "Platform.h"
#include "PrintHelpDocument.h"
#include "ReportTimeStamp.h"
#include "SingleWindow.h"

#include <QApplication>
#include <QPrinter>
#include <QTextEdit>

Help* showHelpWindow()
{
    return showWindow<Help>();
}

void PrintHelpText()
{
    const HelpPageGeometry geometry = defaultHelpPageGeometry();
    const QString timeStamp = reportTimeStamp();
    const std::unique_ptr<QPrinter> printer = platform().printDialog(QApplication::activeWindow());
    if (printer) {
        const Help* help = obtainWindow<Help>();
        printHelpDocument(*printer, *help->textArea()->document(), geometry, timeStamp);
    }
    obtainWindow<Help>()->close();
}
