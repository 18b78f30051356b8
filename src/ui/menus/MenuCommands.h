#pragma once

#include <QString>

// What choosing the menu item named `name` does: Edit items act on the focused text control,
// FileQuit quits, every other item is routed to the frontmost window's handlers, then the
// application's.
void chooseMenuItem(const QString& name);

// Whether choosing the item now would do anything.
bool menuItemAvailable(const QString& name);
