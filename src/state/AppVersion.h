#pragma once

#include "BuildConfig.h"

#include <QString>

// The version of the running program, as the application object reports it.
struct AppVersion
{
    int MajorVersion = BuildConfig::MajorVersion;
    int MinorVersion = BuildConfig::MinorVersion;
    int BugVersion = BuildConfig::BugVersion;
    QString ShortVersion = QString::fromUtf8(BuildConfig::ShortVersion);
    QString LongVersion = QString::fromUtf8(BuildConfig::LongVersion);
};
