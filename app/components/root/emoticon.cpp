#include "emoticon.h"

#include "components/root/notice.h"
#include "theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace pickora {

int Emoticon::fittingFontSize(const QString& text, qreal width) {
    // Measured once per text and width: the grid repaints often, the sizes never change.
    static QHash<QPair<QString, int>, int> sizes;
    const QPair<QString, int> key(text, int(width * 16));
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) return *it;
    int size = kLargestFontSize;
    while (size > kSmallestFontSize && QFontMetricsF(textFont(size)).horizontalAdvance(text) > width)
        --size;
    sizes.insert(key, size);
    return size;
}

Emoticon::Emoticon(QWidget* parent)
    : Emoticon(new EmoticonResults(&rankEmoticons, &EmoticonEntry::emoticon), parent) {}

Emoticon::Emoticon(EmoticonResults* results, QWidget* parent)
    : PickerTab(results, kMaxCellExtent, true, parent), results_(results) {
    setObjectName(QStringLiteral("tab.Emoticons")); // named as the tab strip names it
}

void Emoticon::paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const {
    const QString emoticon = EmoticonResults::text(results_->entry(row).emoticon);
    painter.save();
    painter.setFont(textFont(fittingFontSize(emoticon, cell.width())));
    painter.setPen(highlighted ? theme().onPrimary : theme().onSurface);
    // Too long even at the smallest size: the ends are clipped by the cell.
    painter.setClipRect(cell);
    painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, emoticon);
    painter.restore();
}

std::function<QWidget*(QWidget* parent)> Emoticon::noticeFor(int row) const {
    return [message = EmoticonResults::text(results_->entry(row).emoticon) +
                      QStringLiteral(" was copied to clipboard")](QWidget* parent) {
        return copiedNotice(parent, {noticeLabel(parent, message)});
    };
}

} // namespace pickora
