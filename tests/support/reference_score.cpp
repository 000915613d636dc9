/*
 * Scores how alike two UTF-16 texts are, from 0 to 100. weightedRatio takes the best of a plain
 * comparison and looser ones: words sorted, words as sets and, when the lengths differ enough, the
 * short text against windows of the long one. All of them come down to indelRatio, which rests on
 * the longest common subsequence. Case is not folded, and UTF-16 units are compared, so a
 * surrogate pair counts as two.
 */
#include "reference_score.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace pickora::reference {
namespace {

using Text = std::u16string;

bool isSpace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000 || c == 0xfeff;
}

Text trim(const Text& t) {
    size_t b = 0, e = t.size();
    while (b < e && isSpace(t[b]))
        ++b;
    while (e > b && isSpace(t[e - 1]))
        --e;
    return t.substr(b, e - b);
}

std::vector<Text> split(const Text& t) {
    // Starts with one empty word, and each run of blanks opens another: " a" gives "" and "a". The
    // callers trim after joining to lose the blanks this leaves.
    std::vector<Text> out(1);
    for (size_t i = 0; i < t.size();) {
        if (isSpace(t[i])) {
            while (i < t.size() && isSpace(t[i]))
                ++i;
            out.emplace_back();
        } else {
            out.back() += t[i++];
        }
    }
    return out;
}

Text join(const std::vector<Text>& parts) {
    Text out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u' ';
        out += parts[i];
    }
    return out;
}

int lcs(const Text& a, const Text& b) {
    std::vector<std::vector<int>> m(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            m[i][j] = a[i - 1] == b[j - 1] ? m[i - 1][j - 1] + 1 : std::max(m[i - 1][j], m[i][j - 1]);
    return m[a.size()][b.size()];
}

// Equals 2 * lcs / n: "abc" and "abd" have 2 units in common out of 6 in all, so 4 / 6 = 0.667.
// Two empty texts would divide zero by zero, so callers rule them out first.
double indelRatio(const Text& a, const Text& b) {
    const double n = double(a.size() + b.size());
    const double d = n - 2.0 * lcs(a, b);
    return (n - d) / n;
}

struct Block {
    size_t i, j, len;
};

enum class Op { Insert, Delete, Replace };
struct EditOp {
    Op op;
    size_t i, j;
};

// Lists the stretches s and l share, read off a shortest edit script from s to l, plus an empty
// block at the very end. For "ab" and "xab" the script is one insert, so the blocks are {0, 1, 2}
// and {2, 3, 0}.
std::vector<Block> matchingBlocks(const Text& s, const Text& l) {
    size_t pre = 0;
    while (pre < s.size() && pre < l.size() && s[pre] == l[pre])
        ++pre;
    size_t suf = 0;
    while (suf < s.size() - pre && suf < l.size() - pre && s[s.size() - 1 - suf] == l[l.size() - 1 - suf])
        ++suf;
    const size_t m = s.size() - pre - suf, n = l.size() - pre - suf;

    std::vector<std::vector<int>> d(m + 1, std::vector<int>(n + 1));
    for (size_t i = 0; i <= m; ++i)
        d[i][0] = int(i);
    for (size_t j = 0; j <= n; ++j)
        d[0][j] = int(j);
    for (size_t i = 1; i <= m; ++i)
        for (size_t j = 1; j <= n; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (s[pre + i - 1] == l[pre + j - 1] ? 0 : 1)});

    std::vector<EditOp> ops;
    // Several scripts can be equally short, and the one taken decides the blocks and so the score.
    // Walking back from the end, a match is preferred, then going on with the current run of
    // inserts or deletes, then a replace, an insert and last a delete.
    enum { None, Ins, Del } dir = None;
    size_t i = m, j = n;
    while (i || j) {
        const int c = d[i][j];
        const bool diag = i && j;
        const bool ins = j && d[i][j - 1] == c - 1;
        const bool del = i && d[i - 1][j] == c - 1;
        if (diag && d[i - 1][j - 1] == c && s[pre + i - 1] == l[pre + j - 1]) {
            --i, --j, dir = None;
        } else if (dir == Ins && ins) {
            ops.push_back({Op::Insert, pre + i, pre + --j});
        } else if (dir == Del && del) {
            ops.push_back({Op::Delete, pre + --i, pre + j});
        } else if (diag && d[i - 1][j - 1] == c - 1) {
            ops.push_back({Op::Replace, pre + --i, pre + --j});
            dir = None;
        } else if (ins) {
            ops.push_back({Op::Insert, pre + i, pre + --j});
            dir = Ins;
        } else {
            ops.push_back({Op::Delete, pre + --i, pre + j});
            dir = Del;
        }
    }
    std::reverse(ops.begin(), ops.end());

    std::vector<Block> blocks;
    size_t bi = 0, bj = 0;
    for (size_t k = 0; k < ops.size();) {
        if (bi < ops[k].i || bj < ops[k].j) {
            blocks.push_back({bi, bj, ops[k].i - bi});
            bi = ops[k].i, bj = ops[k].j;
        }
        const Op kind = ops[k].op;
        do {
            if (kind != Op::Insert) ++bi;
            if (kind != Op::Delete) ++bj;
            ++k;
        } while (k < ops.size() && ops[k].op == kind && ops[k].i == bi && ops[k].j == bj);
    }
    if (bi < s.size() || bj < l.size()) blocks.push_back({bi, bj, s.size() - bi});
    blocks.push_back({s.size(), l.size(), 0});
    return blocks;
}

