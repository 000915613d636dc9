#pragma once

#include <optional>
#include <string>

namespace pickora::win {

// The string fields of an executable's version record that the app reads.
struct VersionRecord {
    std::wstring productName;
    std::wstring productVersion; // "0.2.0+3"
};

// The record of the module at `path`, in the first language it lists; nothing when the file has
// none or lacks "ProductName".
std::optional<VersionRecord> readVersionRecord(const std::wstring& path);

// The full path of the running executable.
std::wstring executablePath();

// "0.2.0+3" as version "0.2.0" and build number "3"; without a "+" the build number is empty.
struct ProductVersion {
    std::wstring version;
    std::wstring buildNumber;
};
ProductVersion splitProductVersion(const std::wstring& productVersion);

} // namespace pickora::win
