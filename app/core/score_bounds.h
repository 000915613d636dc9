#pragma once

// Upper bounds that skip work exactly. Ranking needs a row's score only when it passes the
// threshold, so each partial ratio gets a target, and what a window of the longer text needs to
// reach it (common characters, character counts, triples in place) rules out most windows and
// most rows before any edit script is made. A bound only ever says "cannot reach": whatever it
// lets through is measured in full, so the scores stay those of the plain algorithm.
#include "core/score_kernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pickora::detail {

// Character counts go into 256 buckets: ASCII exactly, other characters folded together. Folding
// only merges counts, so overlaps computed from buckets never fall below the true ones.
inline size_t bucket(char16_t c) {
    return c < 128 ? c : 128 | (c & 127);
}

// What a window of l needs to reach a partial ratio of `target` against a side of length m.
// The least common-subsequence lengths: kFull for windows of the full length, kSuffix[p] for the
// shorter pieces (length p) at the end of l. And the least number of the side's triples kept in
// place: a window with k characters in common loses m - k of the side's characters, each breaking
// at most 3 triples, and gains its other characters, each breaking at most 2.
struct WindowNeeds {
    size_t kFull = 0, kPiece = SIZE_MAX; // kPiece: the least kSuffix[p] that p characters can hold
    std::vector<size_t> kSuffix;
    int32_t triplesFull = INT32_MAX, triplesPiece = INT32_MAX;
};

// Only m and the target matter, and one pass asks for the same few pairs on every row, so the
// needs of every pair met are kept (per thread).
const WindowNeeds& windowNeeds(size_t m, int target);

// The windows of a long text l worth measuring against a shorter s: whether the pieces at the
// end are, and which full-length windows are (all of them, or those starting in the ranges).
struct WindowFilter {
    bool pieces = true, allStarts = true;
    std::vector<std::pair<size_t, size_t>> ranges; // first and last start, in order
};

// One text prepared as the shorter side of a partial ratio: its masks both ways, its character
// counts, and the least common-subsequence lengths a window needs to reach a given partial ratio.
struct Side {
    View text;
    PatternMask forward, backward;
    std::array<int32_t, 256> need{};
    // The thresholds of the partial ratio they were last made for.
    size_t kFull = 0;
    const size_t* kSuffix = nullptr; // by piece length, below the text's length
    size_t kPiece = SIZE_MAX;        // the least kSuffix[p] that p characters can hold
    // Those of every partial ratio asked for so far, by target: one row asks for several in turn
    // (its text and its words weigh differently), and the query's side serves every row.
    std::array<const WindowNeeds*, 101> made;
    std::array<uint64_t, 2> madeTargets{}; // one bit per entry of `made` that is filled
    CharSlots slots;                       // for texts up to 64 long

    void assign(View t);
};

// What the pieces at the end of l leave to the full-length windows: whether one of them may still
// reach kFull, and the last start worth a look.
struct FullWindows {
    bool possible;
    size_t lastStart;
};

// The pieces at the end with s (side.text) as the pattern, up to 64 long; with `boundStarts`,
// the full-length windows are bounded by the same pass. True when a piece reaches.
bool piecesBySide(const Side& side, View l, bool boundStarts, FullWindows& full);
// The pieces at the end by character counts only (s beyond 64). True when a piece may reach.
bool piecesByCounts(const Side& side, View l);
// Whether a full-length window starting from `start` to `lastStart` (those the filter leaves,
// when given) may reach kFull: for a side up to 64 long, each measured exactly.
bool fullWindowsMayReach(const Side& side, View l, size_t start, size_t lastStart,
                         const WindowFilter* filter);

// The thresholds of `target` on the side, made once per side and target.
inline void makeThresholds(Side& side, int target) {
    const auto t = size_t(std::clamp(target, 0, 100));
    uint64_t& madeBit = side.madeTargets[t / 64];
    if (!((madeBit >> (t % 64)) & 1)) {
        side.made[t] = &windowNeeds(side.text.size(), target);
        madeBit |= uint64_t(1) << (t % 64);
    }
    const WindowNeeds& needs = *side.made[t];
    side.kFull = needs.kFull, side.kPiece = needs.kPiece, side.kSuffix = needs.kSuffix.data();
}

