// The main window's commands that hand over to printing, the other windows and the screenshot.
#include "ui/main/Window1.h"

#include "catalogue/BookModel.h"
#include "print/PrintBookList.h"
#include "screenshot/MakeScreenshot.h"
#include "ui/main/BookTableView.h"
#include "ui/windows/AboutBox.h"
#include "ui/windows/HelpPrint.h"
#include "ui/windows/selfTest.h"

bool Window1::_FilePrintSelectedBooks_Action()
{
    PrintBookList(this, QStringLiteral("Selected Library Data"), *m_model, m_lb1->selectionModel());
    return true;
}

bool Window1::_FilePrintHelp_Action()
{
    PrintHelpText();
    return true;
}

bool Window1::_HelpShowHelp_Action()
{
    showHelpWindow();
    return true;
}

bool Window1::_HelpAboutBox_Action()
{
    showAboutBox(contentGeometry().topLeft());
    return true;
}

bool Window1::_CheckforUpdateCheckNow_Action()
{
    showSelfTest();
    return true;
}

void Window1::MakeScreenshot_Action()
{
    MakeScreenshot(m_content, m_lb1);
}
