#pragma once

#include <QtGlobal>

namespace pickora {

// Physical keys: key positions, named by their USB HID usage in the extended 32-bit form (the
// usage page in the upper 16 bits, the usage ID in the lower 16).
inline constexpr quint32 kKeyboardUsagePage = 0x07;
inline constexpr quint32 kConsumerUsagePage = 0x0C;

constexpr quint32 usbHidUsage(quint32 page, quint32 id) {
    return (page << 16) | id;
}

// The Period key (the key right of Comma on a US keyboard): 458807.
inline constexpr quint32 kPhysicalPeriod = usbHidUsage(kKeyboardUsagePage, 0x37);

// Whether the store may hold this usage: the keys of a keyboard (page 7, from A to the right
// system key) and the media keys of the consumer page. Fixed, like the logical key identifiers.
bool isKnownPhysicalKey(quint32 usage);

} // namespace pickora
