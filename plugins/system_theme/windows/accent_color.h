#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace pickora::win {

// The desktop's accent colour as opaque 0xAARRGGBB: the user's choice from
// HKCU\Software\Microsoft\Windows\DWM "AccentColor" (stored as 0xAABBGGRR), or else the window
// manager's colourisation colour; nothing when neither is known.
std::optional<uint32_t> accentColor();

// The desktop window manager's answer, replaceable because Wine answers none of its questions.
using ColorizationColorReader = HRESULT(WINAPI*)(DWORD* color, BOOL* opaqueBlend);
void setColorizationColorReader(ColorizationColorReader reader);

} // namespace pickora::win
