/*
 * Checks emoji search in other languages against the language tables in kDir: ranking results, the
 * loader's refusals, and the names shown for languages. The ranking tests load a language through
 * language(), keep the returned pointer for as long as they pass its raw pointer to rankEmojis,
 * and compare the rows with hand-picked emojis or with scores recomputed from the reference
 * scorer. The loader tests hand loadLocalNames codes, folders and files it has to turn down,
 * building the broken folders from the real German table. The last test reads the list of
 * languages and checks that their names are real and distinct.
 */
#include "core/emoji_table.h"
#include "core/local_names.h"
#include "core/ranking.h"
#include "reference_score.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pickora::loadLocalNames;
using pickora::rankEmojis;

// The macro has to expand to a quoted string, since QStringLiteral accepts nothing but a literal.
const QString kDir = QStringLiteral(PICKORA_CLDR_DIR);

// A failed load is recorded but doesn't stop the test, so the result can be null and callers have
// to check it before use.
std::shared_ptr<const pickora::LocalNames> language(const char* code) {
    auto names = loadLocalNames(kDir, QString::fromLatin1(code));
    EXPECT_TRUE(names) << code << " is not among the generated languages";
    return names;
}

// Where an emoji stands in a ranked list, or -1.
int placeOf(const std::vector<pickora::EmojiEntry>& result, std::u16string_view emoji) {
    // Places count from 0, and the first match wins.
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i].emoji == emoji) return int(i);
    return -1;
}

// `within` is an exclusive bound on a place counted from 0: 1 demands the very first row, 3
// accepts places 0 to 2.
struct LocalCase {
    const char* code;
    std::u16string query;
    std::vector<std::u16string> expected; // any of them within the first `within`
    int within;
};

TEST(RankEmojisIn, FindsTheEmojiByItsNameInTheLanguage) {
    const std::vector<LocalCase> cases = {
        {"de", u"Herz", {u"\u2764\uFE0F"}, 3},
        {"de", u"Hertz", {u"\u2764\uFE0F"}, 3}, // misspelt
        {"de", u"katze", {u"\U0001F431", u"\U0001F408"}, 1},
        {"de", u"KATZE", {u"\U0001F431", u"\U0001F408"}, 1},
        {"fr", u"chat", {u"\U0001F431", u"\U0001F408"}, 1},
        {"fr", u"chta", {u"\U0001F431", u"\U0001F408"}, 1}, // misspelt
        {"fr", u"c\u0153ur rouge", {u"\u2764\uFE0F"}, 1},
        {"ja", u"\u306D\u3053", {u"\U0001F431", u"\U0001F408"}, 2},    // ねこ, typed in hiragana
        {"ja", u"\u30CD\u30B3\u306E\u304B\u304A", {u"\U0001F431"}, 2}, // ネコのかお
        {"ja", u"\u306D\u3053\u306E\u304B\u304F", {u"\U0001F431"}, 2}, // ねこのかく, misspelt
        {"tr", u"\u0130NEK", {u"\U0001F404", u"\U0001F42E"}, 2},       // İNEK: Turkish İ is i
    };
    for (const auto& c : cases) {
        const auto local = language(c.code);
        // language() has already recorded the failure, so the remaining languages still get their
        // turn.
        if (!local) continue;
        const auto result = rankEmojis(c.query, local.get());
        // Ends as the smallest place among the accepted emojis: with one at place 4 and the other
        // at 0, best is 0 and a case with `within` 1 passes. It stays -1 if none was ranked.
        int best = -1;
        for (const auto& e : c.expected) {
            const int at = placeOf(result, e);
            if (at >= 0 && (best < 0 || at < best)) best = at;
        }
        // The lower bound matters, because -1 for "not found" is also below `within`.
        EXPECT_TRUE(best >= 0 && best < c.within)
            << c.code << " " << QString::fromStdU16String(c.query).toStdString() << ": at " << best;
    }
}

