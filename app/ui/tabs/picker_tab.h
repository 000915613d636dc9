#pragma once

#include "ui/pick_settings.h"
#include "ui/tabs/result_grid.h"
#include "ui/tabs/result_model.h"
#include "ui/tabs/search_field.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>

class QLabel;

#include <functional>

namespace pickora {

// A search field over a grid of results: typing re-ranks, Arrow Down or Enter moves into the
// grid, Enter or a click picks (to the clipboard, with a notice), Escape goes back to the field.
// Without a Control key held, a pick hides the window. While the search is empty, a row of the
// tab's recent picks, titled "Recent", sits above the grid (when the user keeps recent picks and
// there is one). Each tab brings its results and recent models, draws their cells and makes the
// notice of a pick.
class PickerTab : public QWidget, protected CellPainter {
    Q_OBJECT
  public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 10;

    // Takes ownership of `results` and `recent` (the recent picks of `list`, as many as one row
    // holds: see recentLimit()).
    PickerTab(ResultModel* results, ResultModel* recent, RecentList list, int maxCellExtent,
              bool tooltipOnLongPress, QWidget* parent = nullptr);
    ~PickerTab() override;

    QLineEdit* searchField() const { return search_; }
    ResultGrid* grid() const { return grid_; }
    ResultGrid* recentGrid() const { return recentGrid_; }
    // Whether the recent row shows now.
    bool showsRecent() const;
    // The line that tells a search found nothing ("No emoji found"), shown only then; a screen
    // reader hears it as it appears.
    QLabel* nothingFoundLine() const { return nothingFound_; }

  protected:
    // What a screen reader calls the search field and the grid, and hears of a search without
    // results; each tab names its own.
    void setTexts(const QString& searchName, const QString& resultsName, const QString& nothingFound);
    // The notice of a pick, made when its turn comes. It may wait past re-ranking and the tab
    // itself, so it holds what was picked rather than a row of the results.
    virtual std::function<QWidget*(QWidget* parent)> noticeFor(int row) const = 0;
    // The same for the recent row.
    virtual void paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const = 0;
    virtual std::function<QWidget*(QWidget* parent)> noticeForRecent(int row) const = 0;
    // The tooltip of a recent cell; by default the text its model answers.
    virtual QString recentTooltip(int row, const QString& text) const {
        Q_UNUSED(row);
        return text;
    }
    const Theme& theme() const { return theme_; }
    // How many recent picks the row holds at its present width.
    int recentLimit() const;

    void showEvent(QShowEvent* event) override;

  private:
    class RecentCells;

    void pick(ResultModel* model, int index, const std::function<QWidget*(QWidget*)>& notice);
    void updateRecent();
    void updateNothingFound();

    ResultModel* results_;
    ResultModel* recent_;
    RecentList list_;
    QLineEdit* search_;
    ResultGrid* grid_;
    std::unique_ptr<RecentCells> recentCells_;
    QLabel* recentTitle_;
    QLabel* nothingFound_;
    QString nothingFoundText_;
    ResultGrid* recentGrid_;
    Theme theme_;
    bool shownOnce_ = false;
    int limitShown_ = 0; // the row's length at its last refresh
};

} // namespace pickora
