#include "common/linux/x11.h"
#include "support/coro.h"
#include "window_manager/qt/qt_window_manager.h"
#include "window_sizing/qt/qt_window_sizing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;

namespace {

// Writes "<name>:<event>" into a shared log.
class Recorder : public WindowListener {
  public:
    Recorder(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}
    void onWindowEvent(const QString& event) override {
        log_ << name_ + QLatin1Char(':') + event;
        if (onEvent) onEvent(event);
    }
    std::function<void(const QString&)> onEvent;

  private:
    QString name_;
    QStringList& log_;
};

// The events of one listener, in order.
QStringList eventsOf(const QStringList& log, const QString& name) {
    QStringList events;
    for (const QString& entry : log)
        if (entry.startsWith(name + QLatin1Char(':'))) events << entry.mid(name.size() + 1);
    return events;
}

// Every event that reached "a" reached "b" right after it.
void expectPairedInOrder(const QStringList& log) {
    QStringList pending;
    for (const QString& entry : log) {
        if (entry.startsWith(QLatin1String("a:"))) {
            EXPECT_TRUE(pending.isEmpty()) << "b missed " << pending.join(',').toStdString();
            pending = {entry.mid(2)};
        } else if (entry.startsWith(QLatin1String("b:"))) {
            ASSERT_EQ(pending, QStringList{entry.mid(2)})
                << "b heard an event before a: " << entry.toStdString();
            pending.clear();
        }
    }
    EXPECT_TRUE(pending.isEmpty());
}

class WindowManagerX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x11::available()) << "these tests need an X server (run them under xvfb-run)";
        host_ = std::make_unique<QWidget>();
        host_->resize(640, 400);
        host_->move(100, 80);
        manager_ = std::make_unique<QtWindowManager>(host_.get());
    }
    void TearDown() override {
        manager_.reset();
        host_.reset();
    }
    // Shows the window through the manager and waits for the X server to give it the focus.
    void showAndWaitActive() {
        await(manager_->show());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }
    QRect bounds() { return await(manager_->getBounds()).toRect(); }

    std::unique_ptr<QWidget> host_;
    std::unique_ptr<QtWindowManager> manager_;
};

} // namespace

TEST_F(WindowManagerX11Test, EventsReachListenersInSubscriptionOrderUntilRemoved) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log), b(QStringLiteral("b"), log);
    manager_->addListener(&a);
    manager_->addListener(&b);
    manager_->addListener(&a); // a second subscription of the same listener changes nothing

    showAndWaitActive();
    await(manager_->setSize(QSizeF(500, 350)));
    await(manager_->setPosition(QPointF(150, 90)));
    expectPairedInOrder(log);
    const QStringList heard = eventsOf(log, QStringLiteral("a"));
    for (const char* name : {"show", "focus", "resize", "resized", "move", "moved"})
        EXPECT_TRUE(heard.contains(QLatin1String(name))) << name << " in " << heard.join(',').toStdString();
    EXPECT_LT(heard.indexOf(QStringLiteral("show")), heard.indexOf(QStringLiteral("focus")));

    log.clear();
    manager_->removeListener(&b);
    manager_->removeListener(&b); // removing twice is harmless
    await(manager_->hide());
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("hide")));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("b")).isEmpty());

    log.clear();
    manager_->removeListener(&a);
    showAndWaitActive();
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(WindowManagerX11Test, BlurWhenAnotherWindowTakesTheFocusAndFocusWhenItComesBack) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log);
    manager_->addListener(&a);
    showAndWaitActive();
    EXPECT_TRUE(await(manager_->isFocused()));

    QWidget other;
    other.setGeometry(900, 500, 200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("blur")); }));
    EXPECT_FALSE(await(manager_->isFocused()));
    EXPECT_TRUE(await(manager_->isVisible())); // losing the focus hides nothing

    log.clear();
    await(manager_->focus());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    EXPECT_TRUE(await(manager_->isFocused()));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("focus")));
}

