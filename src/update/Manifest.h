#pragma once

#include <QString>

// The three values the update check reads from the manifest.
struct Manifest
{
    QString version;
    QString description;
    bool free = false;
};

Manifest readManifest(const QString& content);
