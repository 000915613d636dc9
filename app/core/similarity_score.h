#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pickora {

namespace detail {
struct Side;
class TriGrams;
struct Prepared;
class PairScore;
} // namespace detail

// The weighted ratio of two texts, an integer from 0 to 100, compared as UTF-16 code units.
// No case folding, trimming or punctuation removal: callers lower-case both texts first.
int similarityScore(std::u16string_view text, std::u16string_view query);

// A text split and sorted once, for scoring it against many others (the table rows, or the
// query of one ranking pass).
class alignas(64) ScoreText {
  public:
    explicit ScoreText(std::u16string text);
    ~ScoreText();
    ScoreText(const ScoreText&) = delete;
    ScoreText& operator=(const ScoreText&) = delete;

    const std::u16string& text() const { return text_; }

    // The kinds of character masks a row keeps.
    enum MaskKind : size_t { kSortedBack, kDistinctBack, kText, kTextBack, kMaskKinds };

  private:
    friend class ScoreTable;
    friend class detail::PairScore;
    friend int similarityScoreAbove(const ScoreText&, const ScoreText&, int);
    friend bool mayScoreAbove(const ScoreText&, const ScoreText&, int);
    static int oneCharacterScore(const ScoreText& text, char16_t c);
    static std::array<uint64_t, kMaskKinds> positionsHolding(const ScoreText& row, const ScoreText& query);
    void makeMasks(); // with sorted_ up to 64 long
    std::u16string text_;
    std::u16string sorted_;                // tokens sorted, joined by blanks, trimmed
    std::vector<std::u16string_view> set_; // distinct tokens in code-unit order (views into text_)
    std::u16string distinct_;              // the non-empty distinct tokens joined by blanks
    std::array<uint64_t, 2> ascii_{};      // which ASCII characters text_ holds, one bit each
    std::array<uint64_t, 2> wordBits_{};   // one bit per non-empty word, picked by a hash of it
    bool distinctIsSorted_ = false;        // no repeated words: distinct_ equals sorted_
    bool textIsSorted_ = false;            // words in order, single blanks: sorted_ equals text_
    // The characters of text_ in 256 buckets (ASCII by itself, all blanks as one, the rest hashed):
    // which the text holds, and which it holds more than once. Counts shared by bucket bound the
    // common length of any two forms of two texts, which rules out most rows that share few
    // characters with a short query before any of their masks are read.
    std::array<uint64_t, 4> buckets_{}, repeatedBuckets_{};
    // For a text up to 64 long (a query the bound serves): its buckets held three times or more,
    // with their counts.
    std::vector<std::pair<uint8_t, uint8_t>> manyBuckets_;
    // With sorted_ up to 64 long: the distinct characters of the texts, and for each the positions
    // it takes in sorted_ and in distinct_, counted from their ends, and in text_ (if that is up to
    // 64 long too), counted from the start and from the end. Rows are scored against every query, so their
    // patterns are made once.
    std::vector<char16_t> maskChars_;
    // By 1 + the place in maskChars_ times kMaskKinds plus the kind; number 0 is empty.
    std::vector<uint64_t> masks_;
    bool textMasks_ = false; // text_ fits: its kinds are filled
    // When the text is a row of a ScoreTable: the table's masks by ASCII character (null when no
    // row holds it), and where this row's kinds start in each.
    const std::array<const uint64_t*, 128>* columns_ = nullptr;
    size_t columnBase_ = 0;
    // Last among the fields a table row reads on every pass, so that those share fewer cache lines.
    std::array<uint8_t, 128> maskIndex_{}; // ASCII character -> 1 + its place in maskChars_, 0 if absent
    // When the text is a row of a ScoreTable: the hashes of the runs of three characters of
    // text_, sorted_ and distinct_ (from tripleAt_[k] to tripleAt_[k + 1]), for long queries.
    std::vector<uint16_t> tripleHashes_;
    std::array<uint32_t, 4> tripleAt_{};
    std::vector<uint64_t> wordHashes_; // of the non-empty words of set_, in its order

    // Bit masks and character counts of text_, sorted_ and distinct_, and for long ones where
    // each run of three characters occurs, made on first use: a query is compared with every row
    // of a table, so they pay for themselves. One pointer for all, so that the rows stay small.
    mutable std::unique_ptr<detail::Prepared> prepared_;
    detail::Side& side(int which) const;
    const detail::TriGrams& grams(int which) const;
    // Whether the text may hold a word of that hash (the table made on first use).
    bool mayHoldWord(uint64_t hash) const;
    friend bool sharesWordOf(const ScoreText&, const ScoreText&);
};

// Texts scored together against each query, such as the rows of a table. Their ASCII character
// masks are also laid out by character across all rows: a ranking pass reads only the masks of the
// query's few characters, from a contiguous run each, instead of a scattered block per row, which
// missed the cache on most rows. Scoring only reads the rows (a query keeps what it makes on first
// use, a row does not), so several threads may score one table at once, each with its own query.
class ScoreTable {
  public:
    explicit ScoreTable(const std::vector<std::u16string>& texts);
    ScoreTable(const ScoreTable&) = delete;
    ScoreTable& operator=(const ScoreTable&) = delete;

    size_t size() const { return size_; }
    const ScoreText& operator[](size_t i) const { return *rows_[i]; }

    // similarityScoreAbove for row i, meant to be called for the rows in order: it fetches the
    // memory of the rows a few places ahead, which a pass would otherwise wait for on most rows.
    int scoreAbove(size_t i, const ScoreText& query, int floor) const;

  private:
    // One block, in order: a pass walks the rows at a steady stride.
    std::unique_ptr<std::optional<ScoreText>[]> rows_;
    size_t size_ = 0;
    std::array<std::vector<uint64_t>, 128> storage_; // per row, its kMaskKinds masks of the character
    std::array<const uint64_t*, 128> columns_{};
};

// The weighted ratio when it is above `floor`; otherwise some value that is not above it.
// Ranking only needs scores that pass its threshold, which lets it skip hopeless work.
int similarityScoreAbove(const ScoreText& text, const ScoreText& query, int floor);

} // namespace pickora