TEST_F(WindowManagerX11Test, ListenerChangesDuringAnEventAndFailingListeners) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log), b(QStringLiteral("b"), log), c(QStringLiteral("c"), log);
    a.onEvent = [&](const QString& event) {
        if (event == QLatin1String("hide")) {
            manager_->removeListener(&b); // b is disposed by a: it must hear nothing more
            manager_->addListener(&c);    // c hears from the next event on
        }
    };
    c.onEvent = [](const QString&) { throw std::runtime_error("listener failure"); };
    manager_->addListener(&a);
    manager_->addListener(&b);
    await(manager_->show());
    log.clear();
    await(manager_->hide());
    EXPECT_EQ(log, QStringList{QStringLiteral("a:hide")});

    log.clear();
    ::testing::internal::CaptureStderr();
    await(manager_->show());
    const QString report = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("show")));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("c")).contains(QStringLiteral("show")));
    EXPECT_TRUE(report.contains(QStringLiteral("listener failure")));
}

TEST_F(WindowManagerX11Test, FollowsTheViewIntoTheHostWindow) {
    // The plug-ins are registered before the engine's view is put into the host window.
    auto* view = new QWidget;
    QtWindowManager manager(view);
    QtWindowSizing sizing(view);
    QStringList log;
    Recorder a(QStringLiteral("a"), log);
    manager.addListener(&a);

    QWidget host;
    host.setGeometry(200, 200, 600, 420);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(view);
    EXPECT_EQ(manager.window(), &host);

    await(manager.show());
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("show")));
    sizing.setMaximumSize(500, 300);
    EXPECT_EQ(host.size(), QSize(500, 300));
    EXPECT_EQ(await(manager.getSize()), QSizeF(500, 300));

    log.clear();
    view->resize(10, 10); // the view's own events are not the window's
    await(manager.hide());
    EXPECT_EQ(eventsOf(log, QStringLiteral("a")), QStringList{QStringLiteral("hide")});
}

TEST_F(WindowManagerX11Test, ShowHideAndVisibility) {
    EXPECT_FALSE(await(manager_->isVisible()));
    EXPECT_FALSE(await(manager_->isFocused()));
    showAndWaitActive();
    EXPECT_TRUE(await(manager_->isVisible()));
    EXPECT_TRUE(await(manager_->isFocused()));
    await(manager_->show()); // showing a shown window changes nothing
    EXPECT_TRUE(await(manager_->isVisible()));
    await(manager_->hide());
    EXPECT_FALSE(await(manager_->isVisible()));
    EXPECT_FALSE(host_->isVisible());
    await(manager_->hide());
    EXPECT_FALSE(await(manager_->isVisible()));
}

TEST_F(WindowManagerX11Test, ShowRestoresAMinimisedWindow) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log);
    manager_->addListener(&a);
    host_->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(await(manager_->isMinimized()));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("minimize")));

    await(manager_->show());
    EXPECT_FALSE(await(manager_->isMinimized()));
    EXPECT_TRUE(await(manager_->isVisible()));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("restore")));

    host_->setWindowState(Qt::WindowMinimized);
    await(manager_->restore());
    EXPECT_FALSE(await(manager_->isMinimized()));
}

TEST_F(WindowManagerX11Test, SetSizeKeepsThePosition) {
    showAndWaitActive();
    await(manager_->setPosition(QPointF(210.4, 150.6)));
    EXPECT_EQ(bounds().topLeft(), QPoint(210, 151));
    await(manager_->setSize(QSizeF(500.0, 350.0)));
    EXPECT_EQ(bounds(), QRect(210, 151, 500, 350));
    EXPECT_EQ(await(manager_->getSize()), QSizeF(500, 350));

    await(manager_->setBounds(QRectF(30, 40, 450, 320)));
    EXPECT_EQ(bounds(), QRect(30, 40, 450, 320));
}

