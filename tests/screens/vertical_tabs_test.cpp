/*
 * Builds the main page inside a navigator and checks the tab strip and the content panel beside
 * it. The selected tab lives in `tabsIndex()`, which is shared state: a strip button writes it,
 * the tests write it directly, and the strip and the panel follow. A change replaces the panel's
 * content at once but animates the old widget out, so tests that look at settled geometry or
 * pixels call `finishTransition()` first. Deleted widgets are followed through QPointer after
 * `flushDeletes()`.
 */
#include "screen_test.h"

#include "ui/components/navigator.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/root_page.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QSignalSpy>

namespace pickora::testing {
namespace {

class VerticalTabsTest : public ScreenTest {
  protected:
    // The tab strip of the main page inside a navigator, as the root builds it.
    void SetUp() override {
        // The base fixture comes first, so that the fakes are in place when the page is built and
        // shown.
        ScreenTest::SetUp();
        page_ = new RootPage;
        navigator_ = std::make_unique<Navigator>(page_);
        showActive(*navigator_, QSize(500, 330));
    }
    void TearDown() override {
        // The page goes with its navigator, before the base fixture is taken down. `page_` is a
        // plain pointer that is never deleted here and must not be used after this.
        navigator_.reset();
        ScreenTest::TearDown();
    }
    VerticalTabs* tabs() const { return page_->tabs(); }
    // Names the incoming widget even while a transition is still running.
    QString contentName() const { return tabs()->contentPanel()->content()->objectName(); }

    std::unique_ptr<Navigator> navigator_;
    RootPage* page_ = nullptr;
};

// In the order of the tab indexes, so it can be indexed with the value of `tabsIndex()`.
const char* const kContentNames[] = {"tab.Emoji", "tab.GIFs", "tab.Emoticons"};

TEST_F(VerticalTabsTest, LaysOutTheColumnAndTheContentArea) {
    const QRect column = tabs()->column()->geometry();
    EXPECT_EQ(column.topLeft(), QPoint(5, 5));
    EXPECT_EQ(column.width(), 40);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The buttons are stacked without gaps; the third one starts at y 80.
        EXPECT_EQ(tabs()->stripButton(i)->geometry(), QRect(0, 40 * i, 40, 40));
    }
    const QRect settings = tabs()->settingsButton()->geometry();
    EXPECT_GE(settings.width(), 20);
    EXPECT_GE(settings.height(), 20);
    // `bottom()` and `right()` of a QRect name the last pixel inside it, hence the -1 here and
    // below. The column, 40 wide from x 5, ends at 44, and the panel starts at 45.
    EXPECT_EQ(settings.bottom(), column.height() - 1) << "the settings button sits at the foot";
    const QRect panel = tabs()->contentPanel()->geometry();
    EXPECT_EQ(panel.left(), column.right() + 1) << "the selected button joins the content area";
    EXPECT_EQ(panel.right(), tabs()->width() - 1 - 5);
    EXPECT_EQ(panel.top(), 5);
    EXPECT_EQ(panel.bottom(), tabs()->height() - 1 - 5);
}

TEST_F(VerticalTabsTest, StripButtonsSelectTheirTab) {
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(from).arg(to).toStdString());
            tabsIndex().set(from);
            // Settles the panel, so that the click starts from a finished state and not in the
            // middle of the slide to `from`.
            tabs()->contentPanel()->finishTransition();
            QTest::mouseClick(tabs()->stripButton(to), Qt::LeftButton);
            EXPECT_EQ(tabsIndex().value(), to);
            EXPECT_EQ(tabs()->selectedIndex(), to);
            EXPECT_EQ(contentName(), QLatin1String(kContentNames[to]));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(tabs()->stripButton(i)->isSelected(), i == to);
        }
    }
}

