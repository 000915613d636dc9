// The kernels that measure: common-subsequence lengths and the partial ratio's edit script. They
// run bit-parallel, 64 pattern characters a machine word, on working memory kept per thread, so
// that a ranking pass allocates nothing per row; the plain quadratic table is left only for
// patterns too long for one word.
#include "core/score_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pickora::detail {

void PatternMask::assign(View s, bool reversed) {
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

void CharSlots::assign(View t) {
    ascii.fill(0), otherChars.clear(), otherSlots.clear(), reversed.clear(), count = 0;
    chars.assign(1, 0);
    if (t.size() > 64) return;
    for (size_t i = t.size(); i-- > 0;) {
        uint8_t slot = slotOf(t[i]);
        if (slot == 0) {
            slot = uint8_t(++count);
            chars.push_back(t[i]);
            if (t[i] < 128)
                ascii[t[i]] = slot;
            else
                otherChars.push_back(t[i]), otherSlots.push_back(slot);
        }
        reversed.push_back(slot);
    }
}

namespace {

enum class Op : uint8_t { Insert, Delete, Replace };
struct EditOp {
    Op op;
    uint32_t i, j;
};

// Working memory of the kernels on one scoring thread, kept between calls.
struct KernelScratch {
    std::vector<uint64_t> lcsWords;
    std::vector<uint64_t> vp, vn, hp, hn;
    std::vector<uint32_t> full;
    std::vector<EditOp> ops;
};

KernelScratch& scratch() {
    thread_local KernelScratch instance;
    return instance;
}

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

// The edit script of the middle parts (m and n long after the common prefix `pre`) from the
// bit-parallel matrix: m at most 63 and s at most 64 long, so that the mask of the whole of s
// serves, shifted past the prefix.
size_t editScriptBits(KernelScratch& work, const PatternMask& pm, View s, View l, size_t pre, size_t m,
                      size_t n) {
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
    return walkBack(BitCells{vps, vns, hps, hns}, s, l, pre, m, n, work.ops.data());
}

// The same from the whole matrix, for middle parts too long for one word.
size_t editScriptFull(KernelScratch& work, View s, View l, size_t pre, size_t m, size_t n) {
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
    return walkBack(FullCells{d, n + 1}, s, l, pre, m, n, work.ops.data());
}

// The matching blocks of the edit script, each scored by the window of l it points at: the best
// ratio, rounded, and 100 as soon as one window all but matches.
int bestBlockRatio(const PatternMask& pm, View s, View l, const EditOp* ops, size_t opCount) {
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

} // namespace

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

int partialRatioExact(const PatternMask& pm, View s, View l) {
    // Only the middle, between the common prefix and suffix, goes into the matrix (as in the plain
    // algorithm).
    size_t pre = 0;
    while (pre < s.size() && s[pre] == l[pre])
        ++pre;
    size_t suf = 0;
    while (suf < s.size() - pre && s[s.size() - 1 - suf] == l[l.size() - 1 - suf])
        ++suf;
    const size_t m = s.size() - pre - suf, n = l.size() - pre - suf;

    KernelScratch& work = scratch();
    if (work.ops.size() < m + n) work.ops.resize(m + n);
    const size_t opCount = m <= 63 && s.size() <= 64 ? editScriptBits(work, pm, s, l, pre, m, n)
                                                     : editScriptFull(work, s, l, pre, m, n);
    return bestBlockRatio(pm, s, l, work.ops.data(), opCount);
}

} // namespace pickora::detail
