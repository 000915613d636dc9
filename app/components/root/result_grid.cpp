/*
 * Lays out the rows of an item model as square cells in a scrolling grid, and turns keys, clicks
 * and long presses into a current cell, picks and tooltips. Geometry is worked out on demand from
 * the viewport width: columns() feeds cellExtent(), both feed cellRect(), and indexAt() goes the
 * other way. The cached count_ bounds the indexes and is refreshed by the model's signals. A
 * CellPainter draws the content of a cell, and whoever listens to picked acts on it.
 */
#include "result_grid.h"

#include "theme.h"

#include <QAbstractItemModel>

#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTapAndHoldGesture>
#include <QToolTip>

#include <cmath>

namespace pickora {

ResultGrid::ResultGrid(int maxCellExtent, QAbstractItemModel* model, const CellPainter* painter,
                       QWidget* parent)
    : QAbstractScrollArea(parent), maxExtent_(maxCellExtent), model_(model), painter_(painter) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setMouseTracking(true);
    connect(model, &QAbstractItemModel::modelReset, this, &ResultGrid::modelReset);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ResultGrid::rowsAdded);
    // A removal can leave the current cell past the end, so it starts over as a reset does.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ResultGrid::modelReset);
    modelReset();
}

// Keeps the current cell, the press and the scroll position. This fits rows added at the end: an
// insertion further up would shift the cells these refer to.
void ResultGrid::rowsAdded() {
    count_ = model_->rowCount();
    updateScrollRange();
    viewport()->update();
}

void ResultGrid::modelReset() {
    count_ = model_ ? model_->rowCount() : 0;
    current_ = 0;
    // A press begun on the old results must not become a click on the new ones.
    pressed_ = -1;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
}

// As many columns as it takes for no cell to be wider than the maximum extent.
int ResultGrid::columns() const {
    const qreal width = viewport()->width();
    // The width is divided by cell plus gap and rounded up: 2.5 such strides give 3 columns. A
    // viewport without width still gets one column, since other methods divide by the result.
    return std::max(1, int(std::ceil(width / (maxExtent_ + kSpacing))));
}

qreal ResultGrid::cellExtent() const {
    const int cols = columns();
    // The gaps are taken off first and the rest is shared evenly, so the cells fill the width. The
    // minimum of 1 covers a viewport too narrow for that.
    return std::max<qreal>(1, (viewport()->width() - kSpacing * (cols - 1)) / qreal(cols));
}

QRectF ResultGrid::cellRect(int index) const {
    const int cols = columns();
    const qreal extent = cellExtent();
    // With 8 columns, index 19 is in column 3 (19 % 8) of row 2 (19 / 8).
    const qreal x = (index % cols) * (extent + kSpacing);
    const qreal y = (index / cols) * (extent + kSpacing) - verticalScrollBar()->value();
    return {x, y, extent, extent};
}

int ResultGrid::indexAt(const QPoint& pos) const {
    const int cols = columns();
    const qreal stride = cellExtent() + kSpacing;
    const qreal y = pos.y() + verticalScrollBar()->value();
    if (pos.x() < 0 || y < 0) return -1;
    const int col = int(pos.x() / stride), row = int(y / stride);
    if (col >= cols) return -1;
    const int index = row * cols + col;
    // The division counts a gap as part of the cell before it, so the exact rectangle has the last
    // word: a point in a gap gives -1.
    return index < count_ && cellRect(index).contains(pos) ? index : -1;
}

void ResultGrid::updateScrollRange() {
    // Rounds up: 19 cells in 8 columns need (19 + 7) / 8 = 3 rows.
    const int rows = (count_ + columns() - 1) / columns();
    const qreal stride = cellExtent() + kSpacing;
    // No gap follows the last row. Without rows the subtraction would go below zero, hence the
    // separate case.
    const int content = rows ? int(std::ceil(rows * stride - kSpacing)) : 0;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(stride));
}

void ResultGrid::scrollToCell(int index) {
    const QRectF r = cellRect(index);
    QScrollBar* bar = verticalScrollBar();
    // Rounded away from zero, so that the whole cell comes into view: a top at -3.4 scrolls by -4.
    if (r.top() < 0)
        bar->setValue(bar->value() + int(std::floor(r.top())));
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + int(std::ceil(r.bottom() - viewport()->height())));
}