// Each row scores the higher of the English and the local weighted ratio, computed here the plain
// way; the ranking's shortcuts (the floors it passes on) must not change a single score, and rows
// of equal score keep table order.
TEST(RankEmojisIn, ScoresAreTheHigherOfBothExactly) {
    const auto table = pickora::emojiTable();
    for (const char* code : {"de", "ja", "fr"}) {
        const auto local = language(code);
        if (!local) continue;
        // Queries in several languages run against each table, so that sometimes the English text
        // and sometimes the local one gives the higher score.
        for (const std::u16string query : {u"herz", u"Gesicht", u"\u30CF\u30FC\u30C8", u"smile", u"x",
                                           u"rotes Herz", u"sourire", u"red heart"}) {
            // The two sides are lowered separately: Qt's general rule for the English text, the
            // language's own rule for its names.
            const std::u16string english = QString::fromStdU16String(query).toLower().toStdU16String();
            const std::u16string localQuery = local->lowerCase(query);
            std::vector<std::pair<int, size_t>> expected;
            for (size_t i = 0; i < table.size(); ++i) {
                // Rebuilds the row's English text as description, aliases and tags, with blanks
                // between the groups and between their entries.
                std::u16string text(table[i].description);
                text += u' ';
                for (size_t a = 0; a < table[i].aliases.size(); ++a)
                    text += (a ? u" " : u"") + std::u16string(table[i].aliases[a]);
                // Added even when there are no tags, so "red heart" with the alias "love" becomes
                // "red heart love " with a blank at its end. Blanks count in the score, so leaving
                // it out could shift a figure.
                text += u' ';
                for (size_t t = 0; t < table[i].tags.size(); ++t)
                    text += (t ? u" " : u"") + std::u16string(table[i].tags[t]);
                int score = pickora::reference::weightedRatio(
                    QString::fromStdU16String(text).toLower().toStdU16String(), english);
                // The local texts of all rows share one numbering, and row i owns those from
                // textsBegin(i) up to textsBegin(i + 1). For the last row this asks for the start
                // of a row one past the table. An empty range leaves the English score standing.
                for (size_t k = local->textsBegin(i); k < local->textsBegin(i + 1); ++k)
                    score =
                        std::max(score, pickora::reference::weightedRatio(local->text(k).text(), localQuery));
                // A row that scores exactly the threshold is left out.
                if (score > pickora::kRankThreshold) expected.push_back({score, i});
            }
            // Rows were pushed in table order, and a stable sort keeps that order among equals:
            // (60, row 2), (60, row 4), (75, row 9) becomes rows 9, 2, 4. A plain sort could swap
            // rows 2 and 4.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            const auto result = rankEmojis(query, local.get());
            // Has to stop the test on a mismatch, since the loop below indexes both lists by the
            // same r.
            ASSERT_EQ(result.size(), expected.size()) << code;
            for (size_t r = 0; r < result.size(); ++r) {
                EXPECT_EQ(result[r].emoji, table[expected[r].second].emoji) << code << " place " << r;
                EXPECT_EQ(*result[r].ratio, expected[r].first) << code << " place " << r;
            }
        }
    }
}

// Leaving the language out and passing null have to agree for empty, blank, one-letter and
// ordinary queries.
TEST(RankEmojisIn, WithoutALanguageTheRankingIsTheEnglishOne) {
    for (const std::u16string query : {u"", u"grin", u"thumbs up", u"a", u"  "}) {
        const auto english = rankEmojis(query);
        const auto none = rankEmojis(query, nullptr);
        ASSERT_EQ(english.size(), none.size());
        for (size_t i = 0; i < english.size(); ++i) {
            EXPECT_EQ(english[i].emoji, none[i].emoji);
            // Compares the optionals themselves, so two absent ratios count as equal, as with the
            // empty query.
            EXPECT_EQ(english[i].ratio, none[i].ratio);
        }
    }
    // The empty query is the whole table in order with a language too.
    if (const auto local = language("fr")) {
        const auto all = rankEmojis(u"", local.get());
        ASSERT_EQ(all.size(), pickora::emojiTable().size());
        // An empty query scores nothing, so its rows carry no ratio rather than a zero.
        EXPECT_FALSE(all.front().ratio.has_value());
    }
}

