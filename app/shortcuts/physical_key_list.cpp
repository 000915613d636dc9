#include "shortcuts/physical_key_list.h"

namespace pickora {

bool isKnownPhysicalKey(quint32 usage) {
    const quint32 page = usage >> 16, id = usage & 0xFFFF;
    if (page == kKeyboardUsagePage) {
        // 0x00 to 0x03 are error codes, not keys; 0xE8 and above are reserved.
        return (id >= 0x04 && id <= 0xA4) || (id >= 0xB0 && id <= 0xDD) || (id >= 0xE0 && id <= 0xE7);
    }
    if (page == kConsumerUsagePage) {
        switch (id) {
        case 0xB5: // next track
        case 0xB6: // previous track
        case 0xB7: // stop
        case 0xCD: // play or pause
        case 0xE2: // mute
        case 0xE9: // volume up
        case 0xEA: // volume down
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace pickora
