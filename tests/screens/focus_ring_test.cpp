#include "screen_test.h"

#include "fake_hot_key_service.h"
#include "ui/components/navigator.h"
#include "ui/pages/about_page.h"
#include "ui/pages/keyboard_shortcuts_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/settings_row.h"
#include "ui/pages/shortcut_picker_dialog.h"
#include "ui/pickora.h"
#include "ui/tabs/result_grid.h"
#include "ui/theme.h"

#include <QDir>
#include <QPainter>

#include <array>
#include <cstdlib>
#include <set>

namespace pickora::testing {
namespace {

// The whole window rendered as the screen shows it (what lies on top included), over black, in the
// screen's pixels: at 200 % a ring is judged by what a dense screen shows.
QImage shot(QWidget* window) {
    const qreal ratio = window->devicePixelRatioF();
    QImage image(window->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter painter(&image);
    window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Allows 6 steps per channel: an accent red of 100 accepts 94 to 106. Edge pixels blended strongly
// with the background do not count.
bool isAccent(QRgb pixel, const QColor& accent) {
    return std::abs(qRed(pixel) - accent.red()) <= 6 && std::abs(qGreen(pixel) - accent.green()) <= 6 &&
           std::abs(qBlue(pixel) - accent.blue()) <= 6;
}

// Accent pixels in the band along each side of a rectangle (in logical pixels), from 6 pixels
// inside (a ring that would fall outside the window lies within its control) to 4 outside: top,
// bottom, left, right.
std::array<int, 4> accentAround(const QImage& image, const QRect& logical, const QColor& accent) {
    const qreal ratio = image.devicePixelRatio();
    const QRect r(QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect());
    const int inside = int(6 * ratio), outside = int(4 * ratio);
    std::array<int, 4> sides{};
    const auto count = [&](int side, int x, int y) {
        if (image.rect().contains(x, y) && isAccent(image.pixel(x, y), accent)) ++sides[size_t(side)];
    };
    for (int d = -inside; d <= outside; ++d) {
        for (int x = r.left(); x <= r.right(); ++x) {
            count(0, x, r.top() - d);
            count(1, x, r.bottom() + d);
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            count(2, r.left() - d, y);
            count(3, r.right() + d, y);
        }
    }
    return sides;
}

class FocusRingTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The notifier below is built from this store, so the store has to be in place first.
        appStores().config = &fake.stores.store(QStringLiteral("pickora.config"));
        notifier = std::make_unique<ShortcutNotifier>(appStores().config);
        setShortcutNotifier(notifier.get());
        fake.startAtLogin.enabled = true;
    }
    // Undoes SetUp() in reverse. The widgets go first, while the notifier they may use still
    // exists; then the global pointer is cleared before its object is freed, so it never dangles.
    void TearDown() override {
        host.reset();
        setShortcutNotifier(nullptr);
        notifier.reset();
        ScreenTest::TearDown();
    }

    // Shows the page above an empty bottom page and answers the same pointer, so callers may cast
    // it back to the type they passed. Assigning `host` destroys the previous navigator; widgets
    // from an earlier call must not be used afterwards.
    QWidget* open(QWidget* page) {
        host = std::make_unique<Navigator>(new QWidget);
        Theme::dark(QColor::fromRgba(kFallbackAccentColor)).install(host.get());
        host->push(page);
        showActive(*host);
        return page;
    }

    // Moves the focus with Tab through every stop of the window once, from `start`; for each
    // control that is not a grid (its cells show the focus themselves) or a whole page, expects
    // the accent ring on all four sides, where there was none before. Answers the controls met.
    static QStringList expectRingsAlongTheTabChain(QWidget* window, QWidget* start,
                                                   const char* artifact = nullptr,
                                                   const QString& artifactOf = {}) {
        const QColor accent = Theme::forWidget(window).primary;
        start->setFocus(Qt::OtherFocusReason);
        QStringList met;
        std::set<QWidget*> seen;
        // Ends when nothing has the focus or when a widget comes round again: a chain A, B, C, A
        // stops at the second A. The limit of 40 ends the walk if neither happens.
        for (int step = 0; step < 40; ++step) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !seen.insert(focus).second) break;
            QWidget* control = focus;
            // An editable drop-down's field has the focus on the drop-down's behalf.
            if (control->parentWidget() && control->parentWidget()->inherits("QComboBox"))
                control = control->parentWidget();
            // What is exempt here is not photographed or named in the answer, but it still gets
            // the Tab key below, so the walk goes on past it.
            const bool ringed = !qobject_cast<ResultGrid*>(control) &&
                                !qobject_cast<ResultGrid*>(control->parentWidget()) &&
                                !control->objectName().endsWith(QLatin1String("Page")) && control != window;
            if (ringed) {
                // Controls without an object name are reported by class, which is why the tests
                // look for "QLineEdit" and "QPushButton".
                const QString name = control->objectName().isEmpty()
                                         ? QString::fromLatin1(control->metaObject()->className())
                                         : control->objectName();
                met << name;
                // Mapped to the window's coordinates, because the picture is of the whole window.
                const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
                const QImage focused = shot(window);
                const std::array<int, 4> with = accentAround(focused, r, accent);
                // If several controls share the name, as the dialog's two buttons do, the later
                // picture replaces the earlier one.
                if (artifact && name == artifactOf) {
                    EXPECT_TRUE(QDir().mkpath(QStringLiteral(PICKORA_ARTIFACTS_DIR)));
                    EXPECT_TRUE(
                        focused.save(QStringLiteral(PICKORA_ARTIFACTS_DIR "/") + QLatin1String(artifact)));
                }
                // Parks the focus on the window for the second picture, then returns it to the
                // widget that really had it, which for a drop-down is the inner field. Without
                // that the next Tab would not continue from here.
                window->setFocus(Qt::OtherFocusReason);
                const std::array<int, 4> without = accentAround(shot(window), r, accent);
                focus->setFocus(Qt::TabFocusReason);
                // Takes the difference, so accent that belongs to the control itself cancels out:
                // 40 pixels without the focus and 44 with it leave 4, which is enough. A side that
                // gains fewer than 3 fails.
                for (size_t side = 0; side < 4; ++side)
                    EXPECT_GE(with[side] - without[side], 3)
                        << name.toStdString() << " side " << side << " (top, bottom, left, right)";
            }
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return met;
    }

