#include "core/emoticon_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using pickora::EmoticonRow;
using pickora::emoticonTable;

// Owning copies, which GoogleTest prints readably when an expectation fails.
std::vector<std::u16string> texts(const EmoticonRow& row) {
    return {row.emoticons.begin(), row.emoticons.end()};
}

const EmoticonRow& row(int number) {
    return emoticonTable().at(static_cast<std::size_t>(number - 1));
}

std::set<int> rowsHolding(std::u16string_view emoticon) {
    std::set<int> rows;
    int number = 0;
    for (const auto& r : emoticonTable()) {
        ++number;
        for (auto e : r.emoticons)
            if (e == emoticon) rows.insert(number);
    }
    return rows;
}

std::string shown(std::u16string_view s) {
    return testing::PrintToString(std::u16string(s));
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\u00a0' || c == u'\u3000';
}

// Every surrogate is half of a pair, in the right order.
bool wellFormed(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) return false;
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

struct RowShape {
    int number;
    // Empty for the rows named after persons, whose wording is not fixed.
    std::optional<std::u16string_view> description;
    std::size_t count;
};

// Every row in display order. Row 74 is described by a single em dash.
const RowShape kRowShapes[] = {
    {1, u"Oo, Ow, Wow, Astonished", 11},
    {2, u"Smiley, happy face", 15},
    {3, u"Laughing, big grin, grinning with glasses", 9},
    {4, u"Laughing", 4},
    {5, u"Very happy or double chin", 1},
    {6, u"Frown, sad, pouting", 13},
    {7, u"Crying", 7},
    {8, u"Tears of happiness", 3},
    {9, u"Angry", 2},
    {10, u"Horror, disgust, sadness, great dismay (right to left)", 7},
    {11, u"Cat face, curled mouth, cutesy, playful, mischievous", 5},
    {12, u"Lion smile, evil cat", 1},
    {13, u"Kiss", 4},
    {14, u"Wink, smirk", 11},
    {15, u"Tongue sticking out, cheeky/playful, blowing a raspberry", 17},
    {16, u"Skeptical, annoyed, undecided, uneasy, hesitant", 13},
    {17, u"Straight face no expression, indecision", 2},
    {18, u"Embarrassed, blushing", 3},
    {19, u"Sealed lips, wearing braces, tongue-tied", 6},
    {20, u"Angel, halo, saint, innocent", 7},
    {21, u"Evil, devilish", 10},
    {22, u"Cool, bored, yawning", 3},
    {23, u"Tongue-in-cheek", 1},
    {24, u"Partied all night", 1},
    {25, u"Drunk, confused", 2},
    {26, u"Being sick", 2},
    {27, u"Dumb, dunce-like", 1},
    {28, u"Scepticism, disbelief, disapproval", 2},
    {29, u"Grimacing, nervous, awkward", 1},
    {30, u"Skull and crossbones", 4},
    {31, u"Chicken", 1},
    {32, u"Rose", 4},
    {33, u"Penis, Ejaculation", 6},
    {34, std::nullopt, 1},
    {35, u"Santa Claus", 1},
    {36, u"Homer Simpson", 1},
    {37, std::nullopt, 1},
    {38, std::nullopt, 2},
    {39, u"Broken heart", 2},
    {40, u"Heart", 1},
    {41, u"Fish, something's fishy, Christian fish", 4},
    {42, u"Cheer, Yay, yay.", 1},
    {43, u"Cheerleader", 1},
    {44, u"Salute", 1},
    {45, std::nullopt, 1},
    {46, u"Zoidberg", 2},
    {47, u"Sadness, great dismay, disgust", 3},
    {48, u"Dead person, fainted", 5},
    {49, u"Sideways look. Devious or guilty.[irrelevant citation]", 4},
    {50, u"Surprise, shock, yawn", 6},
    {51, u"High five", 3},
    {52, u"Crab, Lobster", 2},
    {53, u"Shark", 1},
    {54, u"Three TIE fighters", 1},
    {55, u"Bandage", 1},
    {56, u"Breasts", 2},
    {57, u"Darwin fish/Evolution fish", 4},
    {58, u"Dollar notes", 4},
    {59, u"Lenny Face", 1},
    {60, u"Raise Your Dongers", 1},
    {61, u"Look of Disapproval", 3},
    {62, u"Bat", 4},
    {63, u"Flower Girl", 1},
    {64, u"Bear", 4},
    {65, u"Troubled", 3},
    {66, u"Baby", 1},
    {67, u"Nervous, embarrassed, troubled, shy, sweat drop", 10},
    {68, u"Embarrassed, flushed", 1},
    {69, u"Smoking", 2},
    {70, u"Sleeping", 2},
    {71, u"Wink", 2},
    {72, u"Confused", 7},
    {73, u"Ultraman", 1},
    {74, u"\u2014", 2},
    {75, u"Joyful", 11},
    {76, u"Kowtow as a sign of respect, or dogeza for apology", 6},
    {77, u"Middle fingers", 1},
    {78, u"Questioning", 2},
    {79, u"Sad, crying", 17},
    {80, u"Shame", 5},
    {81, u"Tired", 1},
    {82, u"Cat", 4},
    {83, u"Looking down in sadness or boredom", 2},
    {84, u"Giggling with hand covering mouth", 1},
    {85, u"Confusion", 2},
    {86, u"Facepalm", 1},
    {87, u"Normal laugh", 16},
    {88, u"Waving", 8},
    {89, u"Alien Baltan", 1},
    {90, u"Excited", 5},
    {91, u"Amazed", 6},
    {92, u"Laughing, cheerful", 8},
    {93, u"Hopeless", 2},
    {94, u"Calmness", 1},
    {95, u"Headphones, listening to music", 1},
    {96, u"Worried", 10},
    {97, u"Eyeglasses", 1},
    {98, u"Jotting note", 2},
    {99, u"Happy", 9},
    {100, u"Grinning", 1},
    {101, u"Surprised", 8},
    {102, u"Infatuation", 2},
    {103, std::nullopt, 1},
    {104, u"Shocked, surprised", 2},
    {105, u"Dissatisfied", 1},
    {106, u"Mellow, shrug", 3},
    {107, u"Snubbed or deflated", 2},
    {108, u"Hugging/reaching and kissing", 1},
    {109, u"Blowing a kiss", 1},
    {110, u"Studying is good", 1},
    {111, u"Joy or Cute", 2},
    {112, u"what's this?", 2},
    {113, u"Distress. Jiong, a Chinese character meaning a patterned window", 1},
    {114, u"Bubbles", 1},
    {115, u"Cup of tea", 1},
    {116, u"Shooting star", 1},
    {117, u"Fish", 1},
    {118, u"Squid, octopus", 1},
    {119, u"Snake", 1},
    {120, u"Tadpole", 1},
    {121, u"Bomb", 1},
    {122, u"Despair", 1},
    {123, u"Table flip", 1},
};