TEST(LocalNames, RefusesWhatIsNotAListedIntactTable) {
    EXPECT_FALSE(loadLocalNames(kDir, QStringLiteral("xx")));
    // Were the folder itself called cldr, this path would lead back to the real German table; it
    // still isn't a listed code.
    EXPECT_FALSE(loadLocalNames(kDir, QStringLiteral("../cldr/de")));
    EXPECT_FALSE(loadLocalNames(kDir, QString()));
    EXPECT_FALSE(loadLocalNames(QStringLiteral("/nonexistent"), QStringLiteral("de")));
    // One line short of the table.
    QByteArray lines;
    // Starting at 1 gives one line fewer than the table has rows.
    for (size_t i = 1; i < pickora::emojiTable().size(); ++i)
        lines += "x\n";
    EXPECT_FALSE(pickora::LocalNames::fromLines(QStringLiteral("de"), lines));
    // The extra newline adds an empty last line, which makes the count right: for three rows,
    // "x\nx\n" is refused and "x\nx\n\n" is accepted. A row without a local name is therefore
    // valid.
    EXPECT_TRUE(pickora::LocalNames::fromLines(QStringLiteral("de"), lines + "\n"));
}

// Tables a hostile or broken bundle could hold: each is refused at once with one logged line (and
// the search stays English), never read through a link, waited on, or expanded without end.
TEST(LocalNames, RefusesWhatIsBeyondTheBoundsAtOnceWithOneLine) {
    QFile real(kDir + QStringLiteral("/de.qz"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray valid = real.readAll();
    const QByteArray validLines = qUncompress(valid);
    ASSERT_FALSE(validLines.isEmpty());
    // qCompress puts the expanded size in the first four bytes, big-endian, before the zlib data.
    // Overwriting them makes the header lie while the data stays intact. The array comes in by
    // value, so the caller's copy is unchanged.
    const auto withDeclared = [](QByteArray compressed, quint32 declared) {
        qToBigEndian(declared, compressed.data());
        return compressed;
    };
    const QByteArray bomb = qCompress(QByteArray(10 * 1024 * 1024, 'x'), 9); // about 10 KB
    // Both are lengthened at the end of their first line, which keeps the number of lines right
    // and leaves length as the only ground for refusal.
    QByteArray longLine = validLines, longField = validLines;
    longLine.insert(longLine.indexOf('\n'), QByteArray(5000, 'a'));
    // The tab starts a new field. The 2001 bytes added are below the 4096 in the expected message,
    // so this case exercises the limit on a field.
    longField.insert(longField.indexOf('\n'), '\t' + QByteArray(2000, 'a'));

    // Says how the folder is built: `file` writes the bytes of `table`, `fifo` and `link` put
    // something else in the table's place, and `listLink` writes a regular table but makes the
    // language list a link.
    enum Kind { file, fifo, link, listLink };
    const struct Case {
        const char* what;
        Kind kind;
        QByteArray table;
        const char* reason; // in the logged line; null: the table loads
    } cases[] = {
        {"the real table", file, valid, nullptr},
        {"over a megabyte on disk", file, QByteArray(1100 * 1024, 'z'), "more than the 1048576 allowed"},
        {"declaring 10 MB expanded", file, bomb, "declares 10485760 bytes expanded"},
        {"declaring 1 KB, expanding to 10 MB", file, withDeclared(bomb, 1024), "expands past"},
        {"declaring more than it holds", file, withDeclared(valid, quint32(validLines.size() + 1)),
         "not the"},
        {"damaged data", file, valid.left(valid.size() / 2), "damaged or cut short"},
        {"a line of 5 KB", file, qCompress(longLine), "one line of at most 4096 bytes"},
        {"a field of 2 KB", file, qCompress(longField), "one line of at most 4096 bytes"},
        {"a FIFO", fifo, {}, "not a regular file"},
        {"a link to the real table", link, {}, "it is a link"},
        {"the list a link", listLink, valid, "the list of search languages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new path for each case, so an outcome kept for one folder can't answer for the next.
        QTemporaryDir folder;
        const QString list = folder.filePath(QStringLiteral("languages.txt"));
        const QString table = folder.filePath(QStringLiteral("de.qz"));
        if (c.kind == listLink) {
            QFile other(folder.filePath(QStringLiteral("other.txt")));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("de\n");
            other.close();
            ASSERT_TRUE(QFile::link(other.fileName(), list));
        } else {
            // The inner scope closes the file and flushes its bytes before the load; the same
            // holds for the table written below.
            QFile codes(list);
            ASSERT_TRUE(codes.open(QIODevice::WriteOnly));
            codes.write("de\n");
        }
        // Nothing ever opens the writing end, so a loader that simply opened the pipe for reading
        // would block here forever.
        if (c.kind == fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(table).constData(), 0600), 0);
        } else if (c.kind == link) {
            // The target is a valid table, so being a link is the only thing wrong with it.
            ASSERT_TRUE(QFile::link(real.fileName(), table));
        } else {
            QFile out(table);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.table);
        }
        ::testing::internal::CaptureStderr();
        QElapsedTimer took;
        took.start();
        const auto names = loadLocalNames(folder.path(), QStringLiteral("de"));
        const qint64 ms = took.elapsed();
        // Ends the capture begun above; gtest allows one at a time, so this has to run in each
        // round before the next begins.
        const QString log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_LT(ms, 1000) << "refused at once";
        // The intact table is the control case: it has to load without logging, which shows that
        // the folder built here isn't itself the cause of the refusals.
        if (!c.reason) {
            EXPECT_TRUE(names);
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
            continue;
        }
        EXPECT_FALSE(names);
        EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.reason))) << log.toStdString();
        // A refusal counts as a finished preparation too, so the outcome is remembered rather than
        // left open.
        EXPECT_TRUE(pickora::localNamesPrepared(folder.path(), QStringLiteral("de"))) << "kept as refused";
    }
}

