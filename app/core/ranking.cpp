#include "core/ranking.h"

#include "core/emoticon_table.h"
#include "core/local_names.h"
#include "core/similarity_score.h"
#include "core/two_core_pass.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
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

// What one worker of a ranking pass gathers: the rows passing, by score, in table order within
// each score (the order a stable sort, best first, gives). Kept between passes, empty, so that
// their storage is reused.
struct PassPart {
    std::array<std::vector<uint32_t>, 101> byScore;
    size_t passing = 0;
    // Each worker scores with queries of its own: a query keeps what it makes on first use.
    std::optional<ScoreText> query, localQuery;
    // Each distinct text of the language: its score and the floor it was scored with.
    std::vector<std::pair<int, int>> scored;
};

// The workers' parts, for the thread that asks for a pass.
std::array<PassPart, 2>& passParts() {
    thread_local std::array<PassPart, 2> parts;
    return parts;
}

// The rows gathered by the workers, best first, each with its score: within each score the two
// workers' rows merged back into table order. The parts are left empty for the next pass.
std::vector<EmojiEntry> takeRanked(std::span<const EmojiEntry> table, std::array<PassPart, 2>& parts) {
    std::vector<EmojiEntry> result;
    result.reserve(parts[0].passing + parts[1].passing);
    for (int score = 100; score > kRankThreshold; --score) {
        auto& a = parts[0].byScore[size_t(score)];
        auto& b = parts[1].byScore[size_t(score)];
        auto take = [&](uint32_t i) {
            result.push_back(table[i]);
            result.back().ratio = score;
        };
        size_t x = 0, y = 0;
        while (x < a.size() && y < b.size())
            take(a[x] < b[y] ? a[x++] : b[y++]);
        std::for_each(a.begin() + ptrdiff_t(x), a.end(), take);
        std::for_each(b.begin() + ptrdiff_t(y), b.end(), take);
        a.clear(), b.clear();
    }
    return result;
}

} // namespace

std::vector<EmojiEntry> rankEmojis(std::u16string_view query) {
    return rankEmojis(query, nullptr);
}

std::vector<EmojiEntry> rankEmojis(std::u16string_view query, const LocalNames* local) {
    const auto table = emojiTable();
    if (query.empty()) return {table.begin(), table.end()};

    const std::u16string lowered = lowerCase(query);
    const std::u16string localLowered = local ? local->lowerCase(query) : std::u16string();
    const auto& texts = emojiTexts();
    auto& parts = passParts();
    for (PassPart& part : parts)
        part.query.reset(), part.localQuery.reset(), part.passing = 0;
    // Rows are gathered by score and copied out once: a short query passes most of the table,
    // and sorting the entries themselves would move each of them many times.
    auto scoreRows = [&](int worker, size_t begin, size_t end) {
        PassPart& part = parts[size_t(worker)];
        if (!part.query) {
            part.query.emplace(lowered);
            if (local) {
                part.localQuery.emplace(localLowered);
                // Each distinct text is scored once a pass by each worker, with the floor of its
                // first row. A later row may take that result when its own floor is no lower: a
                // score above the old floor is exact, and one that is not stays under the new
                // floor too.
                part.scored.assign(local->texts().size(), {0, INT_MAX});
            }
        }
        for (size_t i = begin; i < end; ++i) {
            // The language's texts first: a query in that language finds most of its rows there,
            // and the English texts then only matter where they beat them, which lets that pass
            // skip most of its work. Each text raises the bar for the next.
            int best = kRankThreshold;
            if (local) {
                for (size_t k = local->textsBegin(i), last = local->textsBegin(i + 1); k < last; ++k) {
                    auto& [score, scoredFloor] = part.scored[local->textIndex(k)];
                    if (scoredFloor > best)
                        score = local->texts().scoreAbove(local->textIndex(k), *part.localQuery, best),
                        scoredFloor = best;
                    best = std::max(best, score);
                }
            }
            const int english = texts.scoreAbove(i, *part.query, best);
            const int score = english > best ? english : best;
            if (score > kRankThreshold) part.byScore[size_t(score)].push_back(uint32_t(i)), ++part.passing;
        }
    };
    // Pieces of a few dozen rows: small enough that the two workers end together, large enough
    // that handing them out costs nothing next to scoring them.
    shareAcrossCores(table.size(), 32, scoreRows);
    return takeRanked(table, parts);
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
