#pragma once

#include <QString>

// Removes what saves of the settings file at path left behind when the program was stopped while writing
// it. Called once, before the file is first read.
void removeSettingsLeftovers(const QString& path);
