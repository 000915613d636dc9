/*
 * Runs the whole start-up coroutine against the fake platform objects of the `fake` fixture member
 * and checks which calls reached its log, in which order and with which values. A test sets up the
 * fakes, calls `start()`, then compares log positions found with `at()` or reads the state that
 * start-up left behind. Errors come back by two ways: what the coroutine throws lands in `threw`,
 * what it reports through its handler lands in `failures`. The log grows from run to run, so a
 * test that starts several times and looks at the log clears it before each run.
 */
#include "screen_test.h"
#include "ui/startup.h"

#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

namespace pickora::testing {
namespace {

class StartupTest : public ScreenTest {
  protected:
    // Runs the whole start-up; true when it reached the root object.
    bool start(QStringList arguments = {}) {
        bool rootStarted = false;
        // Only `threw` is reset for each run; `failures` keeps the messages of earlier runs in the
        // same test.
        threw.reset();
        // The captures live in the lambda object, not in the coroutine's frame, so `run` has to
        // outlive the task. Declaring it before `task` ensures that, as locals are destroyed in
        // reverse order.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await startUp(
                    arguments, [&] { rootStarted = true; }, [&](const QString& m) { failures << m; });
            } catch (const std::exception& e) {
                threw = QString::fromUtf8(e.what());
            }
        };
        auto task = run();
        // Bounded, so that a step that never answers fails the test instead of hanging it.
        QElapsedTimer clock;
        clock.start();
        while (!task.isReady() && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        // A fatal ASSERT cannot be used in a function that returns a value, so a timeout is
        // recorded here and the run goes on. The log is printed because its last entry shows how
        // far start-up came.
        EXPECT_TRUE(task.isReady()) << fake.log.entries().join('\n').toStdString();
        // One more turn of the event loop, so that events still queued when the task became ready
        // are handled before the caller reads the log.
        QCoreApplication::processEvents();
        return rootStarted;
    }

    // The position of the first log entry that starts with `prefix`, -1 when there is none.
    int at(const QString& prefix) const {
        // Compares prefixes, so a bare call name matches whatever its arguments are. Of repeated
        // calls only the first is found.
        const auto& entries = fake.log.entries();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].startsWith(prefix)) return i;
        return -1;
    }

    QStringList failures;
    std::optional<QString> threw; // what the last start-up threw
};

