/*
 * Drives PortalHotKeyManager through its message channel against a fake portal in another process,
 * on a private bus that each fixture test starts afresh. Calls go in with invokeNative, and the
 * effects are read at two ends: the "bind" lines the fake prints, and the notices the manager
 * sends to the app handler. Both arrive asynchronously, so the tests wait in helpers that keep the
 * event loop running. The tests that need a working portal start it first and the manager after
 * it. Trigger names and the keyboard layout are checked without a portal.
 */
#include "engine_api.h"
#include "native_extensions/linux/portal_hot_key_manager.h"
#include "native_extensions/linux/portal_trigger.h"
#include "window_manager/window_activation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <memory>

using namespace pickora;
using namespace pickora::plugins;

namespace {

// The modifiers come out in the order CTRL, ALT, SHIFT, LOGO, joined by "+", and the key follows
// under its xkbcommon name: "period", not ".". The keypad's 1 stays "KP_1", apart from the digit
// "1". A key without a keysym gives an empty trigger even when modifiers are set, never a bare
// "CTRL+ALT+".
TEST(PortalTrigger, NamesTheModifiersInOrderAndTheKeyByItsKeysym) {
    struct Case {
        quint32 keysym;
        bool control, alt, shift, meta;
        const char* trigger;
    };
    const Case cases[] = {
        {XKB_KEY_period, true, true, false, false, "CTRL+ALT+period"},
        {XKB_KEY_comma, true, false, false, false, "CTRL+comma"},
        {XKB_KEY_F1, false, false, false, true, "LOGO+F1"},
        {XKB_KEY_space, true, false, true, false, "CTRL+SHIFT+space"},
        {XKB_KEY_a, false, true, false, false, "ALT+a"},
        {XKB_KEY_1, true, true, true, true, "CTRL+ALT+SHIFT+LOGO+1"},
        {XKB_KEY_0, false, false, false, false, "0"},
        {XKB_KEY_slash, true, false, true, false, "CTRL+SHIFT+slash"},
        {XKB_KEY_KP_1, true, true, false, false, "CTRL+ALT+KP_1"},
        {XKB_KEY_NoSymbol, true, true, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalTrigger(c.keysym, c.control, c.alt, c.shift, c.meta), QString::fromLatin1(c.trigger))
            << c.trigger;
}

// A private session bus, with the test's fake portal on it when asked: nothing else answers there.
class PortalBus {
  public:
    // A failure here is not thrown: the constructor returns early with bus_ null, and connected()
    // then says false. Tests have to ask that before they use bus().
    PortalBus() {
        // --print-address=1 makes the daemon write its address to stdout, where it is read below.
        // --nofork keeps it a direct child, so that the destructor's kill reaches the daemon
        // itself.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" PICKORA_PORTAL_BUS_CONFIG),
                       QStringLiteral("--print-address=1"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile")});
        if (!daemon_.waitForStarted(5000) || !QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        static int count = 0;
        // QtDBus keeps connections by name for the whole process, so each bus gets its own:
        // "portal-test-1", then "portal-test-2". With a shared name a later test could be handed
        // an earlier test's connection.
        name_ = QStringLiteral("portal-test-%1").arg(++count);
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
    }
    // Takes things down from the outside in: the portal, then this process's connection, then the
    // daemon they both talk to. The waits reap the children before the QProcess members are
    // destroyed.
    ~PortalBus() {
        if (portal_.state() != QProcess::NotRunning) {
            portal_.kill();
            portal_.waitForFinished(2000);
        }
        bus_.reset();
        QDBusConnection::disconnectFromBus(name_);
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }

    bool connected() const { return bus_ && bus_->isConnected(); }
    // Dereferences bus_ without a check, so it needs connected() to be true.
    QDBusConnection& bus() { return *bus_; }

    // Starts the fake portal with these options and waits until it owns the portal's name.
    bool startPortal(const QStringList& options = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child connects to the ordinary session bus, and this variable decides which one that
        // is. Without it the fake would try to take the portal's name on the user's real desktop
        // bus.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        portal_.setProcessEnvironment(environment);
        // Only stderr is passed through, so the fake's error message shows in the test output
        // while its stdout stays readable for readLines.
        portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        portal_.start(QStringLiteral(PICKORA_FAKE_PORTAL), options);
        // The lambda's comma first collects new output and then looks for the line. If the fake
        // exits without printing "ready", the wait runs out after 5 seconds and the result is
        // false.
        return portal_.waitForStarted(5000) &&
               QTest::qWaitFor([&] { return readLines(), lines_.contains("ready"); }, 5000);
    }

    // The "bind" lines the fake portal printed so far, each as its shortcuts.
    QList<QStringList> bindings() {
        // The lines pile up over the life of the bus and the list is built anew each time, so
        // index 1 is always the second binding.
        readLines();
        QList<QStringList> result;
        for (const QString& line : std::as_const(lines_)) {
            QStringList shortcuts = line.split(QLatin1Char('\t'));
            // takeFirst removes the tag, which leaves only the shortcuts; "ready" is dropped here
            // because its first field is not "bind".
            if (shortcuts.takeFirst() == QLatin1String("bind")) result.append(shortcuts);
        }
        return result;
    }

    void activate(const QString& id, const QString& token) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("org.pickora.FakePortal"),
                                                           QStringLiteral("Activate"));
        call << id << token;
        // Returns once the fake has answered, which tells nothing about whether the manager has
        // handled the signal. Callers still have to wait for the notice.
        bus_->call(call, QDBus::Block, 5000);
    }

  private:
    void readLines() {
        while (portal_.canReadLine())
            lines_.append(QString::fromUtf8(portal_.readLine()).chopped(1));
    }

    QProcess daemon_, portal_;
    QString address_, name_;
    std::unique_ptr<QDBusConnection> bus_;
    QStringList lines_;
};

class HotKeyManagerPortalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null connection.
        ASSERT_TRUE(bus_.connected()) << "no private session bus (is dbus-daemon installed?)";
        channel_.setAppHandler([this](const QString& method, const QVariant& arguments) {
            notices_.append({method, arguments});
            return QVariant();
        });
    }

