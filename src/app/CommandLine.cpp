#include "app/CommandLine.h"

#include "BuildConfig.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
bool isEndOfOptions(std::string_view argument)
{
    return argument == "--";
}

// Qt reads its options with one dash or two.
bool isQtOption(std::string_view argument, std::string_view name)
{
    if (argument.substr(0, 2) == "--") {
        argument.remove_prefix(1);
    }
    return argument.size() == name.size() + 1 && argument[0] == '-' && argument.substr(1) == name;
}

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

CommandLineRequest commandLineRequest(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (isEndOfOptions(argument)) {
            break;
        }
        if (argument == "--help") {
            return CommandLineRequest::ShowHelp;
        }
        if (argument == "--version") {
            return CommandLineRequest::ShowVersion;
        }
    }
    return CommandLineRequest::StartProgram;
}

std::string helpText()
{
    return "Usage: quirebook [--help | --version] [Qt options]\n"
           "\n"
           "Quirebook keeps a catalogue of the books you own: title, author(s), medium, a read flag\n"
           "and a short summary (the Gist), in one window.\n"
           "\n"
           "Options:\n"
           "  --help           show this text and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Qt's own options work as in any Qt program, among them:\n"
           "  -platform NAME   the windowing system plug-in: xcb, wayland, offscreen\n"
           "  -display NAME    the X display to open, in place of $DISPLAY\n"
           "  -style NAME      the look of the controls\n"
           "Every other argument is ignored.\n"
           "\n"
           "Files, in the preferences folder ($XDG_CONFIG_HOME, or ~/.config when it is not set):\n"
           "  quirebooklist.txt    the catalogue, one book a line\n"
           "  quirebooklist.txt~   the catalogue as it was before the last File / Open\n"
           "  quirebook1.txt       the main window's position and size\n"
           "  quirebook.lock       held while Quirebook runs\n"
           "  quirebookwords.txt   the words added to the help window's dictionary\n"
           "\n"
           "See quirebook(1) for more.\n";
}

std::string versionText()
{
    return std::string("Quirebook ") + BuildConfig::LongVersion +
           "\n"
           "Free software under the GNU General Public License, version 3 or any later version\n"
           "(GPL-3.0-or-later; on Debian the text is in /usr/share/common-licenses/GPL-3).\n"
           "It comes without any warranty.\n";
}

int answerCommandLineRequest(CommandLineRequest request)
{
    const std::string text = request == CommandLineRequest::ShowHelp ? helpText() : versionText();
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // A full disk or a closed pipe shows only when the buffer is flushed.
    if (std::fflush(stdout) != 0 || !written) {
        const int error = errno;
        std::fprintf(stderr, "quirebook: could not write to standard output: %s\n",
                     error ? std::strerror(error) : "write error");
        return 1;
    }
    return 0;
}

bool displayNamed(int argc, const char* const* argv)
{
    if (environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY") || environmentSet("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument(argv[i]);
        if ((isQtOption(argument, "platform") || isQtOption(argument, "display")) && *argv[i + 1]) {
            return true;
        }
    }
    return false;
}
