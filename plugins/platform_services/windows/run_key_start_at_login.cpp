#include "run_key_start_at_login.h"

#include <windows.h>

namespace pickora::win {

std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count literally except right before a quote, where they must be doubled.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

RunKeyStartAtLogin::RunKeyStartAtLogin(std::wstring appName, std::wstring appPath,
                                       std::vector<std::wstring> arguments)
    : appName_(std::move(appName)), command_(L"\"" + appPath + L"\"") {
    for (const auto& argument : arguments)
        command_ += L" " + quoteArgument(argument);
}

bool RunKeyStartAtLogin::enable() const {
    const auto size = static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, appName_.c_str(), REG_SZ, command_.c_str(), size) ==
           ERROR_SUCCESS;
}

bool RunKeyStartAtLogin::disable() const {
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, appName_.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool RunKeyStartAtLogin::isEnabled() const {
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, appName_.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                       &size) != ERROR_SUCCESS)
        return false;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, appName_.c_str(), RRF_RT_REG_SZ, nullptr, value.data(),
                       &size) != ERROR_SUCCESS)
        return false;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value == command_;
}

} // namespace pickora::win
