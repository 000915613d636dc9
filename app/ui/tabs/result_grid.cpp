/*
 * Lays a flat model out as a scrolling grid of square cells and turns pointer and key input into
 * focus moves and picks. Geometry is computed on demand from the viewport's width and the scroll
 * value, so painting, hit testing and scrolling agree without a stored layout. Model changes
 * refresh the cached `count_`, which bounds the cell arithmetic, and then the scroll range. Input
 * ends in `focusCell`, which moves `current_`, or in `pick`, which emits `picked`; moves past the
 * edges leave as signals for the owner to handle. The painter draws the cells and decides which of
 * them can be picked.
 */
#include "ui/tabs/result_grid.h"

#include "ui/components/slim_scroll_bar.h"
#include "ui/tabs/result_grid_accessible.h"
#include "ui/theme.h"

#include <QAbstractItemModel>

#include <QCursor>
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

// Fills the cell that is focused or pressed; a cell that is merely hovered gets a faint
// `onSurface` tint in `paintEvent` instead.
QColor CellPainter::highlightColor(const Theme& theme) const {
    return theme.primary;
}

ResultGrid::ResultGrid(int maxCellExtent, QAbstractItemModel* model, const CellPainter* painter,
                       QWidget* parent)
    : QAbstractScrollArea(parent), maxExtent_(maxCellExtent), model_(model), painter_(painter) {
    installResultGridAccessibility();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events come only while a button is down, and hovering would light
    // nothing.
    viewport()->setMouseTracking(true);
    makeSlimScrollBar(verticalScrollBar());
    // Scrolling moves another cell under a resting pointer.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolling sends no mouse move, so the pointer's place is asked for afresh; a pointer
        // outside the viewport lights no cell.
        setHovered(viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : -1);
        emit viewChanged();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ResultGrid::modelReset);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ResultGrid::rowsAdded);
    // A removal counts as a full reset: the focus returns to the first cell and the view to the
    // top.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ResultGrid::modelReset);
    // Rows the model already holds send no signal, so the first count is read here.
    modelReset();
}

QAbstractItemModel* ResultGrid::model() const {
    return model_;
}

void ResultGrid::rowsAdded(const QModelIndex& parent, int first, int last) {
    // The grid is flat: rows under a valid parent are no cells of it.
    if (parent.isValid()) return;
    const int before = count_;
    // Must come before the focus policy and scroll range below, which both read `count_`.
    count_ = model_->rowCount();
    // Rows put in before the focused cell move it on: the focus stays on the same result.
    if (before > 0 && first <= current_) current_ += last - first + 1;
    // Cells from `first` on now show other results, so a light there would be on the wrong one.
    // Cells before it did not move and keep theirs.
    if (hovered_ >= first) hovered_ = -1;
    updateFocusPolicy();
    updateScrollRange();
    viewport()->update();
    announceRowsChanged(this, first);
    emit viewChanged();
}

void ResultGrid::modelReset() {
    // Updated first, because moving the scroll bar below can run the hover lookup, which must not
    // find cells the model no longer has.
    count_ = model_ ? model_->rowCount() : 0;
    updateFocusPolicy();
    hovered_ = -1;
    viewport()->unsetCursor();
    current_ = 0;
    pressed_ = -1;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
    announceRowsChanged(this);
    emit viewChanged();
}

// An empty grid is no stop for Tab.
void ResultGrid::updateFocusPolicy() {
    // The first cell alone decides, so this has to run again whenever the rows change.
    setFocusPolicy(isPickable(0) ? Qt::StrongFocus : Qt::NoFocus);
}

// The nearest cell at or before `index` that can take the focus; -1 when there is none.
int ResultGrid::pickableBefore(int index) const {
    // Starts no later than the last cell, so an index past the end is fine. If cells 6 and 7
    // cannot be picked, asking for 7 gives 5.
    for (int i = std::min(index, count_ - 1); i >= 0; --i)
        if (painter_->isPickable(i)) return i;
    return -1;
}

std::pair<int, int> ResultGrid::visibleRows() const {
    // An empty range, with its last before its first, so that a loop over it does nothing.
    if (count_ == 0) return {0, -1};
    const int cols = columns();
    const qreal stride = cellExtent() + kSpacing;
    const int scroll = verticalScrollBar()->value();
    const int first = std::max(0, int(scroll / stride)) * cols;
    // Counts a row cut by the bottom edge as visible. With 4 columns, a stride of 50, a scroll of
    // 120 and a height of 200, the rows are 2 to 6 and the cells 8 to 27, or fewer if the model
    // ends sooner.
    const int last = std::min(count_ - 1, (int((scroll + viewport()->height()) / stride) + 1) * cols - 1);
    return {first, last};
}

