#include "App.h"

#include "Window1.h"

#include <QTimer>

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quirebook"));
    setOrganizationName(QStringLiteral("Quirebook"));
    setDesktopFileName(QStringLiteral("quirebook"));
    QTimer::singleShot(0, this, &App::Event_Open);
}

void App::attachMenuHandlers()
{
    m_commands.add(QStringLiteral("FilePrintListofBooks"), [this] { return _FilePrintListofBooks_Action(); });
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
    return true;
}