    // Not part of SetUp, so that a test can have its portal running before the manager first looks
    // for one.
    void startManager() { manager_ = new PortalHotKeyManager(&channel_, bus_.bus()); }

    // Returns the new hot key's handle, or an invalid QVariant when the manager refuses it. The
    // defaults make Ctrl+Alt combinations.
    QVariant create(const QString& id, const QString& description, qlonglong code, bool control = true,
                    bool alt = true) {
        return channel_.invokeNative(QStringLiteral("createHotKey"),
                                     QVariantMap{{"platformCode", code},
                                                 {"control", control},
                                                 {"alt", alt},
                                                 {"shift", false},
                                                 {"meta", false},
                                                 {"id", id},
                                                 {"description", description}});
    }

    // The key code of a key position in the service's own layout.
    qlonglong codeOf(quint32 usbHidUsage) {
        for (const QVariant& key : channel_.invokeNative(QStringLiteral("getKeyboardLayout")).toList())
            if (key.toMap().value("usbHidUsage").toUInt() == usbHidUsage)
                return key.toMap().value("platformCode").toLongLong();
        return -1;
    }

    // The handles "onHotKey" reported so far.
    QList<qint64> pressed() const {
        QList<qint64> handles;
        for (const auto& [method, arguments] : notices_)
            if (method == QLatin1String("onHotKey")) handles.append(arguments.toLongLong());
        return handles;
    }

    // Asks for the state as it is now, whereas nextSupportNotice waits until the manager reports a
    // change.
    QVariantMap support() { return channel_.invokeNative(QStringLiteral("getHotKeySupport")).toMap(); }

