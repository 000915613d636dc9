// Any body, however malformed, either parses into a Giphy page or fails with FormatError; a
// parsed page's JSON form reads back into equal records, and its text form and hash work.
#include "gif/giphy/collection.h"
#include "gif/service_errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto page = pickora::GiphyCollection::parse(body);
        const pickora::Json out = page.toJson();
        (void)out.dump();
        (void)page.toString();
        (void)page.hashCode();
        const auto again = pickora::GiphyCollection::fromJson(out);
        if (again.pagination != page.pagination || again.meta != page.meta) std::abort();
        if (again.entryCount() != page.entryCount()) std::abort();
        for (size_t i = 0; i < page.entryCount(); ++i)
            if ((*again.data)[i] != (*page.data)[i]) std::abort();
    } catch (const pickora::FormatError&) {
    }
    return 0;
}
