#include "similarity_score.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

// The weighted ratio is quadratic in its inputs and runs over the whole emoji table on every
// keystroke, so this file computes it with bit-parallel LCS and edit-distance kernels and skips
// any sub-score whose upper bound cannot change the result. Every shortcut is exact: the scores
// equal those of the plain algorithm (checked against a reference implementation in the tests).
namespace pickora {
namespace detail {

using View = std::u16string_view;

// For each character, the bit set of its positions in a pattern text (64 positions a word).
class PatternMask {
public:
    explicit PatternMask(View s) : size_(s.size()), words_(std::max<size_t>(1, (s.size() + 63) / 64)) {
        ascii_.assign(128 * words_, 0);
        zeros_.assign(words_, 0);
        for (size_t i = 0; i < s.size(); ++i) {
            const char16_t c = s[i];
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
        if (c < 128) return &ascii_[c * words_];
        for (size_t k = 0; k < otherChars_.size(); ++k)
            if (otherChars_[k] == c) return &other_[k * words_];
        return zeros_.data();
    }
    size_t size() const { return size_; }
    size_t words() const { return words_; }

private:
    size_t size_, words_;
    std::vector<uint64_t> ascii_, other_, zeros_;
    std::vector<char16_t> otherChars_;
};

} // namespace detail

namespace {

using detail::PatternMask;
using View = std::u16string_view;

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

// Working memory of one scoring thread, kept between calls so that a ranking pass allocates
// nothing per row.
struct Scratch {
    std::vector<uint64_t> lcsWords;
    std::vector<uint64_t> vp, vn, hp, hn;
    std::vector<uint32_t> full;
    std::vector<EditOp> ops;
    std::vector<std::pair<char16_t, int16_t>> otherIds;
    std::vector<int32_t> need, have;
    std::vector<int16_t> ids;
};

Scratch& scratch() {
    thread_local Scratch instance;
    return instance;
}

bool isSpace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
           c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

View trim(View t) {
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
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
        while (i < t.size() && isSpace(t[i])) ++i;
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
        uint64_t s = ~uint64_t(0);
        for (char16_t c : b) {
            const uint64_t u = s & pm.row(c)[0];
            s = (s + u) | (s - u);
        }
        const uint64_t used = pm.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << pm.size()) - 1;
        return size_t(std::popcount(~s & used));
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
        common += size_t(std::popcount(~s[w] & used));
    }
    return common;
}

size_t lcsLength(View a, View b) {
    if (a.size() > b.size()) std::swap(a, b);
    return lcsLength(PatternMask(a), b);
}

// (n - d) / n with n the total length and d the insertion-and-deletion distance.
double indelRatio(size_t lengths, size_t common) {
    const double n = double(lengths);
    const double d = n - 2.0 * double(common);
    return (n - d) / n;
}

int simpleRatio(View a, View b) {
    if (a.empty() && b.empty()) return 0;
    return int(roundHalfUp(100.0 * indelRatio(a.size() + b.size(), lcsLength(a, b))));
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
    while (pre < s.size() && s[pre] == l[pre]) ++pre;
    size_t suf = 0;
    while (suf < s.size() - pre && s[s.size() - 1 - suf] == l[l.size() - 1 - suf]) ++suf;
    const size_t m = s.size() - pre - suf, n = l.size() - pre - suf;

    Scratch& work = scratch();
    if (work.ops.size() < m + n) work.ops.resize(m + n);
    EditOp* const ops = work.ops.data();
    size_t opCount;
    if (m <= 63 && s.size() <= 64) {
        work.vp.resize(n + 1), work.vn.resize(n + 1), work.hp.resize(n + 1), work.hn.resize(n + 1);
        uint64_t *vps = work.vp.data(), *vns = work.vn.data(), *hps = work.hp.data(), *hns = work.hn.data();
        const uint64_t used = m == 0 ? 0 : (uint64_t(1) << m) - 1;
        uint64_t vp = used, vn = 0;
        vps[0] = vp, vns[0] = vn;
        for (size_t j = 1; j <= n; ++j) {
            const uint64_t x = (pm.row(l[pre + j - 1])[0] >> pre) & used;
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
        for (size_t j = 0; j <= n; ++j) d[j] = uint32_t(j);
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

// An upper bound of the partial ratio of s inside l (s no longer than l, not empty): every window
// the exact computation may score shares at most as many characters with s as its character
// counts allow, whatever their order, and no more than `commonCap` (a known bound of the longest
// common subsequence of s and l).
int partialRatioBound(View s, View l, size_t commonCap) {
    const size_t m = s.size(), n = l.size();
    // Small ids for the characters of s; characters of l that s lacks have none (-1).
    int16_t asciiId[128];
    std::fill(std::begin(asciiId), std::end(asciiId), int16_t(-1));
    Scratch& work = scratch();
    auto& otherIds = work.otherIds;
    auto& ids = work.ids;
    auto &need = work.need, &have = work.have;
    otherIds.clear(), need.clear();
    auto lookup = [&](char16_t c) -> int16_t {
        if (c < 128) return asciiId[c];
        for (const auto& [other, id] : otherIds)
            if (other == c) return id;
        return -1;
    };
    for (char16_t c : s) {
        int16_t id = lookup(c);
        if (id < 0) {
            id = int16_t(need.size());
            need.push_back(0);
            if (c < 128) asciiId[c] = id;
            else otherIds.emplace_back(c, id);
        }
        ++need[size_t(id)];
    }
    ids.resize(n);
    for (size_t k = 0; k < n; ++k) ids[k] = lookup(l[k]);
    have.assign(need.size(), 0);

    int32_t overlap = 0;
    const int16_t* lid = ids.data();
    int32_t* const hv = have.data();
    const int32_t* const nd = need.data();
    for (size_t k = 0; k < m; ++k)
        if (lid[k] >= 0 && hv[lid[k]]++ < nd[lid[k]]) ++overlap;
    // Windows of the full length of s: the share of s they can match.
    int32_t bestFull = overlap;
    for (size_t start = 1; start + m <= n && bestFull < int32_t(m); ++start) {
        const int16_t out = lid[start - 1], in = lid[start + m - 1];
        if (out >= 0 && --hv[out] < nd[out]) --overlap;
        if (in >= 0 && hv[in]++ < nd[in]) ++overlap;
        bestFull = std::max(bestFull, overlap);
    }
    const auto cap = int32_t(std::min(commonCap, m));
    double best = double(std::min(bestFull, cap)) / double(m);
    // Shorter pieces at the end of l.
    if (best < 1.0) {
        overlap = 0;
        std::fill(have.begin(), have.end(), 0);
        for (size_t p = 1; p < m && p <= n; ++p) {
            const int16_t in = lid[n - p];
            if (in >= 0 && hv[in]++ < nd[in]) ++overlap;
            best = std::max(best, 2.0 * double(std::min(overlap, cap)) / double(m + p));
        }
    }
    return int(roundHalfUp(100.0 * std::min(best, 1.0)));
}

// The partial ratio of a and b; `maskOfB` (optional) is the pattern mask of b.
int partialRatio(View a, View b, const PatternMask* maskOfB) {
    const bool bShorter = b.size() <= a.size();
    const View s = bShorter ? b : a, l = bShorter ? a : b;
    if (s.empty()) return 0;
    if (bShorter && maskOfB) return partialRatioExact(*maskOfB, s, l);
    return partialRatioExact(PatternMask(s), s, l);
}

bool sharesWord(const std::vector<View>& a, const std::vector<View>& b) {
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) ++i;
        else if (b[j] < a[i]) ++j;
        else if (!a[i].empty()) return true;
        else ++i, ++j;
    }
    return false;
}

// The token-set ratio with the simple ratio as inner score.
int tokenSetRatio(const std::vector<View>& a, const std::vector<View>& b) {
    std::vector<View> both, onlyA, onlyB;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::u16string joined, t1, t2;
    joinInto(joined, both);
    const View t0 = trim(joined);
    t1 = t0, t1 += u' ', joinInto(t1, onlyA);
    t2 = t0, t2 += u' ', joinInto(t2, onlyB);
    return std::max({simpleRatio(t0, trim(t1)), simpleRatio(t0, trim(t2)), simpleRatio(trim(t1), trim(t2))});
}

} // namespace

ScoreText::ScoreText(std::u16string text) : text_(std::move(text)) {
    auto tokens = split(text_);
    std::sort(tokens.begin(), tokens.end());
    std::u16string joined;
    joinInto(joined, tokens);
    sorted_ = std::u16string(trim(joined));
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    set_ = tokens;
    std::vector<View> nonEmpty;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(nonEmpty), [](View t) { return !t.empty(); });
    joinInto(distinct_, nonEmpty);
}

