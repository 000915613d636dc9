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
    : PickerTab(results, kMaxCellExtent, false, parent), results_(results) {
    setObjectName(QStringLiteral("tab.Emoji")); // named as the tab strip names it
}

void Emoji::paintCell(QPainter& painter, const QRectF& cell, int row, bool) const {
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
