#include "core/ranking.h"

#include "core/emoticon_table.h"
#include "core/local_names.h"
#include "core/similarity_score.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <utility>

namespace pickora {
namespace {

// The locale-independent Unicode lower-case mapping.
std::u16string lowerCase(std::u16string_view text) {
    // ASCII text (the usual query) maps A to Z alone, without a round trip through QString.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; })) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
        return out;
    }
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toLower().toStdU16String();
}

// Prepared once per process: the rows never change, and splitting and lower-casing them on every
// keystroke would cost more than scoring them.
template <typename Row, typename Describe>
std::vector<std::u16string> describeAll(const Row& rows, Describe describe) {
    std::vector<std::u16string> texts;
    for (const auto& row : rows)
        texts.push_back(lowerCase(describe(row)));
    return texts;
}

void appendJoined(std::u16string& out, std::span<const std::u16string_view> words) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) out += u' ';
        out += words[i];
    }
}

const ScoreTable& emojiTexts() {
    static const ScoreTable texts(describeAll(emojiTable(), [](const EmojiEntry& e) {
        std::u16string s(e.description);
        s += u' ';
        appendJoined(s, e.aliases);
        s += u' ';
        appendJoined(s, e.tags);
        return s;
    }));
    return texts;
}

const ScoreTable& emoticonTexts() {
    static const ScoreTable texts(describeAll(emoticonTable(), [](const EmoticonRow& row) {
        std::u16string s(row.description);
        s += u' ';
        appendJoined(s, row.emoticons);
        return s;
    }));
    return texts;
}

// The passing rows of one ranking pass by score, in table order within each score (the order a
// stable sort, best first, gives). Kept between passes, empty, so that their storage is reused.
std::array<std::vector<uint32_t>, 101>& scoreBuckets() {
    thread_local std::array<std::vector<uint32_t>, 101> buckets;
    return buckets;
}

// The rows gathered in the score buckets, best first, each with its score; the buckets are left
// empty for the next pass.
std::vector<EmojiEntry> takeRanked(std::span<const EmojiEntry> table, size_t passing) {
    auto& byScore = scoreBuckets();
    std::vector<EmojiEntry> result;
    result.reserve(passing);
    for (int score = 100; score > kRankThreshold; --score) {
        for (uint32_t i : byScore[size_t(score)]) {
            result.push_back(table[i]);
            result.back().ratio = score;
        }
        byScore[size_t(score)].clear();
    }
    return result;
}

} // namespace

std::vector<EmojiEntry> rankEmojis(std::u16string_view query) {
    const auto table = emojiTable();
    if (query.empty()) return {table.begin(), table.end()};

    const ScoreText q(lowerCase(query));
    const auto& texts = emojiTexts();
    // Rows are gathered by score and copied out once: a short query passes most of the table,
    // and sorting the entries themselves would move each of them many times.
    auto& byScore = scoreBuckets();
    size_t passing = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const int score = texts.scoreAbove(i, q, kRankThreshold);
        if (score > kRankThreshold) byScore[size_t(score)].push_back(uint32_t(i)), ++passing;
    }
    return takeRanked(table, passing);
}

std::vector<EmojiEntry> rankEmojis(std::u16string_view query, const LocalNames* local) {
    if (!local) return rankEmojis(query);
    const auto table = emojiTable();
    if (query.empty()) return {table.begin(), table.end()};

    const ScoreText q(lowerCase(query));
    const ScoreText localQuery(local->lowerCase(query));
    const auto& texts = emojiTexts();
    const auto& localTexts = local->texts();
    // Each distinct text is scored once a pass, with the floor of its first row. A later row may
    // take that result when its own floor is no lower: a score above the old floor is exact, and
    // one that is not stays under the new floor too.
    thread_local std::vector<std::pair<int, int>> scored; // score and floor, by distinct text
    scored.assign(localTexts.size(), {0, INT_MAX});
    auto& byScore = scoreBuckets();
    size_t passing = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        // The language's texts first: a query in that language finds most of its rows there, and
        // the English texts then only matter where they beat them, which lets that pass skip most
        // of its work. Each text raises the bar for the next.
        int best = kRankThreshold;
        for (size_t k = local->textsBegin(i), end = local->textsBegin(i + 1); k < end; ++k) {
            auto& [score, scoredFloor] = scored[local->textIndex(k)];
            if (scoredFloor > best)
                score = localTexts.scoreAbove(local->textIndex(k), localQuery, best), scoredFloor = best;
            best = std::max(best, score);
        }
        const int english = texts.scoreAbove(i, q, best);
        const int score = english > best ? english : best;
        if (score > kRankThreshold) byScore[size_t(score)].push_back(uint32_t(i)), ++passing;
    }
    return takeRanked(table, passing);
}

std::vector<EmoticonEntry> rankEmoticons(std::u16string_view query) {
    const auto& table = emoticonTable();
    std::vector<std::pair<int, EmoticonEntry>> scored;
    const ScoreText q(lowerCase(query));
    const auto& texts = emoticonTexts();
    for (size_t i = 0; i < table.size(); ++i) {
        const int score = query.empty() ? 0 : texts.scoreAbove(i, q, kRankThreshold);
        if (!query.empty() && score <= kRankThreshold) continue;
        for (auto emoticon : table[i].emoticons)
            scored.push_back({score, {emoticon, table[i].description}});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<EmoticonEntry> result;
    result.reserve(scored.size());
    for (const auto& [score, entry] : scored)
        result.push_back(entry);
    return result;
}

} // namespace pickora
