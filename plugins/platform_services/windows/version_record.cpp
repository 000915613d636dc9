#include "version_record.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace pickora::win {

namespace {

std::optional<std::wstring> stringField(const std::vector<BYTE>& record, WORD language, WORD codePage,
                                        const wchar_t* name) {
    wchar_t path[64];
    std::swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(record.data(), path, &value, &length) || !value || length == 0) return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(value);
    return std::wstring(text, wcsnlen(text, length));
}

} // namespace

std::optional<VersionRecord> readVersionRecord(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> record(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, record.data())) return std::nullopt;

    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation))
        return std::nullopt;
    const Translation first = translations[0];
    auto name = stringField(record, first.language, first.codePage, L"ProductName");
    if (!name) return std::nullopt;
    auto version = stringField(record, first.language, first.codePage, L"ProductVersion");
    return VersionRecord{std::move(*name), version.value_or(std::wstring())};
}

std::wstring executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2); // the path was cut short
    }
}

ProductVersion splitProductVersion(const std::wstring& productVersion) {
    const size_t plus = productVersion.find(L'+');
    if (plus == std::wstring::npos) return {productVersion, {}};
    return {productVersion.substr(0, plus), productVersion.substr(plus + 1)};
}

} // namespace pickora::win
