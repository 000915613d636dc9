#pragma once

#include <string>

namespace pickora::win {

// Only web and mail addresses are handed to the shell: anything else (a file path, "file:", a
// registered protocol of another program) could start a program instead of a browser.
bool isOpenableLink(const std::wstring& address);

// Opens the address with the user's default handler; false when refused or when the shell failed.
bool openLink(const std::wstring& address);

} // namespace pickora::win
