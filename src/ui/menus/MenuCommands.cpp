#include "ui/menus/MenuCommands.h"

#include "ui/menus/CommandNames.h"
#include "ui/menus/CommandRouting.h"
#include "ui/menus/EditCommands.h"
#include "ui/menus/EditTarget.h"


namespace {
bool isQuit(const QString& name)
{
    return name == CommandName::FileQuit;
}
} // namespace

void chooseMenuItem(const QString& name)
{
    if (isEditCommand(name)) {
        runEditCommand(name, editTarget());
    } else if (isQuit(name)) {
        quitApplication();
    } else {
        routeCommand(name);
    }
}

bool menuItemAvailable(const QString& name)
{
    if (isEditCommand(name)) {
        return editCommandAvailable(name, editTarget());
    }
    return isQuit(name) || canRouteCommand(name);
}
