#include "app_support_folder.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

namespace pickora::win {

std::optional<std::wstring> appSupportFolder(const std::wstring& appName) {
    // The name becomes one path segment: nothing that could climb out of the roaming folder.
    if (appName.empty() || appName == L"." || appName == L".." ||
        appName.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos)
        return std::nullopt;
    PWSTR roaming = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming);
    std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(roaming, &::CoTaskMemFree);
    if (FAILED(result) || !roaming) return std::nullopt;
    std::wstring folder = std::wstring(roaming) + L"\\" + appName;
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return std::nullopt;
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return folder;
}

} // namespace pickora::win
