#include "core/similarity_score.h"

#include "core/score_bounds.h"
#include "core/score_kernels.h"
#include "core/triple_index.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The weighted ratio is quadratic in its inputs and runs over the whole emoji table on every
// keystroke. Here are its entry points: texts split, sorted and turned into masks once (a row when
// the table is made, the query once per pass), and the order in which a row's sub-scores are tried,
// each only when its upper bound could change the result. The bit-parallel kernels, the bounds and
// the triple index of long queries have files of their own. Every shortcut is exact: the scores
// equal those of the plain algorithm (checked against a reference implementation in the tests).
namespace pickora {
namespace detail {

// What a text makes on first use for scoring against many others, by text (whole, sorted, distinct).
struct Prepared {
    std::array<std::unique_ptr<Side>, 3> sides;
    std::array<std::unique_ptr<TriGrams>, 3> grams;
    std::vector<uint64_t> words; // word hashes with their low bit set, open addressing; 0 is free
};

} // namespace detail

namespace {

using detail::bitCount;
using detail::indelRatio;
using detail::lcsLength;
using detail::PatternMask;
using detail::roundHalfUp;
using detail::weigh;
using View = std::u16string_view;

// Working memory of one scoring thread, kept between calls so that a ranking pass allocates
// nothing per row.
struct Scratch {
    std::vector<View> both, onlyA, onlyB; // token-set parts
    std::u16string t0, t1, t2;
    PatternMask mask;
    std::vector<uint16_t> hashes; // a row text's triple hashes, for texts that keep none
    detail::WindowFilter filter;  // the windows of a long text worth measuring
    detail::Side side;            // a row text as the shorter side, rebuilt per use
};

Scratch& scratch() {
    thread_local Scratch instance;
    return instance;
}

bool isSpace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000 || c == 0xfeff;
}

View trim(View t) {
    while (!t.empty() && isSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

// The bucket of a character in the counts that bound common lengths. Every blank falls in one: the
// sorted and distinct forms of a text join its words with single spaces, whatever separated them.
// Merging characters only raises the counts shared, so the bound stays a bound.
size_t countBucket(char16_t c) {
    if (isSpace(c)) return u' ';
    if (c < 128) return c;
    return 128 | ((uint32_t(c) * 0x9E3779B1u) >> 25);
}

// Splits at every run of white space; leading or trailing white space yields an empty token.
std::vector<View> split(View t) {
    std::vector<View> out;
    size_t start = 0;
    for (size_t i = 0; i < t.size();) {
        if (!isSpace(t[i])) {
            ++i;
            continue;
        }
        out.push_back(t.substr(start, i - start));
        while (i < t.size() && isSpace(t[i]))
            ++i;
        start = i;
    }
    out.push_back(t.substr(start));
    return out;
}

void joinInto(std::u16string& out, const std::vector<View>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u' ';
        out += parts[i];
    }
}

// The tokens of t in code-unit order, repeats kept.
std::vector<View> sortedTokens(View t) {
    auto tokens = split(t);
    if (tokens.size() > 64) {
        // Many words (pasted text) repeat many times: the distinct ones are sorted, then each
        // is put back as often as it came.
        std::unordered_map<View, size_t> counts;
        counts.reserve(tokens.size());
        for (View token : tokens)
            ++counts[token];
        std::vector<std::pair<View, size_t>> distinct(counts.begin(), counts.end());
        std::sort(distinct.begin(), distinct.end());
        tokens.clear();
        for (const auto& [token, times] : distinct)
            tokens.insert(tokens.end(), times, token);
    } else {
        std::sort(tokens.begin(), tokens.end());
    }
    return tokens;
}

// A hash of a word, for telling quickly that two texts share none.
uint64_t wordHash(View t) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char16_t c : t)
        hash = (hash ^ c) * 0x100000001b3ull;
    hash ^= hash >> 29;
    return hash;
}

bool sharesWord(const std::vector<View>& a, const std::vector<View>& b) {
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j])
            ++i;
        else if (b[j] < a[i])
            ++j;
        else if (!a[i].empty())
            return true;
        else
            ++i, ++j;
    }
    return false;
}