ScoreText::~ScoreText() = default;

const PatternMask& ScoreText::mask(int which) const {
    if (!masks_[which]) {
        const View texts[] = {text_, sorted_, distinct_};
        masks_[which] = std::make_unique<PatternMask>(texts[which]);
    }
    return *masks_[which];
}

int similarityScoreAbove(const ScoreText& a, const ScoreText& b, int floor) {
    const View ta = a.text_, tb = b.text_;
    if (ta.empty() || tb.empty()) return 0;

    const size_t shorter = std::min(ta.size(), tb.size()), longer = std::max(ta.size(), tb.size());
    const size_t common = lcsLength(b.mask(0), ta);
    double best = roundHalfUp(100.0 * indelRatio(ta.size() + tb.size(), common));
    // A candidate is worth computing only if its upper bound could change the rounded result.
    auto mayRaise = [&](double upper) { return roundHalfUp(upper) > std::max(roundHalfUp(best), double(floor)); };

    const double lengthRatio = double(longer) / double(shorter);
    if (lengthRatio < 1.5) {
        if (mayRaise(95.0)) best = std::max(best, simpleRatio(a.sorted_, b.sorted_) * 0.95);
        if (mayRaise(95.0)) best = std::max(best, tokenSetRatio(a.set_, b.set_) * 0.95);
        return int(roundHalfUp(best));
    }

    const double scale = lengthRatio > 8 ? 0.6 : 0.9;
    // With a shared word the token-set partial ratio is 100: the intersection is a prefix of
    // both sides. Without one it compares the two texts' distinct words.
    const bool shared = sharesWord(a.set_, b.set_);

    // Candidates are weighed in the same order of operations as the plain algorithm, so that
    // halves round the same way.
    auto mainWeight = [&](int p) { return p * scale; };
    auto tokenWeight = [&](int p) { return p * 0.95 * scale; };
    if (shared) best = std::max(best, tokenWeight(100));
    auto boundedPartial = [&](View x, int which, size_t commonCap, auto weight) {
        const View y = which == 0 ? tb : which == 1 ? View(b.sorted_) : View(b.distinct_);
        if (!mayRaise(weight(100))) return;
        const bool yShorter = y.size() <= x.size();
        const View s = yShorter ? y : x, l = yShorter ? x : y;
        if (s.empty() || !mayRaise(weight(partialRatioBound(s, l, commonCap)))) return;
        best = std::max(best, weight(partialRatio(x, y, yShorter ? &b.mask(which) : nullptr)));
    };
    boundedPartial(ta, 0, common, mainWeight);
    boundedPartial(a.sorted_, 1, SIZE_MAX, tokenWeight);
    if (!shared) boundedPartial(a.distinct_, 2, SIZE_MAX, tokenWeight);
    return int(roundHalfUp(best));
}

int similarityScore(std::u16string_view text, std::u16string_view query) {
    return similarityScoreAbove(ScoreText(std::u16string(text)), ScoreText(std::u16string(query)), -1);
}

} // namespace pickora