Text tokenSort(const Text& t) {
    auto tokens = split(t);
    std::sort(tokens.begin(), tokens.end());
    return trim(join(tokens));
}

// Repeated words count once. If the texts share words and b has none of its own, t2 equals t0 and
// the score is 100, whatever else a holds. With no shared word t0 is empty, and only t1 against t2
// can score.
template <typename Inner> int tokenSet(const Text& a, const Text& b, Inner inner) {
    const auto ta = split(a), tb = split(b);
    const std::set<Text> sa(ta.begin(), ta.end()), sb(tb.begin(), tb.end());
    std::vector<Text> both, onlyA, onlyB;
    std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(both));
    std::set_difference(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(onlyA));
    std::set_difference(sb.begin(), sb.end(), sa.begin(), sa.end(), std::back_inserter(onlyB));
    const Text t0 = trim(join(both));
    const Text t1 = trim(t0 + u" " + join(onlyA));
    const Text t2 = trim(t0 + u" " + join(onlyB));
    return std::max({inner(t0, t1), inner(t0, t2), inner(t1, t2)});
}

} // namespace

int simpleRatio(const Text& a, const Text& b) {
    if (a.empty() && b.empty()) return 0;
    return int(std::round(100.0 * indelRatio(a, b)));
}

int partialRatio(const Text& a, const Text& b) {
    const bool bShorter = b.size() <= a.size();
    const Text& s = bShorter ? b : a;
    const Text& l = bShorter ? a : b;
    double best = -1;
    for (const Block& block : matchingBlocks(s, l)) {
        // Places the window so that the block sits at the same offset as in s. When j is below i
        // the subtraction would wrap around, so the window starts at 0.
        const size_t start = block.j > block.i ? block.j - block.i : 0;
        const Text piece = l.substr(start, std::min(s.size(), l.size() - start));
        if (s.size() + piece.size() == 0) continue;
        const double r = indelRatio(s, piece);
        // Above 0.995 the score rounds to 100 anyway, and no later window can beat that.
        if (r > 0.995) return 100;
        best = std::max(best, r);
    }
    return best < 0 ? 0 : int(std::round(100.0 * best));
}

int weightedRatio(const Text& a, const Text& b) {
    if (a.empty() || b.empty()) return 0;
    const double base = simpleRatio(a, b);
    const double lengthRatio = double(std::max(a.size(), b.size())) / double(std::min(a.size(), b.size()));
    double best = base;
    // Partial matches count from 1.5 times the length on, scaled by 0.9, or by 0.6 above 8 times.
    // A 34-unit text that contains a 4-unit one is 8.5 times as long, so its partial 100 becomes
    // 60.
    if (lengthRatio >= 1.5) {
        const double scale = lengthRatio > 8 ? 0.6 : 0.9;
        best = std::max(best, partialRatio(a, b) * scale);
        best = std::max(best, partialRatio(tokenSort(a), tokenSort(b)) * 0.95 * scale);
        best = std::max(best, tokenSet(a, b, partialRatio) * 0.95 * scale);
    } else {
        best = std::max(best, simpleRatio(tokenSort(a), tokenSort(b)) * 0.95);
        best = std::max(best, tokenSet(a, b, simpleRatio) * 0.95);
    }
    return int(std::round(best));
}

} // namespace pickora::reference
