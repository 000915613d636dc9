#pragma once

#include "core/ranking.h"
#include "ui/tabs/picker_tab.h"

#include <vector>

namespace pickora {

using EmoticonResults = RankedTableModel<EmoticonEntry>;

// The emoticon tab: the built-in emoticon table ranked against the search, each emoticon drawn
// as one line of text shrunk to fit its cell.
class EmoticonTab : public PickerTab {
    Q_OBJECT
  public:
    static constexpr int kMaxCellExtent = 60;
    static constexpr int kLargestFontSize = 20;
    static constexpr int kSmallestFontSize = 5;

    explicit EmoticonTab(QWidget* parent = nullptr);
    const std::vector<EmoticonEntry>& results() const { return results_->rows(); }

    // The largest font size from 20 down to 5 at which the text fits the width on one line; 5
    // when none does.
    static int fittingFontSize(const QString& text, qreal width);

  protected:
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    std::function<QWidget*(QWidget* parent)> noticeFor(int row) const override;
    void paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    std::function<QWidget*(QWidget* parent)> noticeForRecent(int row) const override;
    QString tooltip(int row, const QString& text) const override;
    QString recentTooltip(int row, const QString& text) const override;

  private:
    static QString tooltipOf(const EmoticonEntry& entry);
    EmoticonTab(EmoticonResults* results, EmoticonResults* recent, QWidget* parent);
    void paintEntry(QPainter& painter, const QRectF& cell, const EmoticonEntry& entry,
                    bool highlighted) const;
    static std::function<QWidget*(QWidget* parent)> noticeForEntry(const EmoticonEntry& entry);

    EmoticonResults* results_;
    EmoticonResults* recent_;
};

} // namespace pickora
