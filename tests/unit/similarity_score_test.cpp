#include "reference_score.h"
#include "search/similarity_score.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using pickora::similarityScore;

struct ScoreCase {
    std::u16string text, query;
    int score;
};

// Figures that pin the algorithm: simple ratio, partial ratio at both scales, the token
// scores, and the empty-text rules.
TEST(SimilarityScore, KnownFigures) {
    const ScoreCase cases[] = {
        {u"abc", u"abc", 100},
        {u"abc", u"abd", 67},
        {u"grinning face grinning smile happy", u"grin", 60},
        {u"rolling on the floor laughing rofl lol laughing", u"grin", 45},
        {u"grinning face grinning smile happy", u"smile", 90},
        {u"grinning face with sweat sweat_smile hot", u"smile", 90},
        {u"beaming face with smiling eyes grin ", u"smile", 72},
        {u"pizza pizza food", u"pizza", 90},
        {u"zzz zzz sleeping", u"zzzzzz", 75},
        {u"", u"abc", 0},
        {u"abc", u"", 0},
        {u"", u"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(similarityScore(c.text, c.query), c.score)
            << std::string(c.text.begin(), c.text.end()) << " / " << std::string(c.query.begin(), c.query.end());
        EXPECT_EQ(pickora::reference::weightedRatio(c.text, c.query), c.score);
    }
}

TEST(SimilarityScore, ComparesUtf16CodeUnitsWithoutFolding) {
    EXPECT_EQ(similarityScore(u"ABC", u"abc"), 0);
    // An astral character is two code units: one shared surrogate still counts.
    EXPECT_EQ(similarityScore(u"\U0001F600", u"\U0001F601"), pickora::reference::simpleRatio(u"\U0001F600", u"\U0001F601"));
    EXPECT_EQ(similarityScore(u"\U0001F600", u"\U0001F601"), 50);
}

TEST(SimilarityScore, BlanksOnlyAreScoredLikeAnyText) {
    EXPECT_EQ(similarityScore(u"   ", u"   "), 100);
    EXPECT_EQ(similarityScore(u"a b ", u" "), pickora::reference::weightedRatio(u"a b ", u" "));
}

// The optimised scorer against the plain algorithm on generated pairs: small alphabets with
// blanks make shared words, repeated tokens, empty tokens and ties common.
TEST(SimilarityScore, MatchesPlainAlgorithmOnGeneratedPairs) {
    std::mt19937 rng(20261215);
    const std::u16string alphabets[] = {u"ab ", u"abcde  ", u"aeinorst _-", u"xyz\u00e9\u2011 \t", u"ab\U0001F600 "};
    for (int round = 0; round < 20000; ++round) {
        const auto& alphabet = alphabets[round % std::size(alphabets)];
        auto make = [&](size_t maxLength) {
            std::u16string s;
            const size_t n = std::uniform_int_distribution<size_t>(0, maxLength)(rng);
            for (size_t i = 0; i < n; ++i) s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            return s;
        };
        const size_t longMax = round % 10 == 0 ? 200 : 40;
        const auto text = make(longMax), query = make(round % 3 == 0 ? 6 : 30);
        const int expected = pickora::reference::weightedRatio(text, query);
        ASSERT_EQ(similarityScore(text, query), expected)
            << "round " << round << ": '" << std::string(text.begin(), text.end()) << "' / '"
            << std::string(query.begin(), query.end()) << "'";
        const pickora::ScoreText t(text), q(query);
        const int above = pickora::similarityScoreAbove(t, q, 50);
        if (expected > 50) ASSERT_EQ(above, expected) << "round " << round;
        else ASSERT_LE(above, 50) << "round " << round;
    }
}

} // namespace
