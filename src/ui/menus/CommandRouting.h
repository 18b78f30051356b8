#pragma once

#include "ui/menus/CommandTable.h"

#include <QString>

// The application's handler table: the one registered here (it must outlive its registration;
// nullptr removes it), or else the application object's own when that is a CommandTarget.
void setApplicationCommands(const CommandTable* table);
const CommandTable* applicationCommands();

// The handler table of the frontmost window, or nullptr when that window handles no commands.
const CommandTable* frontmostCommands();

// Whether routing `name` would reach a handler: the frontmost window's first, then the application's.
bool canRouteCommand(const QString& name);

// Runs the command: the frontmost window's handler first; when it has none or it reports the
// command unhandled, the application's. True when a handler reported it handled.
bool routeCommand(const QString& name);

// Closes the main window (the top-level window named "Window1") so that its close handler saves;
// quits the application directly when there is no main window.
void quitApplication();
