#pragma once

// A long pasted query against short rows. Sliding each row over thousands of characters would
// cost a pass per window per row; instead the query's runs of three characters (triples) are
// indexed once, and a window that comes close to a row must keep most of the row's triples in
// place, so the row's own triples point at the few windows worth measuring, or show there are
// none before any of the row's masks are made.
#include "core/score_bounds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pickora::detail {

// The length from which a query's text is looked at through its triples: below it, sliding over
// the text costs less than the index.
constexpr size_t kIndexedLength = 256;

// Where each triple occurs in a long text.
class TriGrams {
  public:
    explicit TriGrams(View text);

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
    void grow(size_t size);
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

// Appends the short hashes of the triples of t, in order.
void tripleHashes(View t, std::vector<uint16_t>& out);

// The windows of a long text l (n long, its triples in `grams`) worth measuring against s for a
// partial ratio of `target`, found from s's triples (their short hashes given) and where l holds
// them. False when none is.
bool filterWindows(View s, std::span<const uint16_t> hashes, size_t n, int target, const TriGrams& grams,
                   WindowFilter& out);

} // namespace pickora::detail
