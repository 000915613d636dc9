#include "common/linux/x11.h"
#include "engine_api.h"
#include "native_extensions/linux/usb_hid_evdev.h"
#include "native_extensions/linux/x11_hot_key_manager.h"
#include "support/fake_keys.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace pickora;
using namespace pickora::plugins;

namespace {

constexpr qlonglong kPeriodCode = 60; // X keycode of the Period key (evdev 52)
constexpr qlonglong kECode = 26;

class HotKeyManagerX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x11::available()) << "these tests need an X server (run them under xvfb-run)";
        channel_ = std::make_unique<engine::MessageChannel>(QStringLiteral("HotKeyManager"));
        manager_ = new X11HotKeyManager(channel_.get());
        channel_->setAppHandler([this](const QString& method, const QVariant& arguments) {
            if (method == QLatin1String("onHotKey")) fired_.append(arguments.toLongLong());
            return QVariant();
        });
    }
    void TearDown() override {
        for (const qint64 handle : held_)
            destroy(handle);
        channel_.reset(); // takes the manager along
    }

    QVariant create(qlonglong code, bool control, bool alt, bool shift = false, bool meta = false) {
        const QVariant answer =
            channel_->invokeNative(QStringLiteral("createHotKey"), QVariantMap{{"platformCode", code},
                                                                               {"control", control},
                                                                               {"alt", alt},
                                                                               {"shift", shift},
                                                                               {"meta", meta}});
        if (answer.isValid()) held_.append(answer.toLongLong());
        return answer;
    }
    void destroy(qint64 handle) {
        channel_->invokeNative(QStringLiteral("destroyHotKey"), QVariantMap{{"handle", handle}});
        held_.removeAll(handle);
    }

    // Types the keys through the X server's test extension: modifiers down, key, all up.
    static void chord(const QStringList& keys) {
        for (const QString& key : keys)
            ASSERT_TRUE(pickora::testing::fakeKey(qPrintable(key), true)) << key.toStdString();
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            pickora::testing::fakeKey(qPrintable(*it), false);
    }
    static void toggle(const char* lockKey) {
        ASSERT_TRUE(pickora::testing::fakeKey(lockKey, true));
        pickora::testing::fakeKey(lockKey, false);
    }

    // Whether `handle` fired (and only it), waiting a little for the X server.
    bool firesOn(const QStringList& keys, qint64 handle) {
        fired_.clear();
        chord(keys);
        if (!QTest::qWaitFor([&] { return !fired_.isEmpty(); }, 2000)) return false;
        QTest::qWait(50); // a second, unwanted notice would arrive now
        return fired_ == QList<qint64>{handle};
    }
    bool firesNothingOn(const QStringList& keys) {
        fired_.clear();
        chord(keys);
        QTest::qWait(300);
        return fired_.isEmpty();
    }

    std::unique_ptr<engine::MessageChannel> channel_;
    X11HotKeyManager* manager_ = nullptr;
    QList<qint64> fired_;
    QList<qint64> held_;
};

const QStringList kCtrlAltPeriod{"Control_L", "Alt_L", "period"};

