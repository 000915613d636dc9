/*
 * Checks the emoticon ranking in two ways: against fixed figures for the whole table, and against
 * a slow, plain ranking built here from the reference scorer. Queries go through rankEmoticons,
 * which answers with one entry per emoticon, each carrying its row's description. The row is the
 * unit that is scored, so a row's emoticons appear together or not at all. The fixed figures
 * depend on the table's contents and change when rows are added or reworded.
 */
#include "core/emoticon_table.h"
#include "core/ranking.h"
#include "reference_score.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using pickora::rankEmoticons;

TEST(RankEmoticons, EmptyQueryListsEveryEmoticonInTableOrder) {
    const auto result = rankEmoticons(u"");
    // Nothing is scored for an empty query: the result is the table flattened, row by row, so its
    // size is the number of emoticons and not of rows.
    ASSERT_EQ(result.size(), 440u);
    const auto& firstRow = pickora::emoticonTable()[0];
    for (size_t i = 0; i < firstRow.emoticons.size(); ++i) {
        EXPECT_EQ(result[i].emoticon, firstRow.emoticons[i]);
        EXPECT_EQ(result[i].description, u"Oo, Ow, Wow, Astonished");
    }
    // The frown row lists this face twice, and flattening must not merge the two.
    const auto frowns = std::count_if(result.begin(), result.end(), [](const auto& e) {
        return e.emoticon == u":(" && e.description == u"Frown, sad, pouting";
    });
    EXPECT_EQ(frowns, 2);
}

TEST(RankEmoticons, WholeTableFigures) {
    const auto flip = rankEmoticons(u"table flip");
    ASSERT_EQ(flip.size(), 1u);
    EXPECT_EQ(flip[0].description, u"Table flip");

    const auto happy = rankEmoticons(u"happy");
    ASSERT_EQ(happy.size(), 32u);
    EXPECT_EQ(happy[0].emoticon, u":-))");
    // Emoticons of one row share its score, so they stand next to each other in the result.
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(happy[i].description, u"Tears of happiness");

    // The query is in capitals while the descriptions are not, so these figures hold only if case
    // is ignored.
    const auto cat = rankEmoticons(u"CAT");
    ASSERT_EQ(cat.size(), 23u);
    EXPECT_EQ(cat[0].emoticon, u">:3");
    EXPECT_EQ(cat[0].description, u"Lion smile, evil cat");

    EXPECT_TRUE(rankEmoticons(u"xyzzy").empty());
}

// The emoticons are searched too, and a row passes or fails whole.
TEST(RankEmoticons, FindsRowsByTheirEmoticonsAndKeepsRowsTogether) {
    const auto result = rankEmoticons(u"<3");
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0].description, u"Heart");
    for (const auto& row : pickora::emoticonTable()) {
        // Counting by description identifies the row, which works because no two rows share one.
        const auto shown = std::count_if(result.begin(), result.end(),
                                         [&](const auto& e) { return e.description == row.description; });
        EXPECT_TRUE(shown == 0 || size_t(shown) == row.emoticons.size()) << shown;
    }
}

// The whole ranked output against the plain algorithm, rows stably sorted best first and each
// row's emoticons in table order.
TEST(RankEmoticons, RankedOutputMatchesThePlainAlgorithm) {
    const auto& table = pickora::emoticonTable();
    for (const std::u16string query :
         {u"a", u"o", u"x", u":", u"3", u"happy", u"cat", u"table flip", u"Sad Face", u"<3", u"shrug"}) {
        const auto q = QString::fromStdU16String(query).toLower().toStdU16String();
        std::vector<std::pair<int, size_t>> rows; // score, row
        for (size_t row = 0; row < table.size(); ++row) {
            // The searched text is the description, a blank, then the emoticons joined by single
            // blanks. The scores depend on this exact layout, so it has to change together with
            // the ranking's own.
            std::u16string text(table[row].description);
            text += u' ';
            for (size_t i = 0; i < table[row].emoticons.size(); ++i)
                (text += i ? u" " : u"") += table[row].emoticons[i];
            const auto lower = QString::fromStdU16String(text).toLower().toStdU16String();
            const int score = pickora::reference::weightedRatio(lower, q);
            // A score equal to the threshold is left out.
            if (score > pickora::kRankThreshold) rows.emplace_back(score, row);
        }
        // Rows of equal score must keep table order, which a plain sort would not promise.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<pickora::EmoticonEntry> expected;
        for (const auto& [score, row] : rows)
            for (auto emoticon : table[row].emoticons)
                expected.push_back({emoticon, table[row].description});
        const auto ranked = rankEmoticons(query);
        const std::string context(query.begin(), query.end());
        ASSERT_EQ(ranked.size(), expected.size()) << context;
        for (size_t i = 0; i < ranked.size(); ++i) {
            ASSERT_EQ(ranked[i].emoticon, expected[i].emoticon) << context << " at " << i;
            ASSERT_EQ(ranked[i].description, expected[i].description) << context << " at " << i;
        }
    }
}

} // namespace
