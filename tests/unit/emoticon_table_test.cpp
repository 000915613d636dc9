#include "core/emoticon_table.h"

#include <gtest/gtest.h>

#include <cstddef>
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

// Rows that show what the table must keep: the first and last, one right to left, one named after
// a person (wording not fixed), one keeping its source's citation mark, the one described by a
// single em dash, and one describing a CJK character; the counts below catch a lost row.
const RowShape kTellingRows[] = {
    {1, u"Oo, Ow, Wow, Astonished", 11},
    {2, u"Smiley, happy face", 15},
    {10, u"Horror, disgust, sadness, great dismay (right to left)", 7},
    {34, std::nullopt, 1},
    {49, u"Sideways look. Devious or guilty.[irrelevant citation]", 4},
    {74, u"\u2014", 2},
    {113, u"Distress. Jiong, a Chinese character meaning a patterned window", 1},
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

TEST(EmoticonTable, TellingRowsHaveTheirDescriptionsAndCounts) {
    for (const auto& shape : kTellingRows) {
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
