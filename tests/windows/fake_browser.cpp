// Registered as the handler of web and mail addresses in the test prefix: appends the address it
// was asked to open to the file named by PICKORA_FAKE_BROWSER_LOG.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    const wchar_t* log = _wgetenv(L"PICKORA_FAKE_BROWSER_LOG");
    if (!log || argc < 2) return 1;
    FILE* file = _wfopen(log, L"ab");
    if (!file) return 1;
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, nullptr, 0, nullptr, nullptr);
    char* text = new char[size];
    ::WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, text, size, nullptr, nullptr);
    std::fprintf(file, "%s\n", text);
    delete[] text;
    std::fclose(file);
    return 0;
}
