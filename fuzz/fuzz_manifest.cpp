// Any page body read as the update manifest: the tag extraction never fails and yields text that stands
// between the two tags in the page, and the version comparison never fails and knows its own version.

#include "update/Manifest.h"
#include "update/ManifestTags.h"
#include "update/VersionCompare.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkValue(const QString& page, const QString& name)
{
    const QString value = returnValue(page, name);
    if (value.contains(endTag(name), Qt::CaseInsensitive)) {
        fail("value runs past the first closing tag");
    }
    if (!value.isEmpty() && !page.contains(startTag(name) + value + endTag(name), Qt::CaseInsensitive)) {
        fail("value is not text between the two tags");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three numbers for the running version first, then the page.
    qint32 running[3] = {0, 0, 0};
    if (size >= sizeof running) {
        std::memcpy(running, data, sizeof running);
        data += sizeof running;
        size -= sizeof running;
    }
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const Manifest manifest = readManifest(page);
    checkValue(page, QStringLiteral("CurrentVersion"));
    checkValue(page, QStringLiteral("Description"));
    checkValue(page, QStringLiteral("Free"));
    if (manifest.version != returnValue(page, QStringLiteral("CurrentVersion"))) {
        fail("manifest version is not the CurrentVersion value");
    }
    (void)versionIsCurrent(manifest.version, running[0], running[1], running[2]);

    const QString own = QStringLiteral("%1.%2.%3").arg(running[0]).arg(running[1]).arg(running[2]);
    if (!versionIsCurrent(own, running[0], running[1], running[2])) {
        fail("running version not current against itself");
    }
    if (running[0] < INT32_MAX && versionIsCurrent(own, running[0] + 1, running[1], running[2])) {
        fail("a higher major version counted as current");
    }
    return 0;
}