TEST_F(VerticalTabsTest, PressingTheSelectedButtonChangesNothing) {
    tabsIndex().set(2);
    tabs()->contentPanel()->finishTransition();
    const QPointer<QWidget> content = tabs()->contentPanel()->content();
    QSignalSpy changes(&tabsIndex(), &IntState::changed);
    QTest::mouseClick(tabs()->stripButton(2), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(tabs()->contentPanel()->content(), content.data());
    // A new slide would start with the content above the panel, so position 0,0 shows that none
    // was begun.
    EXPECT_EQ(content->pos(), QPoint(0, 0));
}

TEST_F(VerticalTabsTest, FollowsTabsIndexSetElsewhere) {
    // The tab-cycling shortcut: 1 -> 2 -> 0; then the strip still selects exactly what is pressed.
    tabsIndex().set(1);
    // The steps are (1 + 1) % 3 = 2 and then (2 + 1) % 3 = 0. The content is checked without
    // finishing the transition, as the panel already reports the new one.
    tabsIndex().set((tabsIndex().value() + 1) % 3);
    EXPECT_EQ(contentName(), QLatin1String("tab.Emoticons"));
    tabsIndex().set((tabsIndex().value() + 1) % 3);
    EXPECT_EQ(contentName(), QLatin1String("tab.Emoji"));
    QTest::mouseClick(tabs()->stripButton(1), Qt::LeftButton);
    EXPECT_EQ(tabsIndex().value(), 1);
    EXPECT_EQ(contentName(), QLatin1String("tab.GIFs"));
}

TEST_F(VerticalTabsTest, OutOfRangeIndexShowsANeighbouringTab) {
    // The index is clamped to the nearest tab: 3 and 99 show the last one, 2, and -1 shows the
    // first, 0.
    for (const int value : {3, 99, -1}) {
        SCOPED_TRACE(value);
        tabsIndex().set(value);
        ASSERT_NE(tabs()->contentPanel()->content(), nullptr);
        EXPECT_EQ(tabs()->selectedIndex(), value < 0 ? 0 : 2);
    }
}

TEST_F(VerticalTabsTest, FirstTabSquaresTheContentAreasTopLeftCorner) {
    // Index 0 comes again at the end to show that the corner turns square once more after having
    // been round.
    for (const int index : {0, 1, 2, 0}) {
        SCOPED_TRACE(index);
        tabsIndex().set(index);
        tabs()->contentPanel()->finishTransition();
        TabContentPanel* panel = tabs()->contentPanel();
        EXPECT_EQ(panel->isTopLeftSquare(), index == 0);
        // Drawn, not only flagged: the corner pixel is filled only when square.
        const QImage image = paintedImage(panel);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)) > 0, index == 0);
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "the other corners stay round";
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0);
        // A point inside the lower edge has to be painted; a panel that drew nothing would
        // otherwise pass the checks for round corners.
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() - 2)), 0);
    }
}

