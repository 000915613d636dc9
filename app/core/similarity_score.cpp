#include "core/similarity_score.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

// The weighted ratio is quadratic in its inputs and runs over the whole emoji table on every
// keystroke, so this file computes it with bit-parallel LCS and edit-distance kernels and skips
// any sub-score whose upper bound cannot change the result. Every shortcut is exact: the scores
// equal those of the plain algorithm (checked against a reference implementation in the tests).
namespace pickora {
namespace detail {

using View = std::u16string_view;

// For each character, the bit set of its positions in a pattern text (64 positions a word),
// read forwards or backwards.
class PatternMask {
  public:
    PatternMask() = default;
    explicit PatternMask(View s, bool reversed = false) { assign(s, reversed); }

    // Reuses the storage of earlier patterns, so that scratch masks allocate only while growing.
    void assign(View s, bool reversed = false) {
        size_ = s.size();
        words_ = std::max<size_t>(1, (s.size() + 63) / 64);
        ascii_.assign(128 * words_, 0);
        zeros_.assign(words_, 0);
        other_.clear();
        otherChars_.clear();
        for (size_t i = 0; i < s.size(); ++i) {
            const char16_t c = reversed ? s[s.size() - 1 - i] : s[i];
            uint64_t* row;
            if (c < 128) {
                row = &ascii_[c * words_];
            } else {
                auto it = std::find(otherChars_.begin(), otherChars_.end(), c);
                if (it == otherChars_.end()) {
                    otherChars_.push_back(c);
                    other_.resize(other_.size() + words_, 0);
                    it = otherChars_.end() - 1;
                }
                row = &other_[size_t(it - otherChars_.begin()) * words_];
            }
            row[i / 64] |= uint64_t(1) << (i % 64);
        }
    }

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
    // For texts up to 64 long: each distinct character numbered from 1 (0: not in the text), and
    // the text backwards as those numbers.
    std::array<uint8_t, 128> asciiSlot{};
    std::vector<char16_t> otherChars; // characters beyond ASCII, numbered after the ASCII ones
    std::vector<uint8_t> otherSlots, reversedSlots;
    std::vector<char16_t> slotChars; // by number
    size_t slots = 0;

