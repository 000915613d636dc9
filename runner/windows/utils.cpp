#include "utils.h"

#include "engine.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Reopens a standard stream on the console; on failure the descriptor follows standard output.
void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) _dup2(_fileno(stdout), descriptor);
}

} // namespace

void createAndAttachConsole() {
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || !::IsDebuggerPresent()) return;
    if (!::AllocConsole()) return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    PickoraEngineResyncOutputStreams();
}

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text || !*text) return {};
    // The length excludes the terminating zero; WC_ERR_INVALID_CHARS makes a lone surrogate fail
    // instead of turning into U+FFFD.
    const int length = static_cast<int>(wcslen(text));
    const int size =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr,
                              nullptr) != size)
        return {};
    return out;
}

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine) {
    int argc = 0;
    std::unique_ptr<wchar_t*, decltype(&::LocalFree)> argv(::CommandLineToArgvW(commandLine, &argc),
                                                           &::LocalFree);
    if (!argv) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(utf8FromUtf16(argv.get()[i]));
    return arguments;
}

std::vector<std::string> getCommandLineArguments() {
    return argumentsFromCommandLine(::GetCommandLineW());
}
