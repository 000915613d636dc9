#pragma once

#include <string>
#include <vector>

namespace pickora::win {

// Start at login for the current user: a string value named after the program under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, holding the program's quoted
// path and its arguments.
class RunKeyStartAtLogin {
  public:
    static constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    RunKeyStartAtLogin(std::wstring appName, std::wstring appPath, std::vector<std::wstring> arguments);

    // The value's data: "\"<path>\" --headless" for the arguments ["--headless"].
    const std::wstring& command() const { return command_; }
    // Each answers whether the registry now says what was asked; a missing value is disabled.
    bool enable() const;
    bool disable() const;
    // In force only when the value holds exactly this program's command.
    bool isEnabled() const;

  private:
    std::wstring appName_;
    std::wstring command_;
};

// One argument as the system's command-line splitting reads it back: quoted when it holds blanks
// or quotes (or is empty), with quotes and the backslashes before them escaped.
std::wstring quoteArgument(const std::wstring& argument);

} // namespace pickora::win
