#include "core/local_names.h"

#include "core/emoji_table.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

namespace pickora {

namespace {

QLocale localeOf(const QString& code) {
    return QLocale(QString(code).replace(QLatin1Char('-'), QLatin1Char('_')));
}

// The language's own lower case, and in Japanese hiragana for katakana.
QString folded(const QString& code, const QLocale& locale, const QString& text) {
    QString out = locale.toLower(text);
    if (code == QLatin1String("ja")) {
        for (QChar& c : out)
            if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6) c = QChar(char16_t(c.unicode() - 0x60));
    }
    return out;
}

// The distinct words of a text in code-unit order, joined by single spaces. Split by hand: a
// regular expression per row made up half of the time a language takes to load.
std::u16string wordSet(const QString& text) {
    std::vector<std::u16string> words;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        if (i > start)
            words.emplace_back(reinterpret_cast<const char16_t*>(text.constData() + start),
                               size_t(i - start));
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::u16string out;
    for (const auto& word : words) {
        if (!out.empty()) out += u' ';
        out += word;
    }
    return out;
}

} // namespace

std::shared_ptr<const LocalNames> LocalNames::fromLines(const QString& code, const QByteArray& utf8) {
    const auto table = emojiTable();
    QList<QByteArray> lines = utf8.split('\n');
    // The last line ends in a line break too.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    if (size_t(lines.size()) != table.size()) return nullptr;

    std::shared_ptr<LocalNames> names(new LocalNames);
    names->code_ = code;
    const QLocale locale = localeOf(code);
    std::vector<std::u16string> texts;
    texts.reserve(table.size());
    std::unordered_map<std::u16string, uint32_t> numbers;
    names->names_.reserve(table.size());
    names->first_.reserve(table.size() + 1);
    for (const QByteArray& line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        names->names_.push_back(fields.front().toStdU16String());
        names->first_.push_back(names->textOf_.size());
        // The name on its own, so that a query naming the emoji scores as high as its English
        // description would; then the keywords together, as the set of their words in code-unit
        // order. Their order means nothing, and a text whose words are sorted and distinct
        // already is its own sorted and distinct form, which a ranking pass then scores once
        // instead of three times.
        for (const std::u16string& text :
             {folded(code, locale, fields.front()).toStdU16String(),
              wordSet(folded(code, locale, fields.mid(1).join(QLatin1Char(' '))))}) {
            if (text.empty()) continue;
            const auto [at, added] = numbers.try_emplace(text, uint32_t(texts.size()));
            if (added) texts.push_back(text);
            names->textOf_.push_back(at->second);
        }
    }
    names->first_.push_back(names->textOf_.size());
    names->texts_ = std::make_unique<ScoreTable>(texts);
    return names;
}

std::u16string LocalNames::lowerCase(std::u16string_view text) const {
    return folded(code_, localeOf(code_), QString::fromUtf16(text.data(), qsizetype(text.size())))
        .toStdU16String();
}

QStringList searchLanguages(const QString& directory) {
    QFile file(directory + QStringLiteral("/languages.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList codes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString code = QString::fromUtf8(line.trimmed());
        if (!code.isEmpty()) codes.push_back(code);
    }
    return codes;
}

namespace {

// The languages prepared so far, by folder and code. Preparing one holds the lock: the app prepares
// its language ahead on a pool thread, and a keystroke that comes sooner waits for that work
// instead of doing it again.
struct Loaded {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const LocalNames>> byKey;
};

Loaded& loaded() {
    static Loaded instance;
    return instance;
}

QString keyOf(const QString& directory, const QString& code) {
    return directory + QLatin1Char('\n') + code;
}

} // namespace

bool localNamesPrepared(const QString& directory, const QString& code) {
    Loaded& all = loaded();
    const std::lock_guard lock(all.mutex);
    return all.byKey.count(keyOf(directory, code)) > 0;
}

std::shared_ptr<const LocalNames> loadLocalNames(const QString& directory, const QString& code) {
    Loaded& all = loaded();
    const std::lock_guard lock(all.mutex);
    const QString key = keyOf(directory, code);
    if (auto found = all.byKey.find(key); found != all.byKey.end()) return found->second;
    // Only listed codes: the code names a file, and must not reach outside the folder. A failure
    // is kept too, so that a missing language costs no reading on every keystroke.
    std::shared_ptr<const LocalNames> names;
    if (searchLanguages(directory).contains(code)) {
        QFile file(directory + QLatin1Char('/') + code + QStringLiteral(".qz"));
        const QByteArray lines = file.open(QIODevice::ReadOnly) ? qUncompress(file.readAll()) : QByteArray();
        if (!lines.isEmpty()) names = LocalNames::fromLines(code, lines);
    }
    all.byKey.emplace(key, names);
    return names;
}

QString searchLanguageName(const QString& code) {
    const QLocale locale = localeOf(code);
    const QString language = locale.nativeLanguageName();
    if (locale.language() == QLocale::C || language.isEmpty()) return code;
    // A region subtag is two letters or three digits (de-CH, es-419); a script has four (sr-Latn).
    bool territory = false;
    const QStringList parts = code.split(QLatin1Char('-'));
    for (qsizetype i = 1; i < parts.size(); ++i)
        territory = territory || parts[i].size() == 2 || (parts[i].size() == 3 && parts[i][0].isDigit());
    if (!territory || locale.nativeTerritoryName().isEmpty()) return language;
    return language + QStringLiteral(" (") + locale.nativeTerritoryName() + QLatin1Char(')');
}

} // namespace pickora
