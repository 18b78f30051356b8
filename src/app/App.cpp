#include "app/App.h"

#include "QuirebookIcon.h"
#include "platform/TerminationSignals.h"
#include "print/PrintBookList.h"
#include "ui/main/BookTableView.h"
#include "ui/main/Window1.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/CommandRouting.h"

#include <QSessionManager>
#include <QTimer>

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quirebook"));
    setOrganizationName(QStringLiteral("Quirebook"));
    setDesktopFileName(QStringLiteral("quirebook"));
    setWindowIcon(quirebookIcon());
    // A logout, a shutdown or a kill by signal closes the main window as File / Quit does, so the
    // catalogue and the window position are saved.
    auto* termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::terminationRequested, this, &quitApplication);
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { quitApplication(); });
    QTimer::singleShot(0, this, &App::Event_Open);
}

void App::attachMenuHandlers()
{
    m_commands.add(CommandName::FilePrintListofBooks, [this] { return _FilePrintListofBooks_Action(); });
}

void App::Event_Open()
{
    Window1* w = mainWindow();
    w->show();
    w->raise();
    w->activateWindow();
}

bool App::_FilePrintListofBooks_Action()
{
    Window1* w = mainWindow();
    PrintBookList(w, QStringLiteral("Quirebook Data"), w->model(), nullptr);
    return true;
}