// The token-set ratio with the simple ratio as inner score. t0 is trimmed and t1 and t2 extend
// it, so it is a prefix of both: its ratios with them need no common-subsequence pass. The pass for
// t1 against t2 skips their shared prefix and suffix (some longest common subsequence uses them
// whole) and runs only when its bound could beat the other two.
int tokenSetRatio(const std::vector<View>& a, const std::vector<View>& b) {
    Scratch& work = scratch();
    work.both.clear(), work.onlyA.clear(), work.onlyB.clear();
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(work.both));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(work.onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(work.onlyB));
    work.t0.clear(), joinInto(work.t0, work.both);
    const View t0 = trim(work.t0);
    auto extend = [&](std::u16string& out, const std::vector<View>& rest) {
        out.assign(t0), out += u' ', joinInto(out, rest);
        return trim(out);
    };
    const View t1 = extend(work.t1, work.onlyA), t2 = extend(work.t2, work.onlyB);
    auto ratio = [](size_t lengths, size_t common) {
        return lengths == 0 ? 0 : int(roundHalfUp(100.0 * indelRatio(lengths, common)));
    };
    const int prefixRatio =
        std::max(ratio(t0.size() + t1.size(), t0.size()), ratio(t0.size() + t2.size(), t0.size()));
    View x = t1, y = t2;
    size_t shared = 0;
    while (!x.empty() && !y.empty() && x.front() == y.front())
        x.remove_prefix(1), y.remove_prefix(1), ++shared;
    while (!x.empty() && !y.empty() && x.back() == y.back())
        x.remove_suffix(1), y.remove_suffix(1), ++shared;
    const size_t lengths = t1.size() + t2.size();
    if (ratio(lengths, shared + std::min(x.size(), y.size())) <= prefixRatio) return prefixRatio;
    if (x.size() > y.size()) std::swap(x, y);
    work.mask.assign(x);
    return std::max(prefixRatio, ratio(lengths, shared + lcsLength(work.mask, y)));
}

} // namespace

// The score against a one-character query c (not a blank), which each key press of a new search
// asks for the whole table. Without c in the text every sub-score is 0. With it, the simple ratio
// is 200 / (n + 1) for a text of n characters, and each partial ratio is 100: a one-character
// side's edit script keeps one occurrence of c as a block whose window is exactly it, and the
// sorted and set forms keep every character that is not a blank. A text of one character is c
// itself; a longer one is at least 1.5 times the query's length.
int ScoreText::oneCharacterScore(const ScoreText& a, char16_t c) {
    const View ta = a.text_;
    const bool has = c < 128 ? (a.ascii_[c / 64] >> (c % 64)) & 1 : ta.find(c) != View::npos;
    if (!has) return 0;
    const double simple = roundHalfUp(100.0 * indelRatio(ta.size() + 1, 1));
    if (ta.size() == 1) return int(simple);
    const int scaleKind = double(ta.size()) > 8 ? 0 : 1;
    return int(roundHalfUp(std::max(simple, weigh(scaleKind, 100))));
}

ScoreText::ScoreText(std::u16string text) : text_(std::move(text)) {
    for (char16_t c : text_)
        if (c < 128) ascii_[c / 64] |= uint64_t(1) << (c % 64);
    std::array<uint8_t, 256> counts{};
    for (char16_t c : text_) {
        uint8_t& count = counts[countBucket(c)];
        if (count < 255) ++count;
    }
    for (size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] >= 1) buckets_[k / 64] |= uint64_t(1) << (k % 64);
        if (counts[k] >= 2) repeatedBuckets_[k / 64] |= uint64_t(1) << (k % 64);
        if (counts[k] >= 3 && text_.size() <= 64) manyBuckets_.push_back({uint8_t(k), counts[k]});
    }
    auto tokens = sortedTokens(text_);
    std::u16string joined;
    joinInto(joined, tokens);
    sorted_ = std::u16string(trim(joined));
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    set_ = tokens;
    for (View t : set_) {
        if (t.empty()) continue;
        const uint64_t hash = wordHash(t);
        wordHashes_.push_back(hash);
        wordBits_[(hash >> 6) & 1] |= uint64_t(1) << (hash & 63);
    }
    std::vector<View> nonEmpty;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(nonEmpty),
                 [](View t) { return !t.empty(); });
    joinInto(distinct_, nonEmpty);
    distinctIsSorted_ = distinct_ == sorted_;
    textIsSorted_ = sorted_ == text_;
    // sorted_ is never longer than text_, and distinct_ holds only characters of sorted_.
    if (!sorted_.empty() && sorted_.size() <= 64) makeMasks();
}