    void assign(View t) {
        text = t;
        forward.assign(t);
        backward.assign(t, true);
        need.fill(0);
        madeTargets = {};
        for (char16_t c : t)
            ++need[bucket(c)];
        asciiSlot.fill(0), otherChars.clear(), otherSlots.clear(), reversedSlots.clear(), slots = 0;
        slotChars.assign(1, 0);
        if (t.size() > 64) return;
        for (size_t i = t.size(); i-- > 0;) {
            uint8_t slot = slotOf(t[i]);
            if (slot == 0) {
                slot = uint8_t(++slots);
                slotChars.push_back(t[i]);
                if (t[i] < 128)
                    asciiSlot[t[i]] = slot;
                else
                    otherChars.push_back(t[i]), otherSlots.push_back(slot);
            }
            reversedSlots.push_back(slot);
        }
    }
    uint8_t slotOf(char16_t c) const {
        if (c < 128) [[likely]]
            return asciiSlot[c];
        for (size_t k = 0; k < otherChars.size(); ++k)
            if (otherChars[k] == c) return otherSlots[k];
        return 0;
    }
};

// Where each run of three characters (a triple) occurs in a long text. A window of it that comes
// close to a row text keeps most of the row's triples in place, so the few windows worth
// measuring are found from the row's triples instead of by sliding over the whole text.
class TriGrams {
  public:
    explicit TriGrams(View text) {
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

    static uint64_t key(const char16_t* p) {
        return uint64_t(p[0]) << 32 | uint64_t(p[1]) << 16 | uint64_t(p[2]);
    }
    // A short hash of a triple, which the quick tests below take.
    static uint16_t shortHash(uint64_t k) { return uint16_t(hash(k) >> 48); }
    // False when the text certainly lacks the triple; true when it may hold it.
    bool mayHold(uint16_t h) const { return (seen_[h / 64] >> (h % 64)) & 1; }
    // At most the least distance from a start of the triple to the end of the text (255 when
    // further, or absent).
    size_t distanceFromEnd(uint16_t h) const { return nearEnd_[h >> 4]; }
    // The triple's start positions, in text order.
    std::span<const uint32_t> positions(uint64_t k) const {
        const uint32_t number = find(k);
        if (number == kNone) return {};
        return {positions_.data() + starts_[number], starts_[number + 1] - starts_[number]};
    }

  private:
    static constexpr uint32_t kNone = ~uint32_t(0);
    static uint64_t hash(uint64_t k) { return k * 0x9e3779b97f4a7c15ull; }
    size_t home(uint64_t k) const { return size_t(hash(k) >> shift_); }
    uint32_t find(uint64_t k) const {
        for (size_t slot = home(k);; slot = (slot + 1) & (slots_.size() - 1))
            if (slots_[slot] == kNone || keys_[slots_[slot]] == k) return slots_[slot];
    }
    void grow(size_t size) {
        slots_.assign(size, kNone);
        shift_ = 64 - size_t(std::countr_zero(size));
        for (size_t number = 0; number < keys_.size(); ++number) {
            size_t slot = home(keys_[number]);
            while (slots_[slot] != kNone)
                slot = (slot + 1) & (size - 1);
            slots_[slot] = uint32_t(number);
        }
    }
    size_t shift_ = 0;
    std::vector<uint32_t> slots_;     // by hash: the number of the triple there, kNone when free
    std::vector<uint64_t> keys_;      // by number
    std::vector<uint32_t> starts_{0}; // by number: where its positions begin; the next, where they end
    std::vector<uint32_t> positions_;
    std::array<uint64_t, 1024> seen_{}; // one bit per triple hash: a quick test before the table
    std::array<uint8_t, 4096> nearEnd_ = filled(uint8_t(255)); // by hash, for the end pieces
    static std::array<uint8_t, 4096> filled(uint8_t value) {
        std::array<uint8_t, 4096> out;
        out.fill(value);
        return out;
    }
};

// What a text makes on first use for scoring against many others, by text (whole, sorted, distinct).
struct Prepared {
    std::array<std::unique_ptr<Side>, 3> sides;
    std::array<std::unique_ptr<TriGrams>, 3> grams;
    std::vector<uint64_t> words; // word hashes with their low bit set, open addressing; 0 is free
};

// The length from which a query's text is looked at through its triples: below it, sliding over
// the text costs less than the index.
constexpr size_t kIndexedLength = 256;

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

// The common-length vector of a row text as the pattern against the whole of the side's text,
// read forwards or backwards: one step per character of the side, whose length is usually far
// below the row's.
uint64_t rowPatternPass(const Side& side, const RowMasks& row, bool backwards) {
    std::array<uint64_t, 65> table;
    for (size_t slot = 1; slot <= side.slots; ++slot)
        table[slot] = row.of(side.slotChars[slot]);
    uint64_t v = ~uint64_t(0);
    auto step = [&](uint8_t slot) {
        const uint64_t u = v & table[slot];
        v = (v + u) | (v - u);
    };
    if (backwards)
        std::for_each(side.reversedSlots.begin(), side.reversedSlots.end(), step);
    else
        std::for_each(side.reversedSlots.rbegin(), side.reversedSlots.rend(), step);
    return v;
}

} // namespace detail

namespace {

using detail::bucket;
using detail::kIndexedLength;
using detail::PatternMask;
using detail::Side;
using detail::TriGrams;
using detail::WindowNeeds;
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
double roundHalfUp(double x) {
    const double whole = double(int64_t(x));
    return x - whole >= 0.5 ? whole + 1 : whole;
}

enum class Op : uint8_t { Insert, Delete, Replace };
struct EditOp {
    Op op;
    uint32_t i, j;
};

// The windows of a long text l worth measuring against a shorter s: whether the pieces at the
// end are, and which full-length windows are (all of them, or those starting in the ranges).
struct WindowFilter {
    bool pieces = true, allStarts = true;
    std::vector<std::pair<size_t, size_t>> ranges; // first and last start, in order
};

// Working memory of one scoring thread, kept between calls so that a ranking pass allocates
// nothing per row.
struct Scratch {
    std::vector<uint64_t> lcsWords;
    std::vector<uint64_t> vp, vn, hp, hn;
    std::vector<uint32_t> full;
    std::vector<EditOp> ops;
    std::vector<uint64_t> suffixes;       // common-length vectors after each suffix
    std::vector<View> both, onlyA, onlyB; // token-set parts
    std::u16string t0, t1, t2;
    PatternMask mask;
    std::array<int32_t, 256> window{}; // bucket counts of a window of text; all zero between uses
    std::vector<uint64_t> triples;     // a row text's triples, sorted
    std::vector<uint16_t> hashes;      // their short hashes, for texts that keep none
    WindowFilter filter;               // the windows of a long text worth measuring
    std::vector<int32_t> regions;      // triples in place, by block of window starts
    // What windows need, by side length times 101 plus the target; beyond 127, by both in a map.
    std::vector<std::unique_ptr<WindowNeeds>> needs;
    std::unordered_map<uint64_t, std::unique_ptr<WindowNeeds>> longNeeds;
    Side side; // a row text as the shorter side, rebuilt per use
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

// Length of the longest common subsequence of the mask's pattern and `b` (Hyyrö's bit-vector
// algorithm, one machine word per 64 pattern characters).
size_t lcsLength(const PatternMask& pm, View b) {
    if (pm.size() == 0 || b.empty()) return 0;
    if (pm.words() == 1) {
        const uint64_t* const ascii = pm.asciiWords();
        uint64_t s = ~uint64_t(0);
        for (char16_t c : b) {
            const uint64_t u = s & pm.word(ascii, c);
            s = (s + u) | (s - u);
        }
        const uint64_t used = pm.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << pm.size()) - 1;
        return bitCount(~s & used);
    }
    auto& s = scratch().lcsWords;
    s.assign(pm.words(), ~uint64_t(0));
    for (char16_t c : b) {
        const uint64_t* m = pm.row(c);
        uint64_t carry = 0;
        for (size_t w = 0; w < pm.words(); ++w) {
            const uint64_t u = s[w] & m[w];
            uint64_t x;
            const bool c1 = __builtin_add_overflow(s[w], u, &x);
            const bool c2 = __builtin_add_overflow(x, carry, &x);
            s[w] = x | (s[w] - u);
            carry = c1 || c2;
        }
    }
    size_t common = 0;
    for (size_t w = 0; w < pm.words(); ++w) {
        const size_t bits = std::min<size_t>(64, pm.size() - w * 64);
        const uint64_t used = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
        common += bitCount(~s[w] & used);
    }
    return common;
}

// The least k in [from, to] whose vector holds at least `need` common characters, given that
// the count grows with k and that `to` holds enough.
size_t firstReaching(const uint64_t* vectors, size_t from, size_t to, uint64_t used, size_t need) {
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
size_t lengthReaching(uint64_t gains, size_t need) {
    for (size_t k = 1; k < need; ++k)
        gains &= gains - 1;
    return size_t(__builtin_ctzll(gains)) + 1;
}

// (n - d) / n with n the total length and d the insertion-and-deletion distance.
double indelRatio(size_t lengths, size_t common) {
    const double n = double(lengths);
    const double d = n - 2.0 * double(common);
    return (n - d) / n;
}

struct Block {
    size_t i, j;
};

// The walk back through the edit-distance matrix of the middle parts of s and l (rows follow s,
// columns follow l). `Cells` answers the three differences the walk looks at.
template <typename Cells>
size_t walkBack(const Cells& cells, View s, View l, size_t pre, size_t m, size_t n, EditOp* ops) {
    enum { None, Ins, Del } dir = None;
    size_t i = m, j = n, count = 0;
    auto emit = [&](Op op) { ops[count++] = {op, uint32_t(pre + i), uint32_t(pre + j)}; };
    while (i || j) {
        const int h = j ? cells.horizontal(i, j) : -2;
        const bool ins = h == 1;                         // D[i][j-1] == D[i][j] - 1
        const bool del = i && cells.vertical(i, j) == 1; // D[i-1][j] == D[i][j] - 1
        const int diag = i && j ? h + cells.vertical(i, j - 1) : -1;
        if (diag == 0 && s[pre + i - 1] == l[pre + j - 1]) {
            --i, --j, dir = None;
        } else if (dir == Ins && ins) {
            --j, emit(Op::Insert);
        } else if (dir == Del && del) {
            --i, emit(Op::Delete);
        } else if (diag == 1) {
            --i, --j, emit(Op::Replace);
            dir = None;
        } else if (ins) {
            --j, emit(Op::Insert);
            dir = Ins;
        } else {
            --i, emit(Op::Delete);
            dir = Del;
        }
    }
    std::reverse(ops, ops + count);
    return count;
}

// Bit-parallel edit-distance matrix (Hyyrö), one word per column; the pattern is at most 63 long
// so that the shifted horizontal deltas keep their top row.
struct BitCells {
    const uint64_t *vp, *vn, *hp, *hn;
    int vertical(size_t i, size_t j) const { // D[i][j] - D[i-1][j]
        return int((vp[j] >> (i - 1)) & 1) - int((vn[j] >> (i - 1)) & 1);
    }
    int horizontal(size_t i, size_t j) const { // D[i][j] - D[i][j-1]
        return int((hp[j] >> i) & 1) - int((hn[j] >> i) & 1);
    }
};

struct FullCells {
    const uint32_t* d;
    size_t cols;
    uint32_t at(size_t i, size_t j) const { return d[i * cols + j]; }
    int vertical(size_t i, size_t j) const { return int(at(i, j)) - int(at(i - 1, j)); }
    int horizontal(size_t i, size_t j) const { return int(at(i, j)) - int(at(i, j - 1)); }
};

// The partial ratio of s inside l (s no longer than l), with the pattern mask of the whole of s.
int partialRatioExact(const PatternMask& pm, View s, View l) {
    size_t pre = 0;
    while (pre < s.size() && s[pre] == l[pre])
        ++pre;
    size_t suf = 0;
    while (suf < s.size() - pre && s[s.size() - 1 - suf] == l[l.size() - 1 - suf])
        ++suf;
    const size_t m = s.size() - pre - suf, n = l.size() - pre - suf;

    Scratch& work = scratch();
    if (work.ops.size() < m + n) work.ops.resize(m + n);
    EditOp* const ops = work.ops.data();
    size_t opCount;
    if (m <= 63 && s.size() <= 64) {
        work.vp.resize(n + 1), work.vn.resize(n + 1), work.hp.resize(n + 1), work.hn.resize(n + 1);
        uint64_t *vps = work.vp.data(), *vns = work.vn.data(), *hps = work.hp.data(), *hns = work.hn.data();
        const uint64_t used = m == 0 ? 0 : (uint64_t(1) << m) - 1;
        const uint64_t* const ascii = pm.asciiWords();
        uint64_t vp = used, vn = 0;
        vps[0] = vp, vns[0] = vn;
        for (size_t j = 1; j <= n; ++j) {
            const uint64_t x = (pm.word(ascii, l[pre + j - 1]) >> pre) & used;
            const uint64_t d0 = (((x & vp) + vp) ^ vp) | x | vn;
            const uint64_t hp = ((vn | ~(d0 | vp)) << 1) | 1;
            const uint64_t hn = (d0 & vp) << 1;
            vp = (hn | ~(d0 | hp)) & used;
            vn = hp & d0 & used;
            vps[j] = vp, vns[j] = vn, hps[j] = hp, hns[j] = hn;
        }
        opCount = walkBack(BitCells{vps, vns, hps, hns}, s, l, pre, m, n, ops);
    } else {
        work.full.resize((m + 1) * (n + 1));
        uint32_t* const d = work.full.data();
        for (size_t j = 0; j <= n; ++j)
            d[j] = uint32_t(j);
        for (size_t i = 1; i <= m; ++i) {
            uint32_t* row = d + i * (n + 1);
            const uint32_t* up = row - (n + 1);
            row[0] = uint32_t(i);
            const char16_t c = s[pre + i - 1];
            for (size_t j = 1; j <= n; ++j)
                row[j] = std::min({up[j] + 1, row[j - 1] + 1, up[j - 1] + (c == l[pre + j - 1] ? 0u : 1u)});
        }
        opCount = walkBack(FullCells{d, n + 1}, s, l, pre, m, n, ops);
    }

    // Matching blocks from the edit operations, each scored by the window of l it points at.
    double best = -1;
    auto score = [&](size_t bi, size_t bj) {
        const size_t start = bj > bi ? bj - bi : 0;
        const View piece = l.substr(start, std::min(s.size(), l.size() - start));
        if (s.size() + piece.size() == 0) return false;
        const double r = indelRatio(s.size() + piece.size(), lcsLength(pm, piece));
        best = std::max(best, r);
        return r > 0.995;
    };
    size_t bi = 0, bj = 0;
    for (size_t k = 0; k < opCount;) {
        if (bi < ops[k].i || bj < ops[k].j) {
            if (score(bi, bj)) return 100;
            bi = ops[k].i, bj = ops[k].j;
        }
        const Op kind = ops[k].op;
        do {
            if (kind != Op::Insert) ++bi;
            if (kind != Op::Delete) ++bj;
            ++k;
        } while (k < opCount && ops[k].op == kind && ops[k].i == bi && ops[k].j == bj);
    }
    if ((bi < s.size() || bj < l.size()) && score(bi, bj)) return 100;
    if (score(s.size(), l.size())) return 100;
    return best < 0 ? 0 : int(roundHalfUp(100.0 * best));
}

// Only m and the target matter, and one pass asks for the same few pairs on every row, so the
// needs of every pair met are kept.
const WindowNeeds& windowNeeds(size_t m, int target) {
    constexpr size_t kTargets = 101;
    Scratch& work = scratch();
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

void makeThresholds(Side& side, int target) {
    const auto t = size_t(std::clamp(target, 0, 100));
    uint64_t& madeBit = side.madeTargets[t / 64];
    if (!((madeBit >> (t % 64)) & 1)) {
        side.made[t] = &windowNeeds(side.text.size(), target);
        madeBit |= uint64_t(1) << (t % 64);
    }
    const WindowNeeds& needs = *side.made[t];
    side.kFull = needs.kFull, side.kPiece = needs.kPiece, side.kSuffix = needs.kSuffix.data();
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

// The short hashes of the triples of t, in order.
void tripleHashes(View t, std::vector<uint16_t>& out) {
    for (size_t i = 0; i + 2 < t.size(); ++i)
        out.push_back(TriGrams::shortHash(TriGrams::key(&t[i])));
}

// The windows of a long text l worth measuring against s, found from s's triples (their short
// hashes given) and where l holds them. False when none is.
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

    // Windows starting in block b (starts bB to bB + B - 1, B = m) hold only triples starting in
    // blocks b and b + 1: the triples there, each counted at most as often as s has it, bound
    // those in place in any of them.
    const size_t width = m, lastStart = n - m, blocks = lastStart / width + 1;
    // Division by the width as a multiplication (a division per position costs more than all
    // the rest): exact, and within 64 bits, for positions below 2^24 and widths below 2^16.
    const uint64_t reciprocal = ((uint64_t(1) << 40) + width - 1) / width;
    const bool multiply = n < (uint64_t(1) << 24) && width < (uint64_t(1) << 16);
    auto blockOf = [&](size_t p) { return multiply ? size_t((p * reciprocal) >> 40) : p / width; };
    Scratch& work = scratch();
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
    for (size_t b = 0; b < blocks; ++b) {
        if (regions[b] < needs.triplesFull) continue;
        size_t e = b;
        while (e + 1 < blocks && regions[e + 1] >= needs.triplesFull)
            ++e;
        out.ranges.emplace_back(b * width, std::min(lastStart, e * width + width - 1));
        b = e;
    }
    return out.pieces || !out.ranges.empty();
}

// Whether the partial ratio of side.text inside l (l no shorter, side.text not empty) may reach
// `target`. It is false only when no window the exact computation could score gets there: the
// pieces at the end of l are measured exactly, and a full-length window must pass the common-
// subsequence length of the whole texts (`known`, or computed here), its character counts and
// then its own common-subsequence length. `prefixGains`, when given, has bit k - 1 set when the
// prefix of l of length k holds one more common character than the one before; `reversed`, when
// given, is l's own backward pattern.
bool partialMayReach(Side& side, View l, size_t known, int target, const uint64_t* prefixGains,
                     const detail::RowMasks* reversed, const WindowFilter* filter) {
    if (target <= 0) return true;
    makeThresholds(side, target);
    // No window or end piece of l has more characters in common with s than the whole of l.
    if (known != SIZE_MAX && known < side.kFull && known < side.kPiece) return false;
    const View s = side.text;
    const size_t m = s.size(), n = l.size();
    Scratch& work = scratch();
    bool fullPossible = known == SIZE_MAX || known >= side.kFull;
    size_t lastStart = n - m; // the last window start worth a look
    if (m <= 64 && reversed && n <= 64) {
        // With l as the pattern, one pass over s backwards gives the common length of s with
        // every suffix of l at once: bit p - 1 of `gains` is set when the suffix of length p
        // holds one more common character than the one of length p - 1.
        const uint64_t v = rowPatternPass(side, *reversed, true);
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
        fullPossible = bitCount(gains) >= side.kFull;
        // The shortest suffix reaching kFull ends at the kFull-th gain.
        if (fullPossible) lastStart = std::min(lastStart, n - std::max(m, lengthReaching(gains, side.kFull)));
    } else if (filter && !filter->pieces) {
        // The pieces at the end hold too few of s's triples.
    } else if (m <= 64) {
        // l backwards against s backwards: after p characters, the common length of s and the
        // last p characters of l; at the end, that of the whole texts.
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
        if (known == SIZE_MAX && !filter) {
            // The rest of l gives the common length of s with every suffix of l, which bounds
            // that of each window starting there: windows that start after the shortest suffix
            // reaching kFull cannot reach it.
            if (work.suffixes.size() < n + 1) work.suffixes.resize(n + 1);
            uint64_t* const suffixes = work.suffixes.data();
            for (; p <= n; ++p)
                step(p), suffixes[p] = v;
            fullPossible = bitCount(~v & used) >= side.kFull;
            if (fullPossible) lastStart = n - firstReaching(suffixes, m, n, used, side.kFull);
        }
    } else {
        // Pieces at the end by character counts only.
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
        if (reached) return true;
    }
    if (!fullPossible || side.kFull > m) return false;

    // Full-length windows whose character counts allow kFull common characters, then whose
    // own common length does (beyond one word, the counts have to do). Sliding by one changes
    // a window's common length by at most one, so a window that falls short by d rules out the
    // next d - 1 as well.
    int32_t* const have = work.window.data();
    const int32_t* const need = side.need.data();
    const auto kFull = int32_t(side.kFull);
    size_t nextMeasured = 0;
    auto windowReaches = [&](size_t start) {
        if (m > 64) return true;
        if (start < nextMeasured) return false;
        const size_t common = lcsLength(side.forward, l.substr(start, m));
        if (common >= side.kFull) return true;
        nextMeasured = start + (side.kFull - common);
        return false;
    };
    size_t start = 0;
    if (prefixGains) {
        // Likewise windows that end before the shortest prefix reaching kFull.
        start = std::max(m, lengthReaching(*prefixGains, side.kFull)) - m;
        if (start > lastStart) return false;
    }
    // The windows starting from `from` to `to`.
    auto scan = [&](size_t from, size_t to) {
        int32_t overlap = 0;
        for (size_t k = from; k < from + m; ++k) {
            const size_t in = bucket(l[k]);
            overlap += have[in]++ < need[in];
        }
        bool reached = overlap >= kFull && windowReaches(from);
        while (!reached && from < to) {
            const size_t out = bucket(l[from]), in = bucket(l[from + m]);
            overlap -= --have[out] < need[out];
            overlap += have[in]++ < need[in];
            ++from;
            reached = overlap >= kFull && windowReaches(from);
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

// The candidate weightings of the partial ratios: kind bit 0 picks the scale (0.6 or 0.9), bit 1
// the token variants' extra 0.95. The order of operations is the plain algorithm's, so that
// halves round the same way.
double weigh(int kind, int p) {
    const double scale = kind & 1 ? 0.9 : 0.6;
    return kind & 2 ? p * 0.95 * scale : p * scale;
}

// The least partial ratio whose weighted value rounds above `above`; 101 when none does.
int leastPartial(int kind, int above) {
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
    auto tokens = split(text_);
    if (tokens.size() > 64) {
        // Many words (pasted text) repeat many times: the distinct ones are sorted, then each
        // is put back as often as it came.
        std::unordered_map<View, size_t> counts;
        counts.reserve(tokens.size());
        for (View t : tokens)
            ++counts[t];
        std::vector<std::pair<View, size_t>> distinct(counts.begin(), counts.end());
        std::sort(distinct.begin(), distinct.end());
        tokens.clear();
        for (const auto& [token, times] : distinct)
            tokens.insert(tokens.end(), times, token);
    } else {
        std::sort(tokens.begin(), tokens.end());
    }
    std::u16string joined;
    joinInto(joined, tokens);
    sorted_ = std::u16string(trim(joined));
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    set_ = tokens;
    for (View t : set_) {
        if (t.empty()) continue;
        uint64_t hash = 0xcbf29ce484222325ull;
        for (char16_t c : t)
            hash = (hash ^ c) * 0x100000001b3ull;
        hash ^= hash >> 29;
        wordHashes_.push_back(hash);
        wordBits_[(hash >> 6) & 1] |= uint64_t(1) << (hash & 63);
    }
    std::vector<View> nonEmpty;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(nonEmpty),
                 [](View t) { return !t.empty(); });
    joinInto(distinct_, nonEmpty);
    distinctIsSorted_ = distinct_ == sorted_;
    // sorted_ is never longer than text_, and distinct_ holds only characters of sorted_.
    if (sorted_.empty() || sorted_.size() > 64) return;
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

int similarityScoreAbove(const ScoreText& a, const ScoreText& b, int floor) {
    const View ta = a.text_, tb = b.text_;
    if (ta.empty() || tb.empty()) return 0;
    if (tb.size() == 1 && !isSpace(tb[0])) return ScoreText::oneCharacterScore(a, tb[0]);

    const size_t shorter = std::min(ta.size(), tb.size()), longer = std::max(ta.size(), tb.size());
    // With the row as the pattern, a pass over the query gives the common length with every prefix
    // of the row, which narrows the row's windows later.
    auto rowMasks = [&](size_t kind) {
        return detail::RowMasks{a.maskIndex_.data(), a.maskChars_.data(), a.masks_.data() + kind,
                                a.maskChars_.size(), a.columns_,          a.columnBase_ + kind};
    };
    const bool rowPattern = a.textMasks_ && tb.size() <= ta.size();
    uint64_t prefixGains = 0;
    size_t common;
    bool simpleBelowFloor = false;
    if (rowPattern) {
        const detail::RowMasks row = rowMasks(ScoreText::kText);
        prefixGains = ~rowPatternPass(b.side(0), row, false) &
                      (ta.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << ta.size()) - 1);
        common = bitCount(prefixGains);
    } else if (roundHalfUp(100.0 * indelRatio(ta.size() + tb.size(), shorter)) <= double(floor)) {
        // Even all of the shorter text in common leaves the simple ratio at the floor (a long
        // query against a short row), so its pass over the query's many words is skipped: the
        // shorter length stands in as the bound the partial ratio of the texts takes from it.
        common = shorter, simpleBelowFloor = true;
    } else {
        common = lcsLength(b.side(0).forward, ta);
    }
    double best = simpleBelowFloor ? 0.0 : roundHalfUp(100.0 * indelRatio(ta.size() + tb.size(), common));
    // A candidate is worth computing only if its upper bound could change the rounded result.
    auto mayRaise = [&](double upper) {
        return roundHalfUp(upper) > std::max(roundHalfUp(best), double(floor));
    };

    const double lengthRatio = double(longer) / double(shorter);
    if (lengthRatio < 1.5) {
        if (mayRaise(95.0)) {
            const View sa = a.sorted_, sb = b.sorted_;
            const int sorted = sa.empty() && sb.empty()
                                   ? 0
                                   : int(roundHalfUp(100.0 * indelRatio(sa.size() + sb.size(),
                                                                        lcsLength(b.side(1).forward, sa))));
            best = std::max(best, sorted * 0.95);
        }
        if (mayRaise(95.0)) best = std::max(best, tokenSetRatio(a.set_, b.set_) * 0.95);
        return int(roundHalfUp(best));
    }

    const int scaleKind = lengthRatio > 8 ? 0 : 1;
    // With a shared word the token-set partial ratio is 100: the intersection is a prefix of
    // both sides. Without one it compares the two texts' distinct words.
    // Texts without a word bit in common share no word; most rows end there.
    const bool shared =
        ((a.wordBits_[0] & b.wordBits_[0]) | (a.wordBits_[1] & b.wordBits_[1])) != 0 && sharesWordOf(a, b);
    // The rounded best so far, kept alongside: rounding is slow next to the rest of a row's work.
    int bestRounded = int(best);
    auto raise = [&](double candidate) {
        if (candidate > best) best = candidate, bestRounded = int(roundHalfUp(candidate));
    };
    if (shared) raise(weigh(scaleKind | 2, 100));

    auto boundedPartial = [&](View x, int which, size_t known, int kind, const uint64_t* prefixes,
                              const detail::RowMasks* reversed) {
        const int target = leastPartial(kind, std::max(bestRounded, floor));
        if (target > 100) return;
        const View y = which == 0 ? tb : which == 1 ? View(b.sorted_) : View(b.distinct_);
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
        // Long texts of the query are looked at through their triples, which rule out most rows
        // before any of their masks are made.
        const WindowFilter* filter = nullptr;
        if (!yShorter && l.size() >= kIndexedLength) {
            std::span<const uint16_t> hashes(a.tripleHashes_.data() + a.tripleAt_[size_t(which)],
                                             a.tripleAt_[size_t(which) + 1] - a.tripleAt_[size_t(which)]);
            if (a.tripleHashes_.empty()) {
                auto& own = scratch().hashes;
                own.clear(), tripleHashes(s, own), hashes = own;
            }
            filter = &scratch().filter;
            if (!filterWindows(s, hashes, l.size(), target, b.grams(which), scratch().filter)) return;
        }
        Side* side = &scratch().side;
        if (yShorter)
            side = &b.side(which);
        else
            side->assign(s);
        if (!partialMayReach(*side, l, known, target, yShorter ? prefixes : nullptr,
                             yShorter ? reversed : nullptr, filter))
            return;
        raise(weigh(kind, partialRatioExact(side->forward, s, l)));
    };
    const bool hasMasks = !a.masks_.empty();
    const bool hasTextMasks = a.textMasks_;
    const detail::RowMasks textMasks = rowMasks(ScoreText::kTextBack);
    boundedPartial(ta, 0, common, scaleKind, rowPattern ? &prefixGains : nullptr,
                   hasTextMasks ? &textMasks : nullptr);
    const detail::RowMasks sortedMasks = rowMasks(ScoreText::kSortedBack);
    const detail::RowMasks distinctMasks = rowMasks(ScoreText::kDistinctBack);
    boundedPartial(a.sorted_, 1, SIZE_MAX, scaleKind | 2, nullptr, hasMasks ? &sortedMasks : nullptr);
    // Without repeated words on either side the distinct words are the sorted text again.
    if (!shared && !(a.distinctIsSorted_ && b.distinctIsSorted_))
        boundedPartial(a.distinct_, 2, SIZE_MAX, scaleKind | 2, nullptr, hasMasks ? &distinctMasks : nullptr);
    return bestRounded;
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
            tripleHashes(texts[k], t.tripleHashes_);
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
