#include "core/similarity_score.h"
#include "reference_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
            << std::string(c.text.begin(), c.text.end()) << " / "
            << std::string(c.query.begin(), c.query.end());
        EXPECT_EQ(pickora::reference::weightedRatio(c.text, c.query), c.score);
    }
}

TEST(SimilarityScore, ComparesUtf16CodeUnitsWithoutFolding) {
    EXPECT_EQ(similarityScore(u"ABC", u"abc"), 0);
    // An astral character is two code units: one shared surrogate still counts.
    EXPECT_EQ(similarityScore(u"\U0001F600", u"\U0001F601"),
              pickora::reference::simpleRatio(u"\U0001F600", u"\U0001F601"));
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
    const std::u16string alphabets[] = {u"ab ", u"abcde  ", u"aeinorst _-", u"xyz\u00e9\u2011 \t",
                                        u"ab\U0001F600 "};
    for (int round = 0; round < 20000; ++round) {
        const auto& alphabet = alphabets[round % std::size(alphabets)];
        auto make = [&](size_t maxLength) {
            std::u16string s;
            const size_t n = std::uniform_int_distribution<size_t>(0, maxLength)(rng);
            for (size_t i = 0; i < n; ++i)
                s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            return s;
        };
        const size_t longMax = round % 10 == 0 ? 200 : 40;
        // Queries up to 6, 30 and 60 long: the windows of a long text are measured in lanes of
        // 16, 32 or 64 bits by the length of the shorter side.
        const auto text = make(longMax), query = make(round % 3 == 0 ? 6 : round % 6 == 1 ? 60 : 30);
        const int expected = pickora::reference::weightedRatio(text, query);
        ASSERT_EQ(similarityScore(text, query), expected)
            << "round " << round << ": '" << std::string(text.begin(), text.end()) << "' / '"
            << std::string(query.begin(), query.end()) << "'";
        const pickora::ScoreText t(text), q(query);
        const int above = pickora::similarityScoreAbove(t, q, 50);
        if (expected > 50)
            ASSERT_EQ(above, expected) << "round " << round;
        else
            ASSERT_LE(above, 50) << "round " << round;
    }
}

// Texts of about the same length made of a few repeated words, so that the token scores decide:
// shared and repeated words, empty tokens from outer or doubled blanks, one text a reordering of
// the other, and word sets that share a prefix or a suffix of their joined forms.
TEST(SimilarityScore, MatchesPlainAlgorithmOnWordShuffles) {
    const std::u16string words[] = {u"eye", u"eyes", u"heart", u"face", u"smiling", u"a", u"cat"};
    std::mt19937 rng(1849);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto make = [&] {
        std::u16string s = pick(4) == 0 ? u" " : u"";
        const size_t count = 1 + pick(5);
        for (size_t i = 0; i < count; ++i) {
            if (i) s += pick(5) == 0 ? u"  " : u" ";
            s += words[pick(std::size(words))];
        }
        if (pick(3) == 0) s += u' ';
        return s;
    };
    for (int round = 0; round < 5000; ++round) {
        const auto text = make();
        std::u16string query = make();
        if (round % 4 == 0) {
            // The same words in another order.
            auto tokens = std::vector<std::u16string>{};
            for (size_t start = 0, end; start <= text.size(); start = end + 1) {
                end = std::min(text.find(u' ', start), text.size());
                tokens.push_back(text.substr(start, end - start));
            }
            std::shuffle(tokens.begin(), tokens.end(), rng);
            query.clear();
            for (const auto& t : tokens)
                query += (query.empty() ? u"" : u" ") + t;
        }
        const int expected = pickora::reference::weightedRatio(text, query);
        const auto context = "round " + std::to_string(round) + ": '" +
                             std::string(text.begin(), text.end()) + "' / '" +
                             std::string(query.begin(), query.end()) + "'";
        ASSERT_EQ(similarityScore(text, query), expected) << context;
        const pickora::ScoreText t(text), q(query);
        for (int floor : {-1, 50, 80}) {
            const int above = pickora::similarityScoreAbove(t, q, floor);
            if (expected > floor)
                ASSERT_EQ(above, expected) << context << " floor " << floor;
            else
                ASSERT_LE(above, floor) << context << " floor " << floor;
        }
    }
}

