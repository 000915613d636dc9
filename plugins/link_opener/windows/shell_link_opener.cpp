#include "shell_link_opener.h"

#include <windows.h>

#include <shellapi.h>

#include <cwctype>

namespace pickora::win {

bool isOpenableLink(const std::wstring& address) {
    const size_t colon = address.find(L':');
    if (colon == std::wstring::npos) return false;
    std::wstring scheme = address.substr(0, colon);
    for (auto& c : scheme)
        c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring rest = address.substr(colon + 1);
    // Control characters have no place in an address and could cut the shell's reading short.
    for (wchar_t c : address)
        if (c < 0x20 || c == 0x7F) return false;
    if (scheme == L"http" || scheme == L"https") return rest.rfind(L"//", 0) == 0 && rest.size() > 2;
    return scheme == L"mailto" && !rest.empty();
}

bool openLink(const std::wstring& address) {
    if (!isOpenableLink(address)) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace pickora::win
