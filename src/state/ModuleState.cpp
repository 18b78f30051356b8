#include "state/ModuleState.h"

#include <QDir>
#include <QStandardPaths>

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

void resetModuleState()
{
    moduleState() = ModuleState{};
    moduleState().TextFileType = makeTextFileType();
}

QString preferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString bookListPath()
{
    return QDir(preferencesFolder()).filePath(QStringLiteral("quirebooklist.txt"));
}

QString settingsPath()
{
    return QDir(preferencesFolder()).filePath(QStringLiteral("quirebook1.txt"));
}

QString instanceLockPath()
{
    return QDir(preferencesFolder()).filePath(QStringLiteral("quirebook.lock"));
}

CatalogueFile& catalogueFile()
{
    ModuleState& state = moduleState();
    if (!state.catalogue) {
        state.catalogue = std::make_unique<CatalogueFile>(bookListPath(), instanceLockPath());
    }
    return *state.catalogue;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}
