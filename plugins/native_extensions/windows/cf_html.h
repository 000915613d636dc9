#pragma once

#include <string>
#include <string_view>

namespace pickora::win {

// Wraps an HTML fragment (UTF-8) in the header of the Windows "HTML Format": the byte offsets of
// the document and of the fragment in the whole UTF-8 text, as ten-digit decimal numbers.
std::string encodeCfHtml(std::string_view fragment);

} // namespace pickora::win
