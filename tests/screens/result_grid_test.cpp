#include "screen_test.h"

#include "ui/tabs/result_grid.h"

#include <QScrollBar>
#include <QStringListModel>

#include <vector>

namespace pickora::testing {
namespace {

// Records the cells painted and what the grid told about the cells near the view.
class RecordingPainter : public CellPainter {
  public:
    struct Near {
        int first, last, firstVisible, lastVisible;
    };
    mutable std::vector<int> painted;
    mutable std::vector<Near> told;

    void paintCell(QPainter&, const QRectF&, int row, bool) const override { painted.push_back(row); }
    void prefetch(int first, int last, int firstVisible, int lastVisible) const override {
        told.push_back({first, last, firstVisible, lastVisible});
    }
};

using ResultGridTest = ScreenTest;

// Before each paint the grid names the cells in view (those it then paints) and a page of cells
// either side, cut at the ends of the rows.
TEST_F(ResultGridTest, TellsThePainterTheCellsInViewAndAPageEitherSide) {
    QStringList rows;
    for (int i = 0; i < 500; ++i)
        rows << QString::number(i);
    QStringListModel model(rows);
    RecordingPainter painter;
    ResultGrid grid(40, &model, &painter);
    showActive(grid, {250, 200});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QScrollBar* bar = grid.verticalScrollBar();
    for (int value : {0, bar->maximum() / 2, bar->maximum()}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        painter.painted.clear();
        painter.told.clear();
        grid.viewport()->repaint();
        ASSERT_EQ(painter.told.size(), 1u);
        ASSERT_FALSE(painter.painted.empty());
        const auto near = painter.told.front();
        EXPECT_EQ(near.firstVisible, painter.painted.front());
        EXPECT_EQ(near.lastVisible, painter.painted.back());
        const int page =
            (near.lastVisible - near.firstVisible + 1 + grid.columns() - 1) / grid.columns() * grid.columns();
        EXPECT_EQ(near.first, std::max(0, near.firstVisible - page));
        EXPECT_EQ(near.last, std::min(499, near.lastVisible + page));
    }
    EXPECT_EQ(painter.told.front().last, 499);
}

} // namespace
} // namespace pickora::testing
