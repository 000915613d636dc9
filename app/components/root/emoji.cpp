#include "emoji.h"

#include "collections/twemoji_regex.h"
#include "components/root/notice.h"
#include "components/root/twemoji.h"
#include "search/ranking.h"
#include "theme.h"

#include <QLabel>
#include <QPainter>

#include <unordered_map>

namespace pickora {
namespace {

QString text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Picture keys of the table's emoji, found once per emoji for the whole program.
const std::string& keyOf(const EmojiEntry& entry) {
    static std::unordered_map<const char16_t*, std::string> keys;
    auto it = keys.find(entry.emoji.data());
    if (it == keys.end()) it = keys.emplace(entry.emoji.data(), twemojiKey(entry.emoji)).first;
    return it->second;
}

PickerKind emojiKind(const std::shared_ptr<std::vector<EmojiEntry>>& results) {
    PickerKind kind;
    kind.maxCellExtent = Emoji::kMaxCellExtent;
    kind.tooltipOnLongPress = false;
    kind.rank = [results](const QString& query) {
        *results = rankEmojis(query.toStdU16String());
        return int(results->size());
    };
    kind.paintCell = [results](QPainter& painter, const QRectF& cell, int index, bool, const Theme&) {
        const EmojiEntry& e = (*results)[size_t(index)];
        const QSizeF size(Emoji::kPictureSize, Emoji::kPictureSize);
        const QRectF box(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
        TwemojiPainter::paint(painter, box, text(e.emoji), keyOf(e));
    };
    kind.tooltip = [results](int index) { return text((*results)[size_t(index)].description); };
    kind.clipboardText = [results](int index) { return text((*results)[size_t(index)].emoji); };
    kind.notice = [results](int index) {
        // The entry's texts are constant data: a copy stays valid whatever happens to the tab.
        return [e = (*results)[size_t(index)]](QWidget* parent) {
            auto* label = new QLabel(QStringLiteral("Copied ") + text(e.aliases.front()) + QLatin1Char(' '));
            label->setFont(textFont(14));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::of(parent).surface);
            label->setPalette(palette);
            auto* picture =
                new Twemoji(text(e.emoji), QSizeF(Emoji::kNoticePictureSize, Emoji::kNoticePictureSize));
            return copiedNotice(parent, {label, picture});
        };
    };
    return kind;
}

} // namespace

Emoji::Emoji(QWidget* parent) : Emoji(parent, std::make_shared<std::vector<EmojiEntry>>()) {}

Emoji::Emoji(QWidget* parent, std::shared_ptr<std::vector<EmojiEntry>> results)
    : PickerTab(emojiKind(results), parent), results_(std::move(results)) {
    setObjectName(QStringLiteral("tab.Emoji")); // named as the tab strip names it
}

} // namespace pickora
