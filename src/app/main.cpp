#include "app/App.h"
#include "app/CommandLine.h"
#include "state/ModuleState.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (const CommandLineRequest request = commandLineRequest(argc, argv);
        request != CommandLineRequest::StartProgram) {
        return answerCommandLineRequest(request);
    }
    if (!displayNamed(argc, argv)) {
        std::fprintf(stderr,
                     "quirebook: no display found; start it on a desktop, or without one under a virtual "
                     "display as: xvfb-run -a %s (xvfb-run is in the Debian package xvfb)\n",
                     argv[0]);
        return 1;
    }
    resetModuleState();
    App::prepareStart();
    App app(argc, argv);
    if (const int refused = app.claimPreferencesFolder(); refused >= 0) {
        return refused;
    }
    app.attachMenuHandlers();
    return app.exec();
}
