// The dearer steps of the test whether a partial ratio may reach its target; the cheap first ones,
// where most rows stop, are inline in the header. They still go from cheap to dear: the pieces at
// the end of the longer text are measured in one pass; then the full-length windows, several at a
// time side by side in a vector (a side beyond 64 long: each judged by its character counts, slid
// along in constant time a step).
// What windows need for a target is worked out once per side length and target, and kept.
#include "core/score_bounds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pickora::detail {

namespace {

// Working memory of the bounds on one scoring thread, kept between calls.
struct BoundsScratch {
    std::vector<uint64_t> suffixes;    // common-length vectors after each suffix
    std::array<int32_t, 256> window{}; // bucket counts of a window of text; all zero between uses
    // What windows need, by side length times 101 plus the target; beyond 127, by both in a map.
    std::vector<std::unique_ptr<WindowNeeds>> needs;
    std::unordered_map<uint64_t, std::unique_ptr<WindowNeeds>> longNeeds;
};

BoundsScratch& scratch() {
    thread_local BoundsScratch instance;
    return instance;
}

// Whether a full-length window of l starting from `start` to `lastStart` holds kFull characters
// in common with s (side.text, fitting one lane), each measured exactly. A vector holds the windows
// starting at `Lanes` consecutive places: each character of l becomes its pattern word once, and
// window i's k-th step reads word i + k, so the lanes of a step are consecutive words, loaded in
// one go.
template <typename Lane, size_t Lanes>
bool windowsReachInLanes(const Side& side, View l, size_t start, size_t lastStart) {
    using Vector [[gnu::vector_size(sizeof(Lane) * Lanes)]] = Lane;
    thread_local std::vector<Lane> words;
    const size_t m = side.text.size(), starts = lastStart - start + 1;
    const size_t padded = (starts + Lanes - 1) / Lanes * Lanes + m;
    if (words.size() < padded) words.resize(padded);
    const uint64_t* const ascii = side.forward.asciiWords();
    const size_t length = starts + m - 1;
    for (size_t k = 0; k < length; ++k)
        words[k] = Lane(side.forward.word(ascii, l[start + k]));
    std::fill(words.begin() + ptrdiff_t(length), words.begin() + ptrdiff_t(padded), Lane(0));
    const Lane used = m == sizeof(Lane) * 8 ? Lane(~Lane(0)) : Lane((Lane(1) << m) - 1);
    for (size_t first = 0; first < starts; first += Lanes) {
        Vector v = ~Vector{};
        for (size_t k = 0; k < m; ++k) {
            Vector w;
            std::memcpy(&w, &words[first + k], sizeof w);
            const Vector u = v & w;
            v = (v + u) | (v - u);
        }
        // Lanes past the last start read empty words past the window's end: they measure a part
        // of the last window, which holds no more in common than the whole.
        Vector x = ~v & used;
        x = x - ((x >> 1) & Lane(0x5555555555555555ull));
        x = (x & Lane(0x3333333333333333ull)) + ((x >> 2) & Lane(0x3333333333333333ull));
        x = (x + (x >> 4)) & Lane(0x0f0f0f0f0f0f0f0full);
        for (size_t shift = 8; shift < sizeof(Lane) * 8; shift *= 2)
            x = x + (x >> shift);
        x &= Lane(0x7f);
        Vector reached = x >= Lane(side.kFull);
        Lane any = 0;
        for (size_t t = 0; t < Lanes; ++t)
            any |= reached[t];
        if (any) return true;
    }
    return false;
}

// The lanes as narrow as s allows, so that each vector holds as many windows as it can.
bool someWindowReaches(const Side& side, View l, size_t start, size_t lastStart) {
    const size_t m = side.text.size();
    if (m <= 16) return windowsReachInLanes<uint16_t, 8>(side, l, start, lastStart);
    if (m <= 32) return windowsReachInLanes<uint32_t, 4>(side, l, start, lastStart);
    return windowsReachInLanes<uint64_t, 2>(side, l, start, lastStart);
}

} // namespace

// The pieces at the end with s as the pattern (s up to 64 long): l backwards against s
// backwards gives, after p characters, the common length of s and the last p characters of l.
// With `boundStarts`, the pass goes on over the rest of l to bound the full-length windows too.
// True when a piece reaches.
bool piecesBySide(const Side& side, View l, bool boundStarts, FullWindows& full) {
    const size_t m = side.text.size(), n = l.size();
    const uint64_t used = m == 64 ? ~uint64_t(0) : (uint64_t(1) << m) - 1;
    const uint64_t* const ascii = side.backward.asciiWords();
    const size_t* const kSuffix = side.kSuffix;
    uint64_t v = ~uint64_t(0);
    auto step = [&](size_t p) {
        const uint64_t u = v & side.backward.word(ascii, l[n - p]);
        v = (v + u) | (v - u);
    };
    // The common length grows by at most one a character: count bits only when that allows
    // the piece's threshold.
    size_t counted = 0, countedAt = 0, p = 1;
    for (; p < m; ++p) {
        step(p);
        if (counted + (p - countedAt) >= kSuffix[p]) {
            counted = bitCount(~v & used), countedAt = p;
            if (counted >= kSuffix[p]) return true;
        }
    }
    if (boundStarts) {
        BoundsScratch& work = scratch();
        // The rest of l gives the common length of s with every suffix of l, which bounds
        // that of each window starting there: windows that start after the shortest suffix
        // reaching kFull cannot reach it.
        if (work.suffixes.size() < n + 1) work.suffixes.resize(n + 1);
        uint64_t* const suffixes = work.suffixes.data();
        for (; p <= n; ++p)
            step(p), suffixes[p] = v;
        full.possible = bitCount(~v & used) >= side.kFull;
        if (full.possible) full.lastStart = n - firstReaching(suffixes, m, n, used, side.kFull);
    }
    return false;
}

