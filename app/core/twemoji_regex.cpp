#include "core/twemoji_regex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace pickora {
namespace {

#include "twemoji_sequences.inc"

constexpr char16_t kJoiner = 0x200d;
constexpr char16_t kEmojiPresentation = 0xfe0f;

// A trie over UTF-16 code units of every known sequence. Built once, on first use: a compiled
// pattern of this size would be slow, and the trie finds the longest sequence in one walk.
class SequenceTrie {
  public:
    SequenceTrie() {
        nodes_.emplace_back();
        for (std::u16string_view seq : kSequences) {
            insert(seq);
            // A single emoji may be written with or without its presentation selector.
            const bool singleCodePoint =
                seq.size() == 1 || (seq.size() == 2 && seq[0] >= 0xd800 && seq[0] < 0xdc00);
            if (singleCodePoint) insert(std::u16string(seq) + kEmojiPresentation);
            const auto base = seq.substr(0, seq.size() - 1);
            const bool baseIsSingle =
                base.size() == 1 || (base.size() == 2 && base[0] >= 0xd800 && base[0] < 0xdc00);
            if (seq.back() == kEmojiPresentation && baseIsSingle) insert(base);
        }
        for (auto& node : nodes_)
            std::sort(node.edges.begin(), node.edges.end());
    }

    // Length of the longest known sequence at the start of `text`, 0 when none.
    size_t longestAt(std::u16string_view text) const {
        size_t node = 0, best = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto& edges = nodes_[node].edges;
            const auto it = std::lower_bound(edges.begin(), edges.end(), Edge{text[i], 0});
            if (it == edges.end() || it->unit != text[i]) break;
            node = it->next;
            if (nodes_[node].terminal) best = i + 1;
        }
        return best;
    }

  private:
    struct Edge {
        char16_t unit;
        uint32_t next;
        bool operator<(const Edge& o) const { return unit < o.unit; }
    };
    struct Node {
        std::vector<Edge> edges;
        bool terminal = false;
    };

    void insert(std::u16string_view seq) {
        size_t node = 0;
        for (char16_t unit : seq) {
            auto& edges = nodes_[node].edges;
            auto it = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) { return e.unit == unit; });
            if (it == edges.end()) {
                nodes_.emplace_back();
                nodes_[node].edges.push_back({unit, uint32_t(nodes_.size() - 1)});
                node = nodes_.size() - 1;
            } else {
                node = it->next;
            }
        }
        nodes_[node].terminal = true;
    }

    std::vector<Node> nodes_;
};

const SequenceTrie& trie() {
    static const SequenceTrie instance;
    return instance;
}

// The code points of a UTF-16 text in hexadecimal joined by "-"; a trailing lone high surrogate
// is dropped.
std::string toCodePoint(std::u16string_view s) {
    std::string out;
    uint32_t pending = 0;
    auto append = [&](uint32_t cp) {
        char buf[12];
        std::snprintf(buf, sizeof buf, out.empty() ? "%x" : "-%x", cp);
        out += buf;
    };
    for (char16_t unit : s) {
        if (pending) {
            append(0x10000 + ((pending - 0xd800) << 10) + (uint32_t(unit) - 0xdc00));
            pending = 0;
        } else if (unit >= 0xd800 && unit <= 0xdbff) {
            pending = unit;
        } else {
            append(unit);
        }
    }
    return out;
}

} // namespace

std::u16string_view lastEmojiMatch(std::u16string_view text) {
    std::u16string_view last;
    for (size_t i = 0; i < text.size();) {
        const size_t length = trie().longestAt(text.substr(i));
        if (length) {
            last = text.substr(i, length);
            i += length;
        } else {
            ++i;
        }
    }
    return last;
}

std::string emojiToUnicode(std::u16string_view emoji) {
    if (emoji.find(kJoiner) != std::u16string_view::npos) return toCodePoint(emoji);
    std::u16string stripped;
    std::copy_if(emoji.begin(), emoji.end(), std::back_inserter(stripped),
                 [](char16_t c) { return c != kEmojiPresentation; });
    return toCodePoint(stripped);
}

} // namespace pickora
