/*
 * Checks rankEmojis against the emoji table, first with fixed scores and counts, then against a
 * plain reference scorer. The figures depend on the table's contents, so adding, removing or
 * moving rows can change them. An empty query gives back the table unscored; the other queries
 * give scored entries from high to low, with ties in table order. The last test rebuilds that
 * outcome by scoring each row with reference::weightedRatio and compares it entry by entry.
 */
#include "core/emoji_table.h"
#include "core/ranking.h"
#include "reference_score.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using pickora::rankEmojis;

// Finds an entry's place in the table by comparing emoji, since ranked results no longer stand in
// table order. Rows count from 1, which leaves 0 free to mean not found.
size_t rowOf(const pickora::EmojiEntry& e) {
    const auto table = pickora::emojiTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].emoji == e.emoji) return i + 1;
    return 0;
}

TEST(RankEmojis, EmptyQueryIsTheWholeTableInOrder) {
    const auto result = rankEmojis(u"");
    const auto table = pickora::emojiTable();
    ASSERT_EQ(result.size(), table.size());
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].emoji, table[i].emoji);
        // With nothing to score against, ratio stays empty instead of holding 0, so it must not be
        // dereferenced after an empty query.
        EXPECT_FALSE(result[i].ratio.has_value());
    }
}

TEST(RankEmojis, GrinPassesRowsOneToSixAndDropsRowSeven) {
    const auto result = rankEmojis(u"grin");
    auto ratioOfRow = [&](size_t row) -> int {
        for (const auto& e : result)
            if (rowOf(e) == row) return *e.ratio;
        return -1;
    };
    for (size_t row = 1; row <= 6; ++row)
        EXPECT_EQ(ratioOfRow(row), 60) << "row " << row;
    EXPECT_EQ(ratioOfRow(7), -1);
}

TEST(RankEmojis, IgnoresCaseOfTheQuery) {
    const auto lower = rankEmojis(u"grin"), upper = rankEmojis(u"GRIN");
    ASSERT_EQ(lower.size(), upper.size());
    for (size_t i = 0; i < lower.size(); ++i) {
        EXPECT_EQ(lower[i].emoji, upper[i].emoji);
        EXPECT_EQ(lower[i].ratio, upper[i].ratio);
    }
}

TEST(RankEmojis, SortedByScoreBestFirst) {
    const auto result = rankEmojis(u"smile");
    // Indexed by table row. Positions are stored plus one so that 0 means the row is not in the
    // result: an entry at index 0 is kept as 1.
    size_t posOf[7] = {};
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_TRUE(i == 0 || *result[i - 1].ratio >= *result[i].ratio);
        const size_t row = rowOf(result[i]);
        if (row <= 6) posOf[row] = i + 1;
    }
    // Has to stop the test when a row is missing, because posOf[row] - 1 would wrap round to a
    // huge index below.
    ASSERT_TRUE(posOf[1] && posOf[4] && posOf[6]);
    EXPECT_EQ(*result[posOf[1] - 1].ratio, 90);
    EXPECT_EQ(*result[posOf[6] - 1].ratio, 90);
    EXPECT_EQ(*result[posOf[4] - 1].ratio, 72);
    EXPECT_LT(posOf[1], posOf[4]);
    EXPECT_LT(posOf[6], posOf[4]);
}

TEST(RankEmojis, WholeTableFigures) {
    const auto pizza = rankEmojis(u"pizza");
    ASSERT_EQ(pizza.size(), 25u);
    EXPECT_EQ(pizza[0].description, u"pizza");
    EXPECT_EQ(pizza[0].ratio, 90);
    EXPECT_EQ(pizza[1].description, u"pie");
    EXPECT_EQ(pizza[1].ratio, 57);

    const auto thumbs = rankEmojis(u"thumbs up");
    ASSERT_EQ(thumbs.size(), 13u);
    EXPECT_EQ(thumbs[0].emoji, u"\U0001F44D");
    EXPECT_EQ(thumbs[0].ratio, 90);
    for (size_t i = 1; i <= 11; ++i)
        EXPECT_EQ(thumbs[i].ratio, 86) << i;
    EXPECT_EQ(thumbs[12].ratio, 57);

    const auto zzz = rankEmojis(u"zzzzzz");
    ASSERT_EQ(zzz.size(), 1u);
    EXPECT_EQ(zzz[0].description, u"zzz");
    EXPECT_EQ(zzz[0].ratio, 75);

    EXPECT_EQ(rankEmojis(u"a").size(), 1431u);
    EXPECT_TRUE(rankEmojis(u"qqqqqqqqqqqqqqqqqqqq").empty());
}