TEST_F(WindowManagerX11Test, SizeLimitsClampTheCurrentAndLaterSizes) {
    host_->resize(1280, 720);
    await(manager_->setMinimumSize(QSizeF(400, 300)));
    await(manager_->setMaximumSize(QSizeF(720, 480)));
    EXPECT_EQ(host_->size(), QSize(720, 480));
    showAndWaitActive();

    const struct {
        QSizeF asked;
        QSize got;
    } cases[] = {
        {{100, 100}, {400, 300}},
        {{5000, 5000}, {720, 480}},
        {{500, 350}, {500, 350}},
        {{300, 470}, {400, 470}},
    };
    for (const auto& c : cases) {
        await(manager_->setSize(c.asked));
        EXPECT_EQ(await(manager_->getSize()).toSize(), c.got) << c.asked.width() << "x" << c.asked.height();
    }

    // Requests that are not sizes change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    await(manager_->setMinimumSize(QSizeF(-1, 10)));
    await(manager_->setMaximumSize(QSizeF(nan, 10)));
    await(manager_->setSize(QSizeF(nan, nan)));
    await(manager_->setPosition(QPointF(nan, 0)));
    await(manager_->setBounds(QRectF(0, 0, -5, 10)));
    EXPECT_EQ(host_->minimumSize(), QSize(400, 300));
    EXPECT_EQ(host_->maximumSize(), QSize(720, 480));
    EXPECT_EQ(host_->size(), QSize(400, 470));
}

TEST_F(WindowManagerX11Test, WindowSizingActsOnTheSameWindow) {
    QtWindowSizing sizing(host_.get());
    host_->resize(1280, 720);
    sizing.setMinimumSize(400, 300);
    sizing.setMaximumSize(720, 480);
    EXPECT_EQ(host_->size(), QSize(720, 480));
    host_->resize(10, 10);
    EXPECT_EQ(host_->size(), QSize(400, 300));

    // A minimum above the maximum moves the maximum up with it, and the other way round.
    sizing.setMinimumSize(800, 600);
    EXPECT_EQ(host_->minimumSize(), QSize(800, 600));
    EXPECT_EQ(host_->maximumSize(), QSize(800, 600));
    sizing.setMaximumSize(200, 100);
    EXPECT_EQ(host_->minimumSize(), QSize(200, 100));
    EXPECT_EQ(host_->maximumSize(), QSize(200, 100));
    sizing.setMaximumSize(std::numeric_limits<double>::infinity(), 1e300);
    EXPECT_EQ(host_->maximumSize(), QSize(200, 100));
}

