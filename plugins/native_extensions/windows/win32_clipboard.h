#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pickora::win {

// The system clipboard, written on behalf of a window of this process (the clipboard's owner).
// A write replaces the whole content; false when the clipboard stayed unavailable or a format
// could not be set.
class Win32Clipboard {
  public:
    explicit Win32Clipboard(HWND owner) : owner_(owner) {}

    bool writeText(std::wstring_view text);
    // A GIF as one item: the same bytes under "PNG", "GIF" and CF_TIFF (readers look at the bytes,
    // not the name), and an HTML fragment (UTF-8) as "HTML Format" and "text/html".
    bool writeGif(const std::vector<uint8_t>& bytes, std::string_view htmlFragment);

  private:
    HWND owner_;
};

} // namespace pickora::win