    // Waits for the next "onHotKeySupportChanged" and answers it.
    QVariantMap nextSupportNotice() {
        QVariantMap found;
        (void)QTest::qWaitFor(
            [&] {
                for (qsizetype i = 0; i < notices_.size(); ++i) {
                    if (notices_[i].first == QLatin1String("onHotKeySupportChanged")) {
                        found = notices_.takeAt(i).second.toMap();
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }

    bool waitForBindings(qsizetype count) {
        // Satisfied by more bindings than asked for, so a test that cares about needless ones has
        // to check the exact size as well.
        return QTest::qWaitFor([&] { return bus_.bindings().size() >= count; }, 5000);
    }

    // Declared before channel_ and so destroyed after it: the manager, a child of the channel,
    // goes while its bus is still there.
    PortalBus bus_;
    engine::MessageChannel channel_{QStringLiteral("HotKeyManager")};
    PortalHotKeyManager* manager_ = nullptr; // the channel's child
    QList<std::pair<QString, QVariant>> notices_;
};

// USB HID usages with the keyboard page in the upper half: 0x70037 is usage 0x37 on page 7. They
// name positions on the keyboard, whatever the layout prints there.
constexpr quint32 kPeriodKey = 0x70037, kEKey = 0x70008, kTabKey = 0x7002B;

TEST_F(HotKeyManagerPortalTest, BindsTheTableOnceWithIdsDescriptionsAndTriggers) {
    ASSERT_TRUE(bus_.startPortal());
    startManager();
    const qlonglong period = codeOf(kPeriodKey);
    ASSERT_GT(period, 0) << "the default keymap has no Period key";
    // Two hot keys made in one turn of the event loop are bound by one call.
    const QVariant open = create("openPickora", "Open Pickora", period);
    // Here alt is false, which is why the expected trigger is "CTRL+Tab" and not "CTRL+ALT+Tab".
    const QVariant other = create("switchTabs", "Switch Tabs", codeOf(kTabKey), true, false);
    ASSERT_TRUE(open.isValid());
    ASSERT_TRUE(other.isValid());
    EXPECT_NE(open.toLongLong(), other.toLongLong());
    EXPECT_EQ(support().value("kind").toString(), "portal");

    ASSERT_TRUE(waitForBindings(1));
    QTest::qWait(100); // a second, needless binding would come now
    ASSERT_EQ(bus_.bindings().size(), 1);
    EXPECT_EQ(bus_.bindings()[0],
              (QStringList{"openPickora|Open Pickora|CTRL+ALT+period", "switchTabs|Switch Tabs|CTRL+Tab"}));

    // The desktop's own words for the bound triggers reach the app.
    const QVariantMap notice = nextSupportNotice();
    // This check also guards the next one: after a timeout the reason would be empty as well, but
    // the kind would not be "portal".
    EXPECT_EQ(notice.value("kind").toString(), "portal");
    EXPECT_EQ(notice.value("reason").toString(), "");
    // The text is what the fake returned as trigger_description, which repeats the preferred
    // trigger it was sent.
    EXPECT_EQ(notice.value("triggers").toMap().value("openPickora").toString(), "CTRL+ALT+period");
}

TEST_F(HotKeyManagerPortalTest, ActivationSendsTheTokenThenTheHotKeyOfThatId) {
    ASSERT_TRUE(bus_.startPortal());
    startManager();
    const qint64 open = create("openPickora", "Open Pickora", codeOf(kPeriodKey)).toLongLong();
    create("other", "Other", codeOf(kEKey));
    ASSERT_TRUE(waitForBindings(1));
    // The "bind" line is printed before the Response goes out. Waiting for the notice makes sure
    // the Response has been handled, and clearing the list makes the press the first entry.
    nextSupportNotice();
    notices_.clear();

    bus_.activate("openPickora", "token-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices_.isEmpty(); }, 5000));
    EXPECT_EQ(notices_[0].first, "onHotKey");
    EXPECT_EQ(notices_[0].second.toLongLong(), open);
    // The token waits for the window the press brings forward.
    EXPECT_EQ(pickora::plugins::pendingActivationToken(), QByteArray("token-1"));

    // An id nothing holds fires nothing; a press without a token sends only the hot key.
    notices_.clear();
    // The unknown id is sent first on purpose. Signals from one sender arrive in order, so once
    // the second press is reported the first has been dealt with, and a size of 1 shows that it
    // fired nothing.
    bus_.activate("nobodysId", "token-2");
    bus_.activate("openPickora", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices_.isEmpty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_EQ(notices_[0].first, "onHotKey");
}

TEST_F(HotKeyManagerPortalTest, AChangedSetIsBoundAgainWhole) {
    ASSERT_TRUE(bus_.startPortal());
    startManager();
    const QVariant old = create("openPickora", "Open Pickora", codeOf(kPeriodKey));
    // Waits for the first binding to go out by itself; otherwise the changes below could join it
    // in one call and there would be no second one to look at.
    ASSERT_TRUE(waitForBindings(1));
    // A new combination for the same action: the new hot key is made before the old one goes.
    const QVariant replacement = create("openPickora", "Open Pickora", codeOf(kEKey));
    // Runs before the event loop turns again, so the second binding sees only the final set: one
    // entry for the id, with the key e.
    channel_.invokeNative(QStringLiteral("destroyHotKey"), QVariantMap{{"handle", old}});
    ASSERT_TRUE(waitForBindings(2));
    EXPECT_EQ(bus_.bindings()[1], QStringList{"openPickora|Open Pickora|CTRL+ALT+e"});

    bus_.activate("openPickora", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pressed().isEmpty(); }, 5000));
    // Both hot keys had the same id, so the handle shows which one the id now leads to.
    EXPECT_EQ(pressed(), QList<qint64>{replacement.toLongLong()});
}

// The two cases fail at different points: in the first nobody owns the name, in the second the
// name is owned but the version query gets an error. Each case has a bus of its own and leaves the
// fixture's unused.
TEST_F(HotKeyManagerPortalTest, WithoutAPortalEveryHotKeyIsRefusedAndTheReasonGiven) {
    struct Case {
        const char* name;
        bool portal;
        QStringList options;
        const char* reason;
    };
    const Case cases[] = {
        {"nothing owns the portal's name", false, {}, "no desktop portal runs"},
        {"a portal without global shortcuts", true, {"--no-global-shortcuts"}, "offers no global shortcuts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortalBus bus;
        ASSERT_TRUE(bus.connected());
        if (c.portal) {
            ASSERT_TRUE(bus.startPortal(c.options));
        }
        engine::MessageChannel channel(QStringLiteral("HotKeyManager"));
        QList<QVariantMap> notices;
        channel.setAppHandler([&](const QString& method, const QVariant& arguments) {
            if (method == QLatin1String("onHotKeySupportChanged")) notices.append(arguments.toMap());
            return QVariant();
        });
        // The channel becomes the owner, so there is nothing to delete here.
        new PortalHotKeyManager(&channel, bus.bus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 5000));
        EXPECT_EQ(notices[0].value("kind").toString(), "none");
        EXPECT_TRUE(notices[0].value("reason").toString().contains(QLatin1String(c.reason)))
            << notices[0].value("reason").toString().toStdString();
        // Refusal is an invalid QVariant, which the app can tell from any handle, even 0.
        EXPECT_FALSE(
            channel
                .invokeNative(QStringLiteral("createHotKey"), QVariantMap{{"platformCode", 60}, {"id", "x"}})
                .isValid());
        // The layout does not depend on the portal.
        EXPECT_FALSE(channel.invokeNative(QStringLiteral("getKeyboardLayout")).toList().isEmpty());
    }
}

TEST_F(HotKeyManagerPortalTest, WithoutASessionBusTheAnswerIsImmediate) {
    engine::MessageChannel channel(QStringLiteral("HotKeyManager"));
    // The socket path does not exist, so the connection is never made. The support is then asked
    // for with no turn of the event loop in between, so the manager has to know the answer from
    // its constructor on.
    new PortalHotKeyManager(&channel,
                            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                          QStringLiteral("portal-test-nowhere")));
    const QVariantMap answer = channel.invokeNative(QStringLiteral("getHotKeySupport")).toMap();
    EXPECT_EQ(answer.value("kind").toString(), "none");
    EXPECT_EQ(answer.value("reason").toString(), "no D-Bus session bus");
    EXPECT_FALSE(
        channel.invokeNative(QStringLiteral("createHotKey"), QVariantMap{{"platformCode", 60}}).isValid());
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-nowhere"));
}

TEST(PortalKeyboardLayout, ComesFromTheDefaultKeymapNames) {
    struct Case {
        const char* layout;
        // Both 0x7001C cases mean the same physical key: it types y under "us" and z under "de",
        // which shows that the usage names a place and the levels follow the layout.
        quint32 usbHidUsage;
        QStringList levels;
    };
    const Case cases[] = {
        {"us", 0x70037, {".", ">"}}, // the Period key: the shortcuts page shows "Ctrl + Alt + ."
        {"us", 0x7001C, {"y", "Y"}},
        {"de", 0x7001C, {"z", "Z"}}, // the keymap follows XKB_DEFAULT_LAYOUT
    };
    // The variable belongs to the whole process, and the other tests take their keymap from it
    // too. The loop uses only EXPECT, so a failing case still gets to the line that puts the value
    // back.
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Has to come before the manager is made, so that its keymap is built with this layout.
        qputenv("XKB_DEFAULT_LAYOUT", c.layout);
        engine::MessageChannel channel(QStringLiteral("HotKeyManager"));
        // No connection of this name was ever opened, so the object is a disconnected one: the
        // layout must come without any bus.
        new PortalHotKeyManager(&channel, QDBusConnection(QStringLiteral("portal-test-no-bus")));
        QStringList levels;
        for (const QVariant& key : channel.invokeNative(QStringLiteral("getKeyboardLayout")).toList())
            if (key.toMap().value("usbHidUsage").toUInt() == c.usbHidUsage)
                levels = key.toMap().value("levels").toStringList();
        // Compares only the plain and the shifted level, as a layout may have more, such as those
        // reached with AltGr.
        EXPECT_EQ(levels.mid(0, 2), c.levels);
    }
    qputenv("XKB_DEFAULT_LAYOUT", before);
}

TEST_F(HotKeyManagerPortalTest, AFailedBindingIsReportedAndTheNextChangeTriesAgain) {
    ASSERT_TRUE(bus_.startPortal({"--bind-response", "2"}));
    startManager();
    const QVariant handle = create("openPickora", "Open Pickora", codeOf(kPeriodKey));
    // The handle is valid although the binding will fail, because the hot key is made at once and
    // the portal's answer comes later.
    ASSERT_TRUE(handle.isValid());
    const QVariantMap notice = nextSupportNotice();
    EXPECT_EQ(notice.value("kind").toString(), "portal");
    EXPECT_TRUE(notice.value("reason").toString().contains(QLatin1String("response 2")))
        << notice.value("reason").toString().toStdString();
    // The fake sends the shortcuts along even with code 2, so an empty map shows that the results
    // of a failed binding are not taken over.
    EXPECT_TRUE(notice.value("triggers").toMap().isEmpty());
    EXPECT_EQ(support().value("reason"), notice.value("reason"));

    channel_.invokeNative(QStringLiteral("destroyHotKey"), QVariantMap{{"handle", handle}});
    create("openPickora", "Open Pickora", codeOf(kEKey));
    // The fake keeps answering 2, so this proves only that a second attempt was made, not that it
    // worked.
    EXPECT_TRUE(waitForBindings(2));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The service chooses no platform of its own; the offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any test runs, since the processes, timers and D-Bus signals all depend on
    // its event loop. GoogleTest has already removed its own flags from the arguments.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
