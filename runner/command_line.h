#pragma once

// The runner's own reading of the command line, shared by the Linux and Win32 runners: --help and
// --version are answered before anything starts, and an option the program does not know ends it
// with a usage error rather than starting it, or showing a running one, with an argument nobody
// reads. Every argument still reaches the app unchanged. Standard C++ only: the Win32 runner has
// no Qt.

#include "printable.h"

#include <string>
#include <string_view>
#include <vector>

namespace pickora::runner {

enum class CommandLineRequest { run, help, version, usageError };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::run;
    std::string unknownOption; // for usageError
};

// The options the program takes. Texts that are not options are left to the app, as are all
// arguments after "--".
inline CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument.size() < 2 || argument[0] != '-') continue;
        if (argument == "--help" || argument == "-h") return {CommandLineRequest::help, {}};
        if (argument == "--version") return {CommandLineRequest::version, {}};
        if (argument == "--headless") continue;
        return {CommandLineRequest::usageError, argument};
    }
    return {};
}

inline std::string usageText() {
    return "Usage: pickora [--headless]\n"
           "\n"
           "Starts the picker, or brings the running one forward. Ctrl+Alt+Period shows it from\n"
           "any program; the keyboard shortcuts page of its settings changes that.\n"
           "\n"
           "  --headless  start without showing the window (as at login); a running program is\n"
           "              left as it is\n"
           "  --help      this text\n"
           "  --version   the version and build number\n";
}

inline std::string versionText(std::string_view version) {
    return "pickora " + std::string(version) + "\n";
}

// The option as given, but with its control characters escaped: it may have been pasted.
inline std::string unknownOptionText(std::string_view option) {
    return "pickora: unknown option '" + printable(option) + "'\n" + usageText();
}

// The exit status of a usage error.
inline constexpr int kUsageErrorStatus = 2;

} // namespace pickora::runner
