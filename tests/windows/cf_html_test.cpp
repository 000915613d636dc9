/*
 * Encodes several fragments as CF_HTML and checks that the decimal offsets in the header cut
 * exactly the same bytes back out of the result. Each case goes through encodeCfHtml, then field
 * reads the four offsets and substr applies them to the encoded text.
 */
#include "native_extensions/windows/cf_html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t field(const std::string& text, const std::string& name) {
    const size_t at = text.find(name + ":");
    EXPECT_NE(at, std::string::npos) << name;
    // The offset is taken as ten characters after the colon. A narrower number would bring its
    // line end into digits and fail the check below.
    const std::string digits = text.substr(at + name.size() + 1, 10);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name << " " << digits;
    return std::stoul(digits);
}

// The offsets must point at the fragment's bytes, whatever the fragment holds: readers cut the
// fragment out by them.
TEST(CfHtmlTest, OffsetsFrameTheDocumentAndTheFragmentInUtf8Bytes) {
    const std::string fragments[] = {
        "",
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><img "
        "src=\"https://media.tenor.com/x/y.gif\">",
        "<b>caf\xc3\xa9 \xf0\x9f\x98\x80</b>", // two- and four-byte characters
        std::string(12000, 'x'),               // offsets beyond four digits
    };
    for (const auto& fragment : fragments) {
        const std::string encoded = pickora::win::encodeCfHtml(fragment);
        ASSERT_EQ(encoded.rfind("Version:0.9\r\n", 0), 0u);
        const size_t startHtml = field(encoded, "StartHTML"), endHtml = field(encoded, "EndHTML");
        const size_t startFragment = field(encoded, "StartFragment"),
                     endFragment = field(encoded, "EndFragment");
        EXPECT_EQ(encoded.substr(startFragment, endFragment - startFragment), fragment);
        EXPECT_EQ(endHtml, encoded.size());
        EXPECT_EQ(encoded.substr(startHtml, 6), "<html>");
        // The opening marker is 20 characters long and must end where the fragment begins; the
        // closing one, 18 long, must start right at its end.
        EXPECT_EQ(encoded.substr(startFragment - 20, 20), "<!--StartFragment-->");
        EXPECT_EQ(encoded.substr(endFragment, 18), "<!--EndFragment-->");
        EXPECT_LT(startHtml, startFragment);
    }
}

} // namespace