// Texts of several words whose sorted form fills 63 to 65 code units, around the longest text
// that serves as its own pattern, against short queries of longer words from the same letters (so
// that no word is shared and the sorted texts are compared).
TEST(SimilarityScore, MatchesPlainAlgorithmAroundOneMachineWord) {
    std::mt19937 rng(64);
    auto word = [&](size_t minLength, size_t maxLength) {
        std::u16string w;
        const size_t n = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
        for (size_t i = 0; i < n; ++i)
            w += u"abcde"[std::uniform_int_distribution<int>(0, 4)(rng)];
        return w;
    };
    for (int round = 0; round < 3000; ++round) {
        const size_t length = 63 + size_t(round % 3);
        std::u16string text = word(1, 3);
        while (text.size() + 2 < length)
            text += u' ' + word(1, std::min<size_t>(3, length - text.size() - 1));
        while (text.size() < length)
            text += u'e';
        std::u16string query = word(4, 6);
        for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k)
            query += u' ' + word(4, 6);
        const int expected = pickora::reference::weightedRatio(text, query);
        const auto context = "round " + std::to_string(round) + ": '" +
                             std::string(text.begin(), text.end()) + "' / '" +
                             std::string(query.begin(), query.end()) + "'";
        const pickora::ScoreText t(text), q(query);
        for (int floor : {-1, 50, 70}) {
            const int above = pickora::similarityScoreAbove(t, q, floor);
            if (expected > floor)
                ASSERT_EQ(above, expected) << context << " floor " << floor;
            else
                ASSERT_LE(above, floor) << context << " floor " << floor;
        }
    }
}

// Shapes the optimised scorer treats on their own paths: one-character sides, half of an astral
// character, characters outside ASCII that share a count bucket, sides longer than a machine word,
// and blanks only. Each query is prepared once and scored against several texts at several floors,
// with either text the longer one.
TEST(SimilarityScore, MatchesPlainAlgorithmOnSpecialShapes) {
    struct Shape {
        std::u16string alphabet;
        size_t textMin, textMax, queryMin, queryMax;
    };
    const Shape shapes[] = {
        {u"ab ", 0, 30, 1, 1},
        {u"a\U0001F600\U0001F601 ", 1, 20, 1, 2},
        {u"\u00e9\u0169\u0269e i ", 0, 40, 1, 12},
        {u"abcdefgh  ", 60, 160, 60, 130},
        {u"ab c", 100, 300, 2, 70},
        {u"abc", 40, 90, 8, 64},
        {u"  \t", 0, 10, 0, 5},
    };
    const int floors[] = {-1, 0, 30, 50, 57, 85, 99, 100};
    std::mt19937 rng(4711);
    for (int round = 0; round < 3000; ++round) {
        const Shape& shape = shapes[round % std::size(shapes)];
        auto make = [&](size_t minLength, size_t maxLength) {
            std::u16string s;
            const size_t n = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
            for (size_t i = 0; i < n; ++i)
                s += shape.alphabet[std::uniform_int_distribution<size_t>(0, shape.alphabet.size() - 1)(rng)];
            return s;
        };
        const auto query = make(shape.queryMin, shape.queryMax);
        const pickora::ScoreText q(query);
        for (int k = 0; k < 4; ++k) {
            const auto other = make(shape.textMin, shape.textMax);
            const bool swapped = k == 3;
            const auto& text = swapped ? query : other;
            const auto& asQuery = swapped ? other : query;
            const int expected = pickora::reference::weightedRatio(text, asQuery);
            const auto context = "round " + std::to_string(round) + ": '" +
                                 std::string(text.begin(), text.end()) + "' / '" +
                                 std::string(asQuery.begin(), asQuery.end()) + "'";
            ASSERT_EQ(similarityScore(text, asQuery), expected) << context;
            const pickora::ScoreText t(text), swappedQuery(asQuery);
            for (int floor : floors) {
                const int above = pickora::similarityScoreAbove(t, swapped ? swappedQuery : q, floor);
                if (expected > floor)
                    ASSERT_EQ(above, expected) << context << " floor " << floor;
                else
                    ASSERT_LE(above, floor) << context << " floor " << floor;
            }
        }
    }
}