// The pieces at the end with l as the pattern (s and l both up to 64 long). One pass over s
// backwards gives the common length of s with every suffix of l at once: bit p - 1 of `gains` is
// set when the suffix of length p holds one more common character than the one of length p - 1.
// True when a piece reaches.
inline bool piecesByRowPattern(const Side& side, View l, const RowMasks& reversed, FullWindows& full) {
    const size_t m = side.text.size(), n = l.size();
    const uint64_t v = rowPatternPass(side.slots, reversed, true);
    const uint64_t gains = ~v & (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1);
    // The thresholds grow with the piece, so pieces whose gains together miss the first
    // one cannot reach.
    const uint64_t pieceGains = gains & ((uint64_t(1) << (m - 1)) - 1);
    if (m > 1 && bitCount(pieceGains) >= side.kSuffix[1]) {
        size_t common = 0;
        for (size_t p = 1; p < m; ++p) {
            common += (pieceGains >> (p - 1)) & 1;
            if (common >= side.kSuffix[p]) return true;
        }
    }
    full.possible = bitCount(gains) >= side.kFull;
    // The shortest suffix reaching kFull ends at the kFull-th gain.
    if (full.possible)
        full.lastStart = std::min(full.lastStart, n - std::max(m, lengthReaching(gains, side.kFull)));
    return false;
}

// Whether the partial ratio of side.text inside l (l no shorter, side.text not empty) may reach
// `target`. It is false only when no window the exact computation could score gets there: the
// pieces at the end of l are measured exactly, and a full-length window must pass the common-
// subsequence length of the whole texts (`known`, or computed here), its character counts and
// then its own common-subsequence length. `prefixGains`, when given, has bit k - 1 set when the
// prefix of l of length k holds one more common character than the one before; `reversed`, when
// given, is l's own backward pattern; `filter`, when given, the windows of l worth a look.
// Forced inline, with the two above: every row asks it up to three times and most rows stop in
// its first lines, so a call costs a few percent of a ranking pass, and the compiler would not
// inline a function this size on its own.
[[gnu::always_inline]] inline bool partialMayReach(Side& side, View l, size_t known, int target,
                                                   const uint64_t* prefixGains, const RowMasks* reversed,
                                                   const WindowFilter* filter) {
    if (target <= 0) return true;
    makeThresholds(side, target);
    // No window or end piece of l has more characters in common with s than the whole of l.
    if (known != SIZE_MAX && known < side.kFull && known < side.kPiece) return false;
    const size_t m = side.text.size(), n = l.size();
    FullWindows full{known == SIZE_MAX || known >= side.kFull, n - m};
    if (m <= 64 && reversed && n <= 64) {
        if (piecesByRowPattern(side, l, *reversed, full)) return true;
    } else if (filter && !filter->pieces) {
        // The pieces at the end hold too few of s's triples.
    } else if (m <= 64) {
        if (piecesBySide(side, l, known == SIZE_MAX && !filter, full)) return true;
    } else if (piecesByCounts(side, l)) {
        return true;
    }
    if (!full.possible || side.kFull > m) return false;
    size_t start = 0;
    if (prefixGains) {
        // Nor can windows that end before the shortest prefix of l reaching kFull.
        start = std::max(m, lengthReaching(*prefixGains, side.kFull)) - m;
        if (start > full.lastStart) return false;
    }
    return fullWindowsMayReach(side, l, start, full.lastStart, filter);
}

// The candidate weightings of the partial ratios: kind bit 0 picks the scale (0.6 or 0.9), bit 1
// the token variants' extra 0.95. The order of operations is the plain algorithm's, so that
// halves round the same way.
inline double weigh(int kind, int p) {
    const double scale = kind & 1 ? 0.9 : 0.6;
    return kind & 2 ? p * 0.95 * scale : p * scale;
}

// The least partial ratio whose weighted value rounds above `above`; 101 when none does. Asked
// up to three times per row, so it stays inline.
inline int leastPartial(int kind, int above) {
    static const auto table = [] {
        std::array<std::array<int, 101>, 4> out{};
        for (int k = 0; k < 4; ++k)
            for (int t = 0; t <= 100; ++t) {
                int p = 0;
                while (p <= 100 && !(roundHalfUp(weigh(k, p)) > t))
                    ++p;
                out[k][t] = p;
            }
        return out;
    }();
    if (above < 0) return 0;
    if (above > 100) return 101;
    return table[size_t(kind)][size_t(above)];
}

} // namespace pickora::detail
