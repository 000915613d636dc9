#include "ui/tabs/emoji_tab.h"

#include "core/emoji_table.h"
#include "core/ranking.h"
#include "core/skin_tone.h"
#include "core/twemoji_regex.h"
#include "ui/pick_settings.h"
#include "ui/tabs/glyph_tooltip.h"
#include "ui/tabs/notice_queue.h"
#include "ui/tabs/twemoji.h"

#include <QPainter>
#include <QTimer>

#include <string>
#include <unordered_map>
#include <utility>

namespace pickora {
namespace {

// Picture keys of the table's emoji, found once per emoji for the whole program.
const std::string& keyOf(const EmojiEntry& entry) {
    static std::unordered_map<const char16_t*, std::string> keys;
    auto it = keys.find(entry.emoji.data());
    if (it == keys.end()) it = keys.emplace(entry.emoji.data(), twemojiKey(entry.emoji)).first;
    return it->second;
}

// The table's entry of an emoji, as the recent picks keep it; null for one the table lacks.
const EmojiEntry* entryOf(const QString& emoji) {
    static const std::unordered_map<std::u16string, const EmojiEntry*> entries = [] {
        std::unordered_map<std::u16string, const EmojiEntry*> out;
        for (const EmojiEntry& e : emojiTable())
            out.emplace(std::u16string(e.emoji), &e);
        return out;
    }();
    const auto it = entries.find(emoji.toStdU16String());
    return it == entries.end() ? nullptr : it->second;
}

// The place of an entry in the table.
size_t rowOf(const EmojiEntry& entry) {
    return size_t(entryOf(EmojiResults::text(entry.emoji)) - emojiTable().data());
}

// The emoji table ranked in the chosen search language too.
std::vector<EmojiEntry> rankInSearchLanguage(std::u16string_view query) {
    return rankEmojis(query, pickSettings().searchNames().get());
}

// The entry's name in the chosen search language, else its description.
QString toolTipOf(const EmojiEntry& entry) {
    if (const auto names = pickSettings().searchNames(); names && entryOf(EmojiResults::text(entry.emoji))) {
        if (const auto name = names->name(rowOf(entry)); !name.empty()) return EmojiResults::text(name);
    }
    return EmojiResults::text(entry.description);
}

} // namespace

EmojiTab::EmojiTab(QWidget* parent)
    : EmojiTab(new EmojiResults(&rankInSearchLanguage, &EmojiEntry::emoji),
               new EmojiResults({}, &EmojiEntry::emoji), parent) {}

EmojiTab::EmojiTab(EmojiResults* results, EmojiResults* recent, QWidget* parent)
    : PickerTab(results, recent, RecentList::emoji, kMaxCellExtent, false, parent), results_(results),
      recent_(recent), prefetcher_(std::make_unique<TwemojiPrefetcher>()) {
    setObjectName(QStringLiteral("tab.Emoji")); // named as the tab strip names it
    setTexts(tr("Search emoji"), tr("Emoji"), tr("No emoji found"));
    results_->setShownAs([this](const EmojiEntry& e) { return shownEmoji(e); });
    recent_->setShownAs([this](const EmojiEntry& e) { return shownEmoji(e); });
    results_->setToolTip(&toolTipOf);
    recent_->setToolTip(&toolTipOf);
    recent_->setRank([this](std::u16string_view) {
        std::vector<EmojiEntry> out;
        for (const QString& emoji : pickSettings().recent(RecentList::emoji)) {
            if (int(out.size()) >= recentLimit()) break;
            if (const EmojiEntry* e = entryOf(emoji)) out.push_back(*e);
        }
        return out;
    });
    // A new tone redraws the grid; the ranking stays, it searches the descriptions. Other names to
    // search (a new search language, or its names ready) rank the search again.
    rankedWith_ = pickSettings().searchNames().get();
    connect(&pickSettings(), &PickSettings::changed, this, [this] {
        if (int(pickSettings().skinTone()) != tonedFor_) grid()->viewport()->update();
        if (const LocalNames* names = pickSettings().searchNames().get(); names != rankedWith_) {
            rankedWith_ = names;
            results_->refresh();
        }
    });
}

const EmojiTab::Shown& EmojiTab::shown(const EmojiEntry& e) const {
    const SkinTone tone = pickSettings().skinTone();
    if (int(tone) != tonedFor_) {
        toned_.clear();
        tonedFor_ = int(tone);
    }
    auto it = toned_.find(e.emoji.data());
    if (it == toned_.end()) {
        Shown shown;
        if (e.skinTones && tone != SkinTone::none) {
            const std::u16string toned = applySkinTone(e.emoji, tone);
            shown = {QString::fromStdU16String(toned), twemojiKey(toned)};
        } else {
            shown = {EmojiResults::text(e.emoji), keyOf(e)};
        }
        it = toned_.emplace(e.emoji.data(), std::move(shown)).first;
    }
    return it->second;
}

QString EmojiTab::shownEmoji(const EmojiEntry& e) const {
    return shown(e).text;
}

EmojiTab::~EmojiTab() = default;

// The cells in view that are not decoded yet come first, from the last: the paint that follows
// decodes from the first, so the two meet in the middle. Then the page ahead and the page behind,
// each from the view outwards.
void EmojiTab::prefetch(int first, int last, int firstVisible, int lastVisible) const {
    // Asked at the start of each paint of the grid.
    paintStarted_.start();
    budgeted_ = std::exchange(paintedOnce_, true);
    cellsLeft_ = 0;
    prefetcher_->collect();
    std::vector<std::string> keys;
    keys.reserve(size_t(last - first + 1));
    for (int row = lastVisible; row >= firstVisible; --row)
        keys.push_back(shown(results_->entry(row)).key);
    for (int row = lastVisible + 1; row <= last; ++row)
        keys.push_back(shown(results_->entry(row)).key);
    for (int row = firstVisible - 1; row >= first; --row)
        keys.push_back(shown(results_->entry(row)).key);
    const qreal ratio = grid()->viewport()->devicePixelRatioF();
    prefetcher_->want(keys, (QSizeF(kPictureSize, kPictureSize) * ratio).toSize());
}

void EmojiTab::paintCell(QPainter& painter, const QRectF& cell, int row, bool) const {
    prefetcher_->collect();
    const EmojiEntry& entry = results_->entry(row);
    if (leftToWorkers(painter, shown(entry).key)) return;
    paintEntry(painter, cell, entry);
}

// Whether a cell whose picture is not decoded is left empty for now: only past the paint's
// budget (the first paint has none), and only on the screen, whose pictures the prefetcher decodes (a grab at
// another scale decodes its own). The grid paints again once the workers have had a moment.
bool EmojiTab::leftToWorkers(const QPainter& painter, const std::string& key) const {
    if (key.empty() || !budgeted_ || paintStarted_.elapsed() < decodeBudget_.count()) return false;
    QWidget* viewport = grid()->viewport();
    if (painter.device() != viewport) return false;
    const qreal ratio = viewport->devicePixelRatioF();
    if (TwemojiPainter::isDecoded(key, (QSizeF(kPictureSize, kPictureSize) * ratio).toSize())) return false;
    ++cellsLeft_;
    if (!repaintAsked_) {
        repaintAsked_ = true;
        constexpr std::chrono::milliseconds kWorkersMoment{8};
        QTimer::singleShot(kWorkersMoment, this, [this] {
            repaintAsked_ = false;
            grid()->viewport()->update();
        });
    }
    return true;
}

void EmojiTab::paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool) const {
    paintEntry(painter, cell, recent_->entry(row));
}

