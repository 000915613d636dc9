#include "ui/tabs/search_field.h"

#include "ui/components/focus_ring.h"
#include "ui/tabs/result_grid.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace pickora {

namespace {

QIcon magnifierIcon(const QColor& color) {
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(3, 3, 9, 9));
    painter.drawLine(QPointF(11, 11), QPointF(15, 15));
    return QIcon(pixmap);
}

// Arrow Down or Enter in the field (the keypad's too) goes to the grid's first cell. A grid with
// another under it lets the keys pass while it is hidden or empty.
class DownToGrid : public QObject {
  public:
    DownToGrid(QLineEdit* search, ResultGrid* grid, bool passWhenEmpty)
        : QObject(search), grid_(grid), passWhenEmpty_(passWhenEmpty) {
        search->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !grid_) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const bool down = key->key() == Qt::Key_Down;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!down && !enter) return false;
        const bool ready = !grid_->isHidden() && grid_->count() > 0 && grid_->focusPolicy() != Qt::NoFocus;
        if (ready) {
            grid_->focusCell(0);
            return true;
        }
        // Down in the field does nothing else; Enter keeps its meaning for the field.
        return down && !passWhenEmpty_;
    }

  private:
    QPointer<ResultGrid> grid_;
    bool passWhenEmpty_;
};

// Whether a grid is there to move to: shown, with a cell that takes the focus.
bool available(const ResultGrid* grid) {
    return grid && !grid->isHidden() && grid->count() > 0 && grid->focusPolicy() != Qt::NoFocus;
}

} // namespace

QLineEdit* makeSearchField(QWidget* parent, const Theme& theme, const QString& hint) {
    auto* search = new QLineEdit(parent);
    search->setPlaceholderText(hint);
    QAction* magnifier = search->addAction(magnifierIcon(theme.onSurfaceVariant), QLineEdit::LeadingPosition);
    magnifier->setText(
        QCoreApplication::translate("SearchField", "Search")); // what a screen reader calls the field's icon
    search->setFont(textFont(14));
    search->setClearButtonEnabled(false);
    showFocusRing(search, {{}, kToolkitCornerRadius});
    return search;
}

void joinSearchAndGrid(QLineEdit* search, ResultGrid* grid, ResultGrid* above, ResultGrid* below) {
    new DownToGrid(search, grid, below != nullptr);
    QObject::connect(grid, &ResultGrid::escapePressed, search,
                     [search] { search->setFocus(Qt::OtherFocusReason); });
    QObject::connect(grid, &ResultGrid::leftUpward, search,
                     [search, grid, above = QPointer<ResultGrid>(above)] {
                         if (available(above)) {
                             // The same column in the row above, or its last cell when the row is shorter.
                             above->focusCell(std::min(grid->currentIndex() % std::max(1, grid->columns()),
                                                       above->count() - 1));
                             return;
                         }
                         search->setFocus(Qt::OtherFocusReason);
                         search->end(false);
                     });
    if (below) {
        QObject::connect(grid, &ResultGrid::leftDownward, below, [grid, below] {
            if (available(below)) below->focusCell(grid->currentIndex() % std::max(1, grid->columns()));
        });
        // The strip is one row: paging and End go on into the grid below it.
        grid->setPagesOnward(true);
        QObject::connect(grid, &ResultGrid::pagedOnward, below, [grid, below](bool toEnd) {
            if (!available(below)) return grid->focusCell(grid->count() - 1);
            if (toEnd)
                below->focusCell(below->count() - 1);
            else
                below->focusPageFromAbove(grid->currentIndex() % std::max(1, grid->columns()));
        });
    }
    QObject::connect(grid, &ResultGrid::typed, search, [search](const QString& text, bool backspace) {
        search->setFocus(Qt::OtherFocusReason);
        search->end(false);
        if (backspace)
            search->backspace();
        else
            search->insert(text);
    });
}

} // namespace pickora