// The whole ranked output against the plain algorithm: every row scored by it, the rows above the
// threshold kept and stably sorted best first. Queries of every shape: one character (ASCII or
// not, also a blank), short and long, shared words, two words, blanks, upper case, rows' own
// descriptions, pasted text.
TEST(RankEmojis, RankedOutputMatchesThePlainAlgorithm) {
    std::mt19937 rng(7);
    std::vector<std::u16string> queries = {u"a",
                                           u"e",
                                           u"s",
                                           u"Z",
                                           u"\u00e9",
                                           u"\u2764",
                                           u"_",
                                           u" ",
                                           u"gr",
                                           u"face",
                                           u"pizza",
                                           u"thumbs up",
                                           u"heart eyes",
                                           u"red heart",
                                           u"smiling face",
                                           u"Cat Face",
                                           u"smiling face with",
                                           u" heart ",
                                           u"flag",
                                           u"   "};
    const auto table = pickora::emojiTable();
    for (int k = 0; k < 4; ++k) {
        const auto& e = table[std::uniform_int_distribution<size_t>(0, table.size() - 1)(rng)];
        queries.emplace_back(e.description);
    }
    // Pasted text: far longer than any row, in mixed case, holding some rows' words and most of
    // a few descriptions.
    std::u16string pasted;
    // The piece is 92 characters long, so five rounds bring the text to 460. It breaks off inside
    // a word and the next round follows directly, giving "joThe" at the seams.
    while (pasted.size() < 400)
        pasted +=
            std::u16string(u"The Grinning Face with big eyes was a Red Heart. Pizza slice and a cat face "
                           u"with tears of jo");
    queries.push_back(pasted);
    auto lower = [](std::u16string_view text) {
        return QString::fromUtf16(text.data(), qsizetype(text.size())).toLower().toStdU16String();
    };
    for (const auto& query : queries) {
        const auto q = lower(query);
        std::vector<std::pair<int, size_t>> expected; // score, row
        for (size_t row = 0; row < table.size(); ++row) {
            const auto& e = table[row];
            // The text to score is the description, the aliases and the tags. Both separators are
            // added even for an empty list, so a row without aliases has two blanks before its
            // tags.
            std::u16string text(e.description);
            text += u' ';
            for (size_t i = 0; i < e.aliases.size(); ++i)
                (text += i ? u" " : u"") += e.aliases[i];
            text += u' ';
            for (size_t i = 0; i < e.tags.size(); ++i)
                (text += i ? u" " : u"") += e.tags[i];
            const int score = pickora::reference::weightedRatio(lower(text), q);
            // A score equal to the threshold is dropped. Rows are numbered from 0 here, unlike in
            // rowOf, as they index the table directly.
            if (score > pickora::kRankThreshold) expected.emplace_back(score, row);
        }
        // Rows were pushed in table order and the comparison looks at the score alone, so a stable
        // sort keeps ties in that order: rows 3 and 8, both at 86, stay 3, then 8.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        const auto ranked = rankEmojis(query);
        const std::string context(query.begin(), query.end());
        // Equal sizes are needed before expected[i] is read. A failed ASSERT leaves the whole
        // test, so the first query that differs hides the ones after it.
        ASSERT_EQ(ranked.size(), expected.size()) << context;
        for (size_t i = 0; i < ranked.size(); ++i) {
            ASSERT_EQ(ranked[i].emoji, table[expected[i].second].emoji) << context << " at " << i;
            ASSERT_EQ(ranked[i].ratio, expected[i].first) << context << " at " << i;
        }
    }
}

} // namespace