std::function<QWidget*(QWidget* parent)> EmojiTab::noticeFor(int row) const {
    return noticeForEntry(results_->entry(row));
}

std::function<QWidget*(QWidget* parent)> EmojiTab::noticeForRecent(int row) const {
    return noticeForEntry(recent_->entry(row));
}

QString EmojiTab::tooltip(int row, const QString& text) const {
    return tooltipOf(results_->entry(row), text);
}

QString EmojiTab::recentTooltip(int row, const QString& text) const {
    return tooltipOf(recent_->entry(row), text);
}

// The picture the grid draws (in the chosen tone), large, above the model's text (the name in the
// search language, else the description); without a picture, the colour-emoji font.
QString EmojiTab::tooltipOf(const EmojiEntry& e, const QString& description) const {
    const Shown& shownAs = shown(e);
    const qreal ratio = grid()->devicePixelRatioF();
    const QPixmap picture = TwemojiPainter::picture(
        shownAs.key, (QSizeF(kTooltipPictureSize, kTooltipPictureSize) * ratio).toSize());
    if (!picture.isNull()) return pictureTooltip(picture, ratio, description);
    QFont font = TwemojiPainter::fallbackFont();
    font.setPixelSize(kTooltipPictureSize * 3 / 4);
    return textTooltip(shownAs.text, font, description);
}

void EmojiTab::paintEntry(QPainter& painter, const QRectF& cell, const EmojiEntry& e) const {
    const QSizeF size(kPictureSize, kPictureSize);
    const QRectF box(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
    const Shown& shownAs = shown(e);
    TwemojiPainter::paint(painter, box, shownAs.text, shownAs.key);
}

std::function<QWidget*(QWidget* parent)> EmojiTab::noticeForEntry(const EmojiEntry& entry) const {
    // The entry's texts are constant data: a copy stays valid whatever happens to the tab.
    return [e = entry, emoji = shownEmoji(entry)](QWidget* parent) {
        auto* picture = new Twemoji(emoji, QSizeF(kNoticePictureSize, kNoticePictureSize));
        picture->setAccessibleName(emoji); // a screen reader says the emoji where the eye sees it
        const QString alias = EmojiResults::text(e.aliases.front());
        return copiedNotice(
            parent, {noticeLabel(parent, QStringLiteral("Copied ") + alias + QLatin1Char(' ')), picture});
    };
}

} // namespace pickora
