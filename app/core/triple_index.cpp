// The triple index of a long text and the window filter built on it. The index is made once per
// query text; the filter runs per row and touches only the row's own triples and where the text
// holds them, counted by block of window starts, so that its cost follows the row, not the text.
#include "core/triple_index.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace pickora::detail {

TriGrams::TriGrams(View text) {
    const size_t n = text.size() < 3 ? 0 : text.size() - 2;
    // Each triple is numbered as first met; the table of numbers grows with them, so that a
    // long text of few distinct triples (prose) keeps a small one.
    grow(256);
    std::vector<uint32_t> numbers(n);
    for (size_t p = 0; p < n; ++p) {
        const uint64_t k = key(&text[p]);
        size_t slot = home(k);
        while (slots_[slot] != kNone && keys_[slots_[slot]] != k)
            slot = (slot + 1) & (slots_.size() - 1);
        uint32_t number = slots_[slot];
        if (number == kNone) {
            number = slots_[slot] = uint32_t(keys_.size());
            keys_.push_back(k);
            starts_.push_back(0);
            if (2 * keys_.size() > slots_.size()) grow(2 * slots_.size());
        }
        numbers[p] = number;
        ++starts_[number + 1];
        const uint16_t bit = shortHash(k);
        seen_[bit / 64] |= uint64_t(1) << (bit % 64);
        const size_t fromEnd = text.size() - p;
        uint8_t& near = nearEnd_[bit >> 4];
        if (fromEnd < near) near = uint8_t(fromEnd);
    }
    for (size_t i = 1; i < starts_.size(); ++i)
        starts_[i] += starts_[i - 1];
    positions_.resize(n);
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t p = 0; p < n; ++p)
        positions_[next[numbers[p]]++] = uint32_t(p);
}

void TriGrams::grow(size_t size) {
    slots_.assign(size, kNone);
    shift_ = 64 - size_t(std::countr_zero(size));
    for (size_t number = 0; number < keys_.size(); ++number) {
        size_t slot = home(keys_[number]);
        while (slots_[slot] != kNone)
            slot = (slot + 1) & (size - 1);
        slots_[slot] = uint32_t(number);
    }
}

void tripleHashes(View t, std::vector<uint16_t>& out) {
    for (size_t i = 0; i + 2 < t.size(); ++i)
        out.push_back(TriGrams::shortHash(TriGrams::key(&t[i])));
}

namespace {

// Working memory of the filter on one scoring thread, kept between calls.
struct FilterScratch {
    std::vector<uint64_t> triples; // a row text's triples, sorted
    std::vector<int32_t> regions;  // triples in place, by block of window starts
};

FilterScratch& scratch() {
    thread_local FilterScratch instance;
    return instance;
}

// How many of the triples of s the indexed text may hold, anywhere and within its last `tail`
// characters: upper bounds on those a window, or a piece at the end, keeps in place.
struct TriplesHeld {
    int32_t anywhere = 0, nearEnd = 0;
};
TriplesHeld triplesHeld(std::span<const uint16_t> hashes, const TriGrams& grams, size_t tail) {
    TriplesHeld held;
    for (const uint16_t h : hashes) {
        held.anywhere += grams.mayHold(h);
        held.nearEnd += grams.distanceFromEnd(h) <= tail;
    }
    return held;
}

// Bounds on the triples of s in place, by block of window starts. Windows starting in block b
// (starts bB to bB + B - 1, B = m) hold only triples starting in blocks b and b + 1: the triples
// there, each counted at most as often as s has it, bound those in place in any of them.
const std::vector<int32_t>& triplesByBlock(View s, std::span<const uint16_t> hashes, size_t n,
                                           const TriGrams& grams) {
    const size_t m = s.size(), width = m, blocks = (n - m) / width + 1;
    // Division by the width as a multiplication (a division per position costs more than all
    // the rest): exact, and within 64 bits, for positions below 2^24 and widths below 2^16.
    const uint64_t reciprocal = ((uint64_t(1) << 40) + width - 1) / width;
    const bool multiply = n < (uint64_t(1) << 24) && width < (uint64_t(1) << 16);
    auto blockOf = [&](size_t p) { return multiply ? size_t((p * reciprocal) >> 40) : p / width; };
    FilterScratch& work = scratch();
    auto& triples = work.triples;
    triples.clear();
    // Only the triples l may hold count; they are sorted to count repeats.
    for (size_t i = 0; i + 2 < m; ++i)
        if (grams.mayHold(hashes[i])) triples.push_back(TriGrams::key(&s[i]));
    std::sort(triples.begin(), triples.end());
    auto& regions = work.regions;
    regions.assign(blocks, 0);
    for (size_t i = 0; i < triples.size();) {
        size_t j = i + 1;
        while (j < triples.size() && triples[j] == triples[i])
            ++j;
        const auto times = int32_t(j - i);
        const std::span<const uint32_t> at = grams.positions(triples[i]);
        i = j;
        auto add = [&](size_t block, int32_t count) {
            if (block < blocks) regions[block] += std::min(times, count);
        };
        size_t prevBlock = SIZE_MAX;
        int32_t prevCount = 0;
        for (size_t k = 0; k < at.size();) {
            const size_t block = blockOf(at[k]), end = (block + 1) * width;
            int32_t count = 0;
            while (k < at.size() && at[k] < end)
                ++k, ++count;
            const bool adjacent = prevBlock != SIZE_MAX && prevBlock + 1 == block;
            if (prevBlock != SIZE_MAX && !adjacent) add(prevBlock, prevCount);
            if (block > 0) add(block - 1, adjacent ? prevCount + count : count);
            prevBlock = block, prevCount = count;
        }
        if (prevBlock != SIZE_MAX) add(prevBlock, prevCount);
    }
    return regions;
}

// The starts of the blocks (`width` starts each, up to `lastStart`) whose bound reaches `need`,
// joined into ranges.
void rangesReaching(const std::vector<int32_t>& regions, size_t width, size_t lastStart, int32_t need,
                    std::vector<std::pair<size_t, size_t>>& ranges) {
    const size_t blocks = regions.size();
    for (size_t b = 0; b < blocks; ++b) {
        if (regions[b] < need) continue;
        size_t e = b;
        while (e + 1 < blocks && regions[e + 1] >= need)
            ++e;
        ranges.emplace_back(b * width, std::min(lastStart, e * width + width - 1));
        b = e;
    }
}

} // namespace

bool filterWindows(View s, std::span<const uint16_t> hashes, size_t n, int target, const TriGrams& grams,
                   WindowFilter& out) {
    const size_t m = s.size();
    out.pieces = out.allStarts = true;
    out.ranges.clear();
    if (target <= 0 || m < 3 || m > n) return true;
    const WindowNeeds& needs = windowNeeds(m, target);
    const TriplesHeld held = triplesHeld(hashes, grams, m - 1);
    out.pieces = held.nearEnd >= needs.triplesPiece;
    if (needs.triplesFull <= 0) return true;
    out.allStarts = false;
    if (held.anywhere < needs.triplesFull || needs.kFull > m) return out.pieces;
    rangesReaching(triplesByBlock(s, hashes, n, grams), m, n - m, needs.triplesFull, out.ranges);
    return out.pieces || !out.ranges.empty();
}

} // namespace pickora::detail
