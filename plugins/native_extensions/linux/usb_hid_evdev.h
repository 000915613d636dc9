#pragma once

#include <QtGlobal>

namespace pickora::plugins {

// Linux names key positions by evdev codes; X keycodes are those plus 8. These convert between
// them and USB HID usages (usage page << 16 | usage ID), as the kernel's HID driver maps them.
// 0 when there is no counterpart.
quint32 evdevCodeOfUsbHidUsage(quint32 usage);
quint32 usbHidUsageOfEvdevCode(quint32 code);

} // namespace pickora::plugins
