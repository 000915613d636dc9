#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pickora {

namespace detail {
struct Side;
}

// The weighted ratio of two texts, an integer from 0 to 100, compared as UTF-16 code units.
// No case folding, trimming or punctuation removal: callers lower-case both texts first.
int similarityScore(std::u16string_view text, std::u16string_view query);

// A text split and sorted once, for scoring it against many others (the table rows, or the
// query of one ranking pass).
class ScoreText {
  public:
    explicit ScoreText(std::u16string text);
    ~ScoreText();
    ScoreText(const ScoreText&) = delete;
    ScoreText& operator=(const ScoreText&) = delete;

    const std::u16string& text() const { return text_; }

    // The kinds of character masks a row keeps.
    enum MaskKind : size_t { kSortedBack, kDistinctBack, kText, kTextBack, kMaskKinds };

  private:
    friend int similarityScoreAbove(const ScoreText&, const ScoreText&, int);
    static int oneCharacterScore(const ScoreText& text, char16_t c);
    std::u16string text_;
    std::u16string sorted_;                // tokens sorted, joined by blanks, trimmed
    std::vector<std::u16string_view> set_; // distinct tokens in code-unit order (views into text_)
    std::u16string distinct_;              // the non-empty distinct tokens joined by blanks
    std::array<uint64_t, 2> ascii_{};      // which ASCII characters text_ holds, one bit each
    bool distinctIsSorted_ = false;        // no repeated words: distinct_ equals sorted_
    // With sorted_ up to 64 long: the distinct characters of the texts, and for each the positions
    // it takes in sorted_ and in distinct_, counted from their ends, and in text_ (if that is up to
    // 64 long too), counted from the start and from the end. Rows are scored against every query, so their
    // patterns are made once.
    std::vector<char16_t> maskChars_;
    std::array<uint8_t, 128> maskIndex_{}; // ASCII character -> 1 + its place in maskChars_, 0 if absent
    // By that number times kMaskKinds plus the kind; number 0 is empty.
    std::vector<uint64_t> masks_;
    bool textMasks_ = false; // text_ fits: its kinds are filled

    // Bit masks and character counts of text_, sorted_ and distinct_, made on first use: a query
    // is compared with every row of a table, so they pay for themselves.
    mutable std::array<std::unique_ptr<detail::Side>, 3> sides_;
    detail::Side& side(int which) const;
};

// The weighted ratio when it is above `floor`; otherwise some value that is not above it.
// Ranking only needs scores that pass its threshold, which lets it skip hopeless work.
int similarityScoreAbove(const ScoreText& text, const ScoreText& query, int floor);

} // namespace pickora
