/*
 * Works out all four offsets from fixed lengths first, then prints the header and joins it with
 * the opening markup, the fragment and the closing markup.
 */
#include "cf_html.h"

#include <cstdio>

namespace pickora::win {

namespace {

constexpr std::string_view kHeader = "Version:0.9\r\n"
                                     "StartHTML:%010zu\r\n"
                                     "EndHTML:%010zu\r\n"
                                     "StartFragment:%010zu\r\n"
                                     "EndFragment:%010zu\r\n";
constexpr std::string_view kBefore = "<html>\r\n<body>\r\n<!--StartFragment-->";
constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body>\r\n</html>";

} // namespace

std::string encodeCfHtml(std::string_view fragment) {
    // Every number has ten digits, so the header's length is known before the numbers are.
    const size_t headerLength = kHeader.size() - 4 * std::string_view("%010zu").size() + 4 * 10;
    // The 89-byte template gives a 105-byte header, as four 6-byte specifiers each become 10
    // digits. An 8-byte fragment then runs from 141 to 149, and the document ends at 185.
    const size_t startHtml = headerLength;
    const size_t startFragment = startHtml + kBefore.size();
    const size_t endFragment = startFragment + fragment.size();
    const size_t endHtml = endFragment + kAfter.size();

    // One byte more for the null that snprintf writes; the resize below drops it.
    std::string header(headerLength + 1, '\0');
    std::snprintf(header.data(), header.size(), std::string(kHeader).c_str(), startHtml, endHtml,
                  startFragment, endFragment);
    header.resize(headerLength);

    std::string out;
    out.reserve(endHtml);
    out.append(header).append(kBefore).append(fragment).append(kAfter);
    return out;
}

} // namespace pickora::win
