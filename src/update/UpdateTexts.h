#pragma once

#include <QString>

// The upgrade prompt's main text for a manifest version and the running short version.
QString upgradeMessage(const QString& version, const QString& shortVersion, bool free);
// The description as the upgrade prompt shows it: whole up to shownDescriptionLimit UTF-16 units, as a
// manifest's description is; a longer one cut there, between two characters as a reader sees them, and
// ended with "…", so that a huge description is never laid out whole.
QString shownDescription(const QString& description);
inline constexpr qsizetype shownDescriptionLimit = 4000;
// The message for a failed fetch, ending "(Code: N)".
QString communicationErrorMessage(int code);
// The code of that message for a page without a CurrentVersion value (an error page, say): no manifest.
inline constexpr int missingVersionCode = 900;

inline const char* const upgradeTitle = "New version available!";
inline const char* const goToWebsiteCaption = "Go to Website";
inline const char* const checkingText = "Checking for update...";
inline const char* const currentStatusText = "This version is current.";
inline const char* const currentVersionMessage = "You are using the current version. No update is available.";
