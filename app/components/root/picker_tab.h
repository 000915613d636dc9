#pragma once

#include "components/root/result_grid.h"
#include "components/root/result_model.h"
#include "theme.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace pickora {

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
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void pick(int index);

    ResultModel* results_;
    QLineEdit* search_;
    ResultGrid* grid_;
    Theme theme_;
    bool shownOnce_ = false;
};

} // namespace pickora
