#include "ui/windows/HelpPrint.h"

#include "platform/Platform.h"
#include "print/PrintHelpDocument.h"
#include "print/ReportTimeStamp.h"
#include "ui/windows/Help.h"
#include "ui/windows/SingleWindow.h"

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