// Rows that share only a few characters with a short query are judged by their character counts
// alone: texts from alphabets that overlap in a letter or two, in blanks of other kinds (the sorted
// forms join words with spaces), in letters repeated on both sides, and in characters beyond ASCII
// that share a count bucket, scored at every floor so that each rounding edge of the bound is met.
TEST(SimilarityScore, FewSharedCharactersMatchThePlainAlgorithmAtEveryFloor) {
    struct Pair {
        std::u16string textAlphabet, queryAlphabet;
        size_t textMax, queryMax;
    };
    const Pair pairs[] = {
        {u"abcdefg ", u"ghijk", 40, 6},
        {u"abc\tdef\u00a0", u"xyz c", 30, 10},
        {u"aab \u3000", u"aaaxy", 20, 9},
        {u"\u3042\u3044\u3046\u30a2 ", u"\u3046\u304b\u304d", 25, 4},
        {u"\u00e9\u0153xyz ", u"\u0153ur c", 60, 7},
        {u"hertz ", u"rotes herz", 12, 12},
    };
    // Pairs where the bound is met exactly: the shared characters as a piece at the end of the
    // longer text, as a whole window, and as the whole of both texts in another order.
    const std::vector<std::pair<std::u16string, std::u16string>> fixed = {
        {u"xxxxxxab", u"abcde"},
        {u"xxxxxxxxxxxxxxab", u"abcde"},
        {u"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqab", u"abc"},
        {u"xxabcxxxxx", u"abcd"},
        {u"abcd", u"abdc"},
        {u"ba dc", u"ab cd"},
        {u"z\u3042\u3044", u"\u3042\u3044\u3046\u3048"},
        // The query's characters spread wider than a window, or just within one, in the text and
        // in its sorted words.
        {u"axxbxxcxxdxx", u"abcd"},
        {u"xxxxxxaxbcxxxx", u"abcd"},
        {u"zzzz ba zzzz dc", u"ab cd"},
        {u"xxxxd c b axxxxx", u"a b c d"}};
    std::mt19937 rng(90210);
    for (size_t round = 0; round < fixed.size() + 1200; ++round) {
        const Pair& pair = pairs[round % std::size(pairs)];
        auto make = [&](const std::u16string& alphabet, size_t maxLength) {
            std::u16string s;
            const size_t n = std::uniform_int_distribution<size_t>(1, maxLength)(rng);
            for (size_t i = 0; i < n; ++i)
                s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            return s;
        };
        const auto [text, query] = round < fixed.size() ? fixed[round]
                                                        : std::pair(make(pair.textAlphabet, pair.textMax),
                                                                    make(pair.queryAlphabet, pair.queryMax));
        const int expected = pickora::reference::weightedRatio(text, query);
        const pickora::ScoreText t(text), q(query);
        for (int floor = 0; floor <= 100; ++floor) {
            const int above = pickora::similarityScoreAbove(t, q, floor);
            const auto context = "round " + std::to_string(round) + " floor " + std::to_string(floor);
            if (expected > floor)
                ASSERT_EQ(above, expected) << context;
            else
                ASSERT_LE(above, floor) << context;
        }
    }
}

// Rows scored as a table read their masks from the table-wide layout, and ask the query for one
// partial ratio after another. Rows of every kind side by side: characters beyond ASCII, rows too
// long for masks, repeated words, blanks, rows shorter and longer than the query; each row's score
// must not depend on its neighbours or on the rows scored before it.
TEST(SimilarityScore, TableRowsMatchThePlainAlgorithm) {
    const std::u16string alphabets[] = {u"aeinorst _-", u"heart eys", u"ab\u00e9\u2764 ", u"ab\U0001F600 "};
    std::mt19937 rng(2026);
    auto make = [&](const std::u16string& alphabet, size_t maxLength) {
        std::u16string s;
        const size_t n = std::uniform_int_distribution<size_t>(0, maxLength)(rng);
        for (size_t i = 0; i < n; ++i)
            s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        return s;
    };
    std::vector<std::u16string> rows = {u"", u" ", u"heart eyes heart eyes", u"red heart love like",
                                        u"smiling face with heart-eyes heart_eyes face love"};
    for (int k = 0; k < 300; ++k)
        rows.push_back(make(alphabets[size_t(k) % std::size(alphabets)], k % 7 == 0 ? 120 : 50));
    const pickora::ScoreTable table(rows);
    std::vector<std::u16string> queries = {
        u"heart eyes", u"red heart", u"eyes", u"e", u"\u2764", u"a b", u"heart eyes heart eyes love"};
    for (int k = 0; k < 12; ++k)
        queries.push_back(make(alphabets[size_t(k) % std::size(alphabets)], k % 3 == 0 ? 90 : 12));
    for (const auto& query : queries) {
        const pickora::ScoreText q(query);
        for (size_t row = 0; row < rows.size(); ++row) {
            const int expected = pickora::reference::weightedRatio(rows[row], query);
            const int above = table.scoreAbove(row, q, 50);
            const auto context = "'" + std::string(rows[row].begin(), rows[row].end()) + "' / '" +
                                 std::string(query.begin(), query.end()) + "'";
            if (expected > 50)
                ASSERT_EQ(above, expected) << context;
            else
                ASSERT_LE(above, 50) << context;
        }
    }
}

