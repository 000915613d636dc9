/*
 * Drives WindowEventSubscription and CloseWindowAction against the fakes behind `fake` and checks
 * what reaches the callbacks, the call log and the window state. The subscription tests push
 * events by hand through emitEvent and compare what was heard, and in which order. The action
 * tests start a hide, directly or from a widget, and use the gate or an injected failure to decide
 * how it is answered.
 */
#include "screen_test.h"

#include "ui/close_window_action.h"
#include "ui/window_event_subscription.h"

namespace pickora::testing {
namespace {

class WindowListenersTest : public ScreenTest {};

TEST_F(WindowListenersTest, CallsOnWindowEventFirstThenOnWindowFocusForFocusOnly) {
    QObject owner;
    QStringList calls;
    new WindowEventSubscription(&owner,
                                {.onWindowEvent = [&](const QString& name) { calls << "event " + name; },
                                 .onWindowFocus = [&] { calls << QStringLiteral("focus"); }});
    // Eight events give nine entries, since "focus" alone adds a second one, from onWindowFocus,
    // right after its own.
    for (const char* name : {"focus", "blur", "show", "hide", "close", "resize", "minimize", "restore"}) {
        fake.windowManager.emitEvent(QLatin1String(name));
    }
    EXPECT_EQ(calls, (QStringList{"event focus", "focus", "event blur", "event show", "event hide",
                                  "event close", "event resize", "event minimize", "event restore"}));
}

TEST_F(WindowListenersTest, EitherCallbackMayBeLeftOut) {
    QObject owner;
    int focuses = 0;
    QStringList events;
    new WindowEventSubscription(&owner, {.onWindowFocus = [&] { ++focuses; }});
    new WindowEventSubscription(&owner, {.onWindowEvent = [&](const QString& name) { events << name; }});
    // With both callbacks missing, delivery still has to get past this subscription.
    new WindowEventSubscription(&owner, {});
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    fake.windowManager.emitEvent(QStringLiteral("blur"));
    EXPECT_EQ(focuses, 1);
    EXPECT_EQ(events, (QStringList{"focus", "blur"}));
}

TEST_F(WindowListenersTest, SubscribersHearEventsInOrderOfSubscription) {
    QObject first, second;
    QStringList calls;
    new WindowEventSubscription(&first,
                                {.onWindowEvent = [&](const QString& name) { calls << "1 " + name; }});
    new WindowEventSubscription(&second,
                                {.onWindowEvent = [&](const QString& name) { calls << "2 " + name; }});
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(calls, (QStringList{"1 focus", "2 focus"}));
}

TEST_F(WindowListenersTest, SubscriptionEndsWithItsOwner) {
    int calls = 0;
    {
        QObject owner;
        // No pointer is kept here: the end of the block destroys owner, which has to delete the
        // subscription and so take it off the listener list.
        new WindowEventSubscription(&owner, {.onWindowEvent = [&](const QString&) { ++calls; }});
        EXPECT_EQ(fake.windowManager.listeners().size(), 1);
    }
    EXPECT_TRUE(fake.windowManager.listeners().isEmpty());
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(calls, 0);
}

TEST_F(WindowListenersTest, OwnerDisposedByItsOwnEventHearsNoMore) {
    auto* owner = new QObject;
    int focuses = 0;
    // Deleting owner in onWindowEvent ends the subscription in the middle of its own delivery, so
    // the focus callback that would come next has to be skipped.
    new WindowEventSubscription(
        owner, {.onWindowEvent = [&](const QString&) { delete owner; }, .onWindowFocus = [&] { ++focuses; }});
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(focuses, 0);
    EXPECT_TRUE(fake.windowManager.listeners().isEmpty());
}

class CloseWindowActionTest : public ScreenTest {};

TEST_F(CloseWindowActionTest, CompletesWhenTheHideIsAnswered) {
    // The closed gate lets the hide be logged but not answered, so the window stays visible.
    // open() resumes the waiting call before it returns, which is why the task is ready straight
    // after it.
    fake.context.gate.close();
    QCoro::Task<> task = CloseWindowAction::hideWindow();
    EXPECT_EQ(fake.log.entries(), QStringList{QStringLiteral("windowManager.hide")});
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(fake.windowManager.visible);
    fake.context.gate.open();
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(fake.windowManager.visible);
}

TEST_F(CloseWindowActionTest, FailedHideLeavesTheWindowAndReportsNothing) {
    // The fake throws before it changes visible, and hideWindow has to swallow the exception, or
    // waitFor would rethrow it.
    fake.fail(QStringLiteral("windowManager.hide"));
    QCoro::Task<> task = CloseWindowAction::hideWindow();
    ASSERT_TRUE(task.isReady());
    EXPECT_NO_THROW(QCoro::waitFor(task));
    EXPECT_TRUE(fake.windowManager.visible);
}

TEST_F(CloseWindowActionTest, IsFoundFromAnyWidgetBeneathTheActions) {
    QWidget host;
    new CloseWindowAction(&host);
    // inner sits two levels below host, so find has to climb past a plain widget.
    QWidget* inner = new QWidget(new QWidget(&host));
    EXPECT_NE(CloseWindowAction::find(inner), nullptr);
    QWidget stranger;
    EXPECT_EQ(CloseWindowAction::find(&stranger), nullptr);
    EXPECT_FALSE(CloseWindowAction::raise(&stranger).has_value());
    ASSERT_TRUE(CloseWindowAction::raise(inner).has_value());
    // The one entry comes from inner; raising from stranger found no action and hid nothing.
    EXPECT_EQ(fake.log.count(QStringLiteral("windowManager.hide")), 1);
}

} // namespace
} // namespace pickora::testing
