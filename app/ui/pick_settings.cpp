#include "ui/pick_settings.h"

#include "platform_services/platform_services.h"
#include "ui/app_stores.h"
#include "ui/assets.h"
#include "ui/log.h"

#include <QCborArray>
#include <QCborValue>
#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <vector>

namespace pickora {

namespace {

// Values are stored under these names, so renaming one makes load() miss what earlier runs wrote,
// and the default holds.
constexpr char kTypeIntoKey[] = "typeIntoPreviousWindow";
constexpr char kShowRecentKey[] = "showRecentPicks";
constexpr char kSkinToneKey[] = "skinTone";
constexpr char kSearchLanguageKey[] = "searchLanguage";
constexpr char kRecentEmojiKey[] = "recentEmoji";
constexpr char kRecentEmoticonsKey[] = "recentEmoticons";

// The settings in force, whoever owns them. The slot is returned by reference so that callers can
// refill or clear it.
PickSettings*& settingsSlot() {
    static PickSettings* settings = nullptr;
    return settings;
}

// Only an instance made by pickSettings() is noted here; this is how setPickSettings() knows what
// it may delete.
PickSettings*& ownedSlot() {
    static PickSettings* settings = nullptr;
    return settings;
}

// A stored list of picks: texts only, none empty, no repeats, at most the limit; anything else is
// no list.
std::optional<QStringList> recentFromStored(const QCborValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    for (const QCborValue& item : value.toArray()) {
        // One bad item rejects the entire list, whereas repeats and excess length are merely
        // trimmed.
        if (!item.isString() || item.toString().isEmpty()) return std::nullopt;
        // The first copy stays, which is the newest: a, b, a is read as a, b.
        if (!out.contains(item.toString())) out.push_back(item.toString());
    }
    if (out.size() > PickSettings::kRecentLimit) out.resize(PickSettings::kRecentLimit);
    return out;
}

// A stored search language: empty, or a language code's shape (it names a file, so nothing else
// passes); whether the bundle has it is asked when it is used.
std::optional<QString> languageFromStored(const QCborValue& value) {
    if (!value.isString()) return std::nullopt;
    // The whole text must match, and the outer "?" lets the empty text through. "de" and "zh-Hant"
    // pass; "pt_BR" and "../de" do not.
    static const QRegularExpression code(
        QRegularExpression::anchoredPattern(QStringLiteral("([a-z]{2,3}(-[A-Za-z0-9]{2,8})*)?")));
    if (!code.match(value.toString()).hasMatch()) return std::nullopt;
    return value.toString();
}

QCborValue storedRecent(const QStringList& list) {
    QCborArray array;
    for (const QString& pick : list)
        array.append(pick);
    return array;
}

} // namespace

// Without a store, load() never suspends and finishes inside this constructor, before anyone can
// connect to `loaded`; isLoaded() tells in that case.
PickSettings::PickSettings(KeyValueStore* store, QObject* parent) : QObject(parent), store_(store) {
    load(); // started, not awaited: `loaded` tells when it is done
}

// Emptying the slots keeps them from dangling and lets the next pickSettings() make a new
// instance.
PickSettings::~PickSettings() {
    if (settingsSlot() == this) settingsSlot() = nullptr;
    if (ownedSlot() == this) ownedSlot() = nullptr;
}

const QStringList& PickSettings::recent(RecentList list) const {
    return list == RecentList::emoji ? recentEmoji_ : recentEmoticons_;
}

QCoro::Task<> PickSettings::load() {
    // The object may be destroyed while a read is suspended, so `self` is checked after each one
    // before any member is touched.
    const QPointer<PickSettings> self(this);
    if (store_) {
        // Each key on its own: one bad value costs only its own setting.
        const auto read = [this](const char* key) -> QCoro::Task<std::optional<QCborValue>> {
            // A failed read ends as nullopt, so its setting is passed over below and the other
            // keys are still read.
            try {
                auto value = co_await store_->get(QString::fromLatin1(key));
                co_return value;
            } catch (const std::exception& e) {
                qCWarning(lcSettings) << "could not read" << key << "from the settings store:" << e.what();
                co_return std::nullopt;
            }
        };
        const auto typeInto = co_await read(kTypeIntoKey);
        if (!self) co_return;
        const auto showRecent = co_await read(kShowRecentKey);
        if (!self) co_return;
        const auto tone = co_await read(kSkinToneKey);
        if (!self) co_return;
        const auto language = co_await read(kSearchLanguageKey);
        if (!self) co_return;
        const auto emoji = co_await read(kRecentEmojiKey);
        if (!self) co_return;
        const auto emoticons = co_await read(kRecentEmoticonsKey);
        if (!self) co_return;
        const auto ignored = [](const char* key) {
            qCWarning(lcSettings) << "the stored" << key << "is not usable; the default holds";
        };
        if (typeInto) {
            if (typeInto->isBool())
                typeInto_ = typeInto->toBool();
            else
                ignored(kTypeIntoKey);
        }
        if (showRecent) {
            if (showRecent->isBool())
                showRecent_ = showRecent->toBool();
            else
                ignored(kShowRecentKey);
        }
        if (tone) {
            // A value that is not text and an unknown name both end as nullopt, and so share one
            // warning.
            if (auto t = tone->isString() ? skinToneFromName(tone->toString().toStdString()) : std::nullopt)
                skinTone_ = *t;
            else
                ignored(kSkinToneKey);
        }
        if (language) {
            if (auto code = languageFromStored(*language)) {
                searchLanguage_ = *code;
                prepareAhead(searchLanguage_);
            } else {
                ignored(kSearchLanguageKey);
            }
        }
        if (emoji) {
            if (auto list = recentFromStored(*emoji))
                recentEmoji_ = *list;
            else
                ignored(kRecentEmojiKey);
        }
        if (emoticons) {
            if (auto list = recentFromStored(*emoticons))
                recentEmoticons_ = *list;
            else
                ignored(kRecentEmoticonsKey);
        }
    }
    // Set before the signals, so that their handlers already find isLoaded() true.
    loaded_ = true;
    emit changed();
    emit loaded();
}

// Key and value are taken by value because the coroutine may outlive the caller's arguments. No
// member is used after the suspension.
QCoro::Task<bool> PickSettings::write(QString key, QCborValue value) {
    if (!store_) co_return false;
    try {
        co_await store_->put(std::move(key), std::move(value));
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcSettings) << "could not keep a setting; it lasts until the program ends:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> PickSettings::setTypeIntoPreviousWindow(bool on) {
    // Memory changes before the signal, so a handler that reads the setting back gets the new
    // value.
    typeInto_ = on;
    emit changed();
    return write(QString::fromLatin1(kTypeIntoKey), on);
}

QCoro::Task<bool> PickSettings::setShowRecentPicks(bool on) {
    showRecent_ = on;
    emit changed();
    return write(QString::fromLatin1(kShowRecentKey), on);
}

QCoro::Task<bool> PickSettings::setSkinTone(SkinTone tone) {
    skinTone_ = tone;
    emit changed();
    // Stored by name, which load() turns back with skinToneFromName().
    return write(QString::fromLatin1(kSkinToneKey), QString::fromLatin1(skinToneName(tone)));
}

QCoro::Task<bool> PickSettings::setSearchLanguage(QString code) {
    // A code of the wrong shape counts as English only: "pt_BR" is kept and stored as the empty
    // text.
    if (!languageFromStored(code)) code.clear();
    searchLanguage_ = code;
    prepareAhead(code);
    emit changed();
    return write(QString::fromLatin1(kSearchLanguageKey), code);
}

// A language's names take a few tens of milliseconds to prepare (and a table on a stalled disk may
// take far longer). They are prepared on a pool thread as soon as the choice is known (read at the
// start, or just made); the window ranks in English until they are ready, never waiting for them,
// and ranks again when they are.
void PickSettings::prepareAhead(const QString& code) {
    if (code.isEmpty()) return;
    QThreadPool::globalInstance()->start(
        [directory = searchLanguagesDirectory(), code, self = QPointer(this)] {
            loadLocalNames(directory, code);
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [self, code] {
                    if (self && self->searchLanguage_ == code) emit self->changed();
                });
        });
}

