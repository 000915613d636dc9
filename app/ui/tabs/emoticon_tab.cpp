/*
 * Ranks emoticons for the search, lists the recent picks and draws both as text. Two models feed
 * the tab, one for results and one for recent picks. Each pair of overrides only chooses the model
 * and row, then hands the entry to a shared helper for painting, tooltip or notice. Painting takes
 * its font size from a cache that lives as long as the program, so repeated paints skip the
 * measuring.
 */
#include "ui/tabs/emoticon_tab.h"

#include "core/emoticon_table.h"
#include "ui/tabs/glyph_tooltip.h"
#include "ui/tabs/notice_queue.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <optional>

namespace pickora {

int EmoticonTab::fittingFontSize(const QString& text, qreal width) {
    // Measured once per text and width: the grid repaints often, the sizes never change.
    static QHash<QPair<QString, int>, int> sizes;
    // Widths are keyed in sixteenths of a pixel, so 60.0 and 60.05 both give 960 and share one
    // size.
    const QPair<QString, int> key(text, int(width * 16));
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) return *it;
    int size = kLargestFontSize;
    // Steps down one size at a time and stops at the smallest without measuring it, so the loop
    // ends even for text that fits at no size.
    while (size > kSmallestFontSize && QFontMetricsF(textFont(size)).horizontalAdvance(text) > width)
        --size;
    sizes.insert(key, size);
    return size;
}

namespace {

// The table's entry of an emoticon, as the recent picks keep it; none for one the table lacks.
std::optional<EmoticonEntry> entryOf(const QString& emoticon) {
    const std::u16string wanted = emoticon.toStdU16String();
    for (const EmoticonRow& row : emoticonTable())
        for (const std::u16string_view e : row.emoticons)
            if (e == wanted) return EmoticonEntry{e, row.description};
    return std::nullopt;
}

} // namespace

EmoticonTab::EmoticonTab(QWidget* parent)
    : EmoticonTab(new EmoticonResults(&rankEmoticons, &EmoticonEntry::emoticon),
                  new EmoticonResults({}, &EmoticonEntry::emoticon), parent) {}

// The base class needs both models while it is constructed, so they are created by the public
// constructor and passed in; the members keep the typed pointers.
EmoticonTab::EmoticonTab(EmoticonResults* results, EmoticonResults* recent, QWidget* parent)
    : PickerTab(results, recent, RecentList::emoticons, kMaxCellExtent, true, parent), results_(results),
      recent_(recent) {
    setObjectName(QStringLiteral("tab.Emoticons")); // named as the tab strip names it
    setTexts(tr("Search emoticons"), tr("Emoticons"), tr("No emoticons found"));
    // The query is ignored: recent picks keep the order of the settings.
    recent_->setRank([this](std::u16string_view) {
        std::vector<EmoticonEntry> out;
        for (const QString& emoticon : pickSettings().recent(RecentList::emoticons)) {
            // Counts the entries found, not the picks read: with a limit of 3 and one pick missing
            // from the table, a fourth pick still gets its place.
            if (int(out.size()) >= recentLimit()) break;
            if (const auto e = entryOf(emoticon)) out.push_back(*e);
        }
        return out;
    });
}

void EmoticonTab::paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const {
    paintEntry(painter, cell, results_->entry(row), highlighted);
}

void EmoticonTab::paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const {
    paintEntry(painter, cell, recent_->entry(row), highlighted);
}

std::function<QWidget*(QWidget* parent)> EmoticonTab::noticeFor(int row) const {
    return noticeForEntry(results_->entry(row));
}

std::function<QWidget*(QWidget* parent)> EmoticonTab::noticeForRecent(int row) const {
    return noticeForEntry(recent_->entry(row));
}

QString EmoticonTab::tooltip(int row, const QString&) const {
    return tooltipOf(results_->entry(row));
}

QString EmoticonTab::recentTooltip(int row, const QString&) const {
    return tooltipOf(recent_->entry(row));
}

// The emoticon whole and at a readable size: the cell may have shrunk it to a few pixels.
QString EmoticonTab::tooltipOf(const EmoticonEntry& entry) {
    return textTooltip(EmoticonResults::text(entry.emoticon), textFont(kTooltipTextSize),
                       EmoticonResults::text(entry.description));
}

void EmoticonTab::paintEntry(QPainter& painter, const QRectF& cell, const EmoticonEntry& entry,
                             bool highlighted) const {
    const QString emoticon = EmoticonResults::text(entry.emoticon);
    // Font, pen and clip are set below; restoring them keeps one cell's clip from hiding the next
    // cell's text.
    painter.save();
    painter.setFont(textFont(fittingFontSize(emoticon, cell.width())));
    painter.setPen(highlighted ? theme().onPrimary : theme().onSurface);
    // Too long even at the smallest size: the ends are clipped by the cell.
    painter.setClipRect(cell);
    // The text is centred, so what does not fit is lost equally on both sides: 100 pixels of text
    // in a 60 pixel cell lose 20 at each end.
    painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, emoticon);
    painter.restore();
}

std::function<QWidget*(QWidget* parent)> EmoticonTab::noticeForEntry(const EmoticonEntry& entry) {
    // The message is composed now and captured by value, so the notice can be built later without
    // the entry or the tab.
    return [message = EmoticonResults::text(entry.emoticon) + QStringLiteral(" was copied to clipboard")](
               QWidget* parent) { return copiedNotice(parent, {noticeLabel(parent, message)}); };
}

} // namespace pickora
