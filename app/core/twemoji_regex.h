#pragma once

#include <string>
#include <string_view>

namespace pickora {

// The last emoji sequence found in `text`, scanning left to right and taking the longest known
// sequence at each position (Emoji 14.0, as the Twemoji picture set draws them). Empty when none.
std::u16string_view lastEmojiMatch(std::u16string_view text);

// The picture key of an emoji sequence: its code points in lower-case hexadecimal joined by "-",
// with U+FE0F dropped unless the sequence holds a zero-width joiner.
std::string emojiToUnicode(std::u16string_view emoji);

// The picture key of a text: that of the last emoji in it; empty when it has none.
inline std::string twemojiKey(std::u16string_view text) {
    return emojiToUnicode(lastEmojiMatch(text));
}

} // namespace pickora