void ScoreText::makeMasks() {
    const bool textFits = text_.size() <= 64;
    for (View t : {View(sorted_), textFits ? View(text_) : View()})
        for (char16_t c : t)
            if (std::find(maskChars_.begin(), maskChars_.end(), c) == maskChars_.end())
                maskChars_.push_back(c);
    for (size_t k = 0; k < maskChars_.size(); ++k)
        if (maskChars_[k] < 128) maskIndex_[maskChars_[k]] = uint8_t(k + 1);
    // The masks of one character lie side by side: a query looks up each of its characters in
    // every kind, so a row costs a cache line per character rather than one per kind.
    masks_.assign((maskChars_.size() + 1) * kMaskKinds, 0);
    auto addMasks = [&](View t, bool backwards, size_t kind) {
        for (size_t i = 0; i < t.size(); ++i) {
            const char16_t c = backwards ? t[t.size() - 1 - i] : t[i];
            const auto number =
                size_t(std::find(maskChars_.begin(), maskChars_.end(), c) - maskChars_.begin()) + 1;
            masks_[number * kMaskKinds + kind] |= uint64_t(1) << i;
        }
    };
    addMasks(sorted_, true, kSortedBack);
    addMasks(distinct_, true, kDistinctBack);
    textMasks_ = textFits;
    if (textFits) addMasks(text_, false, kText), addMasks(text_, true, kTextBack);
}

ScoreText::~ScoreText() = default;

const detail::TriGrams& ScoreText::grams(int which) const {
    if (!prepared_) prepared_ = std::make_unique<detail::Prepared>();
    auto& grams = prepared_->grams[size_t(which)];
    if (!grams) {
        const View texts[] = {text_, sorted_, distinct_};
        grams = std::make_unique<detail::TriGrams>(texts[which]);
    }
    return *grams;
}

bool ScoreText::mayHoldWord(uint64_t hash) const {
    if (!prepared_) prepared_ = std::make_unique<detail::Prepared>();
    auto& words = prepared_->words;
    if (words.empty()) {
        size_t size = 16;
        while (size < 2 * wordHashes_.size())
            size *= 2;
        words.assign(size, 0);
        for (uint64_t h : wordHashes_) {
            size_t slot = size_t(h) & (size - 1);
            while (words[slot] != 0 && words[slot] != (h | 1))
                slot = (slot + 1) & (size - 1);
            words[slot] = h | 1;
        }
    }
    for (size_t slot = size_t(hash) & (words.size() - 1);; slot = (slot + 1) & (words.size() - 1)) {
        if (words[slot] == (hash | 1)) return true;
        if (words[slot] == 0) return false;
    }
}

// Whether the texts share a non-empty word. Against far more words (a long query), each of the
// few is looked up by its hash, and by itself only when that matches.
bool sharesWordOf(const ScoreText& a, const ScoreText& b) {
    if (b.set_.size() <= 8 * a.set_.size()) return sharesWord(a.set_, b.set_);
    size_t k = 0;
    for (View w : a.set_) {
        if (w.empty()) continue;
        if (b.mayHoldWord(a.wordHashes_[k++]) && std::binary_search(b.set_.begin(), b.set_.end(), w))
            return true;
    }
    return false;
}

detail::Side& ScoreText::side(int which) const {
    if (!prepared_) prepared_ = std::make_unique<detail::Prepared>();
    auto& side = prepared_->sides[size_t(which)];
    if (!side) {
        const View texts[] = {text_, sorted_, distinct_};
        side = std::make_unique<detail::Side>();
        side->assign(texts[which]);
    }
    return *side;
}