TEST_F(HotKeyManagerX11Test, LayoutNamesKeysByUsageWithTheirKeycodesAndLevels) {
    const QVariantList layout = channel_->invokeNative(QStringLiteral("getKeyboardLayout")).toList();
    ASSERT_FALSE(layout.isEmpty());
    QHash<qlonglong, QVariantMap> byUsage;
    for (const QVariant& entry : layout)
        byUsage.insert(entry.toMap().value("usbHidUsage").toLongLong(), entry.toMap());
    struct Case {
        qlonglong usage, code;
        QStringList levels;
    };
    const Case cases[] = {
        {458807, kPeriodCode, {".", ">"}}, {0x70004, 38, {"a", "A"}},  {0x7001e, 10, {"1", "!"}},
        {0x7002b, 23, {"Tab", "Tab"}},     {0x70059, 87, {"Numpad1"}}, {0x7003a, 67, {"F1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        ASSERT_TRUE(byUsage.contains(c.usage));
        EXPECT_EQ(byUsage[c.usage].value("platformCode").toLongLong(), c.code);
        const QStringList levels = byUsage[c.usage].value("levels").toStringList();
        EXPECT_EQ(levels.mid(0, c.levels.size()), c.levels);
    }
    EXPECT_EQ(evdevCodeOfUsbHidUsage(458807) + 8, static_cast<quint32>(kPeriodCode));
}

TEST_F(HotKeyManagerX11Test, HotKeyFiresAlsoWithNumLockOrCapsLockOnAndStopsWhenDestroyed) {
    const QVariant handle = create(kPeriodCode, true, true);
    ASSERT_TRUE(handle.isValid());
    EXPECT_TRUE(firesOn(kCtrlAltPeriod, handle.toLongLong()));

    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        toggle(lock);
        EXPECT_TRUE(firesOn(kCtrlAltPeriod, handle.toLongLong()));
        toggle("Num_Lock" == std::string(lock) ? "Caps_Lock" : "Num_Lock"); // both on
        EXPECT_TRUE(firesOn(kCtrlAltPeriod, handle.toLongLong()));
        toggle("Num_Lock" == std::string(lock) ? "Caps_Lock" : "Num_Lock");
        toggle(lock);
    }

    // Other modifiers make another combination.
    EXPECT_TRUE(firesNothingOn({"Control_L", "period"}));
    EXPECT_TRUE(firesNothingOn({"Control_L", "Alt_L", "Shift_L", "period"}));

    destroy(handle.toLongLong());
    EXPECT_TRUE(firesNothingOn(kCtrlAltPeriod));
}

TEST_F(HotKeyManagerX11Test, CombinationHeldByAnotherProgramIsRefusedWithoutLeftovers) {
    ::Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const ::Window root = DefaultRootWindow(other);
    // The other program holds Ctrl+Alt+E with Caps Lock on only: the refusal comes part-way.
    XGrabKey(other, kECode, ControlMask | Mod1Mask | LockMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    EXPECT_FALSE(create(kECode, true, true).isValid());

    XUngrabKey(other, kECode, ControlMask | Mod1Mask | LockMask, root);
    XSync(other, False);
    // Nothing of the refused attempt was kept: the other program can take the plain combination.
    XGrabKey(other, kECode, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    XUngrabKey(other, kECode, ControlMask | Mod1Mask, root);
    XSync(other, False);
    XCloseDisplay(other);

    const QVariant handle = create(kECode, true, true);
    ASSERT_TRUE(handle.isValid());
    EXPECT_TRUE(firesOn({"Control_L", "Alt_L", "e"}, handle.toLongLong()));
}

TEST_F(HotKeyManagerX11Test, MovingTheGrabAndTakingTheSameCombinationAgain) {
    const qint64 period = create(kPeriodCode, true, true).toLongLong();
    // A new combination first, then the old one released.
    const QVariant e = create(kECode, true, true);
    ASSERT_TRUE(e.isValid());
    destroy(period);
    EXPECT_TRUE(firesNothingOn(kCtrlAltPeriod));
    EXPECT_TRUE(firesOn({"Control_L", "Alt_L", "e"}, e.toLongLong()));

    // The same combination under a second handle: releasing the first keeps it held.
    const QVariant again = create(kECode, true, true);
    ASSERT_TRUE(again.isValid());
    EXPECT_GT(again.toLongLong(), e.toLongLong()) << "handles are never reused";
    destroy(e.toLongLong());
    EXPECT_TRUE(firesOn({"Control_L", "Alt_L", "e"}, again.toLongLong()));

    // Unknown handles and bad arguments change nothing.
    channel_->invokeNative(QStringLiteral("destroyHotKey"), QVariantMap{{"handle", 9999}});
    channel_->invokeNative(QStringLiteral("destroyHotKey"), QStringLiteral("junk"));
    EXPECT_FALSE(create(3, true, true).isValid());
    EXPECT_TRUE(firesOn({"Control_L", "Alt_L", "e"}, again.toLongLong()));
}

TEST_F(HotKeyManagerX11Test, SuperCombination) {
    const QVariant handle = create(kPeriodCode, false, false, true, true);
    ASSERT_TRUE(handle.isValid());
    EXPECT_TRUE(firesOn({"Super_L", "Shift_L", "period"}, handle.toLongLong()));
}

} // namespace

namespace {

// Switching the layout sends the new one; hot keys keep their key codes.
TEST_F(HotKeyManagerX11Test, LayoutChangeIsAnnouncedAndHotKeysStay) {
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty()) GTEST_SKIP() << "no setxkbmap";
    QList<QVariantList> layouts;
    channel_->setAppHandler([&](const QString& method, const QVariant& arguments) {
        if (method == QLatin1String("onKeyboardLayoutChanged")) layouts.append(arguments.toList());
        if (method == QLatin1String("onHotKey")) fired_.append(arguments.toLongLong());
        return QVariant();
    });
    const QVariant handle = create(kPeriodCode, true, true);
    ASSERT_TRUE(handle.isValid());

    auto levelsOf = [](const QVariantList& layout, qlonglong usage) {
        for (const QVariant& entry : layout) {
            if (entry.toMap().value("usbHidUsage").toLongLong() == usage)
                return entry.toMap().value("levels").toStringList();
        }
        return QStringList();
    };
    struct Restore {
        ~Restore() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    } restore;
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !layouts.isEmpty() && levelsOf(layouts.last(), 0x7001c).value(0) == QLatin1String("z");
        },
        5000))
        << "no German layout announced";
    // The key position of Y on a US keyboard types z now; the hot key keeps its key code.
    EXPECT_EQ(
        levelsOf(channel_->invokeNative(QStringLiteral("getKeyboardLayout")).toList(), 0x7001c).value(0),
        QStringLiteral("z"));
    EXPECT_TRUE(firesOn(kCtrlAltPeriod, handle.toLongLong()));
}

// Without an X server the service refuses every hot key and knows no layout; nothing breaks.
TEST(HotKeyManagerOffscreen, RefusesEverythingWithoutAnXServer) {
    ASSERT_FALSE(x11::available());
    engine::MessageChannel channel(QStringLiteral("HotKeyManager"));
    new X11HotKeyManager(&channel);
    EXPECT_FALSE(
        channel
            .invokeNative(QStringLiteral("createHotKey"),
                          QVariantMap{{"platformCode", kPeriodCode}, {"control", true}, {"alt", true}})
            .isValid());
    EXPECT_TRUE(channel.invokeNative(QStringLiteral("getKeyboardLayout")).toList().isEmpty());
    channel.invokeNative(QStringLiteral("destroyHotKey"), QVariantMap{{"handle", 1}});
}

} // namespace
