// Any body, however malformed, either parses into a Tenor page or fails with FormatError; a
// parsed page writes itself back to JSON and reads that back.
#include "gif/gif_address.h"
#include "gif/service_errors.h"
#include "gif/tenor/response_page.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto page = pickora::TenorResponsePage::parse(body);
        pickora::Json out = page.toJson();
        (void)out.dump();
        // "created" goes out as an integer; written back as a real it must read back the same.
        for (auto& r : out["results"])
            r["created"] = double(r["created"].get<std::int64_t>());
        const auto again = pickora::TenorResponsePage::fromJson(out);
        if (again.results.size() != page.results.size() || again.next != page.next) std::abort();
        for (size_t i = 0; i < page.results.size(); ++i) {
            if (again.results[i].media_formats.size() != page.results[i].media_formats.size()) std::abort();
            (void)page.results[i].tinygif();
        }
    } catch (const pickora::FormatError&) {
    }
    return 0;
}
