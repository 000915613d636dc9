#pragma once

#include <optional>
#include <string>

namespace pickora::win {

// The per-user application-support folder: "<roaming application data>\<appName>", created if
// missing. Nothing when the roaming folder is unknown, the name is unusable as a folder name, or
// the folder cannot be created.
std::optional<std::wstring> appSupportFolder(const std::wstring& appName);

} // namespace pickora::win
