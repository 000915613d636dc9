#include "core/local_names.h"

#include "core/emoji_table.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include <zlib.h>

namespace pickora {

namespace {

Q_LOGGING_CATEGORY(lcLanguages, "pickora.languages", QtInfoMsg)

// A table is read for one language's few hundred kilobytes (the largest today: 55 KB, 334 KB
// expanded, lines of 643 bytes, fields of 209); anything far beyond is not one of ours.
constexpr qint64 kMaxListBytes = 64 * 1024;
constexpr qsizetype kMaxCodeLength = 32;

// Why a file could not be had, for the one line a refused table costs.
struct Refusal {
    QString reason;
};

// A regular file's bytes, at most `maxBytes` and within the time limit: never a link (it could
// name any file), a FIFO or a device (which may never end), or a file that keeps growing.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, Refusal& refusal) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        refusal.reason = QStringLiteral("it is a link");
        return std::nullopt;
    }
    if (!info.exists()) {
        refusal.reason = QStringLiteral("it is missing");
        return std::nullopt;
    }
    if (!info.isFile()) {
        refusal.reason = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    const auto tooLarge = [&](qint64 size) {
        refusal.reason =
            QStringLiteral("it holds %1 bytes, more than the %2 allowed").arg(size).arg(maxBytes);
        return std::nullopt;
    };
    if (info.size() > maxBytes) return tooLarge(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refusal.reason = file.errorString();
        return std::nullopt;
    }
    const QDeadlineTimer deadline(LocalNames::kReadTimeLimitMs);
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty()) break;
        bytes += chunk;
        if (bytes.size() > maxBytes) return tooLarge(bytes.size());
        if (deadline.hasExpired()) {
            refusal.reason =
                QStringLiteral("it took more than %1 ms to read").arg(LocalNames::kReadTimeLimitMs);
            return std::nullopt;
        }
    }
    return bytes;
}