TEST_F(StartupTest, StepsRunInOrderWithTheirValues) {
    fake.windowManager.bounds = QRectF(10, 10, 720, 480);
    ASSERT_TRUE(start());
    const QStringList ordered = {
        "windowManager.ensureInitialized",
        "systemTheme.accentColor",
        "windowSizing.setMinimumSize 400x300",
        "windowSizing.setMaximumSize 720x480",
        "packageInfo.packageInfo",
        "startAtLogin.setup pickora " + QCoreApplication::applicationFilePath() + " --headless",
        "startAtLogin.enable",
        "windowManager.waitUntilReadyToShow",
        "windowManager.isFullScreen",
        "windowManager.isMaximized",
        "windowManager.isMinimized",
        "windowManager.getSize",
        "screens.primaryDisplay",
        "screens.allDisplays",
        "screens.cursorScreenPoint",
        "windowManager.setPosition 600,280", // centred in the 1920x1040 work area
        "windowManager.setMinimumSize 400x300",
        "windowManager.setMaximumSize 720x480",
        "windowManager.setBackgroundColor #00000000",
        "windowManager.setSkipTaskbar false",
        "windowManager.setTitle Pickora",
        "windowManager.setTitleBarStyle hidden true",
        "appSupport.directory",
        "stores.init /home/user/.local/share/pickora",
        "stores.open pickora.cache.queries lazy",
        "stores.open pickora.cache.infinite_queries lazy",
        "stores.open pickora.config whole",
    };
    int previous = -1;
    // A missing step gives -1, which is never greater than `previous`, so it fails like a
    // misplaced one. Taking the maximum keeps the mark where it was: with `previous` at 7 and a
    // step missing, the next one is still compared with 7.
    for (const auto& step : ordered) {
        const int position = at(step);
        EXPECT_GT(position, previous) << step.toStdString() << "\n"
                                      << fake.log.entries().join('\n').toStdString();
        previous = std::max(previous, position);
    }
    // The ready callback: saved size read, frameless, shown and focused.
    EXPECT_GT(at("preferences.get window_size"), at("windowManager.setTitleBarStyle"));
    EXPECT_GT(at("windowManager.setAsFrameless"), at("preferences.get window_size"));
    EXPECT_GT(at("windowManager.show"), at("windowManager.setAsFrameless"));
    EXPECT_GT(at("windowManager.focus"), at("windowManager.show"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(StartupTest, AccentColourFromTheSystemOrBlue) {
    fake.systemTheme.accent = QColor(0x12, 0x34, 0x56);
    ASSERT_TRUE(start());
    EXPECT_EQ(accentColor(), QColor(0x12, 0x34, 0x56));

    fake.systemTheme.accent.reset();
    // Red stands in between the two runs, so the blue can only have been set by the second start
    // and is not a leftover.
    setAccentColor(Qt::red);
    ASSERT_TRUE(start());
    EXPECT_EQ(accentColor(), QColor(0x21, 0x96, 0xf3));
}

TEST_F(StartupTest, CentredOnTheDisplayUnderThePointer) {
    // A 500x350 window is centred in the work area of the chosen display. On the second: 1920 +
    // (1280 - 500) / 2 = 2310 and (984 - 350) / 2 = 317. On the primary: (1920 - 500) / 2 = 710
    // and (1040 - 350) / 2 = 345. The pointer at y 1079 is below the 1040 high work area and still
    // counts, so the full display size decides which display is meant.
    fake.windowManager.bounds = QRectF(10, 10, 500, 350);
    fake.screens.displays.append(Display{"1", QSizeF(1280, 1024), QPointF(1920, 0), QSizeF(1280, 984), 1.0});
    struct Case {
        QPointF pointer;
        QString position;
    };
    const Case cases[] = {
        {{2500, 500}, "1920+390=2310,317"}, // the second display
        {{1919, 1079}, "710,345"},          // the primary display's last pixel
        {{1920, 0}, "2310,317"},            // the second display's left edge is inside it
        {{-50, -50}, "710,345"},            // on no display: the primary one
    };
    for (const auto& c : cases) {
        fake.log.clear();
        fake.screens.cursor = c.pointer;
        ASSERT_TRUE(start());
        // An entry may spell out its sum; only what follows the equals sign is compared, so
        // "1920+390=2310,317" becomes "2310,317".
        const QString expected = c.position.contains('=') ? c.position.section('=', 1) : c.position;
        EXPECT_GE(at("windowManager.setPosition " + expected), 0)
            << c.pointer.x() << "," << c.pointer.y() << ": "
            << fake.log.matching("windowManager.setPosition").join(' ').toStdString();
    }
}

// With neither work area position nor size, the display's own size is used from 0,0: (1000 - 400)
// / 2 = 300 and (800 - 300) / 2 = 250.
TEST_F(StartupTest, DisplayWithoutWorkAreaUsesItsFullSizeFromTheOrigin) {
    fake.windowManager.bounds = QRectF(0, 0, 400, 300);
    fake.screens.displays = {Display{"0", QSizeF(1000, 800), std::nullopt, std::nullopt, 1.0}};
    fake.screens.cursor = QPointF(10, 10);
    ASSERT_TRUE(start());
    EXPECT_GE(at("windowManager.setPosition 300,250"), 0);
}

TEST_F(StartupTest, HeadlessOnlyForTheExactArgument) {
    const std::pair<QStringList, bool> cases[] = {
        {{}, false},
        {{"--headless"}, true},
        {{"x", "--headless"}, true},
        {{"--HEADLESS"}, false},
        {{"--headless=1"}, false},
        {{"--headless "}, false},
    };
    for (const auto& [arguments, headless] : cases) {
        fake.log.clear();
        ASSERT_TRUE(start(arguments));
        // The window is made frameless in headless runs too, which shows that the ready callback
        // ran and left out only showing and focusing.
        EXPECT_GE(at("windowManager.setAsFrameless"), 0);
        EXPECT_EQ(at("windowManager.show") >= 0, !headless) << arguments.join(' ').toStdString();
        EXPECT_EQ(at("windowManager.focus") >= 0, !headless) << arguments.join(' ').toStdString();
    }
}

TEST_F(StartupTest, SavedSizeIsAppliedAfterPlacement) {
    fake.stores.preferencesStore().values["window_size"] = QCborValue(R"({"width":500.0,"height":350.0})");
    fake.windowManager.bounds = QRectF(10, 10, 720, 480);
    ASSERT_TRUE(start());
    EXPECT_GT(at("windowManager.setSize 500x350"), at("windowManager.setPosition 600,280"));
    // The position was worked out for 720x480 and stays as it is when the size changes; centring
    // 500x350 would have given 710,345.
    EXPECT_EQ(fake.windowManager.bounds, QRectF(600, 280, 500, 350)); // placed for the old size
}

TEST_F(StartupTest, UnusableSavedSizesAreIgnored) {
    const char* cases[] = {"not json", R"({"width":500})", R"({"width":"500","height":350})", "[500,350]",
                           ""};
    // Text that is no JSON, a missing height, a width given as a string and an array in place of
    // an object all lead to the same result: no resize, and the window is shown as usual.
    for (const char* saved : cases) {
        fake.log.clear();
        fake.stores.preferencesStore().values["window_size"] = QCborValue(QString::fromUtf8(saved));
        ASSERT_TRUE(start()) << saved;
        EXPECT_EQ(at("windowManager.setSize"), -1) << saved;
        EXPECT_GE(at("windowManager.show"), 0) << saved;
    }
    fake.log.clear();
    fake.stores.preferencesStore().values["window_size"] = QCborValue(42); // not even a text
    ASSERT_TRUE(start());
    EXPECT_EQ(at("windowManager.setSize"), -1);
}

TEST_F(StartupTest, AFailingStepStopsBeforeTheRoot) {
    const char* steps[] = {"startAtLogin.enable", "windowManager.setTitle"};
    for (const char* step : steps) {
        // Assigning replaces the previous entry, so exactly one step fails in each pass.
        fake.context.failing = {step};
        EXPECT_FALSE(start()) << step;
        ASSERT_TRUE(threw.has_value()) << step;
        EXPECT_TRUE(threw->contains(step)) << threw->toStdString();
    }
}

// A settings folder that cannot be made or written (read-only, say) is no reason not to run:
// the root starts with the defaults in memory, without stores, and the reason is said once.
TEST_F(StartupTest, SettingsThatCannotBeKeptDoNotStopStartUp) {
    for (const char* step : {"appSupport.directory", "stores.open"}) {
        SCOPED_TRACE(step);
        fake.context.failing = {step};
        // The stores outlive a single start. Without this reset, a config opened by an earlier run
        // could hide that this one opened none.
        appStores() = {};
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(start());
        const QString report = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_FALSE(threw.has_value());
        EXPECT_EQ(appStores().config, nullptr);
        EXPECT_EQ(report.count(QStringLiteral("will not be kept")), 1) << report.toStdString();
        EXPECT_TRUE(report.contains(QLatin1String(step))) << report.toStdString();
    }
}

// By the time this callback fails the start-up itself is not stopped: the root still starts, and
// the error arrives once through the failure handler instead of being thrown.
TEST_F(StartupTest, AFailingReadyCallbackIsReported) {
    fake.fail("windowManager.setAsFrameless");
    EXPECT_TRUE(start());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("setAsFrameless"));
}

} // namespace
} // namespace pickora::testing
