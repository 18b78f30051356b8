#include "ui/menus/CommandRouting.h"

#include <QApplication>
#include <QWidget>

namespace {
const CommandTable* g_applicationCommands = nullptr;
}

void setApplicationCommands(const CommandTable* table)
{
    g_applicationCommands = table;
}

const CommandTable* applicationCommands()
{
    if (g_applicationCommands) {
        return g_applicationCommands;
    }
    auto* target = dynamic_cast<CommandTarget*>(QCoreApplication::instance());
    return target ? &target->commands() : nullptr;
}

const CommandTable* frontmostCommands()
{
    auto* target = dynamic_cast<CommandTarget*>(QApplication::activeWindow());
    return target ? &target->commands() : nullptr;
}

bool canRouteCommand(const QString& name)
{
    const CommandTable* window = frontmostCommands();
    const CommandTable* application = applicationCommands();
    return (window && window->has(name)) || (application && application->has(name));
}

bool routeCommand(const QString& name)
{
    // The application's table is read before the window's handler runs: that handler may close
    // the window, and with it the window's table.
    const CommandTable* application = applicationCommands();
    if (const CommandTable* window = frontmostCommands(); window && window->run(name)) {
        return true;
    }
    return application && application->run(name);
}

void quitApplication()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == QLatin1String("Window1")) {
            w->close();
            return;
        }
    }
    QApplication::quit();
}