// As many columns as it takes for no cell to be wider than the maximum extent.
int ResultGrid::columns() const {
    const qreal width = viewport()->width();
    // Rounds up: at 400 wide, with extent and spacing adding up to 48, 8.33 becomes 9 columns. A
    // viewport without width still has one column, so dividing by the count is always possible.
    return std::max(1, int(std::ceil(width / (maxExtent_ + kSpacing))));
}

qreal ResultGrid::cellExtent() const {
    const int cols = columns();
    // The columns share what the gaps between them leave, so the row fills the width exactly. The
    // floor of 1 keeps a very narrow viewport from giving a zero or negative size.
    return std::max<qreal>(1, (viewport()->width() - kSpacing * (cols - 1)) / qreal(cols));
}

QRectF ResultGrid::cellRect(int index) const {
    const int cols = columns();
    const qreal extent = cellExtent();
    const qreal x = (index % cols) * (extent + kSpacing);
    // In viewport coordinates: a cell scrolled off above has a negative y.
    const qreal y = (index / cols) * (extent + kSpacing) - verticalScrollBar()->value();
    return {x, y, extent, extent};
}

int ResultGrid::indexAt(const QPoint& pos) const {
    const int cols = columns();
    const qreal stride = cellExtent() + kSpacing;
    const qreal y = pos.y() + verticalScrollBar()->value();
    // Checked before the division, since `int()` cuts toward zero and would put a point just
    // outside into the first column or row.
    if (pos.x() < 0 || y < 0) return -1;
    const int col = int(pos.x() / stride), row = int(y / stride);
    if (col >= cols) return -1;
    const int index = row * cols + col;
    // The division also assigns the gap after a cell to that cell; the rectangle test turns such
    // points away.
    return index < count_ && cellRect(index).contains(pos) ? index : -1;
}

void ResultGrid::updateScrollRange() {
    // Division rounded up: 10 cells in 4 columns make 13 / 4 = 3 rows.
    const int rows = (count_ + columns() - 1) / columns();
    const qreal stride = cellExtent() + kSpacing;
    const int content = rows ? int(std::ceil(rows * stride - kSpacing)) : 0;
    // Scrolled to the end, the top row is a whole one too: the end is the next row's top.
    const int overflow = std::max(0, content - viewport()->height());
    // With a stride of 50, an overflow of 120 is 2.4 rows, so the range ends at 3 rows, 150. The
    // small subtraction keeps an exact multiple, which floating point may put a hair above, from
    // gaining another row.
    verticalScrollBar()->setRange(0, overflow ? rowTop(std::ceil(overflow / stride - 1e-6), stride) : 0);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(stride));
}

int ResultGrid::rowTop(qreal row, qreal stride) {
    // Strides are often fractional while the bar holds whole pixels. Rounding down keeps the row's
    // first pixel in view: row 3 at a stride of 50.4 starts at 151.2 and scrolls to 151.
    return int(std::floor(row * stride));
}

// Just far enough to show the cell whole, and never with a row cut at the top: what is above the
// grid (the pinned recent row) would seem to hide its other half.
void ResultGrid::scrollToCell(int index) {
    const QRectF r = cellRect(index);
    QScrollBar* bar = verticalScrollBar();
    const qreal stride = cellExtent() + kSpacing;
    // Upward, the cell's own top becomes the scroll value: scrolled to 120, a row starting at 50
    // has its top at -70, and the bar goes to 50.
    if (r.top() < 0) {
        bar->setValue(bar->value() + int(std::floor(r.top())));
    } else if (r.bottom() > viewport()->height()) {
        // The least scroll that shows the cell's bottom, then rounded up to a row's top. With a
        // stride of 50, cells of 46 and a height of 200, row 5 ends at 296: 96 is needed and 100
        // is set. A cell already whole in view moves nothing.
        const qreal needed = bar->value() + r.bottom() - viewport()->height();
        bar->setValue(rowTop(std::ceil(needed / stride - 1e-6), stride));
    }
}

void ResultGrid::focusPageFromAbove(int column) {
    const int cols = columns();
    // Lands in the last row of the first page, in the column asked for: with 4 columns and 3 rows
    // a page, column 1 gives 1 + 2 * 4 = 9. A shorter grid gives its last cell, and an empty one
    // leaves `focusCell` nothing to focus.
    focusCell(std::min(std::clamp(column, 0, cols - 1) + (rowsPerPage() - 1) * cols, count_ - 1));
}

void ResultGrid::focusCell(int index) {
    // A cell that cannot be picked passes the focus back to the nearest one before it; with none
    // there, nothing changes.
    const int target = pickableBefore(std::max(index, 0));
    if (target < 0) return;
    // Set before `setFocus`, because `focusInEvent` scrolls to and announces `current_`.
    current_ = target;
    setFocus(Qt::OtherFocusReason);
    scrollToCell(current_);
    viewport()->update();
    announceCurrentCell(this, current_);
}

