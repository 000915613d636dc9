#pragma once

#include "components/root/result_grid.h"
#include "components/root/result_model.h"
#include "theme.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace pickora {

// A search field in the tabs' style: the magnifier in front, the hint inside.
QLineEdit* makeSearchField(QWidget* parent, const Theme& theme, const QString& hint);

// The keyboard between a search field and the grid under it: Arrow Down (or Enter) in the field
// goes to the first cell; Escape, or Arrow Up on the top row, comes back to the field; typing on
// a cell goes on into the field.
void joinSearchAndGrid(QLineEdit* search, ResultGrid* grid);

// After a pick: the window hides, unless a Control key is held, so that several picks can be
// made in a row. Answers whether it asked to hide.
bool hideUnlessControlHeld(const QWidget* context);

// A search field over a grid of results: typing re-ranks, Arrow Down or Enter moves into the
// grid, Enter or a click picks (to the clipboard, with a notice), Escape goes back to the field.
// Without a Control key held, a pick hides the window. Each tab brings its results model, draws
// its cells and makes the notice of a pick.
class PickerTab : public QWidget, protected CellPainter {
    Q_OBJECT
  public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 10;

    // Takes ownership of `results`.
    PickerTab(ResultModel* results, int maxCellExtent, bool tooltipOnLongPress, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    ResultGrid* grid() const { return grid_; }

  protected:
    // The notice of a pick, made when its turn comes. It may wait past re-ranking and the tab
    // itself, so it holds what was picked rather than a row of the results.
    virtual std::function<QWidget*(QWidget* parent)> noticeFor(int row) const = 0;
    const Theme& theme() const { return theme_; }

    void showEvent(QShowEvent* event) override;

  private:
    void pick(int index);

    ResultModel* results_;
    QLineEdit* search_;
    ResultGrid* grid_;
    Theme theme_;
    bool shownOnce_ = false;
};

} // namespace pickora
