#pragma once

#include "catalogue/CatalogueFile.h"
#include "catalogue/FileType.h"
#include "catalogue/SearchState.h"
#include "settings/Directives.h"
#include "state/AppVersion.h"

#include <QList>
#include <QString>
#include <memory>

// State that several windows share; it lives as long as the program.
struct ModuleState
{
    qint32 windowTop = 0;
    qint32 windowLeft = 0;
    qint32 windowWidth = 0;
    qint32 windowHeight = 0;
    QList<directiveClass> directives{directiveClass{}}; // slot 0 stays empty
    FileType TextFileType;
    SearchState search;
    AppVersion version;
    std::unique_ptr<CatalogueFile> catalogue; // made on first use, for the preferences folder of then
};

ModuleState& moduleState();
// Back to the start-up values (tests).
void resetModuleState();

// The folder of the settings and book list files, made when it is missing.
QString preferencesFolder();
QString bookListPath();
QString settingsPath();
// The lock file that keeps one running copy per preferences folder.
QString instanceLockPath();
// The catalogue on disk, in the preferences folder.
CatalogueFile& catalogueFile();
QString documentsFolder();
QString desktopFolder();
