#pragma once

#include <string>

// The few arguments that are answered before any window or display is needed. Every other argument
// is left to Qt (-platform, -display, -style, ...) or ignored.
enum class CommandLineRequest
{
    StartProgram,
    ShowHelp,
    ShowVersion,
};

// The first of --help and --version decides; nothing after a lone "--" is an option.
CommandLineRequest commandLineRequest(int argc, const char* const* argv);

std::string helpText();
std::string versionText();

// Writes the answer to a request other than StartProgram on standard output and returns the exit code:
// 0, or 1 with a message on standard error when the text could not be written.
int answerCommandLineRequest(CommandLineRequest request);

// Whether Qt can be expected to find a display: one named in the environment or with Qt's own
// -platform or -display option.
bool displayNamed(int argc, const char* const* argv);
