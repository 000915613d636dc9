/*
 * Drives the root page with events from the fake window manager and checks what becomes of its
 * tabs. A hide event drops the tabs and their content, a show event builds them again from the tab
 * factories, and the selected index survives because it lives in the shared tabsIndex() and not in
 * the page. The old widgets go through deferred deletion, so the tests tell what ends at once,
 * such as the pointer from tabs(), from what ends only after flushDeletes().
 */
#include "screen_test.h"

#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/pages/root_page.h"
#include "ui/window_event_subscription.h"

namespace pickora::testing {
namespace {

class RootPageTest : public ScreenTest {};

TEST_F(RootPageTest, ShowsTheTitleBarAboveTheThreeTabs) {
    RootPage page;
    showActive(page);
    ASSERT_NE(page.tabs(), nullptr);
    EXPECT_TRUE(page.isWindowShown());
    EXPECT_EQ(page.topBar()->geometry().top(), 0);
    EXPECT_EQ(page.topBar()->height(), 20);
    EXPECT_EQ(page.topBar()->width(), page.width());
    // QRect::bottom() is top + height - 1, so a bar of height 20 at 0 gives 19 and tabs that start
    // at 20 pass.
    EXPECT_GE(page.tabs()->mapTo(&page, QPoint(0, 0)).y(), page.topBar()->geometry().bottom());
    ASSERT_EQ(page.tabs()->count(), 3);
    const QStringList tooltips = {QStringLiteral("Emoji"), QStringLiteral("GIFs"),
                                  QStringLiteral("Emoticons")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.tabs()->stripButton(i)->toolTip(), tooltips[i]);
}

TEST_F(RootPageTest, SubscribesWhileItLives) {
    tabsIndex().set(1); // a tab that does not listen itself
    {
        RootPage page;
        EXPECT_EQ(fake.windowManager.listeners().size(), 1);
    }
    EXPECT_TRUE(fake.windowManager.listeners().isEmpty());
}

TEST_F(RootPageTest, HideDiscardsTheTabsAndShowMakesThemAfreshOnTheSameTab) {
    RootPage page;
    showActive(page);
    tabsIndex().set(1);
    // A QPointer turns null when its object is destroyed, so these two tell a deleted widget from
    // one that is merely hidden or detached.
    const QPointer<VerticalTabs> oldTabs = page.tabs();
    const QPointer<QWidget> oldContent = page.tabs()->contentPanel()->content();

    fake.windowManager.emitEvent(QStringLiteral("hide"));
    EXPECT_FALSE(page.isWindowShown());
    EXPECT_EQ(page.tabs(), nullptr);
    // tabs() is null already, but the old widgets may still wait for their deferred deletion, so
    // the two isNull() checks need this flush first.
    flushDeletes();
    EXPECT_TRUE(oldTabs.isNull());
    EXPECT_TRUE(oldContent.isNull());
    EXPECT_EQ(tabsIndex().value(), 1);

    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_TRUE(page.isWindowShown());
    ASSERT_NE(page.tabs(), nullptr);
    EXPECT_TRUE(page.tabs()->isVisible());
    EXPECT_EQ(page.tabs()->selectedIndex(), 1);
    EXPECT_EQ(page.tabs()->contentPanel()->content()->objectName(), QStringLiteral("tab.GIFs"));
}

TEST_F(RootPageTest, RepeatedHideOrShowChangesNothingMore) {
    RootPage page;
    showActive(page);
    const QPointer<VerticalTabs> tabs = page.tabs();
    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_EQ(page.tabs(), tabs.data()) << "a show while shown keeps the tabs";

    fake.windowManager.emitEvent(QStringLiteral("hide"));
    // The second hide meets a page that has no tabs left.
    fake.windowManager.emitEvent(QStringLiteral("hide"));
    flushDeletes();
    EXPECT_EQ(page.tabs(), nullptr);
    fake.windowManager.emitEvent(QStringLiteral("show"));
    const QPointer<VerticalTabs> fresh = page.tabs();
    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_EQ(page.tabs(), fresh.data());
}

TEST_F(RootPageTest, OtherWindowEventsLeaveTheTabsAlone) {
    RootPage page;
    showActive(page);
    const QPointer<VerticalTabs> tabs = page.tabs();
    const QPointer<QWidget> content = page.tabs()->contentPanel()->content();
    // The empty name and the upper-case HIDE show that an event name has to match exactly.
    for (const char* name :
         {"close", "focus", "blur", "maximize", "unmaximize", "minimize", "restore", "resize", "resized",
          "move", "moved", "enter-full-screen", "leave-full-screen", "docked", "undocked", "", "HIDE"}) {
        SCOPED_TRACE(name);
        fake.windowManager.emitEvent(QLatin1String(name));
        flushDeletes();
        EXPECT_TRUE(page.isWindowShown());
        EXPECT_EQ(page.tabs(), tabs.data());
        EXPECT_EQ(page.tabs()->contentPanel()->content(), content.data());
    }
}

TEST_F(RootPageTest, ContentsComeFromTheTabFactories) {
    int made = 0;
    QList<TabSpec> tabs;
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        // The name is copied because the loop variable is gone when the factory runs; the counter
        // is shared by reference and outlives the page.
        tabs.append({{std::nullopt, name, name}, [name, &made] {
                         ++made;
                         auto* w = new QWidget;
                         w->setObjectName(name);
                         return w;
                     }});
    }
    RootPage page(tabs);
    showActive(page);
    // Two factories but one call: content is made for the selected tab alone.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page.tabs()->contentPanel()->content()->objectName(), QStringLiteral("a"));
    fake.windowManager.emitEvent(QStringLiteral("hide"));
    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_EQ(made, 2);
}

TEST_F(RootPageTest, DiscardedTabsHearNoFurtherWindowEvents) {
    // Tabs that, like the search tabs, take the focus back whenever the window gains it.
    QList<int> focuses(2, 0);
    QList<TabSpec> tabs;
    for (int i = 0; i < 2; ++i) {
        tabs.append({{std::nullopt, QString::number(i), QString::number(i)}, [i, &focuses] {
                         auto* w = new QWidget;
                         new WindowEventSubscription(w, {.onWindowFocus = [i, &focuses] { ++focuses[i]; }});
                         return w;
                     }});
    }
    RootPage page(tabs);
    showActive(page);
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(focuses, (QList<int>{1, 0}));

    // Leaving through a change of tab: the old tab is gone for events at once, its widget later.
    tabsIndex().set(1);
    // No flushDeletes() comes before this event, so the old tab's widget may still exist. A first
    // count of 2 would mean that it still listens.
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(focuses, (QList<int>{1, 1}));

    // Hidden: nothing hears the focus until the next show builds the tab again.
    fake.windowManager.emitEvent(QStringLiteral("hide"));
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(focuses, (QList<int>{1, 1}));
    fake.windowManager.emitEvent(QStringLiteral("show"));
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    // The rebuilt tab takes the second count from 1 to 2; if the discarded tab of the same index
    // still listened, it would be 3.
    EXPECT_EQ(focuses, (QList<int>{1, 2}));
    flushDeletes();
    EXPECT_EQ(fake.windowManager.listeners().size(), 2) << "the page and the one live tab";
}

} // namespace
} // namespace pickora::testing
