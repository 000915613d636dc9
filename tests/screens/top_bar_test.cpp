/*
 * Puts a top bar on real navigator pages and checks its geometry, its painted pixels and what
 * clicks and drags on it do. `pageWithTopBar` builds the page and hands back the bar; the
 * navigator shows it and decides whether there is a page to go back to. Effects on the window are
 * read from the fake log, those on the page stack from the navigator's count.
 */
#include "screen_test.h"

#include "ui/close_window_action.h"
#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/theme.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace pickora::testing {
namespace {

class TopBarTest : public ScreenTest {};

// Returns a page without a parent, which the callers pass straight on to a navigator, and stores
// the bar in `bar`. Zero margins let the bar span the full page width, and the stretch below keeps
// it at the top with its own height.
QWidget* pageWithTopBar(TopBar** bar) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    *bar = new TopBar(page);
    layout->addWidget(*bar);
    layout->addStretch(1);
    return page;
}

TEST_F(TopBarTest, LaysOutTheHandleAndTheButtons) {
    TopBar* bar = nullptr;
    Navigator navigator(pageWithTopBar(&bar));
    showActive(navigator, QSize(400, 200));
    EXPECT_EQ(bar->height(), 20);
    EXPECT_EQ(bar->width(), 400);
    EXPECT_FALSE(bar->backButton()->isVisible());
    ASSERT_TRUE(bar->closeButton()->isVisible());
    EXPECT_EQ(bar->closeButton()->geometry(), QRect(400 - 5 - 14, 5, 14, 14));

    // The handle: 70 by 5 in the middle, in the secondary colour with round ends.
    const QImage image = paintedImage(bar);
    // Centred in 400 by 20, the handle covers x 165 to 234. So 168 is inside, 163 is outside, row
    // 5 is above it, and the corner at 165 is only partly covered because of the rounding.
    EXPECT_EQ(image.pixel(200, 10), Theme::forWidget(bar).secondary.rgba());
    EXPECT_EQ(qAlpha(image.pixel(200 - 35 + 3, 10)), 255);
    EXPECT_EQ(qAlpha(image.pixel(200 - 35 - 2, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(200, 5)), 0) << "transparent around the handle";
    EXPECT_LT(qAlpha(image.pixel(200 - 35, 8)), 255) << "round ends";
}

// The icons are drawn at 14, the button's own size: the cross spans 7 of them (its 24-unit box
// leaves a rim of 6 units on each side).
TEST_F(TopBarTest, IconsAreDrawnAtFourteen) {
    TopBar* bar = nullptr;
    Navigator navigator(pageWithTopBar(&bar));
    showActive(navigator, QSize(400, 200));
    QAbstractButton* close = bar->closeButton();
    const QImage image = paintedImage(close);
    const QColor glyph = Theme::forWidget(bar).onPrimary, fill = Theme::forWidget(bar).primary;
    // The sum of the channel differences. An antialiased pixel that mixes both colours counts for
    // the one it is nearer to.
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 255 && distance(pixel, glyph) < distance(pixel, fill)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // The cross is 12 of 24 units wide, so 14 * 12 / 24 = 7 pixels; 6 are enough, as a blended end
    // may fall to the fill colour. With no glyph pixel at all the sum is negative (-1 - 14 + 1 for
    // a width of 14) and the check fails.
    EXPECT_GE(right - left + 1, 6);
}

TEST_F(TopBarTest, BackButtonOnlyOnPagesAboveTheFirst) {
    TopBar* first = nullptr;
    TopBar* second = nullptr;
    Navigator navigator(pageWithTopBar(&first));
    showActive(navigator, QSize(400, 200));
    navigator.push(pageWithTopBar(&second));
    EXPECT_TRUE(second->backButton()->isVisible());
    EXPECT_EQ(second->backButton()->geometry(), QRect(5, 5, 14, 14));

    QTest::mouseClick(second->backButton(), Qt::LeftButton);
    // Deferred deletions run here, so `second` is not used after the click.
    flushDeletes();
    EXPECT_EQ(navigator.count(), 1);
    EXPECT_FALSE(first->backButton()->isVisible());
}

TEST_F(TopBarTest, CloseButtonRunsTheCloseActionOfTheNavigator) {
    TopBar* bar = nullptr;
    Navigator navigator(pageWithTopBar(&bar));
    showActive(navigator, QSize(400, 200));
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(fake.log.matching(QStringLiteral("windowManager.hide")).size(), 1);
    // Closing hides the window and leaves the page stack as it was.
    EXPECT_EQ(navigator.count(), 1);
}

TEST_F(TopBarTest, HorizontalDragOnTheBarMovesTheWindow) {
    TopBar* bar = nullptr;
    Navigator navigator(pageWithTopBar(&bar));
    showActive(navigator, QSize(400, 200));
    struct Case {
        QPoint from;
        int dx, dy;
        int drags;
    };
    const Case cases[] = {
        {{200, 10}, 40, 0, 1}, // on the handle
        {{60, 10}, -40, 3, 1}, // beside it, to the left
        {{60, 10}, 1, 0, 0},   // a jitter is no drag
        {{60, 10}, 0, 8, 0},   // straight down
    };
    for (const Case& c : cases) {
        // Each case counts only its own calls, so the log must be empty before the drag.
        fake.log.clear();
        drag(bar, c.from, c.dx, c.dy);
        EXPECT_EQ(fake.log.matching(QStringLiteral("windowManager.startDragging")).size(), c.drags)
            << c.dx << "," << c.dy;
    }
}

} // namespace
} // namespace pickora::testing