// The pieces at the end by character counts only (s beyond 64). True when a piece may reach.
bool piecesByCounts(const Side& side, View l) {
    BoundsScratch& work = scratch();
    const size_t m = side.text.size(), n = l.size();
    auto& have = work.window;
    int32_t overlap = 0;
    bool reached = false;
    for (size_t p = 1; p < m; ++p) {
        const size_t in = bucket(l[n - p]);
        if (have[in]++ < side.need[in]) ++overlap;
        if (size_t(overlap) >= side.kSuffix[p]) reached = true;
    }
    for (size_t p = 1; p < m; ++p)
        --have[bucket(l[n - p])];
    return reached;
}

// Full-length windows from `start` to `lastStart` (those the filter leaves): for a side of one
// word, each measured exactly, side by side; beyond one word, by character counts, slid along in
// constant time a step (a window whose counts allow kFull common characters may reach it).
bool fullWindowsMayReach(const Side& side, View l, size_t start, size_t lastStart,
                         const WindowFilter* filter) {
    const size_t m = side.text.size();
    BoundsScratch& work = scratch();
    int32_t* const have = work.window.data();
    const int32_t* const need = side.need.data();
    const auto kFull = int32_t(side.kFull);
    // The windows starting from `from` to `to`.
    auto scan = [&](size_t from, size_t to) {
        if (m <= 64) return someWindowReaches(side, l, from, to);
        int32_t overlap = 0;
        for (size_t k = from; k < from + m; ++k) {
            const size_t in = bucket(l[k]);
            overlap += have[in]++ < need[in];
        }
        bool reached = overlap >= kFull;
        while (!reached && from < to) {
            const size_t out = bucket(l[from]), in = bucket(l[from + m]);
            overlap -= --have[out] < need[out];
            overlap += have[in]++ < need[in];
            ++from;
            reached = overlap >= kFull;
        }
        for (size_t k = from; k < from + m; ++k)
            --have[bucket(l[k])];
        return reached;
    };
    if (!filter || filter->allStarts) return scan(start, lastStart);
    for (const auto& [from, to] : filter->ranges) {
        if (to < start) continue;
        if (from > lastStart) break;
        if (scan(std::max(from, start), std::min(to, lastStart))) return true;
    }
    return false;
}

const WindowNeeds& windowNeeds(size_t m, int target) {
    constexpr size_t kTargets = 101;
    BoundsScratch& work = scratch();
    const auto t = size_t(std::clamp(target, 0, 100));
    if (work.needs.empty()) work.needs.resize(128 * kTargets);
    auto& kept = m * kTargets + t < work.needs.size() ? work.needs[m * kTargets + t]
                                                      : work.longNeeds[uint64_t(m) << 8 | t];
    if (kept) return *kept;
    kept = std::make_unique<WindowNeeds>();
    WindowNeeds& out = *kept;
    auto reaches = [&](size_t lengths, size_t k) {
        return roundHalfUp(100.0 * indelRatio(lengths, k)) >= double(target);
    };
    auto triplesKept = [&](size_t p, size_t k) {
        return int32_t(m) - 2 - 3 * int32_t(m - k) - 2 * int32_t(p - k);
    };
    // Each is searched upwards from the last: a longer piece needs at least as many common
    // characters for the same ratio.
    size_t k = 0;
    while (k <= 2 * m && !reaches(2 * m, k))
        ++k;
    out.kFull = k;
    if (k <= m) out.triplesFull = triplesKept(m, k);
    out.kSuffix.assign(m, 0);
    k = 0;
    for (size_t p = 1; p < m; ++p) {
        while (k <= m + p && !reaches(m + p, k))
            ++k;
        out.kSuffix[p] = k;
        if (k <= p) {
            out.kPiece = std::min(out.kPiece, k);
            out.triplesPiece = std::min(out.triplesPiece, triplesKept(p, k));
        }
    }
    return out;
}

void Side::assign(View t) {
    text = t;
    forward.assign(t);
    backward.assign(t, true);
    need.fill(0);
    madeTargets = {};
    for (char16_t c : t)
        ++need[bucket(c)];
    slots.assign(t);
}

} // namespace pickora::detail
