// Any text either parses as a Giphy date-time or fails with FormatError; a parsed one's ISO 8601
// form parses back to the same value.
#include "gif/giphy/date_time.h"
#include "gif/service_errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto value = pickora::GiphyDateTime::parse(text);
        const auto again = pickora::GiphyDateTime::parse(value.toIso8601());
        if (!(again == value)) std::abort();
        (void)value.toQDateTime();
    } catch (const pickora::FormatError&) {
    }
    return 0;
}
