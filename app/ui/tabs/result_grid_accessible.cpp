/*
 * Presents a result grid to assistive clients as a table whose children are its cells, numbered by
 * their index in the grid. Qt asks the factory for a grid's interface; that table then makes a
 * cell on the first request for its index, registers it with Qt and remembers only its id. The two
 * announce functions work the other way: they send events that name the grid, and a change of rows
 * comes back through Qt to the table, which drops the cells that may no longer match.
 */
#include "ui/tabs/result_grid_accessible.h"

#include "ui/tabs/result_grid.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>

namespace pickora {

namespace {

// One result: its name, its place in the table, whether the highlight is on it, and the press that
// picks it.
class CellAccessible final : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
  public:
    CellAccessible(ResultGrid* grid, int index) : grid_(grid), index_(index) {}

    // The guarded pointer turns null when the grid is destroyed, and the count can shrink under a
    // cell a client still holds, so both are asked anew each time.
    bool isValid() const override { return grid_ && index_ < grid_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }

    // The first role with a non-empty answer gives the name, so a model without a dedicated spoken
    // text is still read by its tooltip, then by its display text. Other kinds of text stay empty.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid() || !grid_->model()) return {};
        const QModelIndex row = grid_->model()->index(index_, 0);
        for (const int role : {int(Qt::AccessibleTextRole), int(Qt::ToolTipRole), int(Qt::DisplayRole)})
            if (QString name = row.data(role).toString(); !name.isEmpty()) return name;
        return {};
    }

    // The cell's fractional rectangle is rounded outward, then moved to screen coordinates: edges
    // at 10.4 and 50.8 become 10 and 51, a width of 41.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = grid_->cellRect(index_).toAlignedRect();
        return {grid_->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool pickable = grid_->isPickable(index_);
        s.disabled = !pickable;
        s.focusable = s.selectable = pickable;
        // Selection is the same thing as focus here: a grid without the keyboard focus reports no
        // selected cell, though it keeps its current index.
        s.focused = s.selected = pickable && grid_->hasFocus() && grid_->currentIndex() == index_;
        const QRect view(grid_->viewport()->mapToGlobal(QPoint(0, 0)), grid_->viewport()->size());
        s.invisible = !grid_->isVisible();
        s.offscreen = !view.intersects(rect());
        return s;
    }

    // Each interface is a separate base of this object at its own address. The cast picks that
    // address before the type is lost in the void pointer; returning plain `this` would hand out
    // the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Place is worked out on each call because the number of columns may change while the index
    // stays: with 5 columns index 7 is row 1, column 2; with 4 it is row 1, column 3.
    int columnIndex() const override { return grid_ ? index_ % grid_->columns() : 0; }
    int rowIndex() const override { return grid_ ? index_ / grid_->columns() : 0; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override {
        if (!isValid() || !grid_->isPickable(index_)) return {};
        return {pressAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Checked again here, since the cell may have gone or become unpickable after the client read
    // the action names. Press focuses and picks; the other action only moves the focus.
    void doAction(const QString& name) override {
        if (!isValid() || !grid_->isPickable(index_)) return;
        if (name == pressAction())
            grid_->activate(index_);
        else if (name == setFocusAction())
            grid_->focusCell(index_);
    }

    int index() const { return index_; }

  private:
    QPointer<ResultGrid> grid_;
    int index_;
};

// The grid as a table of its results, row by row as they are laid out. Its cells are made as a
// client asks for them and kept until the rows they stand for change.
class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit GridAccessible(ResultGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells belong to Qt's registry, not to this object, so they have to be deleted by id
    // here.
    ~GridAccessible() override { clearCells(); }

    ResultGrid* grid() const { return static_cast<ResultGrid*>(widget()); }

    int childCount() const override { return grid()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= grid()->count()) return nullptr;
        if (const auto it = cells_.constFind(index); it != cells_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* cell = new CellAccessible(grid(), index);
        // Registering hands the cell to Qt and makes it reachable by id; it has no QObject through
        // which Qt could find it.
        cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // The parent and role tests come before the cast: only a cell of this very table passes both.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this || child->role() != QAccessible::Cell) return -1;
        return static_cast<const CellAccessible*>(child)->index();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return child(grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        return grid()->hasFocus() && grid()->count() ? child(grid()->currentIndex()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The column is checked here because a column too far would wrap into the next row: with 5
    // columns, row 0, column 5 would give index 5, the first cell of row 1. A wrong row, or a gap
    // in a short last row, falls outside the range child() accepts.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (column < 0 || column >= columnCount()) return nullptr;
        return child(row * columnCount() + column);
    }
    int selectedCellCount() const override { return focusChild() ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        if (QAccessibleInterface* cell = focusChild()) return {cell};
        return {};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return grid()->columns(); }
    // Rounds up so that a partly filled last row counts: 11 cells in 5 columns give 15 / 5 = 3
    // rows, and an empty grid gives 4 / 5 = 0.
    int rowCount() const override { return (grid()->count() + columnCount() - 1) / columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Rows added after every cell made so far leave those cells standing for the same results.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted) {
            int last = -1;
            for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it)
                last = std::max(last, it.key());
            // With cells made up to index 12, rows added from 20 keep them all, while rows
            // inserted from 10 clear them. When no cell has been made, last is -1 and there is
            // nothing to clear.
            if (event->firstRow() > last) return;
        }
        clearCells();
    }

  private:
    // Deleting by id destroys the cell objects, so a pointer got from child() earlier must not be
    // used after this.
    void clearCells() {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because the const child() fills it on demand.
    mutable QHash<int, QAccessible::Id> cells_;
};

// A null answer tells Qt that this factory does not handle the object, leaving it to others.
QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (auto* grid = qobject_cast<ResultGrid*>(object)) return new GridAccessible(grid);
    return nullptr;
}

} // namespace

void installResultGridAccessibility() {
    // The static's initialiser runs once, so later calls install nothing more.
    static const bool installed = (QAccessible::installFactory(&gridFactory), true);
    Q_UNUSED(installed);
}

void announceCurrentCell(ResultGrid* grid, int index) {
    if (!QAccessible::isActive() || !grid->hasFocus() || index < 0 || index >= grid->count()) return;
    QAccessibleEvent focus(grid, QAccessible::Focus);
    // The event carries the grid and a child number; Qt resolves the cell through child(), which
    // makes it if needed.
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(grid, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
}

// A negative firstAdded means a reset. Otherwise the range runs to the grid's last row, so the
// grid must already count the new rows: 50 rows grown to 80 are announced as 50 to 79.
void announceRowsChanged(ResultGrid* grid, int firstAdded) {
    if (!QAccessible::isActive()) return;
    if (firstAdded >= 0) {
        QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::RowsInserted);
        event.setFirstRow(firstAdded);
        event.setLastRow(grid->count() - 1);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

} // namespace pickora
