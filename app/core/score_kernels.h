#pragma once

// The similarity score's inner loops. A common-subsequence or edit-distance table is quadratic
// cell by cell; here a pattern's characters become bit sets of their positions, so that one
// machine word advances 64 cells a step (Hyyrö's algorithms). The helpers every row takes several
// times are inline here: a call across files would cost more than they do.
#include "core/similarity_score.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pickora::detail {

using View = std::u16string_view;

// Set bits of a word. Written out: the build targets processors without a popcount instruction,
// and the library call it would otherwise make is slow in these loops.
inline size_t bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return size_t((x * 0x0101010101010101ull) >> 56);
}

// Rounds a non-negative value to the nearest integer, halves away from zero (as std::round, but
// inline: it runs several times per row).
inline double roundHalfUp(double x) {
    const double whole = double(int64_t(x));
    return x - whole >= 0.5 ? whole + 1 : whole;
}

// (n - d) / n with n the total length and d the insertion-and-deletion distance.
inline double indelRatio(size_t lengths, size_t common) {
    const double n = double(lengths);
    const double d = n - 2.0 * double(common);
    return (n - d) / n;
}

// For each character, the bit set of its positions in a pattern text (64 positions a word),
// read forwards or backwards.
class PatternMask {
  public:
    PatternMask() = default;
    explicit PatternMask(View s, bool reversed = false) { assign(s, reversed); }

    // Reuses the storage of earlier patterns, so that scratch masks allocate only while growing.
    void assign(View s, bool reversed = false);

    const uint64_t* row(char16_t c) const {
        if (c < 128) [[likely]]
            return &ascii_[c * words_];
        for (size_t k = 0; k < otherChars_.size(); ++k)
            if (otherChars_[k] == c) return &other_[k * words_];
        return zeros_.data();
    }
    size_t size() const { return size_; }
    size_t words() const { return words_; }
    // With one word per row (patterns up to 64 long), the ASCII rows indexed by character.
    const uint64_t* asciiWords() const { return ascii_.data(); }
    uint64_t word(const uint64_t* ascii, char16_t c) const { return c < 128 ? ascii[c] : row(c)[0]; }

  private:
    size_t size_ = 0, words_ = 1;
    std::vector<uint64_t> ascii_, other_, zeros_;
    std::vector<char16_t> otherChars_;
};

// A text of up to 64 characters with each distinct character numbered from 1 (0: not in the
// text), and the text backwards as those numbers: a row's pattern is looked up once per number
// rather than once per character.
struct CharSlots {
    std::array<uint8_t, 128> ascii{}; // ASCII character -> its number
    std::vector<char16_t> otherChars; // characters beyond ASCII, and their numbers
    std::vector<uint8_t> otherSlots;
    std::vector<uint8_t> reversed; // the text backwards as numbers
    std::vector<char16_t> chars;   // by number
    size_t count = 0;              // distinct characters; none for a text beyond 64

    void assign(View t);
    uint8_t slotOf(char16_t c) const {
        if (c < 128) [[likely]]
            return ascii[c];
        for (size_t k = 0; k < otherChars.size(); ++k)
            if (otherChars[k] == c) return otherSlots[k];
        return 0;
    }
};

// A row text of up to 64 characters as a pattern: the bit set of each character's positions
// (counted from the start or from the end), found through the row's character numbers.
struct RowMasks {
    const uint8_t* asciiIndex; // ASCII character -> its number, 0 when absent
    const char16_t* chars;     // the row's characters in number order, from number 1
    const uint64_t* masks;     // by number times ScoreText::kMaskKinds; number 0 is empty
    size_t count;
    // The table's masks by ASCII character and this row's place in them plus the kind, if any.
    const std::array<const uint64_t*, 128>* columns = nullptr;
    size_t columnAt = 0;

    uint64_t of(char16_t c) const {
        if (c < 128) [[likely]] {
            if (columns) {
                const uint64_t* column = (*columns)[c];
                return column ? column[columnAt] : 0;
            }
            return masks[asciiIndex[c] * ScoreText::kMaskKinds];
        }
        for (size_t k = 0; k < count; ++k)
            if (chars[k] == c) return masks[(k + 1) * ScoreText::kMaskKinds];
        return 0;
    }
};

// The common-length vector of a row text as the pattern against the whole of a shorter text,
// read forwards or backwards: one step per character of the shorter text, whose length is
// usually far below the row's. Every row takes it, once or twice.
inline uint64_t rowPatternPass(const CharSlots& text, const RowMasks& row, bool backwards) {
    std::array<uint64_t, 65> table;
    for (size_t slot = 1; slot <= text.count; ++slot)
        table[slot] = row.of(text.chars[slot]);
    uint64_t v = ~uint64_t(0);
    auto step = [&](uint8_t slot) {
        const uint64_t u = v & table[slot];
        v = (v + u) | (v - u);
    };
    if (backwards)
        std::for_each(text.reversed.begin(), text.reversed.end(), step);
    else
        std::for_each(text.reversed.rbegin(), text.reversed.rend(), step);
    return v;
}

// Length of the longest common subsequence of the mask's pattern and `b` (Hyyrö's bit-vector
// algorithm, one machine word per 64 pattern characters).
size_t lcsLength(const PatternMask& pm, View b);

// The least k in [from, to] whose vector holds at least `need` common characters, given that
// the count grows with k and that `to` holds enough.
inline size_t firstReaching(const uint64_t* vectors, size_t from, size_t to, uint64_t used, size_t need) {
    while (from < to) {
        const size_t mid = from + (to - from) / 2;
        if (bitCount(~vectors[mid] & used) >= need)
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

// The least length whose gains (bit k - 1: the text of length k holds one more common character
// than the one of length k - 1) add up to `need`; there are at least that many.
inline size_t lengthReaching(uint64_t gains, size_t need) {
    for (size_t k = 1; k < need; ++k)
        gains &= gains - 1;
    return size_t(__builtin_ctzll(gains)) + 1;
}

// The partial ratio of s inside l (s no longer than l), with the pattern mask of the whole of s.
int partialRatioExact(const PatternMask& pm, View s, View l);

} // namespace pickora::detail