TEST_F(VerticalTabsTest, SelectedStripButtonIsRoundOnTheLeftAndSquareOnTheRight) {
    tabsIndex().set(1);
    tabs()->contentPanel()->finishTransition();
    const QImage selected = paintedImage(tabs()->stripButton(1));
    EXPECT_EQ(qAlpha(selected.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(selected.pixel(0, 39)), 0);
    // Pixel 39 is the last one of the 40 wide button, on the side that meets the content area.
    EXPECT_GT(qAlpha(selected.pixel(39, 0)), 0);
    EXPECT_GT(qAlpha(selected.pixel(39, 39)), 0);
    const QImage other = paintedImage(tabs()->stripButton(0));
    EXPECT_EQ(qAlpha(other.pixel(39, 0)), 0) << "unselected buttons have no background";
}

TEST_F(VerticalTabsTest, ContentChangesWithASlideAndFade) {
    const QPointer<QWidget> old = tabs()->contentPanel()->content();
    tabsIndex().set(1);
    TabContentPanel* panel = tabs()->contentPanel();
    const QPointer<QWidget> incoming = panel->content();
    ASSERT_NE(incoming, old);
    auto* group = panel->findChild<QParallelAnimationGroup*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->duration(), 150);

    // A widget without an effect is drawn at full strength, so it counts as 1.0.
    const auto opacity = [](QWidget* w) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    const int h = panel->height();
    // Driven by hand to fixed points of the transition, not by the clock.
    group->pause();
    group->setCurrentTime(0);
    // The incoming content starts one whole panel height above its place and slides down, while
    // the old one leaves upwards.
    EXPECT_EQ(incoming->y(), -h);
    EXPECT_DOUBLE_EQ(opacity(incoming), 0.0);
    EXPECT_EQ(old->y(), 0);
    EXPECT_DOUBLE_EQ(opacity(old), 1.0);
    // During the slide, clicks must not reach the content that is on its way out.
    EXPECT_TRUE(old->testAttribute(Qt::WA_TransparentForMouseEvents));

    group->setCurrentTime(75);
    // Halfway only ranges are checked, so the test does not depend on the easing curve.
    EXPECT_GT(incoming->y(), -h);
    EXPECT_LT(incoming->y(), 0);
    EXPECT_GT(opacity(incoming), 0.0);
    EXPECT_LT(opacity(incoming), 1.0);
    EXPECT_LT(old->y(), 0);
    EXPECT_GT(old->y(), -h);
    EXPECT_LT(opacity(old), 1.0);

    // Reaching the full duration ends the transition: the old widget is released and the opacity
    // effect is taken off the new one. `group` is not used after this.
    group->setCurrentTime(150);
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(incoming->pos(), QPoint(0, 0));
    EXPECT_EQ(incoming->graphicsEffect(), nullptr);
}

TEST_F(VerticalTabsTest, ChangeDuringATransitionEndsItAndStartsTheNext) {
    const QPointer<QWidget> first = tabs()->contentPanel()->content();
    tabsIndex().set(1);
    const QPointer<QWidget> second = tabs()->contentPanel()->content();
    tabsIndex().set(2);
    flushDeletes();
    // The first content is gone although its slide had no time to end by itself, so the second
    // change must have finished the first transition.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(contentName(), QLatin1String("tab.Emoticons"));
    tabs()->contentPanel()->finishTransition();
    flushDeletes();
    EXPECT_TRUE(second.isNull());
    // Exactly one child widget remains, so quick changes leave no old contents behind in the
    // panel.
    EXPECT_EQ(tabs()->contentPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(VerticalTabsTest, SettingsButtonPushesTheSettingsPage) {
    QTest::mouseClick(tabs()->settingsButton(), Qt::LeftButton);
    ASSERT_EQ(navigator_->count(), 2);
    EXPECT_EQ(navigator_->currentPage()->objectName(), QStringLiteral("settingsPage"));
    // Settings is a page on top of the stack and not a tab, so the selected tab stays the same for
    // the way back.
    EXPECT_EQ(tabsIndex().value(), 0);
}

TEST_F(VerticalTabsTest, HorizontalDragOnTheColumnMovesTheWindow) {
    struct Case {
        const char* where;
        QWidget* widget;
        QPoint from;
    };
    // The points are relative to each widget. The one in the column is at y 150, below the three
    // buttons, which end at 120.
    const Case cases[] = {
        {"free space of the column", tabs()->column(), QPoint(20, 150)},
        {"a strip button", tabs()->stripButton(2), QPoint(20, 20)},
        {"the settings button", tabs()->settingsButton(), QPoint(13, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fake.log.clear();
        drag(c.widget, c.from, 30, 0);
        EXPECT_EQ(fake.log.matching(QStringLiteral("windowManager.startDragging")).size(), 1);
        // The drag begins on a button in two of the cases, so its release must neither select tab
        // 2 nor push the settings page.
        EXPECT_EQ(tabsIndex().value(), 0) << "a drag is not a press";
        EXPECT_EQ(navigator_->count(), 1);

        // Cleared again, or the entry from the horizontal drag would be found after the vertical
        // one.
        fake.log.clear();
        drag(c.widget, c.from, 0, 30);
        EXPECT_TRUE(fake.log.matching(QStringLiteral("windowManager.startDragging")).isEmpty())
            << "a vertical drag does not move the window";
    }
}

} // namespace
} // namespace pickora::testing
