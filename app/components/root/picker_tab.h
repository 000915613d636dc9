#pragma once

#include "components/root/result_grid.h"
#include "theme.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace pickora {

// What a picker tab shows and copies: the emoji tab and the emoticon tab differ only in these.
struct PickerKind {
    int maxCellExtent;
    bool tooltipOnLongPress;
    // Re-ranks for a search text; returns the number of results.
    std::function<int(const QString& query)> rank;
    std::function<void(QPainter&, const QRectF& cell, int index, bool highlighted, const Theme&)> paintCell;
    std::function<QString(int index)> tooltip;
    std::function<QString(int index)> clipboardText;
    // The notice for a pick: it may wait its turn past re-ranking and the tab itself, so it
    // holds what was picked rather than an index into the results.
    std::function<std::function<QWidget*(QWidget* parent)>(int index)> notice;
};

// A search field over a grid of results: typing re-ranks, Arrow Down or Enter moves into the
// grid, Enter or a click picks (to the clipboard, with a notice), Escape goes back to the field.
// Without a Control key held, a pick hides the window.
class PickerTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 10;

    explicit PickerTab(PickerKind kind, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    ResultGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void pick(int index);

    PickerKind kind_;
    QLineEdit* search_;
    ResultGrid* grid_;
    QString query_;
    Theme theme_;
    bool shownOnce_ = false;
};

} // namespace pickora