namespace detail {

// One row text scored against a query, once the simple cases are out of the way: the best
// candidate so far, and what the simple ratio leaves for the partial ratios to reuse. Each later
// candidate is computed only when its upper bound could change the rounded result.
class PairScore {
  public:
    PairScore(const ScoreText& row, const ScoreText& query, int floor) : a_(row), b_(query), floor_(floor) {}

    int score() {
        simpleRatio();
        const View ta = a_.text_, tb = b_.text_;
        const size_t shorter = std::min(ta.size(), tb.size()), longer = std::max(ta.size(), tb.size());
        const double lengthRatio = double(longer) / double(shorter);
        if (lengthRatio < 1.5) return tokenRatios();
        return partialRatios(lengthRatio > 8 ? 0 : 1);
    }

  private:
    // The steps below are forced inline: each is taken once, from score(), and a row's work is
    // small enough that the calls would show in a ranking pass.

    // The simple ratio, the first candidate, and the common length of the whole texts, which the
    // partial ratio of the texts reuses as a bound.
    [[gnu::always_inline]] void simpleRatio() {
        const View ta = a_.text_, tb = b_.text_;
        // With the row as the pattern, a pass over the query gives the common length with every
        // prefix of the row, which narrows the row's windows later.
        rowPattern_ = a_.textMasks_ && tb.size() <= ta.size();
        bool simpleBelowFloor = false;
        if (rowPattern_) {
            const RowMasks row = rowMasks(ScoreText::kText);
            prefixGains_ = ~rowPatternPass(b_.side(0).slots, row, false) &
                           (ta.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << ta.size()) - 1);
            common_ = bitCount(prefixGains_);
        } else if (const size_t shorter = std::min(ta.size(), tb.size());
                   roundHalfUp(100.0 * indelRatio(ta.size() + tb.size(), shorter)) <= double(floor_)) {
            // Even all of the shorter text in common leaves the simple ratio at the floor (a long
            // query against a short row), so its pass over the query's many words is skipped: the
            // shorter length stands in as the bound the partial ratio of the texts takes from it.
            common_ = shorter, simpleBelowFloor = true;
        } else {
            common_ = lcsLength(b_.side(0).forward, ta);
        }
        best_ = simpleBelowFloor ? 0.0 : roundHalfUp(100.0 * indelRatio(ta.size() + tb.size(), common_));
    }

    // The score of texts of about the same length: the best of the simple ratio and the token
    // ratios (sorted words, word sets), which weigh 0.95.
    [[gnu::always_inline]] int tokenRatios() {
        auto mayRaise = [&](double upper) {
            return roundHalfUp(upper) > std::max(roundHalfUp(best_), double(floor_));
        };
        // Words in order already on both sides: the sorted ratio is the simple one, weighed lower.
        if (mayRaise(95.0) && !(a_.textIsSorted_ && b_.textIsSorted_)) {
            const View sa = a_.sorted_, sb = b_.sorted_;
            const int sorted = sa.empty() && sb.empty()
                                   ? 0
                                   : int(roundHalfUp(100.0 * indelRatio(sa.size() + sb.size(),
                                                                        lcsLength(b_.side(1).forward, sa))));
            best_ = std::max(best_, sorted * 0.95);
        }
        if (mayRaise(95.0)) best_ = std::max(best_, tokenSetRatio(a_.set_, b_.set_) * 0.95);
        return int(roundHalfUp(best_));
    }