    std::unique_ptr<ShortcutNotifier> notifier;
    std::unique_ptr<Navigator> host;
    // Registers itself as the hot key channel when constructed and withdraws when destroyed, so
    // the channel is there before SetUp() and until after TearDown().
    FakeHotKeyService service;
};

// The close button fills its disc with the accent: its ring stands apart from it, below the title
// bar too; the switches and the rows show theirs as clearly.
TEST_F(FocusRingTest, EveryControlOfTheMainPageShowsTheAccentRing) {
    Pickora pickora;
    showActive(pickora);
    // Run again at 200 %: the rings are judged in the dense screen's own pixels.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_EQ(pickora.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    ASSERT_NE(pickora.focusWidget(), nullptr);
    const QStringList met = expectRingsAlongTheTabChain(
        &pickora, pickora.focusWidget(), "focus_ring_close_button.png", QStringLiteral("closeButton"));
    EXPECT_TRUE(met.contains(QStringLiteral("closeButton"))) << met.join(' ').toStdString();
    EXPECT_TRUE(met.contains(QStringLiteral("settingsButton"))) << met.join(' ').toStdString();
    EXPECT_TRUE(met.contains(QStringLiteral("QLineEdit"))) << met.join(' ').toStdString();
}

TEST_F(FocusRingTest, EveryControlOfTheSettingsPagesShowsTheAccentRing) {
    auto* settings = static_cast<SettingsPage*>(open(new SettingsPage));
    // The switch is not enabled at once. A disabled widget cannot take the focus, so the walk
    // would not start from it.
    ASSERT_TRUE(waitUntil([&] { return settings->startAtLoginSwitch()->isEnabled(); }));
    QStringList met =
        expectRingsAlongTheTabChain(host.get(), settings->startAtLoginSwitch(), "focus_ring_switch.png",
                                    QStringLiteral("launchAtStartupSwitch"));
    EXPECT_TRUE(met.contains(QStringLiteral("launchAtStartupSwitch"))) << met.join(' ').toStdString();
    EXPECT_TRUE(met.contains(QStringLiteral("aboutRow"))) << met.join(' ').toStdString();

    auto* shortcuts = static_cast<KeyboardShortcutsPage*>(open(new KeyboardShortcutsPage));
    ASSERT_FALSE(shortcuts->rows().isEmpty());
    met = expectRingsAlongTheTabChain(host.get(), shortcuts->rows().first());
    EXPECT_TRUE(met.contains(QStringLiteral("shortcutRow0"))) << met.join(' ').toStdString();

    const AboutLinks links{QStringLiteral("Ada Founder"),
                           QUrl(QStringLiteral("https://example.org/ada")),
                           QUrl(QStringLiteral("https://example.org/pickora")),
                           {},
                           {},
                           {},
                           {},
                           {}};
    QWidget* about = open(new AboutPage(links));
    met = expectRingsAlongTheTabChain(host.get(), about, "focus_ring_about_page.png",
                                      QStringLiteral("QScrollArea"));
    // filter() matches parts of names, and "Hyperlink" also contains "link", so such a control
    // counts twice. The sum shows that a link was met, not how many.
    EXPECT_GE(met.filter(QStringLiteral("Hyperlink")).size() + met.filter(QStringLiteral("link")).size(), 1)
        << met.join(' ').toStdString();
}

TEST_F(FocusRingTest, EveryControlOfTheShortcutDialogShowsTheAccentRing) {
    auto* shortcuts = static_cast<KeyboardShortcutsPage*>(open(new KeyboardShortcutsPage));
    ASSERT_FALSE(shortcuts->rows().isEmpty());
    QTest::keyClick(shortcuts->rows().first(), Qt::Key_Space);
    ShortcutPickerDialog* dialog = shortcuts->dialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog is a window of its own and has to be the active one before the application's
    // focus widget can lie within it.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible() && QApplication::focusWidget(); }));
    const QStringList met = expectRingsAlongTheTabChain(
        dialog, QApplication::focusWidget(), "focus_ring_dialog_ok.png", QStringLiteral("QPushButton"));
    EXPECT_TRUE(met.contains(QStringLiteral("triggerMenu"))) << met.join(' ').toStdString();
    EXPECT_TRUE(met.contains(QStringLiteral("Shift"))) << met.join(' ').toStdString();
    // Both buttons are unnamed and so appear by class; the count makes sure that Tab reached each
    // of them.
    EXPECT_EQ(met.count(QStringLiteral("QPushButton")), 2) << met.join(' ').toStdString();
    // Closes the dialog and runs its pending deletion while the page that opened it still exists;
    // TearDown() destroys that page with `host`.
    dialog->reject();
    flushDeletes();
}

} // namespace
} // namespace pickora::testing
