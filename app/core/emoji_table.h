#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pickora {

// One row of the built-in emoji table. All texts point into constant data, so copies are cheap
// and a ranked result can hold copies with `ratio` filled in.
struct EmojiEntry {
    std::span<const std::u16string_view> aliases;
    std::u16string_view category;
    std::u16string_view description;
    std::u16string_view emoji;
    std::u16string_view iosVersion;
    std::optional<int> ratio;
    bool skinTones = false;
    std::span<const std::u16string_view> tags;
    std::u16string_view unicodeVersion;
};

// The 1849 rows in display order (category blocks, as the picker shows them for an empty search).
std::span<const EmojiEntry> emojiTable();

} // namespace pickora
