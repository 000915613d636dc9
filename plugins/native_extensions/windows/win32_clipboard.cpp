#include "win32_clipboard.h"

#include "cf_html.h"

#include <cstring>
#include <utility>

namespace pickora::win {

namespace {

// Another program may hold the clipboard for a moment (a clipboard viewer reading it).
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::OpenClipboard(owner)) return true;
        ::Sleep(10);
    }
    return false;
}

// Hands a copy of the bytes to the clipboard, which then owns it.
bool setData(UINT format, const void* data, size_t size) {
    if (format == 0) return false;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return false;
    void* target = ::GlobalLock(memory);
    if (!target) {
        ::GlobalFree(memory);
        return false;
    }
    if (size) std::memcpy(target, data, size);
    ::GlobalUnlock(memory);
    if (!::SetClipboardData(format, memory)) {
        ::GlobalFree(memory);
        return false;
    }
    return true;
}

template <typename Write> bool replaceContent(HWND owner, Write write) {
    if (!openClipboard(owner)) return false;
    const bool written = ::EmptyClipboard() && write();
    ::CloseClipboard();
    return written;
}

} // namespace

bool Win32Clipboard::writeText(std::wstring_view text) {
    const std::wstring terminated(text);
    return replaceContent(owner_, [&] {
        return setData(CF_UNICODETEXT, terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t));
    });
}

bool Win32Clipboard::writeGif(const std::vector<uint8_t>& bytes, std::string_view htmlFragment) {
    const std::string html = encodeCfHtml(htmlFragment);
    // Readers of "HTML Format" expect a terminating zero after EndHTML.
    const size_t htmlSize = html.size() + 1;
    return replaceContent(owner_, [&] {
        return setData(::RegisterClipboardFormatW(L"PNG"), bytes.data(), bytes.size()) &&
               setData(::RegisterClipboardFormatW(L"GIF"), bytes.data(), bytes.size()) &&
               setData(CF_TIFF, bytes.data(), bytes.size()) &&
               setData(::RegisterClipboardFormatW(L"text/html"), html.c_str(), htmlSize) &&
               setData(::RegisterClipboardFormatW(L"HTML Format"), html.c_str(), htmlSize);
    });
}

} // namespace pickora::win
