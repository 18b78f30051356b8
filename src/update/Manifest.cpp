#include "update/Manifest.h"

#include "update/ManifestTags.h"

Manifest readManifest(const QString& content)
{
    Manifest m;
    m.version = returnValue(content, QStringLiteral("CurrentVersion"));
    m.description = returnValue(content, QStringLiteral("Description"));
    m.free =
        returnValue(content, QStringLiteral("Free")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    return m;
}
