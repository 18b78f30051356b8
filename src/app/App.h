#pragma once

#include "ui/menus/CommandTable.h"

#include <QApplication>

// The application object: opens the main window when the event loop starts and handles the
// commands that belong to no window.
class App : public QApplication, public CommandTarget
{
    Q_OBJECT
public:
    App(int& argc, char** argv);

    const CommandTable& commands() const override { return m_commands; }
    // Binds the application's menu handlers (Print List of Books).
    void attachMenuHandlers();
    // Takes the preferences folder for this copy. When another copy already runs there it is asked to come
    // forward, and the exit code this copy ends with is returned, before any file was read or written;
    // -1 when this copy runs.
    int claimPreferencesFolder();

    void Event_Open();
    bool _FilePrintListofBooks_Action();

private:
    CommandTable m_commands;
};
