#include "emoji.h"

#include "collections/twemoji_regex.h"
#include "components/root/notice.h"
#include "components/root/twemoji.h"
#include "search/ranking.h"

#include <QPainter>

#include <unordered_map>

namespace pickora {
namespace {

// Picture keys of the table's emoji, found once per emoji for the whole program.
const std::string& keyOf(const EmojiEntry& entry) {
    static std::unordered_map<const char16_t*, std::string> keys;
    auto it = keys.find(entry.emoji.data());
    if (it == keys.end()) it = keys.emplace(entry.emoji.data(), twemojiKey(entry.emoji)).first;
    return it->second;
}

} // namespace

Emoji::Emoji(QWidget* parent) : Emoji(new EmojiResults(&rankEmojis, &EmojiEntry::emoji), parent) {}

Emoji::Emoji(EmojiResults* results, QWidget* parent)
    : PickerTab(results, kMaxCellExtent, false, parent), results_(results),
      prefetcher_(std::make_unique<TwemojiPrefetcher>()) {
    setObjectName(QStringLiteral("tab.Emoji")); // named as the tab strip names it
}

Emoji::~Emoji() = default;

// The cells in view that are not decoded yet come first, from the last: the paint that follows
// decodes from the first, so the two meet in the middle. Then the page ahead and the page behind,
// each from the view outwards.
void Emoji::prefetch(int first, int last, int firstVisible, int lastVisible) const {
    prefetcher_->collect();
    std::vector<std::string> keys;
    keys.reserve(size_t(last - first + 1));
    for (int row = lastVisible; row >= firstVisible; --row)
        keys.push_back(keyOf(results_->entry(row)));
    for (int row = lastVisible + 1; row <= last; ++row)
        keys.push_back(keyOf(results_->entry(row)));
    for (int row = firstVisible - 1; row >= first; --row)
        keys.push_back(keyOf(results_->entry(row)));
    const qreal ratio = grid()->viewport()->devicePixelRatioF();
    prefetcher_->want(keys, (QSizeF(kPictureSize, kPictureSize) * ratio).toSize());
}

void Emoji::paintCell(QPainter& painter, const QRectF& cell, int row, bool) const {
    prefetcher_->collect();
    const EmojiEntry& e = results_->entry(row);
    const QSizeF size(kPictureSize, kPictureSize);
    const QRectF box(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
    TwemojiPainter::paint(painter, box, EmojiResults::text(e.emoji), keyOf(e));
}

std::function<QWidget*(QWidget* parent)> Emoji::noticeFor(int row) const {
    // The entry's texts are constant data: a copy stays valid whatever happens to the tab.
    return [e = results_->entry(row)](QWidget* parent) {
        auto* picture =
            new Twemoji(EmojiResults::text(e.emoji), QSizeF(kNoticePictureSize, kNoticePictureSize));
        const QString alias = EmojiResults::text(e.aliases.front());
        return copiedNotice(
            parent, {noticeLabel(parent, QStringLiteral("Copied ") + alias + QLatin1Char(' ')), picture});
    };
}

} // namespace pickora