std::shared_ptr<const LocalNames> PickSettings::searchNames() const {
    if (searchLanguage_.isEmpty()) return nullptr;
    const auto prepared = preparedLocalNames(searchLanguagesDirectory(), searchLanguage_);
    if (!prepared) return nullptr; // still being prepared: English until then
    auto names = *prepared;
    static QString warned; // once per language, not on every keystroke
    if (!names && warned != searchLanguage_) {
        warned = searchLanguage_;
        qCWarning(lcSettings) << "the search language" << searchLanguage_
                              << "is not in the bundle; searching English only";
    }
    return names;
}

QString searchLanguagesDirectory() {
    return assetPath(QStringLiteral("assets/cldr"));
}

namespace {

QLocale localeOf(const QString& code) {
    return QLocale(QString(code).replace(QLatin1Char('-'), QLatin1Char('_')));
}

// The code of `codes` that serves a user of the language `wanted` ("de-CH", "sr-Latn-RS"): one of
// the same language whose script, territory and variant, those it names, are the user's; of
// those, the one that names the most. Empty when there is none.
QString codeForLanguage(const QStringList& codes, const QString& wanted) {
    const QLocale user = localeOf(wanted);
    if (user.language() == QLocale::C) return {};
    const QString variant = languageTag(wanted).variant;
    QString best;
    int mostNamed = -1;
    for (const QString& code : codes) {
        if (localeOf(code).language() != user.language()) continue;
        const LanguageTag tag = languageTag(code);
        const bool script = tag.script.isEmpty() || QLocale::codeToScript(tag.script) == user.script();
        const bool territory =
            tag.territory.isEmpty() || QLocale::codeToTerritory(tag.territory) == user.territory();
        const bool sameVariant = tag.variant.isEmpty() || tag.variant == variant;
        if (!script || !territory || !sameVariant) continue;
        const int named =
            int(!tag.script.isEmpty()) + int(!tag.territory.isEmpty()) + int(!tag.variant.isEmpty());
        if (named > mostNamed) {
            best = code;
            mostNamed = named;
        }
    }
    return best;
}

} // namespace