bool ResultGrid::isPickable(int index) const {
    return index >= 0 && index < count_ && painter_->isPickable(index);
}

void ResultGrid::activate(int index) {
    // Strict where `focusCell` is lenient: falling back to an earlier cell here would pick a
    // result nobody asked for.
    if (!isPickable(index)) return;
    focusCell(index);
    pick(index);
}

void ResultGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (count_ == 0) return;
    const int cols = columns();
    const qreal stride = cellExtent() + kSpacing;
    const int scroll = verticalScrollBar()->value();
    const int firstRow = std::max(0, int(scroll / stride));
    const int lastRow = int((scroll + viewport()->height()) / stride);
    // One screenful, prefetched on either side of the visible cells within the model's bounds.
    // Rows 2 to 6 of 4 columns make a page of 20: cells 8 to 27 are visible, and 0 to 47 are asked
    // for.
    const int page = (lastRow - firstRow + 1) * cols;
    const int firstVisible = std::min(firstRow * cols, count_ - 1);
    const int lastVisible = std::min((lastRow + 1) * cols, count_) - 1;
    painter_->prefetch(std::max(0, firstVisible - page), std::min(count_ - 1, lastVisible + page),
                       firstVisible, lastVisible);
    const Theme theme = Theme::forWidget(this);
    const QColor fill = painter_->highlightColor(theme);
    const qreal radius = painter_->highlightRadius();
    QColor hover = theme.onSurface;
    hover.setAlphaF(0.12f);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int index = row * cols + col;
            // Cells are visited in index order, so the first one past the end finishes the
            // painting.
            if (index >= count_) return;
            const QRectF cell = cellRect(index);
            // The focused cell is lit only while the grid has the focus, a pressed one regardless.
            // Where highlight and hover meet, the highlight wins.
            const bool highlighted =
                ((hasFocus() && index == current_) || index == pressed_) && painter_->isPickable(index);
            if (highlighted || index == hovered_) {
                QPainterPath path;
                path.addRoundedRect(cell, radius, radius);
                painter.fillPath(path, highlighted ? fill : hover);
            }
            painter_->paintCell(painter, cell, index, highlighted);
        }
    }
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    emit viewChanged();
}

void ResultGrid::pick(int index) {
    if (!isPickable(index)) return;
    // The signal comes last, with `current_` already on the picked cell, since a listener may move
    // the focus or hide the window.
    current_ = index;
    emit picked(index);
}

namespace {

// With NumLock on, the keypad's arrows and their neighbours arrive as digits: in the grid they
// move all the same.
int keypadMove(const QKeyEvent* event) {
    // Digits of the main row lack this modifier, so they stay text for the search. Keypad keys not
    // listed below, such as 5, pass through too.
    if (!event->modifiers().testFlag(Qt::KeypadModifier)) return event->key();
    switch (event->key()) {
    case Qt::Key_8:
        return Qt::Key_Up;
    case Qt::Key_2:
        return Qt::Key_Down;
    case Qt::Key_4:
        return Qt::Key_Left;
    case Qt::Key_6:
        return Qt::Key_Right;
    case Qt::Key_7:
        return Qt::Key_Home;
    case Qt::Key_1:
        return Qt::Key_End;
    case Qt::Key_9:
        return Qt::Key_PageUp;
    case Qt::Key_3:
        return Qt::Key_PageDown;
    default:
        return event->key();
    }
}

} // namespace

