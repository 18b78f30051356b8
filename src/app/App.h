#pragma once

#include "ui/menus/CommandTable.h"

#include <QApplication>

class TerminationSignals;

// The application object: opens the main window when the event loop starts and handles the
// commands that belong to no window.
class App : public QApplication, public CommandTarget
{
    Q_OBJECT
public:
    // Before the application is made: termination signals wait until it catches them, and when this copy
    // takes the preferences folder's lock, and so is the one that runs, its list is read while Qt starts and
    // the window is made.
    static void prepareStart();
    App(int& argc, char** argv);

    const CommandTable& commands() const override { return m_commands; }
    // Binds the application's menu handlers (Print List of Books).
    void attachMenuHandlers();
    // Takes the preferences folder for this copy before any window is built or file read. When another copy
    // already runs there it is asked to come forward, and the exit code this copy ends with is returned,
    // having read and written nothing; -1 when this copy runs (read-only when the folder cannot be written),
    // and the main window then opens once the event loop starts.
    int claimPreferencesFolder();

    void Event_Open();
    bool _FilePrintListofBooks_Action();

private:
    void startRunning();

    CommandTable m_commands;
    TerminationSignals* m_termination = nullptr;
    bool m_opened = false;
    QString m_unwritable; // why the preferences folder cannot be written; empty when it can
};