TEST_F(WindowManagerX11Test, FramelessKeepsTheWindowWhereAndAsItWas) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log);
    manager_->addListener(&a);

    await(manager_->setAsFrameless()); // while hidden: stays hidden
    EXPECT_TRUE(host_->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(host_->isVisible());

    await(manager_->setTitleBarStyle(TitleBarStyle::normal, true));
    EXPECT_FALSE(host_->windowFlags().testFlag(Qt::FramelessWindowHint));
    showAndWaitActive();
    await(manager_->setPosition(QPointF(120, 130)));
    const QRect before = bounds();
    log.clear();
    await(manager_->setTitleBarStyle(TitleBarStyle::hidden, true));
    EXPECT_TRUE(host_->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(host_->isVisible());
    EXPECT_EQ(bounds(), before);
    await(manager_->setAsFrameless()); // already frameless
    EXPECT_TRUE(host_->isVisible());
    const QStringList heard = eventsOf(log, QStringLiteral("a"));
    EXPECT_FALSE(heard.contains(QStringLiteral("hide"))) << heard.join(',').toStdString();
    EXPECT_FALSE(heard.contains(QStringLiteral("show"))) << heard.join(',').toStdString();
}

TEST_F(WindowManagerX11Test, TransparentBackgroundGivesTheNativeWindowAnAlphaChannel) {
    const struct {
        const char* when;
        bool shownBefore;
    } cases[] = {{"set before the window exists", false}, {"set on a shown window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 400, 300);
        QtWindowManager manager(host.get());
        QStringList log;
        Recorder a(QStringLiteral("a"), log);
        manager.addListener(&a);
        if (c.shownBefore) {
            await(manager.show());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
            EXPECT_EQ(x11::windowDepth(host->winId()), 24);
        }
        await(manager.setBackgroundColor(QColor(0, 0, 0, 0)));
        EXPECT_TRUE(host->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(host->isVisible(), c.shownBefore);
        await(manager.show());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        EXPECT_EQ(x11::windowDepth(host->winId()), 32);
        EXPECT_EQ(host->geometry(), QRect(100, 100, 400, 300));
        EXPECT_EQ(eventsOf(log, QStringLiteral("a")).count(QStringLiteral("show")), 1);
        EXPECT_FALSE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("hide")));

        // Back to opaque: a window without an alpha channel.
        await(manager.setBackgroundColor(QColor(0x21, 0x21, 0x21)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        EXPECT_EQ(x11::windowDepth(host->winId()), 24);
        EXPECT_TRUE(host->isVisible());
    }
}

TEST_F(WindowManagerX11Test, VerticalMaximiseFillsTheWorkAreaHeightKeepingXAndWidth) {
    QStringList log;
    Recorder a(QStringLiteral("a"), log);
    manager_->addListener(&a);
    await(manager_->setAsFrameless());
    showAndWaitActive();
    await(manager_->setBounds(QRectF(100, 50, 600, 300)));
    const QRect area = host_->screen()->availableGeometry();

    await(manager_->maximize(true));
    EXPECT_EQ(bounds(), QRect(100, area.top(), 600, area.height()));
    EXPECT_TRUE(await(manager_->isMaximized()));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("maximize")));

    await(manager_->unmaximize());
    EXPECT_EQ(bounds(), QRect(100, 50, 600, 300));
    EXPECT_FALSE(await(manager_->isMaximized()));
    EXPECT_TRUE(eventsOf(log, QStringLiteral("a")).contains(QStringLiteral("unmaximize")));

    // With a maximum height the window grows as far as it may.
    await(manager_->setMaximumSize(QSizeF(720, 480)));
    await(manager_->maximize(true));
    EXPECT_EQ(bounds(), QRect(100, area.top(), 600, 480));
    // A size change of the user's ends the vertical maximising.
    await(manager_->setSize(QSizeF(500, 400)));
    EXPECT_FALSE(await(manager_->isMaximized()));
}

TEST_F(WindowManagerX11Test, TitleIsShownLiterally) {
    for (const char* title : {"Pickora", "a [*] b", ""}) {
        await(manager_->setTitle(QString::fromUtf8(title)));
        ASSERT_TRUE(host_->windowHandle() || !host_->testAttribute(Qt::WA_WState_Created));
        host_->winId(); // make the native window, which carries the shown title
        EXPECT_EQ(host_->windowHandle()->title(), QString::fromUtf8(title));
    }
}

TEST_F(WindowManagerX11Test, RequestsThatNeedNoPointerOrWindowAreHarmless) {
    await(manager_->ensureInitialized());
    await(manager_->waitUntilReadyToShow());
    await(manager_->setSkipTaskbar(true));
    EXPECT_TRUE(manager_->skipsTaskbar());
    showAndWaitActive();
    await(manager_->setSkipTaskbar(false));
    EXPECT_FALSE(manager_->skipsTaskbar());
    // No mouse button is down: the window system has no drag to take over.
    await(manager_->startDragging());
    for (const ResizeEdge edge : {ResizeEdge::top, ResizeEdge::bottomRight, ResizeEdge::left})
        await(manager_->startResizing(edge));
    EXPECT_TRUE(await(manager_->isVisible()));

    await(manager_->setFullScreen(true));
    EXPECT_TRUE(await(manager_->isFullScreen()));
    await(manager_->startDragging()); // ignored in full screen
    await(manager_->setFullScreen(false));
    EXPECT_FALSE(await(manager_->isFullScreen()));

    // Once the window is gone every request is a no-op.
    host_.reset();
    EXPECT_FALSE(await(manager_->isVisible()));
    EXPECT_FALSE(await(manager_->isFocused()));
    await(manager_->show());
    await(manager_->setSize(QSizeF(10, 10)));
    EXPECT_EQ(await(manager_->getSize()), QSizeF());
}
