/*
 * Holds the built-in emoji table and the placing of skin tones to known values. emojiTable() is
 * checked as nine consecutive category blocks, by totals and uniqueness over all rows, and by
 * single rows picked by number. Row order matters, so adding or moving an emoji means updating the
 * counts and row numbers here. The last test covers applySkinTone and the names of the tones.
 */
#include "core/emoji_table.h"
#include "core/skin_tone.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using pickora::emojiTable;

// Makes text printable in failure messages. Each UTF-16 unit outside ASCII becomes one '?', so an
// emoji stored as a surrogate pair shows as two.
std::string narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

TEST(EmojiTable, CategoryBlocksInOrder) {
    // The counts add up to 1849, the table size asserted below, which keeps the loop inside the
    // table. The first eight blocks take 1580 rows, so the flags fill rows 1581 to 1849.
    const std::pair<const char16_t*, size_t> blocks[] = {
        {u"Smileys & Emotion", 163}, {u"People & Body", 361},   {u"Animals & Nature", 144},
        {u"Food & Drink", 132},      {u"Travel & Places", 218}, {u"Activities", 86},
        {u"Objects", 255},           {u"Symbols", 221},         {u"Flags", 269},
    };
    const auto table = emojiTable();
    ASSERT_EQ(table.size(), 1849u);
    size_t row = 0;
    for (const auto& [category, count] : blocks) {
        // ASSERT stops at the first row out of place; one shifted row would otherwise fail again
        // at each later block border.
        for (size_t k = 0; k < count; ++k, ++row)
            ASSERT_EQ(table[row].category, category) << "row " << row + 1;
    }
}

TEST(EmojiTable, Properties) {
    std::map<size_t, size_t> aliasCounts;
    size_t untagged = 0, skinTones = 0, noVersion = 0;
    std::set<std::u16string_view> emoji, descriptions;
    for (const auto& e : emojiTable()) {
        ++aliasCounts[e.aliases.size()];
        untagged += e.tags.empty();
        EXPECT_LE(e.tags.size(), 4u) << narrow(e.description);
        skinTones += e.skinTones;
        noVersion += e.unicodeVersion.empty();
        EXPECT_FALSE(e.ratio.has_value());
        // insert().second is false for a value already in the set, so a repeated emoji or
        // description fails at its second row.
        EXPECT_TRUE(emoji.insert(e.emoji).second) << narrow(e.description);
        EXPECT_TRUE(descriptions.insert(e.description).second) << narrow(e.description);
    }
    // 1809 + 37 + 3 = 1849. Comparing the whole map also rules out rows with no alias or with more
    // than three.
    EXPECT_EQ(aliasCounts, (std::map<size_t, size_t>{{1, 1809}, {2, 37}, {3, 3}}));
    EXPECT_EQ(untagged, 1387u);
    EXPECT_EQ(skinTones, 302u);
    EXPECT_EQ(noVersion, 130u);
}

TEST(EmojiTable, NamedRows) {
    const auto table = emojiTable();
    struct Row {
        // Counts from 1, so row 189 is table[188].
        size_t number;
        std::u16string_view emoji, description, firstAlias;
    };
    // The last three flags are a black flag followed by tag letters and the closing U+E007F; for
    // England the tags spell "gbeng".
    const Row rows[] = {
        {1, u"\U0001F600", u"grinning face", u"grinning"},
        {4, u"\U0001F601", u"beaming face with smiling eyes", u"grin"},
        {11, u"\U0001FAE0", u"melting face", u"melting_face"},
        {20, u"\u263A\uFE0F", u"smiling face", u"relaxed"},
        {189, u"\U0001F44D", u"thumbs up", u"+1"},
        {496, u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"family: man, woman, girl",
         u"family_man_woman_girl"},
        {1829, u"\U0001F1FA\U0001F1F8", u"flag: United States", u"us"},
        {1847, u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", u"flag: England",
         u"england"},
        {1848, u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", u"flag: Scotland",
         u"scotland"},
        {1849, u"\U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F", u"flag: Wales",
         u"wales"},
    };
    for (const auto& r : rows) {
        const auto& e = table[r.number - 1];
        EXPECT_EQ(e.emoji, r.emoji) << "row " << r.number;
        EXPECT_EQ(e.description, r.description) << "row " << r.number;
        EXPECT_EQ(e.aliases.front(), r.firstAlias) << "row " << r.number;
    }
    const auto& first = table[0];
    EXPECT_EQ(first.tags.size(), 2u);
    EXPECT_EQ(first.tags[1], u"happy");
    EXPECT_EQ(first.unicodeVersion, u"6.1");
    EXPECT_EQ(first.iosVersion, u"6.0");
    EXPECT_TRUE(table[20 - 1].unicodeVersion.empty());
    const auto& thumbs = table[189 - 1];
    EXPECT_EQ(thumbs.aliases.size(), 2u);
    EXPECT_EQ(thumbs.aliases[1], u"thumbsup");
    EXPECT_TRUE(thumbs.skinTones);
    EXPECT_EQ(table[5 - 1].aliases[1], u"satisfied");
}

} // namespace

TEST(SkinTone, GoesWhereThePictureSetKnowsTheSequence) {
    struct Case {
        const char16_t* emoji;
        pickora::SkinTone tone;
        const char16_t* toned;
    };
    using pickora::SkinTone;
    // The tone goes behind each person and leaves the joiners and the handshake alone. It takes
    // the place of U+FE0F, so U+261D U+FE0F becomes U+261D U+1F3FB. With the tone none the emoji
    // comes back unchanged.
    for (const Case& c : {
             Case{u"\U0001F44D", SkinTone::medium, u"\U0001F44D\U0001F3FD"}, // thumbs up
             Case{u"\u261D\uFE0F", SkinTone::light, u"\u261D\U0001F3FB"},    // U+FE0F gives way
             Case{u"\U0001F9D1\u200D\U0001F4BB", SkinTone::dark,
                  u"\U0001F9D1\U0001F3FF\u200D\U0001F4BB"}, // ZWJ
             Case{u"\U0001F9D1\u200D\U0001F91D\u200D\U0001F9D1", SkinTone::mediumDark,
                  u"\U0001F9D1\U0001F3FE\u200D\U0001F91D\u200D\U0001F9D1\U0001F3FE"}, // two people
             Case{u"\U0001F600", SkinTone::medium, u"\U0001F600"},                    // takes no tone
             Case{u"\U0001F44D", SkinTone::none, u"\U0001F44D"},
         }) {
        EXPECT_EQ(pickora::applySkinTone(c.emoji, c.tone), std::u16string(c.toned));
    }
    // Each tone must survive the way to its name and back, so no two of them can share a name.
    for (int i = 0; i < pickora::kSkinToneCount; ++i) {
        const auto tone = pickora::SkinTone(i);
        EXPECT_EQ(pickora::skinToneFromName(pickora::skinToneName(tone)), tone);
    }
    // An unknown name gives no tone at all rather than a default one.
    EXPECT_FALSE(pickora::skinToneFromName("purple"));
}
