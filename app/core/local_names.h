#pragma once

#include "core/similarity_score.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pickora {

// The emoji table's names and keywords in one language other than English (from CLDR), row by row,
// with the searched texts made and lower-cased the way that language does once, on loading.
class LocalNames {
  public:
    // The bounds of a table, far above the real ones (at most 55 KB, 334 KB expanded, lines of
    // 643 bytes, fields of 209): a table beyond any of them is refused at once.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr qsizetype kMaxTableBytes = 2 * 1024 * 1024;
    static constexpr qsizetype kMaxLineBytes = 4096;
    static constexpr qsizetype kMaxFieldBytes = 1024;
    // A table that takes longer to read (a stalled disk) is given up.
    static constexpr int kReadTimeLimitMs = 2000;

    // From a language's table: one line per emoji row, its name and then its keywords separated by
    // tabs, an empty line where the language names no such emoji. Null unless there is exactly one
    // line per row of the emoji table, each within the bounds.
    static std::shared_ptr<const LocalNames> fromLines(const QString& code, const QByteArray& utf8);

    const QString& code() const { return code_; }
    // Row i's name in this language; empty where it has none.
    std::u16string_view name(size_t row) const { return names_[row]; }
    // The searched texts, lower-cased: for each row its name, then its keywords joined by blanks
    // (each left out when empty), rows in table order. Name and keywords in one text would be
    // several times longer than a query, and the weighted ratio caps such a pair far below an exact
    // name. Row i's texts are the entries from textsBegin(i) up to textsBegin(i + 1).
    size_t textsBegin(size_t row) const { return first_[row]; }
    const ScoreText& text(size_t entry) const { return (*texts_)[textOf_[entry]]; }
    // Rows share texts (skin tones, families): each distinct text is kept once, in `texts()` in
    // order of first use, so that a ranking pass can score it once. Entry k is text textIndex(k).
    const ScoreTable& texts() const { return *texts_; }
    size_t textIndex(size_t entry) const { return textOf_[entry]; }
    // A search text lower-cased as this language does (German ß stays, Turkish İ becomes i); in
    // Japanese katakana also becomes hiragana, since the data writes ネコ where users type ねこ.
    std::u16string lowerCase(std::u16string_view text) const;

  private:
    LocalNames() = default;
    QString code_;
    std::vector<std::u16string> names_;
    std::vector<size_t> first_;
    std::vector<uint32_t> textOf_;
    std::unique_ptr<ScoreTable> texts_;
};

// The codes of the languages in `directory` (its "languages.txt"), in its order; empty when the
// list is missing.
QStringList searchLanguages(const QString& directory);

// The names of one language of `directory`, read and prepared on the first call for it and kept
// (or its absence) for the rest of the run; null when the code is not listed there or its table
// is missing, damaged or beyond the bounds (refused with one logged line). Waits for a
// preparation under way on another thread: never call it from the window's thread.
std::shared_ptr<const LocalNames> loadLocalNames(const QString& directory, const QString& code);

// What loadLocalNames has prepared for the language (its names, or null for a refused one), or
// nothing while it is not prepared yet. Never waits, whatever another thread is reading.
std::optional<std::shared_ptr<const LocalNames>> preparedLocalNames(const QString& directory,
                                                                    const QString& code);
// Whether preparedLocalNames would answer.
bool localNamesPrepared(const QString& directory, const QString& code);

// The subtags of a language code as the table list writes them ("sr-Latn-BA", "es-419",
// "ca-ES-valencia"); those the code leaves out are empty.
struct LanguageTag {
    QString language;
    QString script;    // four letters
    QString territory; // two letters or three digits
    QString variant;   // the rest, in lower case
};
LanguageTag languageTag(const QString& code);

// The language's name in itself, with the territory (or variant) in brackets when the code names
// one: "Deutsch", "Deutsch (Schweiz)" for de-CH, "srpski" for sr-Latn; the code itself when
// neither Qt nor our own short list knows the language in that script.
QString searchLanguageName(const QString& code);

} // namespace pickora
