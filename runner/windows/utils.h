#pragma once

#include <string>
#include <vector>

// Gives the process a console when a debugger is attached and none could be borrowed from the
// parent, so that diagnostics show up while debugging a GUI program.
void createAndAttachConsole();

// UTF-16 to UTF-8; an empty text when the input is not valid UTF-16 (an unpaired surrogate).
std::string utf8FromUtf16(const wchar_t* text);

// The arguments of a command line after the program's path, each as UTF-8 (invalid ones empty,
// keeping their place); empty when the line cannot be split.
std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine);

// The process's own arguments, read from its full command line.
std::vector<std::string> getCommandLineArguments();
