#pragma once

#include "core/local_names.h"
#include "core/skin_tone.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace pickora {

class KeyValueStore;

// Which tab a recent pick belongs to.
enum class RecentList { emoji, emoticons };

// What the user chose about picking, kept in the settings store under keys of their own:
//   "typeIntoPreviousWindow"  bool, off by default: a pick that hides the window is also typed
//                             into the window that was active before;
//   "showRecentPicks"         bool, on by default;
//   "skinTone"                text, "none" by default;
//   "searchLanguage"          text: the code of a language whose emoji names are searched too,
//                             or empty, the default, for English only;
//   "recentEmoji", "recentEmoticons"  the last distinct picks of each tab, newest first.
// A stored value of the wrong shape is ignored (the default holds) and replaced at the next
// change; the store's other keys are never touched. Screens watch `changed`.
class PickSettings : public QObject {
    Q_OBJECT
  public:
    static constexpr int kRecentLimit = 24;

    // Starts loading from `store` (the settings store); without one, changes are not kept.
    explicit PickSettings(KeyValueStore* store, QObject* parent = nullptr);
    ~PickSettings() override;

    bool isLoaded() const { return loaded_; }
    bool typeIntoPreviousWindow() const { return typeInto_; }
    bool showRecentPicks() const { return showRecent_; }
    SkinTone skinTone() const { return skinTone_; }
    // The chosen search language's code, empty for English only.
    const QString& searchLanguage() const { return searchLanguage_; }
    // Its names once prepared (on a pool thread, as soon as the choice is known); null for English
    // only, while they are being prepared, or when the bundle lacks the language or its table is
    // refused (the search is then English only). Never waits: `changed` tells when they are ready.
    std::shared_ptr<const LocalNames> searchNames() const;
    const QStringList& recent(RecentList list) const;

    // Each change notifies the watchers at once and then writes its key; a failed write is
    // logged and the value in memory stays as set. The tasks answer whether the write succeeded.
    QCoro::Task<bool> setTypeIntoPreviousWindow(bool on);
    QCoro::Task<bool> setShowRecentPicks(bool on);
    QCoro::Task<bool> setSkinTone(SkinTone tone);
    QCoro::Task<bool> setSearchLanguage(QString code);
    // Puts a pick first in its list (once: an earlier copy moves up), keeping the newest 24.
    QCoro::Task<bool> addRecent(RecentList list, QString pick);
    QCoro::Task<bool> clearRecent();

  signals:
    void changed();
    void loaded();

  private:
    void prepareAhead(const QString& code);
    QCoro::Task<> load();
    QCoro::Task<bool> write(QString key, QCborValue value);

    KeyValueStore* store_;
    bool loaded_ = false;
    bool typeInto_ = false;
    bool showRecent_ = true;
    SkinTone skinTone_ = SkinTone::none;
    QString searchLanguage_;
    QStringList recentEmoji_;
    QStringList recentEmoticons_;
};

// The folder of the search languages' tables in the bundle.
QString searchLanguagesDirectory();
// The search languages the bundle offers, in the order the settings offer them: the user's own
// language first (the first of the locale's languages that the bundle has, in its territory or
// script where the bundle has that), then the rest by name, sorted as the user's locale sorts.
QStringList offeredSearchLanguages();

// The process's settings, made on first use with the settings store start-up opened.
PickSettings& pickSettings();
// Puts other settings in place (tests start each case afresh), or, with null, lets the next use
// make new ones. The caller keeps ownership of what it puts in place.
void setPickSettings(PickSettings* settings);

} // namespace pickora