TEST(EmoticonTable, Has123RowsAnd440Emoticons) {
    const auto& table = emoticonTable();
    EXPECT_EQ(table.size(), 123u);
    std::size_t emoticons = 0;
    for (const auto& r : table)
        emoticons += r.emoticons.size();
    EXPECT_EQ(emoticons, 440u);
}

TEST(EmoticonTable, RowsHaveTheirDescriptionsAndCountsInOrder) {
    ASSERT_EQ(std::size(kRowShapes), emoticonTable().size());
    for (const auto& shape : kRowShapes) {
        SCOPED_TRACE("row " + std::to_string(shape.number));
        const auto& r = row(shape.number);
        if (shape.description) {
            EXPECT_EQ(std::u16string(r.description), std::u16string(*shape.description));
        }
        EXPECT_EQ(r.emoticons.size(), shape.count);
    }
}

TEST(EmoticonTable, FixedRowsHoldExactlyTheirEmoticons) {
    const std::pair<int, std::vector<std::u16string>> rows[] = {
        {1,
         {u":\u2011O", u":O", u":\u2011o", u":o", u":-0", u":0", u"8\u20110", u">:O", u"=O", u"=o", u"=0"}},
        {2,
         {u":\u2011)", u":)", u":-]", u":]", u":->", u":>", u"8-)", u"8)", u":-}", u":}", u":o)", u":c)",
          u":^)", u"=]", u"=)"}},
        {3, {u":\u2011D", u":D", u"8\u2011D", u"8D", u"=D", u"=3", u"B^D", u"c:", u"C:"}},
        {4, {u"x\u2011D", u"xD", u"X\u2011D", u"XD"}},
        {5, {u":-))"}},
        {6,
         {u":\u2011(", u":(", u":\u2011c", u":c", u":\u2011<", u":<", u":\u2011[", u":[", u":-||", u":{",
          u":@", u":(", u";("}},
        {40, {u"<3"}},
        {74, {u"(p_-)", u"(-_q)"}},
        {111, {u"uwuUwU", u"UwU"}},
    };
    for (const auto& [number, emoticons] : rows) {
        SCOPED_TRACE("row " + std::to_string(number));
        EXPECT_EQ(texts(row(number)), emoticons);
    }
}

TEST(EmoticonTable, FiftyTwoEmoticonsUseTheNonBreakingHyphen) {
    std::size_t withNonBreakingHyphen = 0;
    for (const auto& r : emoticonTable())
        for (auto e : r.emoticons)
            withNonBreakingHyphen += e.find(u'\u2011') != e.npos;
    EXPECT_EQ(withNonBreakingHyphen, 52u);
}

// The same face may be listed more than once; every listing is its own entry.
TEST(EmoticonTable, RepeatedEmoticonsStaySeparateEntries) {
    const auto& frown = row(6).emoticons;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < frown.size(); ++i)
        if (frown[i] == u":(") positions.push_back(i + 1);
    EXPECT_EQ(positions, (std::vector<std::size_t>{2, 12}));

    EXPECT_EQ(rowsHolding(u":O"), (std::set<int>{1, 101}));
    EXPECT_EQ(rowsHolding(u"QQ"), (std::set<int>{7, 79}));
}

// Descriptions name the rows, so a repeated one would mean two rows of the source were not merged.
TEST(EmoticonTable, DescriptionsAreUniqueAndNonEmpty) {
    std::set<std::u16string_view> seen;
    int number = 0;
    for (const auto& r : emoticonTable()) {
        ++number;
        EXPECT_FALSE(r.description.empty()) << "row " << number;
        EXPECT_TRUE(seen.insert(r.description).second) << "row " << number;
    }
}

// The searched text joins a row with single blanks, so a blank at either end of an entry would
// change what a query is compared with; a broken escape would show as a lone surrogate.
TEST(EmoticonTable, TextsAreNonEmptyTrimmedAndWellFormed) {
    int number = 0;
    for (const auto& r : emoticonTable()) {
        ++number;
        SCOPED_TRACE("row " + std::to_string(number));
        EXPECT_TRUE(wellFormed(r.description));
        EXPECT_FALSE(r.emoticons.empty());
        for (auto e : r.emoticons) {
            ASSERT_FALSE(e.empty());
            EXPECT_FALSE(isBlank(e.front()) || isBlank(e.back())) << "entry " << shown(e);
            EXPECT_TRUE(wellFormed(e)) << "entry " << shown(e);
        }
    }
}

} // namespace
