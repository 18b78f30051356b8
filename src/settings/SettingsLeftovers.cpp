#include "settings/SettingsLeftovers.h"

#include "files/AtomicFile.h"

void removeSettingsLeftovers(const QString& path)
{
    removeAbandonedSaveFiles(path);
}
