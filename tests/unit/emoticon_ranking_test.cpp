#include "collections/emoticon_table.h"
#include "search/ranking.h"

#include <gtest/gtest.h>

namespace {

using pickora::rankEmoticons;

TEST(RankEmoticons, EmptyQueryListsEveryEmoticonInTableOrder) {
    const auto result = rankEmoticons(u"");
    ASSERT_EQ(result.size(), 440u);
    const auto& firstRow = pickora::emoticonTable()[0];
    for (size_t i = 0; i < firstRow.emoticons.size(); ++i) {
        EXPECT_EQ(result[i].emoticon, firstRow.emoticons[i]);
        EXPECT_EQ(result[i].description, u"Oo, Ow, Wow, Astonished");
    }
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
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(happy[i].description, u"Tears of happiness");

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
        const auto shown = std::count_if(result.begin(), result.end(),
                                         [&](const auto& e) { return e.description == row.description; });
        EXPECT_TRUE(shown == 0 || size_t(shown) == row.emoticons.size()) << shown;
    }
}

} // namespace