    // The score of texts of quite different lengths: the best of the simple ratio and the partial
    // ratios of the texts, their sorted words and their distinct words, weighted by `scaleKind`.
    [[gnu::always_inline]] int partialRatios(int scaleKind) {
        // With a shared word the token-set partial ratio is 100: the intersection is a prefix of
        // both sides. Without one it compares the two texts' distinct words.
        // Texts without a word bit in common share no word; most rows end there.
        const bool shared =
            ((a_.wordBits_[0] & b_.wordBits_[0]) | (a_.wordBits_[1] & b_.wordBits_[1])) != 0 &&
            sharesWordOf(a_, b_);
        bestRounded_ = int(best_);
        if (shared) raise(weigh(scaleKind | 2, 100));
        const bool hasMasks = !a_.masks_.empty();
        const RowMasks textMasks = rowMasks(ScoreText::kTextBack);
        boundedPartial(a_.text_, 0, common_, scaleKind, rowPattern_ ? &prefixGains_ : nullptr,
                       a_.textMasks_ ? &textMasks : nullptr);
        const RowMasks sortedMasks = rowMasks(ScoreText::kSortedBack);
        const RowMasks distinctMasks = rowMasks(ScoreText::kDistinctBack);
        // Texts whose words are in order already on both sides (one word, or keywords listed
        // alphabetically) give the sorted texts' partial ratio again, weighed lower.
        if (!(a_.textIsSorted_ && b_.textIsSorted_))
            boundedPartial(a_.sorted_, 1, SIZE_MAX, scaleKind | 2, nullptr,
                           hasMasks ? &sortedMasks : nullptr);
        // Without repeated words on either side the distinct words are the sorted text again.
        if (!shared && !(a_.distinctIsSorted_ && b_.distinctIsSorted_))
            boundedPartial(a_.distinct_, 2, SIZE_MAX, scaleKind | 2, nullptr,
                           hasMasks ? &distinctMasks : nullptr);
        return bestRounded_;
    }

    RowMasks rowMasks(size_t kind) const {
        return RowMasks{a_.maskIndex_.data(), a_.maskChars_.data(), a_.masks_.data() + kind,
                        a_.maskChars_.size(), a_.columns_,          a_.columnBase_ + kind};
    }

    // The rounded best so far is kept alongside: rounding is slow next to the rest of a row's work.
    void raise(double candidate) {
        if (candidate > best_) best_ = candidate, bestRounded_ = int(roundHalfUp(candidate));
    }

    // The partial ratio of the row's text x against the query's text of the same kind (`which`:
    // whole, sorted, distinct), weighted by `kind`, when it may raise the score. `known`,
    // `prefixes` and `reversed` are what partialMayReach takes, when the query is the shorter side.
    void boundedPartial(View x, int which, size_t known, int kind, const uint64_t* prefixes,
                        const RowMasks* reversed) {
        const int target = leastPartial(kind, std::max(bestRounded_, floor_));
        if (target > 100) return;
        const View y = which == 0 ? View(b_.text_) : which == 1 ? View(b_.sorted_) : View(b_.distinct_);
        const bool yShorter = y.size() <= x.size();
        const View s = yShorter ? y : x, l = yShorter ? x : y;
        if (s.empty()) return;
        if (s.size() == 1) {
            // A one-character side: its edit script against l keeps one occurrence of the
            // character when l has it, and that match is a block whose window is exactly it.
            // Every other window holds one character or none, so the ratio is 1 or 0.
            raise(weigh(kind, l.find(s[0]) == View::npos ? 0 : 100));
            return;
        }
        const WindowFilter* filter = nullptr;
        if (!yShorter && l.size() >= kIndexedLength) {
            filter = windowsWorthALook(s, l.size(), which, target);
            if (!filter) return;
        }
        Side* side = &scratch().side;
        if (yShorter)
            side = &b_.side(which);
        else
            side->assign(s);
        if (!partialMayReach(*side, l, known, target, yShorter ? prefixes : nullptr,
                             yShorter ? reversed : nullptr, filter))
            return;
        raise(weigh(kind, partialRatioExact(side->forward, s, l)));
    }

    // Long texts of the query are looked at through their triples, which rule out most rows
    // before any of their masks are made: the windows of the query's text (n long) worth
    // measuring against the row's s, or null when none is.
    const WindowFilter* windowsWorthALook(View s, size_t n, int which, int target) const {
        const auto w = size_t(which);
        std::span<const uint16_t> hashes(a_.tripleHashes_.data() + a_.tripleAt_[w],
                                         a_.tripleAt_[w + 1] - a_.tripleAt_[w]);
        Scratch& work = scratch();
        if (a_.tripleHashes_.empty()) work.hashes.clear(), tripleHashes(s, work.hashes), hashes = work.hashes;
        if (!filterWindows(s, hashes, n, target, b_.grams(which), work.filter)) return nullptr;
        return &work.filter;
    }

