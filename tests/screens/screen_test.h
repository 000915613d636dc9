#pragma once

#include "fake_platform.h"
#include "ui/pick_settings.h"
#include "ui/shared_state.h"
#include "ui/shortcut_notifier.h"
#include "ui/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace pickora::testing {

// Fresh fakes and fresh shared state for every test; widgets made by a test go before the fakes.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No store, shortcut table or picking settings are left over from an earlier case.
        appStores() = {};
        setShortcutNotifier(nullptr);
        setPickSettings(nullptr);
        tabsIndex().set(0);
        setAccentColor(QColor::fromRgba(kFallbackAccentColor));
        fake.windowManager.visible = true;
        fake.windowManager.focused = true;
    }
    void TearDown() override {
        flushDeletes();
        setShortcutNotifier(nullptr);
        setPickSettings(nullptr);
        appStores() = {};
    }

    // Runs the deletions that widgets put off until control returns to the event loop.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Runs the event loop until `done` holds or `ms` milliseconds have passed; whether it holds.
    template <class F> static bool waitUntil(F done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Shows a top-level widget as the active window, so that focus and keys behave as on a desktop.
    static void showActive(QWidget& window, QSize size = {520, 370}) {
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
    }

    // What the widget and its children paint themselves, on a transparent ground.
    static QImage paintedImage(QWidget* widget) {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // A horizontal drag with the left button from `from` by `dx`, `dy`.
    static void drag(QWidget* widget, QPoint from, int dx, int dy) {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(widget, from + QPoint(dx / 2, dy / 2));
        QTest::mouseMove(widget, from + QPoint(dx, dy));
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, dy));
    }

    FakePlatform fake;
};

} // namespace pickora::testing