void ResultGrid::focusCell(int index) {
    // With no results the focus stays where it is, for example in the search field.
    if (count_ == 0) return;
    // Set before setFocus, because focusInEvent scrolls to the current cell.
    current_ = std::clamp(index, 0, count_ - 1);
    setFocus(Qt::OtherFocusReason);
    scrollToCell(current_);
    viewport()->update();
}

void ResultGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (count_ == 0) return;
    const int cols = columns();
    const qreal stride = cellExtent() + kSpacing;
    const int scroll = verticalScrollBar()->value();
    // Rows partly in view count too: with a stride of 42, a scroll of 100 and a height of 200,
    // rows 2 (100 / 42) to 7 (300 / 42) are drawn.
    const int firstRow = std::max(0, int(scroll / stride));
    const int lastRow = int((scroll + viewport()->height()) / stride);
    const QColor primary = Theme::of(this).primary;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int index = row * cols + col;
            if (index >= count_) return;
            const QRectF cell = cellRect(index);
            const bool highlighted = (hasFocus() && index == current_) || index == pressed_;
            if (highlighted) {
                QPainterPath path;
                path.addRoundedRect(cell, 5, 5);
                painter.fillPath(path, primary);
            }
            // The same painter goes on to the next cell, so paintCell has to restore the state it
            // changes.
            painter_->paintCell(painter, cell, index, highlighted);
        }
    }
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ResultGrid::pick(int index) {
    // Also covers Enter on an empty grid, where current_ and count_ are both 0.
    if (index < 0 || index >= count_) return;
    current_ = index;
    emit picked(index);
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
    const int cols = columns();
    switch (event->key()) {
    case Qt::Key_Left:
        return current_ > 0 ? focusCell(current_ - 1) : event->accept();
    case Qt::Key_Right:
        return current_ + 1 < count_ ? focusCell(current_ + 1) : event->accept();
    case Qt::Key_Up:
        return current_ - cols >= 0 ? focusCell(current_ - cols) : event->accept();
    case Qt::Key_Down:
        // A short last row may have no cell below: with 19 cells in 8 columns, 10 goes to 18, but
        // 12 stays, as 20 is out of range.
        return current_ + cols < count_ ? focusCell(current_ + cols) : event->accept();
    case Qt::Key_Return: // the press and every repeat pick, the release never: one tap, one pick
    case Qt::Key_Enter:  // the keypad's Enter activates, as Space does
    case Qt::Key_Space:
        event->accept();
        if (event->key() != Qt::Key_Return && event->isAutoRepeat()) return;
        return pick(current_);
    case Qt::Key_Escape:
        event->accept();
        emit escapePressed();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ResultGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    pressed_ = indexAt(event->position().toPoint());
    viewport()->update();
}

void ResultGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int index = indexAt(event->position().toPoint());
    // Press and release must meet on the same cell. The test for -1 is needed because two points
    // in gaps would match as well.
    const bool click = index >= 0 && index == pressed_;
    pressed_ = -1;
    viewport()->update();
    if (click) {
        focusCell(index);
        pick(index);
    }
}

void ResultGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // A click gives the focus before its press is read: scrolling now would move another cell
    // under the pointer. The press itself decides which cell the click is on.
    if (count_ && event->reason() != Qt::MouseFocusReason) scrollToCell(current_);
    viewport()->update();
}

void ResultGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QString ResultGrid::tooltip(int index) const {
    return model_ ? model_->index(index, 0).data(Qt::ToolTipRole).toString() : QString();
}

bool ResultGrid::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void ResultGrid::setTooltipOnLongPress(bool on) {
    if (on)
        viewport()->grabGesture(Qt::TapAndHoldGesture);
    else
        viewport()->ungrabGesture(Qt::TapAndHoldGesture);
}

bool ResultGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), tooltip(index), viewport(),
                               cellRect(index).toAlignedRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture));
            hold && hold->state() == Qt::GestureFinished) {
            // The gesture's position is used as a screen position, so it is mapped into the
            // viewport before the hit test.
            const QPoint pos = viewport()->mapFromGlobal(hold->position().toPoint());
            const int index = indexAt(pos);
            if (index >= 0) QToolTip::showText(hold->position().toPoint(), tooltip(index), viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace pickora