    const ScoreText& a_;
    const ScoreText& b_;
    const int floor_;
    bool rowPattern_ = false; // the row's text is the pattern of the simple ratio
    uint64_t prefixGains_ = 0;
    size_t common_ = 0; // the common length of the whole texts, or a bound on it
    double best_ = 0;
    int bestRounded_ = 0;
};

} // namespace detail

namespace {

// The set bits the two bucket sets share.
size_t sharedBits(const std::array<uint64_t, 4>& a, const std::array<uint64_t, 4>& b) {
    // Counted per byte in each word and the bytes (at most 32 each) added up once.
    uint64_t bytes = 0;
    for (size_t w = 0; w < 4; ++w) {
        uint64_t x = a[w] & b[w];
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        bytes += (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    }
    return size_t((bytes * 0x0101010101010101ull) >> 56);
}

// Whether a partial ratio of a side m long, inside a text whose positions `hits` (counted from
// the text's end) are the only ones that can be in common, may reach `target`. The partial ratio
// scores windows of m characters, and pieces shorter than m at the text's end: a window holds at
// most its hits in common (and at most `common`), so reaches at most 2h / 2m; a piece of p
// characters with h of them in common at most 2h / (m + h), and the pieces lie within the last
// m - 1 characters.
bool windowsMayReach(uint64_t hits, size_t n, size_t m, size_t common, int target) {
    if (target <= 0) return true;
    if (target > 100 || m == 0 || hits == 0) return false;
    auto reaches = [](size_t lengths, size_t c, int value) {
        return lengths > 0 && 400 * c + lengths >= 2 * lengths * size_t(value);
    };
    const uint64_t pieceMask = m - 1 >= 64 ? ~uint64_t(0) : (uint64_t(1) << (m - 1)) - 1;
    const size_t inPieces = std::min(bitCount(hits & pieceMask), common);
    if (inPieces > 0 && reaches(m + inPieces, inPieces, target)) return true;
    if (m > n) return false;
    // The fewest hits a full window needs, then whether some m consecutive positions hold that
    // many: the k-th hit after a hit lies fewer than m places on.
    size_t need = 1;
    while (need <= m && !reaches(2 * m, need, target))
        ++need;
    if (need > m || need > common || bitCount(hits) < need) return false;
    if (need == 1) return true;
    for (uint64_t rest = hits; bitCount(rest) >= need; rest &= rest - 1) {
        uint64_t later = rest;
        for (size_t k = 1; k < need; ++k)
            later &= later - 1;
        if (size_t(__builtin_ctzll(later)) - size_t(__builtin_ctzll(rest)) < m) return true;
    }
    return false;
}

} // namespace

// The row's positions that hold one of the query's characters, by kind of mask (each form counted
// as that kind does): only those can be in common with any form of the query. The query's mask
// characters are those of its text and its sorted words, blanks included; ASCII ones are read
// from the table's columns, where a row has them, each kind beside the others.
std::array<uint64_t, ScoreText::kMaskKinds> ScoreText::positionsHolding(const ScoreText& row,
                                                                        const ScoreText& query) {
    std::array<uint64_t, kMaskKinds> hits{};
    auto add = [&](const uint64_t* masks) {
        for (size_t kind = 0; kind < kMaskKinds; ++kind)
            hits[kind] |= masks[kind];
    };
    for (char16_t c : query.maskChars_) {
        if (c < 128 && row.columns_) {
            if (const uint64_t* column = (*row.columns_)[c]) add(column + row.columnBase_);
        } else if (c < 128) {
            if (const uint8_t k = row.maskIndex_[c]) add(row.masks_.data() + k * kMaskKinds);
        } else {
            const auto at = std::find(row.maskChars_.begin(), row.maskChars_.end(), c);
            if (at != row.maskChars_.end())
                add(row.masks_.data() + size_t(at - row.maskChars_.begin() + 1) * kMaskKinds);
        }
    }
    return hits;
}

// Whether the weighted ratio of a row text a and a query b (up to 64 long) may be above `floor`,
// judged from the characters they share by bucket alone. Every form of a text (sorted, distinct,
// a window) holds no more of a bucket than the text, so the common length of any two forms is at
// most the counts shared, C. The simple and token ratios are then at most 2C over their lengths;
// a partial ratio, whose windows are as long as the shorter side (m) or shorter pieces at the end,
// at most 2C / (m + C), a piece of C characters all in common. Each is rounded half up from the
// exact fraction, which is never below the score's own rounding, and a shared word (the token-set
// partial ratio's 100) is left to the full score.
bool mayScoreAbove(const ScoreText& a, const ScoreText& b, int floor) {
    size_t common = sharedBits(a.buckets_, b.buckets_);
    if (common == 0) return false;
    if (((a.wordBits_[0] & b.wordBits_[0]) | (a.wordBits_[1] & b.wordBits_[1])) != 0) return true;
    // A bucket both hold more than once counts up to the query's count: 2, or as listed.
    common += sharedBits(a.repeatedBuckets_, b.repeatedBuckets_);
    for (const auto& [bucket, count] : b.manyBuckets_)
        if ((a.repeatedBuckets_[bucket / 64] >> (bucket % 64)) & 1) common += count - 2;
    const size_t na = a.text_.size(), nb = b.text_.size();
    common = std::min({common, na, nb});
    // Whether 2c over `lengths`, in per cent and rounded half up, is at least `value`: the rounded
    // figure is (400c + lengths) / (2 lengths), compared without dividing, as every row asks.
    auto reaches = [](size_t lengths, size_t c, int value) {
        return value <= 0 || (lengths > 0 && 400 * c + lengths >= 2 * lengths * size_t(value));
    };
    if (reaches(na + nb, common, floor + 1)) return true;
    const size_t sa = a.sorted_.size(), sb = b.sorted_.size();
    const size_t da = a.distinct_.size(), db = b.distinct_.size();
    const size_t shorter = std::min(na, nb), longer = std::max(na, nb);
    // The length ratio below 1.5 and above 8, as the score tells them apart, in whole numbers.
    if (2 * longer < 3 * shorter) {
        // The token ratios, weighed 0.95: the sorted words, and (no word shared) the distinct ones.
        for (const auto& [x, y] : {std::pair(sa, sb), std::pair(da, db)}) {
            const size_t c = std::min({common, x, y});
            const int ratio = x + y == 0 ? 0 : int((400 * c + x + y) / (2 * (x + y)));
            if (roundHalfUp(ratio * 0.95) > double(floor)) return true;
        }
        return false;
    }
    const int scaleKind = longer > 8 * shorter ? 0 : 1;
    auto partialReaches = [&](size_t x, size_t y, int value) {
        const size_t m = std::min(x, y), c = std::min(common, m);
        if (m == 0 || value > 100) return value <= 0;
        return c >= m || reaches(m + c, c, value);
    };
    const int forText = detail::leastPartial(scaleKind, floor);
    const int forWords = detail::leastPartial(scaleKind | 2, floor);
    const bool sortedIsText = a.textIsSorted_ && b.textIsSorted_;
    const bool distinctIsSorted = a.distinctIsSorted_ && b.distinctIsSorted_;
    // The texts themselves: a full window holds at most c in common, so reaches c / m at most;
    // only a piece at the end of the longer text, within its last m - 1 characters, can do better
    // with fewer, and those hold at most as many as have a bucket of the shorter text.
    auto textByCounts = [&] {
        if (forText <= 0 || (forText <= 100 && (common >= shorter || reaches(2 * shorter, common, forText))))
            return true;
        if (forText > 100) return false;
        const ScoreText& shorterText = nb <= na ? b : a;
        const View tail = View(nb <= na ? a.text_ : b.text_).substr(longer - (shorter - 1));
        size_t inTail = 0;
        for (char16_t c : tail) {
            const size_t k = countBucket(c);
            inTail += (shorterText.buckets_[k / 64] >> (k % 64)) & 1;
        }
        inTail = std::min(inTail, common);
        return inTail > 0 && reaches(shorter + inTail, inTail, forText);
    };
    // The sorted and distinct words, each left out where the score leaves it out as a repeat of a
    // form with a higher weight.
    const bool sortedByCounts = !sortedIsText && partialReaches(sa, sb, forWords);
    const bool distinctByCounts = !distinctIsSorted && partialReaches(da, db, forWords);
    const bool textMay = textByCounts();
    if (!textMay && !sortedByCounts && !distinctByCounts) return false;
    // A query shorter than a row that keeps its masks, and not ruled out by the counts: where in
    // each form of the row the query's characters stand bounds every window by itself, which rules
    // out most of the rest.
    if (!(nb < na && a.textMasks_ && b.textMasks_)) return true;
    const auto hits = ScoreText::positionsHolding(a, b);
    auto windowsOf = [&](size_t kind, size_t rowLength, size_t queryLength, int target) {
        return queryLength > rowLength || windowsMayReach(hits[kind], rowLength, queryLength, common, target);
    };
    return (textMay && windowsOf(ScoreText::kTextBack, na, nb, forText)) ||
           (sortedByCounts && windowsOf(ScoreText::kSortedBack, sa, sb, forWords)) ||
           (distinctByCounts && windowsOf(ScoreText::kDistinctBack, da, db, forWords));
}

int similarityScoreAbove(const ScoreText& a, const ScoreText& b, int floor) {
    const View ta = a.text_, tb = b.text_;
    if (ta.empty() || tb.empty()) return 0;
    if (tb.size() == 1 && !isSpace(tb[0])) return ScoreText::oneCharacterScore(a, tb[0]);
    // A short query against a row that shares few of its characters: most rows of a table.
    if (floor >= 0 && tb.size() <= 64 && !mayScoreAbove(a, b, floor)) return 0;

    return detail::PairScore(a, b, floor).score();
}

ScoreTable::ScoreTable(const std::vector<std::u16string>& texts)
    : rows_(std::make_unique<std::optional<ScoreText>[]>(texts.size())) {
    for (const auto& text : texts)
        rows_[size_++].emplace(text);
    for (size_t row = 0; row < size_; ++row) {
        ScoreText& t = *rows_[row];
        for (size_t k = 0; k < t.maskChars_.size(); ++k) {
            const char16_t c = t.maskChars_[k];
            if (c >= 128) continue;
            if (storage_[c].empty()) storage_[c].assign(size_ * ScoreText::kMaskKinds, 0);
            std::copy_n(t.masks_.begin() + ptrdiff_t((k + 1) * ScoreText::kMaskKinds), ScoreText::kMaskKinds,
                        storage_[c].begin() + ptrdiff_t(row * ScoreText::kMaskKinds));
        }
    }
    for (size_t c = 0; c < 128; ++c)
        columns_[c] = storage_[c].empty() ? nullptr : storage_[c].data();
    for (size_t row = 0; row < size_; ++row) {
        ScoreText& t = *rows_[row];
        t.columns_ = &columns_, t.columnBase_ = row * ScoreText::kMaskKinds;
        const View texts[] = {t.text_, t.sorted_, t.distinct_};
        for (size_t k = 0; k < 3; ++k) {
            detail::tripleHashes(texts[k], t.tripleHashes_);
            t.tripleAt_[k + 1] = uint32_t(t.tripleHashes_.size());
        }
    }
}

int ScoreTable::scoreAbove(size_t i, const ScoreText& query, int floor) const {
    // The row object first, then (once it has arrived) the words and text it points at.
    constexpr size_t kObjectAhead = 8, kDataAhead = 4;
    if (i + kObjectAhead < size_) {
        const auto* object = reinterpret_cast<const char*>(&*rows_[i + kObjectAhead]);
        for (size_t offset = 0; offset < offsetof(ScoreText, maskIndex_); offset += 64)
            __builtin_prefetch(object + offset);
    }
    if (i + kDataAhead < size_) {
        const ScoreText& ahead = *rows_[i + kDataAhead];
        __builtin_prefetch(ahead.set_.data());
        __builtin_prefetch(ahead.text_.data());
        __builtin_prefetch(ahead.text_.data() + 32);
    }
    return similarityScoreAbove(*rows_[i], query, floor);
}

int similarityScore(std::u16string_view text, std::u16string_view query) {
    return similarityScoreAbove(ScoreText(std::u16string(text)), ScoreText(std::u16string(query)), -1);
}

} // namespace pickora
