#include "app/App.h"
#include "state/ModuleState.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool displayAvailable()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "quirebook: no display found; start it on a desktop, or without one as: "
                             "xvfb-run -a quirebook\n");
        return 1;
    }
    resetModuleState();
    App app(argc, argv);
    if (const int refused = app.claimPreferencesFolder(); refused >= 0) {
        return refused;
    }
    app.attachMenuHandlers();
    return app.exec();
}