// Queries far longer than the rows (text pasted into the search field), which are looked at
// through their runs of three characters: filler words with rows copied in, some with a few
// characters inserted, dropped or changed, so that windows land on either side of each threshold,
// and some ending on most of a row.
TEST(SimilarityScore, LongQueriesMatchThePlainAlgorithm) {
    const std::u16string words[] = {u"heart", u"eyes", u"face",  u"smiling",  u"red",  u"love",
                                    u"cat",   u"with", u"tears", u"of",       u"joy",  u"a",
                                    u"the",   u"hand", u"big",   u"grinning", u"café", u"❤"};
    std::mt19937 rng(8128);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto phrase = [&](size_t count) {
        std::u16string s;
        for (size_t i = 0; i < count; ++i)
            s += (i ? u" " : u"") + words[pick(std::size(words))];
        return s;
    };
    std::vector<std::u16string> rows = {u"grinning face with big eyes smiley happy joy haha",
                                        u"red heart love ", u"cat face cat animal pet ",
                                        u"xylophonequartzium"};
    for (int k = 0; k < 40; ++k)
        rows.push_back(phrase(1 + pick(12)).substr(0, 90) + (pick(3) == 0 ? u" " : u""));
    const pickora::ScoreTable table(rows);
    for (int round = 0; round < 12; ++round) {
        const size_t length = 256 + pick(600);
        std::u16string query;
        while (query.size() < length) {
            std::u16string piece = pick(4) == 0 ? rows[pick(rows.size())] : phrase(1 + pick(4));
            // Made-up words too, for many distinct triples.
            if (pick(3) == 0)
                for (size_t letters = 3 + pick(6); letters > 0; --letters)
                    piece += char16_t(u'a' + pick(26));
            for (size_t edits = pick(4); edits > 0 && !piece.empty(); --edits) {
                const size_t at = pick(piece.size());
                switch (pick(3)) {
                case 0:
                    piece.erase(at, 1);
                    break;
                case 1:
                    piece.insert(at, 1, u"xe "[pick(3)]);
                    break;
                default:
                    piece[at] = u"ae "[pick(3)];
                }
            }
            query += piece + u" ";
        }
        if (round % 2) query.resize(length);
        // Some end on most of a row, so that a piece at the end is the best window.
        if (round % 3 == 0) {
            const auto& row = rows[round == 0 ? 3 : pick(rows.size())];
            const size_t cuts[] = {row.size() - 1, row.size() * 8 / 10, row.size() * 9 / 10};
            query += row.substr(0, cuts[round == 0 ? 0 : pick(3)]);
        }
        const pickora::ScoreText q(query);
        for (size_t row = 0; row < rows.size(); ++row) {
            const int expected = pickora::reference::weightedRatio(rows[row], query);
            const auto context = "round " + std::to_string(round) + ": '" +
                                 std::string(rows[row].begin(), rows[row].end()) + "'";
            for (int floor : {-1, 50, 57}) {
                const int above = table.scoreAbove(row, q, floor);
                if (expected > floor)
                    ASSERT_EQ(above, expected) << context << " floor " << floor;
                else
                    ASSERT_LE(above, floor) << context << " floor " << floor;
            }
        }
    }
}

} // namespace
