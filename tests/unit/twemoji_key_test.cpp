#include "core/emoji_table.h"
#include "core/twemoji_regex.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pickora::emojiToUnicode;
using pickora::twemojiKey;

TEST(TwemojiKey, EveryTableEmojiIsRecognisedWholeAndHasAPicture) {
    for (const auto& e : pickora::emojiTable()) {
        EXPECT_EQ(pickora::lastEmojiMatch(e.emoji), e.emoji) << twemojiKey(e.emoji);
        const auto key = twemojiKey(e.emoji);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(PICKORA_TWEMOJI_DIR) / (key + ".png")))
            << key;
    }
}

TEST(TwemojiKey, Examples) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"\U0001F600", "1f600"},
        {u"\U0001F44D\U0001F3FD", "1f44d-1f3fd"},
        {u"\u2764\uFE0F", "2764"},
        {u"\u2764", "2764"},
        {u"#\uFE0F\u20E3", "23-20e3"},
        {u"\U0001F1FA\U0001F1F8", "1f1fa-1f1f8"},
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", "1f468-200d-1f469-200d-1f467"},
        {u"\u2764\uFE0F\u200D\U0001F525", "2764-fe0f-200d-1f525"},
        {u"\U0001F3F3\uFE0F\u200D\U0001F308", "1f3f3-fe0f-200d-1f308"},
        {u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
         "1f3f4-e0067-e0062-e0065-e006e-e0067-e007f"},
        {u"\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F", "1f441-fe0f-200d-1f5e8-fe0f"},
        // Symbols with an emoji form, bare or with the presentation selector.
        {u"\u00A9", "a9"},
        {u"\u00A9\uFE0F", "a9"},
        {u"\u2122", "2122"},
        {u"\u2194", "2194"},
        {u"\u26A0", "26a0"},
        // The last emoji in the text wins; other characters are skipped.
        {u"a\U0001F600b", "1f600"},
        {u"\U0001F600\U0001F603", "1f603"},
        // Not emoji: a bare digit, a lone regional indicator, an Emoji 15.0 face.
        {u"1", ""},
        {u"\U0001F1FA", ""},
        {u"\U0001FAE8", ""},
        {u"", ""},
        // A joiner sequence newer than the picture set falls back to its last known part
        // (phoenix: bird, joiner, fire).
        {u"\U0001F426\u200D\U0001F525", "1f525"},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(twemojiKey(text), key) << key;
}

TEST(TwemojiKey, CodePointsOfAnyText) {
    EXPECT_EQ(emojiToUnicode(u"\U0001F600\uFE0F"), "1f600");
    EXPECT_EQ(emojiToUnicode(u"a\u200D\uFE0F"), "61-200d-fe0f");
    // A high surrogate left pending at the end is dropped.
    EXPECT_EQ(emojiToUnicode(std::u16string(u"a") + char16_t(0xD83D)), "61");
    EXPECT_EQ(emojiToUnicode(u""), "");
}

} // namespace
