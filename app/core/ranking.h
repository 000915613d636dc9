#pragma once

#include "core/emoji_table.h"

#include <string_view>
#include <vector>

namespace pickora {

// One displayed emoticon with the description of its row.
struct EmoticonEntry {
    std::u16string_view emoticon;
    std::u16string_view description;
};

// Rows scoring above this pass; a score of exactly 50 drops the row.
inline constexpr int kRankThreshold = 50;

// The emoji table ranked against a search text as typed: the whole table in order (ratio empty)
// for the empty text, else the rows scoring above the threshold, best first.
std::vector<EmojiEntry> rankEmojis(std::u16string_view query);

class LocalNames;

// The same with the names and keywords of another language searched too: each row scores the
// higher of its English texts and its texts in that language, each lower-cased its own way; rows
// of equal score keep table order. Without a language (null), exactly the ranking above.
std::vector<EmojiEntry> rankEmojis(std::u16string_view query, const LocalNames* local);

// The emoticon table ranked the same way; a row's score ranks all of its emoticons.
std::vector<EmoticonEntry> rankEmoticons(std::u16string_view query);

} // namespace pickora