QStringList offeredSearchLanguages() {
    QStringList codes = searchLanguages(searchLanguagesDirectory());
    // QLocale() is the system's locale, unless the program sets another.
    const QLocale user;
    const QCollator collator(user);
    std::vector<std::pair<QString, QString>> named; // name, code
    named.reserve(size_t(codes.size()));
    for (const QString& code : codes)
        named.emplace_back(searchLanguageName(code), code);
    std::sort(named.begin(), named.end(), [&collator](const auto& a, const auto& b) {
        const int order = collator.compare(a.first, b.first);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    codes.clear();
    for (const auto& entry : named)
        codes << entry.second;
    // The first of the user's languages that the bundle has goes first.
    for (const QString& wanted : user.uiLanguages()) {
        if (const QString code = codeForLanguage(codes, wanted); !code.isEmpty()) {
            codes.move(codes.indexOf(code), 0);
            break;
        }
    }
    return codes;
}

QCoro::Task<bool> PickSettings::addRecent(RecentList list, QString pick) {
    if (pick.isEmpty()) co_return false;
    QStringList& picks = list == RecentList::emoji ? recentEmoji_ : recentEmoticons_;
    // `pick` is a copy, so it stays valid even if the caller passed an element of this very list.
    picks.removeAll(pick);
    picks.prepend(pick);
    // A new pick on a full list makes 25, and the oldest, at the end, drops off. A repeated pick
    // goes from 24 to 23 and back, losing nothing.
    if (picks.size() > kRecentLimit) picks.resize(kRecentLimit);
    emit changed();
    const bool written =
        co_await write(QString::fromLatin1(list == RecentList::emoji ? kRecentEmojiKey : kRecentEmoticonsKey),
                       storedRecent(picks));
    co_return written;
}

QCoro::Task<bool> PickSettings::clearRecent() {
    recentEmoji_.clear();
    recentEmoticons_.clear();
    emit changed();
    // Each result has its own variable, so the second list is written even when the first write
    // fails; joining the calls with && would skip it.
    const bool emoji = co_await write(QString::fromLatin1(kRecentEmojiKey), storedRecent({}));
    const bool emoticons = co_await write(QString::fromLatin1(kRecentEmoticonsKey), storedRecent({}));
    co_return emoji&& emoticons;
}

PickSettings& pickSettings() {
    PickSettings*& slot = settingsSlot();
    if (!slot) {
        // Lives until the process ends.
        slot = new PickSettings(appStores().config);
        // Marks the instance as one that setPickSettings() may delete.
        ownedSlot() = slot;
    }
    return *slot;
}

void setPickSettings(PickSettings* settings) {
    // Deleting the owned instance ends every reference pickSettings() gave out to it. Passing that
    // same instance keeps it, and one the caller put in place earlier is never deleted here.
    if (PickSettings* owned = ownedSlot(); owned && owned != settings) delete owned;
    settingsSlot() = settings;
}

} // namespace pickora
