#include "emoticon.h"

#include "components/root/notice.h"
#include "theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>

namespace pickora {
namespace {

QString text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

PickerKind emoticonKind(const std::shared_ptr<std::vector<EmoticonEntry>>& results) {
    PickerKind kind;
    kind.maxCellExtent = Emoticon::kMaxCellExtent;
    kind.tooltipOnLongPress = true;
    kind.rank = [results](const QString& query) {
        *results = rankEmoticons(query.toStdU16String());
        return int(results->size());
    };
    kind.paintCell = [results](QPainter& painter, const QRectF& cell, int index, bool highlighted,
                               const Theme& theme) {
        const QString emoticon = text((*results)[size_t(index)].emoticon);
        painter.save();
        painter.setFont(textFont(Emoticon::fittingFontSize(emoticon, cell.width())));
        painter.setPen(highlighted ? theme.onPrimary : theme.onSurface);
        // Too long even at the smallest size: the ends are clipped by the cell.
        painter.setClipRect(cell);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, emoticon);
        painter.restore();
    };
    kind.tooltip = [results](int index) { return text((*results)[size_t(index)].description); };
    kind.clipboardText = [results](int index) { return text((*results)[size_t(index)].emoticon); };
    kind.notice = [results](int index) {
        return [message = text((*results)[size_t(index)].emoticon) +
                          QStringLiteral(" was copied to clipboard")](QWidget* parent) {
            auto* label = new QLabel(message);
            label->setFont(textFont(14));
            label->setTextFormat(Qt::PlainText);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::of(parent).surface);
            label->setPalette(palette);
            return copiedNotice(parent, {label});
        };
    };
    return kind;
}

} // namespace

int Emoticon::fittingFontSize(const QString& text, qreal width) {
    // Measured once per text and width: the grid repaints often, the sizes never change.
    static QHash<QPair<QString, int>, int> sizes;
    const QPair<QString, int> key(text, int(width * 16));
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) return *it;
    int size = kLargestFontSize;
    while (size > kSmallestFontSize && QFontMetricsF(textFont(size)).horizontalAdvance(text) > width) --size;
    sizes.insert(key, size);
    return size;
}

Emoticon::Emoticon(QWidget* parent) : Emoticon(parent, std::make_shared<std::vector<EmoticonEntry>>()) {}

Emoticon::Emoticon(QWidget* parent, std::shared_ptr<std::vector<EmoticonEntry>> results)
    : PickerTab(emoticonKind(results), parent), results_(std::move(results)) {
    setObjectName(QStringLiteral("tab.Emoticons")); // named as the tab strip names it
}

} // namespace pickora
