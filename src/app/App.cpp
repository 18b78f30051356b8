#include "app/App.h"

#include "QuirebookIcon.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "catalogue/CatalogueFile.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "print/PrintBookList.h"
#include "state/ModuleState.h"
#include "ui/main/Window1.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/CommandRouting.h"

#include <QDir>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

void App::prepareStart()
{
    TerminationSignals::holdUntilCaught();
    if (CatalogueFile& catalogue = catalogueFile(); catalogue.lock() == CatalogueFile::Lock::Taken) {
        catalogue.startLoading();
    }
}

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quirebook"));
    setOrganizationName(QStringLiteral("Quirebook"));
    setDesktopFileName(QStringLiteral("quirebook"));
    setWindowIcon(quirebookIcon());
    installQtTranslations(*this, QLocale::system());
    // Caught from before the copy is known to run or not (main holds them back until now); what a signal
    // does is decided once that is known.
    m_termination = new TerminationSignals(this);
}

void App::startRunning()
{
    // A logout, a shutdown or a kill by signal closes the main window as File / Quit does, so the
    // catalogue and the window position are saved.
    connect(m_termination, &TerminationSignals::terminationRequested, this, &quitApplication);
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { quitApplication(); });
    QTimer::singleShot(0, this, &App::Event_Open);
}

void App::attachMenuHandlers()
{
    m_commands.add(CommandName::FilePrintListofBooks, [this] { return _FilePrintListofBooks_Action(); });
}

int App::claimPreferencesFolder()
{
    auto* instance = new SingleInstance(preferencesFolder(), this);
    CatalogueFile& catalogue = catalogueFile();
    switch (instance->claim(catalogue)) {
    case SingleInstance::Start::First:
        connect(instance, &SingleInstance::raiseRequested, this, [this] {
            // Before the window is open, its opening brings it forward anyway.
            if (m_opened) {
                Window1* w = mainWindow();
                w->showNormal();
                w->raise();
                w->activateWindow();
            }
        });
        startRunning();
        return -1;
    case SingleInstance::Start::Unlocked:
        m_unwritable = catalogue.lockFailure();
        catalogue.refuseWrites(
            QStringLiteral("the preferences folder cannot be written: %1; changes are not saved")
                .arg(m_unwritable));
        startRunning();
        return -1;
    case SingleInstance::Start::Forwarded:
        return 0;
    case SingleInstance::Start::Unanswered:
        break;
    }
    // A copy that does not run has nothing built and nothing to save: a signal ends it as it would any
    // program, one that came already as well.
    delete m_termination;
    m_termination = nullptr;
    const QString text =
        QStringLiteral(
            "Another copy of Quirebook seems to be running with the preferences folder \"%1\", but it "
            "does not answer. This copy ends without reading or changing any file.")
            .arg(QDir::toNativeSeparators(preferencesFolder()));
    std::fprintf(stderr, "quirebook: %s\n", qPrintable(text));
    platform().message(nullptr, text);
    return 1;
}

void App::Event_Open()
{
    Window1* w = mainWindow();
    m_opened = true;
    w->show();
    w->raise();
    w->activateWindow();
    if (!m_unwritable.isEmpty()) {
        platform().message(
            w, QStringLiteral("The preferences folder \"%1\" cannot be written (%2); changes will "
                              "not be saved. File / Save As... can still keep the books elsewhere.")
                   .arg(QDir::toNativeSeparators(preferencesFolder()), m_unwritable));
    }
}

bool App::_FilePrintListofBooks_Action()
{
    Window1* w = mainWindow();
    PrintBookList(w, QStringLiteral("Quirebook Data"), w->model(), nullptr);
    return true;
}