TEST(LocalNames, LanguagesAndTheirOwnNames) {
    const QStringList codes = pickora::searchLanguages(kDir);
    EXPECT_TRUE(codes.contains(QStringLiteral("de")));
    EXPECT_TRUE(codes.contains(QStringLiteral("ja")));
    EXPECT_FALSE(codes.contains(QStringLiteral("en")));
    EXPECT_FALSE(codes.contains(QStringLiteral("und")));
    struct Case {
        const char* code;
        const char* name;
    };
    for (const Case& c : {
             Case{"de", "Deutsch"},
             // The territory in brackets when the code names one, after the plain name of the
             // language (Qt's own for these locales has the region built in: "Schweizer
             // Hochdeutsch", "español de España", "français canadien").
             Case{"de-CH", "Deutsch (Schweiz)"},
             Case{"es", "español"},
             Case{"es-419", "español (Latinoamérica)"},
             Case{"fr-CA", "français (Canada)"},
             Case{"pt-PT", "português (Portugal)"},
             Case{"zh-Hant-HK", "繁體中文 (中國香港特別行政區)"},
             // A script of its own is named in that script, and needs no brackets.
             Case{"sr", "српски"},
             Case{"sr-Latn", "srpski"},
             Case{"sr-Latn-BA", "srpski (Bosna i Hercegovina)"},
             Case{"zh-Hant", "繁體中文"},
             // What Qt's locale data cannot name, or names as another language or script.
             Case{"kk", "қазақ тілі"},
             Case{"kk-Arab", "قازاق ءتىلى"},
             Case{"ca-ES-valencia", "català (valencià)"},
             Case{"ba", "башҡорт теле"},
             Case{"cv", "чӑваш чӗлхи"},
             Case{"nso", "Sesotho sa Leboa"},
             Case{"quc", "K’iche’"},
             Case{"shn", "တႆး"},
             Case{"tn", "Setswana"},
             // A code no one knows stays a code.
             Case{"qqq", "qqq"},
         }) {
        // Codes and names are read as UTF-8, because many of the names lie outside ASCII.
        EXPECT_EQ(pickora::searchLanguageName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name))
            << c.code;
    }
    // Every language of the bundle by a name, and no two by the same one.
    QHash<QString, QString> named;
    for (const QString& code : codes) {
        const QString name = pickora::searchLanguageName(code);
        // An unknown code falls back to itself, like "qqq" above, so a name equal to its code
        // means the language has none.
        EXPECT_NE(name, code) << code.toStdString() << " is named by its bare code";
        EXPECT_FALSE(name.isEmpty()) << code.toStdString();
        // Checked before the insert, while the map still holds the earlier code, so the message
        // can tell both languages that share the name.
        EXPECT_FALSE(named.contains(name))
            << name.toStdString() << " names both " << named.value(name).toStdString() << " and "
            << code.toStdString();
        named.insert(name, code);
    }
    const auto de = language("de");
    // Stops here on a failed load, since the next line dereferences the pointer.
    ASSERT_TRUE(de);
    // Ties row 0 of the German table to the first emoji; a table shifted by a line would fail
    // here.
    EXPECT_EQ(de->name(0), u"grinsendes Gesicht");
}

} // namespace
