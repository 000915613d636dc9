#include "accent_color.h"

#include <dwmapi.h>

namespace pickora::win {

namespace {
ColorizationColorReader gReadColorization = &::DwmGetColorizationColor;
} // namespace

void setColorizationColorReader(ColorizationColorReader reader) {
    gReadColorization = reader ? reader : &::DwmGetColorizationColor;
}

std::optional<uint32_t> accentColor() {
    DWORD abgr = 0;
    DWORD size = sizeof(abgr);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", L"AccentColor",
                       RRF_RT_REG_DWORD, nullptr, &abgr, &size) == ERROR_SUCCESS) {
        const uint32_t red = abgr & 0xFF, green = (abgr >> 8) & 0xFF, blue = (abgr >> 16) & 0xFF;
        return 0xFF000000u | red << 16 | green << 8 | blue;
    }
    // The colourisation colour is translucent for the glass; the app wants the colour itself.
    DWORD argb = 0;
    BOOL opaque = FALSE;
    if (SUCCEEDED(gReadColorization(&argb, &opaque))) return 0xFF000000u | (argb & 0x00FFFFFFu);
    return std::nullopt;
}

} // namespace pickora::win