// The bytes qCompress made, inflated to at most `maxBytes`: qUncompress would grow its buffer for
// as long as the data goes on, a few megabytes making gigabytes.
std::optional<QByteArray> inflateBounded(const QByteArray& data, qsizetype maxBytes, Refusal& refusal) {
    if (data.size() < 4) {
        refusal.reason = QStringLiteral("it is too short to be compressed data");
        return std::nullopt;
    }
    const quint32 declared = qFromBigEndian<quint32>(data.constData());
    if (qint64(declared) > maxBytes) {
        refusal.reason = QStringLiteral("it declares %1 bytes expanded, more than the %2 allowed")
                             .arg(declared)
                             .arg(maxBytes);
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        refusal.reason = QStringLiteral("zlib could not start");
        return std::nullopt;
    }
    // Room for one byte more than allowed, to tell a table that would go on past the limit.
    QByteArray out(qsizetype(declared) + 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
    stream.avail_in = uInt(data.size() - 4);
    int result = Z_OK;
    while (result == Z_OK) {
        if (qsizetype(stream.total_out) == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const qsizetype produced = qsizetype(stream.total_out);
    inflateEnd(&stream);
    if (produced > maxBytes) {
        refusal.reason = QStringLiteral("it expands past the %1 bytes allowed").arg(maxBytes);
        return std::nullopt;
    }
    if (result != Z_STREAM_END) {
        refusal.reason = QStringLiteral("its compressed data is damaged or cut short");
        return std::nullopt;
    }
    if (produced != qsizetype(declared)) {
        refusal.reason =
            QStringLiteral("it expands to %1 bytes, not the %2 it declares").arg(produced).arg(declared);
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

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
    for (const QByteArray& line : lines) {
        if (line.size() > kMaxLineBytes) return nullptr;
        for (qsizetype start = 0, tab; start <= line.size(); start = tab + 1) {
            tab = line.indexOf('\t', start);
            if (tab < 0) tab = line.size();
            if (tab - start > kMaxFieldBytes) return nullptr;
        }
    }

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
    const QString path = directory + QStringLiteral("/languages.txt");
    Refusal refusal;
    const auto bytes = readRegularFile(path, kMaxListBytes, refusal);
    if (!bytes) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            qCWarning(lcLanguages).noquote()
                << QStringLiteral("the list of search languages %1 is refused: %2").arg(path, refusal.reason);
        return {};
    }
    // A code names a file in the folder: a letter, then letters, digits and hyphens, short.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    QStringList codes;
    for (const QByteArray& line : bytes->split('\n')) {
        const QString code = QString::fromUtf8(line.trimmed());
        if (!code.isEmpty() && code.size() <= kMaxCodeLength && shape.match(code).hasMatch())
            codes.push_back(code);
    }
    return codes;
}

namespace {

// The languages prepared so far, by folder and code, and those being prepared. The lock is never
// held while a table is read or prepared: the window asks without waiting (preparedLocalNames), and
// only other callers wait for a preparation under way rather than do it again.
struct Loaded {
    std::mutex mutex;
    std::condition_variable prepared;
    std::map<QString, std::shared_ptr<const LocalNames>> byKey;
    std::set<QString> preparing;
};

Loaded& loaded() {
    static Loaded instance;
    return instance;
}

QString keyOf(const QString& directory, const QString& code) {
    return directory + QLatin1Char('\n') + code;
}

// Reads and prepares one language; null, with one logged line, for a table that is refused.
std::shared_ptr<const LocalNames> readLocalNames(const QString& directory, const QString& code) {
    // Only listed codes: the code names a file, and must not reach outside the folder.
    if (!searchLanguages(directory).contains(code)) return nullptr;
    const QString path = directory + QLatin1Char('/') + code + QStringLiteral(".qz");
    Refusal refusal;
    std::shared_ptr<const LocalNames> names;
    if (const auto compressed = readRegularFile(path, LocalNames::kMaxFileBytes, refusal)) {
        if (const auto lines = inflateBounded(*compressed, LocalNames::kMaxTableBytes, refusal)) {
            names = LocalNames::fromLines(code, *lines);
            if (!names)
                refusal.reason =
                    QStringLiteral("it is not one line of at most %1 bytes (fields of at most %2) "
                                   "per emoji")
                        .arg(LocalNames::kMaxLineBytes)
                        .arg(LocalNames::kMaxFieldBytes);
        }
    }
    if (!names)
        qCWarning(lcLanguages).noquote()
            << QStringLiteral("the search language table %1 is refused (%2); searching in English")
                   .arg(path, refusal.reason);
    return names;
}

} // namespace

bool localNamesPrepared(const QString& directory, const QString& code) {
    return preparedLocalNames(directory, code).has_value();
}

std::optional<std::shared_ptr<const LocalNames>> preparedLocalNames(const QString& directory,
                                                                    const QString& code) {
    Loaded& all = loaded();
    const std::lock_guard lock(all.mutex);
    if (auto found = all.byKey.find(keyOf(directory, code)); found != all.byKey.end()) return found->second;
    return std::nullopt;
}

std::shared_ptr<const LocalNames> loadLocalNames(const QString& directory, const QString& code) {
    Loaded& all = loaded();
    const QString key = keyOf(directory, code);
    std::unique_lock lock(all.mutex);
    for (;;) {
        if (auto found = all.byKey.find(key); found != all.byKey.end()) return found->second;
        if (!all.preparing.count(key)) break;
        all.prepared.wait(lock);
    }
    all.preparing.insert(key);
    lock.unlock();
    // A failure is kept too, so that a missing language costs no reading on every keystroke.
    std::shared_ptr<const LocalNames> names = readLocalNames(directory, code);
    lock.lock();
    all.preparing.erase(key);
    all.byKey.emplace(key, names);
    all.prepared.notify_all();
    return names;
}

LanguageTag languageTag(const QString& code) {
    LanguageTag tag;
    QStringList parts = QString(code).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    tag.language = parts.takeFirst();
    const auto letters = [](const QString& part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); });
    };
    const auto digits = [](const QString& part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    if (!parts.isEmpty() && parts.front().size() == 4 && letters(parts.front()))
        tag.script = parts.takeFirst();
    if (!parts.isEmpty() && ((parts.front().size() == 2 && letters(parts.front())) ||
                             (parts.front().size() == 3 && digits(parts.front()))))
        tag.territory = parts.takeFirst();
    tag.variant = parts.join(QLatin1Char('-')).toLower();
    return tag;
}

namespace {

// Own names that Qt's locale data (6.4) lacks: it knows these languages by their English names
// only, Kazakh only in Cyrillic letters, and Catalan without its Valencian variant.
struct OwnName {
    const char* code;
    const char* name;
};
constexpr OwnName kOwnNames[] = {
    {"ba", "башҡорт теле"},
    {"ca-ES-valencia", "català (valencià)"},
    {"cv", "чӑваш чӗлхи"},
    {"kk-Arab", "قازاق ءتىلى"},
    {"nso", "Sesotho sa Leboa"},
    {"quc", "K’iche’"},
    {"shn", "တႆး"},
    {"tn", "Setswana"},
};

// The language's own name without a region. A few locales have the region built into theirs
// ("español de España", "français canadien", "Schweizer Hochdeutsch"); the name most of the
// language's locales share is the plain one, the default locale's when it is one of the most.
QString plainLanguageName(QLocale::Language language, QLocale::Script script) {
    std::map<QString, int> counts;
    for (const QLocale& locale : QLocale::matchingLocales(language, script, QLocale::AnyTerritory))
        if (const QString name = locale.nativeLanguageName(); !name.isEmpty()) ++counts[name];
    QString best = QLocale(language, script, QLocale::AnyTerritory).nativeLanguageName();
    int most = counts[best];
    for (const auto& [name, count] : counts) {
        if (count > most) {
            best = name;
            most = count;
        }
    }
    return best;
}

} // namespace

QString searchLanguageName(const QString& code) {
    for (const OwnName& own : kOwnNames)
        if (code == QLatin1String(own.code)) return QString::fromUtf8(own.name);
    const LanguageTag tag = languageTag(code);
    const QLocale locale = localeOf(code);
    if (locale.language() == QLocale::C) return code;
    // Without the code's script Qt falls back to another, whose name would be the wrong one.
    const QLocale::Script script = tag.script.isEmpty() ? locale.script() : QLocale::codeToScript(tag.script);
    if (script != locale.script()) return code;
    const QString language = plainLanguageName(locale.language(), script);
    if (language.isEmpty()) return code;
    QStringList brackets;
    if (!tag.territory.isEmpty()) {
        const bool known = QLocale::codeToTerritory(tag.territory) == locale.territory() &&
                           !locale.nativeTerritoryName().isEmpty();
        brackets << (known ? locale.nativeTerritoryName() : tag.territory);
    }
    if (!tag.variant.isEmpty()) brackets << tag.variant;
    if (brackets.isEmpty()) return language;
    return language + QStringLiteral(" (") + brackets.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace pickora
