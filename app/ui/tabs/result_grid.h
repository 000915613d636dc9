#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QString>

#include <utility>

class QAbstractItemModel;

namespace pickora {

struct Theme;

// Draws one cell of a grid: each tab has its own.
class CellPainter {
  public:
    virtual ~CellPainter() = default;
    virtual void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const = 0;
    // Whether a cell can take the focus and be picked; a cell that cannot (a loading placeholder,
    // the spinner at the end of a list) is never lit, hovered or picked.
    virtual bool isPickable(int row) const {
        Q_UNUSED(row);
        return true;
    }
    // The fill of the focused or pressed cell and the radius of its corners.
    virtual QColor highlightColor(const Theme& theme) const;
    virtual qreal highlightRadius() const { return 5; }
    // The tooltip of a cell, given the text its model answers; by default that text.
    virtual QString tooltip(int row, const QString& text) const {
        Q_UNUSED(row);
        return text;
    }
    // Told before each paint: the cells in view, from firstVisible to lastVisible, and those a page
    // either side of them, from first to last. A painter whose cells are slow to draw the first
    // time may prepare the ones about to come into view. By default nothing is done.
    virtual void prefetch(int /*first*/, int /*last*/, int /*firstVisible*/, int /*lastVisible*/) const {}
};

// A scrolling grid of square cells over a list model, built lazily: it paints only the rows in view, so a
// table of thousands of entries costs a screenful. The focused cell is filled with the theme's primary
// colour; arrow keys, Home, End and the page keys move the focus between cells, Tab leaves the
// grid, typing goes on to the search.
class ResultGrid : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr int kSpacing = 10;

    // Rows come from `model` (its tooltip role gives the cells' tooltips); `painter` draws them.
    // Neither is owned. A reset of the model returns the focus to the first cell and the view to
    // the top; rows added at the end (a next page) keep both.
    ResultGrid(int maxCellExtent, QAbstractItemModel* model, const CellPainter* painter,
               QWidget* parent = nullptr);

    int count() const { return count_; }
    QAbstractItemModel* model() const;
    int columns() const;
    qreal cellExtent() const;
    // The index of the focused cell (meaningful while the grid has the focus), -1 when empty.
    int currentIndex() const { return count_ ? current_ : -1; }
    // Focuses the grid on a cell and scrolls it into view.
    void focusCell(int index);
    // Whether a cell can take the focus and be picked.
    bool isPickable(int index) const;
    // Focuses a cell and picks it, as a click on it does.
    void activate(int index);
    QRectF cellRect(int index) const; // in viewport coordinates
    int indexAt(const QPoint& viewportPos) const;
    void setTooltipOnLongPress(bool on);
    // Tab and Shift+Tab move between cells and leave the grid only past its ends (default: Tab
    // leaves at once).
    void setTabMovesBetweenCells(bool on) { tabBetweenCells_ = on; }
    // Page Down and End (with Control too) go on to what is below rather than stay in the grid:
    // for a one-row strip above the results (default: they stay).
    void setPagesOnward(bool on) { pagesOnward_ = on; }
    // Focuses the cell a page down from above the first row, in `column` (the last cell when the
    // grid is shorter): where Page Down from a strip above lands.
    void focusPageFromAbove(int column);
    // The rows that are at least partly in view, as [first, last]; first > last when none is.
    std::pair<int, int> visibleRows() const;

  signals:
    void picked(int index);
    void escapePressed();
    // Arrow Up on the top row: the keyboard goes back up to the search.
    void leftUpward();
    // Arrow Down on the bottom row: the keyboard may go on to what is below.
    void leftDownward();
    // Page Down (toEnd false) or End in a grid that pages onward.
    void pagedOnward(bool toEnd);
    // A printable key (its text), or Backspace, typed while a cell has the focus.
    void typed(const QString& text, bool backspace);
    // The view moved or its contents changed: a scroll, a resize, rows added or reset.
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    QString tooltip(int index) const;
    void modelReset();
    void updateFocusPolicy();
    void setHovered(int index);
    int rowsPerPage() const;
    // The scroll offset that puts row `row` (a row's top, with rows `stride` apart) at the top.
    static int rowTop(qreal row, qreal stride);
    void rowsAdded(const QModelIndex& parent, int first, int last);
    int pickableBefore(int index) const;
    void updateScrollRange();
    void scrollToCell(int index);
    void pick(int index);

    int maxExtent_;
    QPointer<QAbstractItemModel> model_;
    const CellPainter* painter_;
    int count_ = 0;
    int current_ = 0;
    int pressed_ = -1;
    int hovered_ = -1;
    bool tabBetweenCells_ = false;
    bool pagesOnward_ = false;
};

} // namespace pickora