int ResultGrid::rowsPerPage() const {
    // A page of n rows has only n - 1 gaps, hence the spacing added to the height: 196 high with
    // cells of 46 and gaps of 4 gives 200 / 50 = 4. At least 1, so that paging always has a row to
    // move by.
    return std::max(1, int((viewport()->height() + kSpacing) / (cellExtent() + kSpacing)));
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
    const int cols = columns();
    const int last = pickableBefore(count_ - 1); // the last cell that takes the focus
    // In an empty grid the key is still taken, so it does not travel on to a parent widget.
    const auto move = [&](int index) { return count_ ? focusCell(index) : event->accept(); };
    switch (keypadMove(event)) {
    case Qt::Key_Left:
        return current_ > 0 ? focusCell(current_ - 1) : event->accept();
    case Qt::Key_Right:
        return current_ < last ? focusCell(current_ + 1) : event->accept();
    case Qt::Key_Up:
        event->accept();
        // From the top row there is no cell above, and the owner decides where the focus goes.
        if (current_ - cols >= 0) return focusCell(current_ - cols);
        emit leftUpward();
        return;
    case Qt::Key_Down:
        // A short last row: from a cell with nothing straight below, down goes to the last cell.
        if (current_ + cols <= last) return focusCell(current_ + cols);
        // With 4 columns and 9 the last cell, down from 7 finds no 11 but a further row, so it
        // goes to 9. From 8 or 9, already in the last row, it leaves the grid.
        if (current_ / cols < last / cols) return focusCell(last);
        event->accept();
        emit leftDownward();
        return;
    case Qt::Key_Home:
        return move(0);
    case Qt::Key_End:
        if (pagesOnward_) {
            event->accept();
            emit pagedOnward(true);
            return;
        }
        return move(last);
    case Qt::Key_PageUp:
        // Keeps the column when a whole page does not fit: with 4 columns and 3 rows a page, 9
        // goes to 1, not to -3.
        return move(std::max(current_ % cols, current_ - rowsPerPage() * cols));
    case Qt::Key_PageDown:
        // With paging onward enabled, the owner takes over both End and Page Down; the flag tells
        // them apart, true for End.
        if (pagesOnward_) {
            event->accept();
            emit pagedOnward(false);
            return;
        }
        return move(current_ + rowsPerPage() * cols <= last ? current_ + rowsPerPage() * cols : last);
    case Qt::Key_Return: // the press and every repeat pick, the release never: one tap, one pick
    case Qt::Key_Enter:  // the keypad's Enter is Enter
        event->accept();
        return pick(current_);
    case Qt::Key_Space: // activates, as on a button: once per press
        event->accept();
        if (!event->isAutoRepeat()) pick(current_);
        return;
    case Qt::Key_Escape:
        event->accept();
        emit escapePressed();
        return;
    case Qt::Key_Backspace:
        event->accept();
        emit typed(QString(), true);
        return;
    default:
        break;
    }
    // Typing never gets lost: a printable key goes on to the search.
    const QString text = event->text();
    // Shift is left out on purpose, as it is part of typing capitals; the other modifiers make a
    // shortcut, which goes to the base class.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        event->accept();
        emit typed(text, false);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ResultGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // A press only marks the cell, or -1 in a gap; the pick waits for the release.
    pressed_ = indexAt(event->position().toPoint());
    viewport()->update();
}

void ResultGrid::mouseMoveEvent(QMouseEvent* event) {
    setHovered(indexAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The cell under the pointer is lit and shows the pointing hand, as a button does.
void ResultGrid::setHovered(int index) {
    // A cell that cannot be picked gets neither light nor hand, as if the pointer were over
    // nothing.
    if (index >= 0 && !painter_->isPickable(index)) index = -1;
    // Moves within one cell end here, sparing a repaint for every mouse event.
    if (index == hovered_) return;
    hovered_ = index;
    if (index >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    viewport()->update();
}

void ResultGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int index = indexAt(event->position().toPoint());
    // Press and release must meet on the same cell: pressing 3 and letting go over 4 picks
    // nothing, which lets the user back out by dragging away.
    const bool click = index >= 0 && index == pressed_;
    // Cleared before the pick, so that the cell does not stay lit as pressed afterwards.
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
    announceCurrentCell(this, current_);
}

void ResultGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QString ResultGrid::tooltip(int index) const {
    if (!model_) return {};
    // The model's text is only a proposal: the painter has the last word on what is shown.
    return painter_->tooltip(index, model_->index(index, 0).data(Qt::ToolTipRole).toString());
}

bool ResultGrid::focusNextPrevChild(bool next) {
    if (tabBetweenCells_ && hasFocus()) {
        // Tab walks the cells only while the next one can be picked; after that, and going back
        // from the first cell, the focus leaves the grid as usual.
        if (next && isPickable(current_ + 1)) {
            focusCell(current_ + 1);
            return true;
        }
        if (!next && current_ > 0) {
            focusCell(current_ - 1);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void ResultGrid::setTooltipOnLongPress(bool on) {
    if (on)
        viewport()->grabGesture(Qt::TapAndHoldGesture);
    else
        viewport()->ungrabGesture(Qt::TapAndHoldGesture);
}

bool ResultGrid::viewportEvent(QEvent* event) {
    // No move event follows once the pointer is outside, so the light has to be put out here.
    if (event->type() == QEvent::Leave) setHovered(-1);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index >= 0) {
            // The rectangle ties the tip to its cell: it goes away when the pointer moves off it.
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
            // The gesture's position is in screen coordinates: mapped for finding the cell, used
            // as it is for placing the tip.
            const QPoint pos = viewport()->mapFromGlobal(hold->position().toPoint());
            const int index = indexAt(pos);
            if (index >= 0) QToolTip::showText(hold->position().toPoint(), tooltip(index), viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace pickora
