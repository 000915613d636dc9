/*
 * Exercises keyboard shortcuts from the stored table to the key press, with a fake key-value
 * store, a fake hot key service and a logging window manager in place of the platform. The first
 * group of tests drives a ShortcutNotifier: it loads the table from the config store, registers
 * openPickora as a system-wide hot key and replaces entries through updateShortcut. The second
 * group puts the root widget on top and sends real key events to the focused widget, so the
 * bindings made from the same table are tested too. The notifier has to exist before the root
 * widget and has to outlive it. Most checks compare exact call lists, so the order of native calls
 * is part of what is tested.
 */
#include "screen_test.h"

#include "engine_api.h"
#include "fake_hot_key_service.h"
#include "shortcuts/default_shortcuts.h"
#include "shortcuts/hot_key_channel.h"
#include "shortcuts/logical_key_list.h"
#include "ui/components/navigator.h"
#include "ui/pages/settings_page.h"
#include "ui/pickora.h"
#include "ui/shortcut_notifier.h"
#include "us_layout.h"

#include <QVariantMap>

namespace pickora::testing {
namespace {

// Each test makes its own notifier through makeNotifier, not in SetUp, so that it can first
// prepare the store, refuse hot keys or remove the channel.
class ShortcutsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        config = &fake.stores.store(QStringLiteral("pickora.config"));
        // The application-wide stores and the notifier get the same fake store, so a write through
        // either is visible in config->values.
        appStores().config = config;
    }
    void TearDown() override {
        // The global pointer is cleared before the notifier is destroyed, so nothing can reach a
        // dead object through it. Both steps come before the base TearDown, while the store that
        // config points into is still in place.
        setShortcutNotifier(nullptr);
        notifier.reset();
        ScreenTest::TearDown();
    }

    ShortcutNotifier& makeNotifier() {
        notifier = std::make_unique<ShortcutNotifier>(config);
        setShortcutNotifier(notifier.get());
        return *notifier;
    }
    // Parses the table from the store again instead of asking the notifier, so a test can tell
    // what was saved from what is only in memory.
    ShortcutTable storedTable() const {
        return ShortcutTable::fromStored(config->values.value(QString::fromLatin1(kShortcutsKey)));
    }
    // The parameters run control, shift, alt, but the struct takes alt, shift, control after the
    // trigger. So logical('e', true, false, true) is Ctrl+Alt+E and logical('q', true) is Ctrl+Q.
    static PickoraShortcutDef logical(quint64 id, bool control, bool shift = false, bool alt = false) {
        return {LogicalKey{id}, alt, shift, control, false};
    }

    FakeHotKeyService service;
    // Borrowed from the fake stores and not owned. It is null until SetUp has run.
    FakeKeyValueStore* config = nullptr;
    std::unique_ptr<ShortcutNotifier> notifier;
};

TEST_F(ShortcutsTest, FirstStartStoresTheDefaultTable) {
    ShortcutNotifier& shortcuts = makeNotifier();
    EXPECT_TRUE(shortcuts.isLoaded());
    EXPECT_EQ(shortcuts.table(), defaultPickoraShortcuts());
    ASSERT_TRUE(config->values.contains(QStringLiteral("shortcuts")));
    const QCborMap stored = config->values.value(QStringLiteral("shortcuts")).toMap();
    // The table is stored as a map with integer keys, one for each shortcut: 0 is openPickora and
    // 1 is switchTabs. Changing these numbers would make tables already saved load under the wrong
    // shortcut.
    EXPECT_EQ(stored.keys(), (QList<QCborValue>{0, 1, 2}));
    // 458807 is 0x70037, the usage of the Period key that later tests write in hexadecimal. The
    // default is thus tied to a key position, not to a character.
    EXPECT_EQ(
        stored.value(0).toMap().value(QStringLiteral("trigger")).toMap().value(QStringLiteral("usbHidUsage")),
        QCborValue(458807));
}

TEST_F(ShortcutsTest, StoredTableComesBackAndIsCompletedFromTheDefaults) {
    QCborMap stored;
    // Only key 1 is stored, so the loaded table has to take its other two entries from the
    // defaults.
    stored.insert(1, logical('a', true, true).toJson());
    config->values.insert(QStringLiteral("shortcuts"), stored);

    ShortcutNotifier& shortcuts = makeNotifier();
    ASSERT_EQ(shortcuts.table().entries().size(), 3);
    // Entries read from the store come first and the defaults are appended after them, which is
    // why switchTabs leads here although its number is 1.
    EXPECT_EQ(shortcuts.table().entries()[0].first, PickoraShortcuts::switchTabs);
    EXPECT_EQ(shortcuts.table().find(PickoraShortcuts::switchTabs)->keyLabels(KeyboardLayout()),
              (QStringList{"Ctrl", "Shift", "A"}));
    EXPECT_EQ(*shortcuts.table().find(PickoraShortcuts::openPickora),
              defaultShortcut(PickoraShortcuts::openPickora));
    // Written back whole.
    EXPECT_EQ(storedTable(), shortcuts.table());
}

TEST_F(ShortcutsTest, InitializeRegistersTheHotKeyWhichBringsTheWindowForward) {
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    QCoro::waitFor(shortcuts.initialize(nullptr)); // only the first call registers
    // 60 is the code the layout gives for the default trigger 0x70037. The service gets this
    // native code, not the USB usage.
    EXPECT_EQ(service.calls, (QStringList{"create 60 control alt"}));
    ASSERT_TRUE(shortcuts.hotKey(PickoraShortcuts::openPickora));

    struct Case {
        const char* name;
        bool visible, focused;
        QStringList calls;
    };
    const Case cases[] = {
        // The window the user is in is noted first, for typing picks into.
        {"hidden",
         false,
         false,
         {"typer.rememberActiveWindow", "windowManager.isVisible", "windowManager.show",
          "windowManager.focus"}},
        {"behind another window",
         true,
         false,
         {"typer.rememberActiveWindow", "windowManager.isVisible", "windowManager.isFocused",
          "windowManager.focus"}},
        {"visible and focused",
         true,
         true,
         {"typer.rememberActiveWindow", "windowManager.isVisible", "windowManager.isFocused",
          "windowManager.show", "windowManager.focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.windowManager.visible = c.visible;
        fake.windowManager.focused = c.focused;
        fake.log.clear();
        // The handle is the same in each round, because the second initialize registered nothing
        // that could replace it.
        service.press(service.lastHandle());
        EXPECT_EQ(fake.log.entries(), c.calls);
        EXPECT_TRUE(fake.windowManager.visible && fake.windowManager.focused);
    }

    fake.log.clear();
    service.press(4711); // a handle nobody holds
    EXPECT_TRUE(fake.log.entries().isEmpty());
}

TEST_F(ShortcutsTest, TheHotKeyIsNamedForADesktopThatBindsByName) {
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    // The id and description go along with the key code in the create call, for desktops where the
    // binding is looked up by name.
    EXPECT_EQ(service.lastCreate.value("id").toString(), QStringLiteral("openPickora"));
    EXPECT_EQ(service.lastCreate.value("description").toString(), QStringLiteral("Open Pickora"));
}

TEST_F(ShortcutsTest, ChangingTheHotKeyTakesTheNewOneBeforeReleasingTheOld) {
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    // Kept now, because lastHandle moves on to the new registration as soon as the update
    // succeeds.
    const qint64 old = service.lastHandle();
    service.calls.clear();

    const PickoraShortcutDef ctrlAltE = logical('e', true, false, true);
    EXPECT_EQ(QCoro::waitFor(shortcuts.updateShortcut(PickoraShortcuts::openPickora, ctrlAltE, nullptr)),
              ShortcutUpdate::applied);
    // Create comes before destroy so that a refused combination leaves the old hot key working. 26
    // is the code of the key that types 'e' in the layout.
    EXPECT_EQ(service.calls, (QStringList{"create 26 control alt", QStringLiteral("destroy %1").arg(old)}));
    EXPECT_EQ(*shortcuts.table().find(PickoraShortcuts::openPickora), ctrlAltE);
    EXPECT_EQ(shortcuts.table().entries()[0].first, PickoraShortcuts::openPickora); // keeps its place
    EXPECT_EQ(config->values.value(QStringLiteral("shortcuts"))
                  .toMap()
                  .value(0)
                  .toMap()
                  .value(QStringLiteral("trigger"))
                  .toMap()
                  .value(QStringLiteral("keyId")),
              QCborValue(101));

    fake.windowManager.visible = false;
    fake.log.clear();
    service.press(old);
    EXPECT_TRUE(fake.log.entries().isEmpty()) << "the released hot key still fires";
    service.press(service.lastHandle());
    EXPECT_TRUE(fake.windowManager.visible);

    // The same combination again: taken anew, then the previous registration let go.
    service.calls.clear();
    const qint64 current = service.lastHandle();
    // An unchanged combination is not skipped: it goes through the same create and destroy, and
    // the handle changes.
    EXPECT_EQ(QCoro::waitFor(shortcuts.updateShortcut(PickoraShortcuts::openPickora, ctrlAltE, nullptr)),
              ShortcutUpdate::applied);
    EXPECT_EQ(service.calls,
              (QStringList{"create 26 control alt", QStringLiteral("destroy %1").arg(current)}));
}

TEST_F(ShortcutsTest, RefusedOrUnmappableHotKeyLeavesTheOldOneAndTheTable) {
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    const qint64 old = service.lastHandle();
    const ShortcutTable before = shortcuts.table();
    int changes = 0;
    QObject::connect(&shortcuts, &ShortcutNotifier::changed, [&] { ++changes; });

    service.refuse = true;
    service.calls.clear();
    EXPECT_EQ(QCoro::waitFor(shortcuts.updateShortcut(PickoraShortcuts::openPickora,
                                                      logical('e', true, false, true), nullptr)),
              ShortcutUpdate::hotKeyRefused);
    // The refused create is the only call. No destroy follows, so the old registration stays
    // alive.
    EXPECT_EQ(service.calls, (QStringList{"create 26 control alt"}));

    service.calls.clear();
    // No key of the layout types 'z'.
    EXPECT_EQ(
        QCoro::waitFor(shortcuts.updateShortcut(PickoraShortcuts::openPickora, logical('z', true), nullptr)),
        ShortcutUpdate::noPhysicalKey);
    EXPECT_TRUE(service.calls.isEmpty());

    EXPECT_EQ(shortcuts.table(), before);
    EXPECT_EQ(storedTable(), before);
    // A failed update must not emit changed, since listeners would react to a table that is the
    // same as before.
    EXPECT_EQ(changes, 0);
    fake.windowManager.visible = false;
    service.press(old);
    EXPECT_TRUE(fake.windowManager.visible) << "the old hot key stopped working";
}

TEST_F(ShortcutsTest, FailedWriteIsReportedAndTheTableStaysAsSet) {
    ShortcutNotifier& shortcuts = makeNotifier();
    // Set only after makeNotifier, whose first start has to write the defaults. That earlier write
    // is what the store still holds below.
    fake.fail(QStringLiteral("pickora.config.put"));
    const PickoraShortcutDef ctrlQ = logical('q', true);
    EXPECT_EQ(QCoro::waitFor(shortcuts.updateShortcut(PickoraShortcuts::switchTabs, ctrlQ, nullptr)),
              ShortcutUpdate::notSaved);
    // After a failed write memory and store differ: the new shortcut applies in the running
    // program, while the store keeps the default.
    EXPECT_EQ(*shortcuts.table().find(PickoraShortcuts::switchTabs), ctrlQ);
    EXPECT_EQ(*storedTable().find(PickoraShortcuts::switchTabs),
              defaultShortcut(PickoraShortcuts::switchTabs));
    EXPECT_TRUE(service.calls.isEmpty()) << "an in-window shortcut registered a hot key";
}

TEST_F(ShortcutsTest, WithoutTheNativeServiceNothingIsRegisteredAndTheProgramRunsOn) {
    setHotKeyChannel(nullptr);
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    // With no channel initialize still completes; there is simply no HotKey object, so callers
    // have to expect a null one.
    EXPECT_FALSE(shortcuts.hotKey(PickoraShortcuts::openPickora));
    EXPECT_EQ(shortcuts.table(), defaultPickoraShortcuts());
}

TEST_F(ShortcutsTest, AHotKeyTakenAtTheStartIsTriedAgainAtEachShowingOfTheWindow) {
    service.refuse = true;
    ShortcutNotifier& shortcuts = makeNotifier();
    // Nothing here calls initialize; showing the root widget starts it. Being local, the root is
    // gone before TearDown destroys the notifier it works with.
    Pickora root;
    showActive(root);
    ASSERT_TRUE(waitUntil([&] { return !service.calls.isEmpty(); }));
    EXPECT_EQ(service.calls, (QStringList{"create 60 control alt"}));
    EXPECT_TRUE(shortcuts.isHotKeyTaken(PickoraShortcuts::openPickora));
    EXPECT_FALSE(shortcuts.hotKey(PickoraShortcuts::openPickora));

    // Still held elsewhere: tried, and still marked.
    fake.windowManager.emitEvent(QStringLiteral("show"));
    // One attempt at the start plus one for this showing. The fake logs refused creates as well.
    EXPECT_EQ(service.calls.size(), 2);
    EXPECT_TRUE(shortcuts.isHotKeyTaken(PickoraShortcuts::openPickora));

    // Let go by the other program: the next showing takes it, and it fires.
    service.refuse = false;
    fake.windowManager.emitEvent(QStringLiteral("hide"));
    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_FALSE(shortcuts.isHotKeyTaken(PickoraShortcuts::openPickora));
    const std::shared_ptr<HotKey> hotKey = shortcuts.hotKey(PickoraShortcuts::openPickora);
    ASSERT_TRUE(hotKey);
    fake.windowManager.visible = false;
    service.press(hotKey->handle());
    EXPECT_TRUE(fake.windowManager.visible);

    // Held now: later showings register nothing more.
    const qsizetype calls = service.calls.size();
    fake.windowManager.emitEvent(QStringLiteral("show"));
    EXPECT_EQ(service.calls.size(), calls);
}

class InWindowShortcutsTest : public ShortcutsTest {
  protected:
    void SetUp() override {
        // The order matters: the base gives the store, the notifier reads it, and the root then
        // finds the notifier through the global pointer. Processing events lets the start-up work
        // finish, so tests can check its results without waiting.
        ShortcutsTest::SetUp();
        makeNotifier();
        root = std::make_unique<Pickora>();
        showActive(*root);
        QApplication::processEvents();
    }
    void TearDown() override {
        // The root goes first, while the notifier is still alive.
        root.reset();
        ShortcutsTest::TearDown();
    }

    // Presses a key where the keyboard focus is, as a user would.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        // A failed ASSERT returns from press only. The calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(target);
        QTest::keyClick(target, key, modifiers);
    }
    // The count includes the page at the bottom, so it is 1 when no settings page is open.
    int pages() const { return root->navigator()->count(); }

    std::unique_ptr<Pickora> root;
};

TEST_F(InWindowShortcutsTest, RootRegistersTheHotKeyOnce) {
    EXPECT_EQ(service.calls, (QStringList{"create 60 control alt"}));
}

TEST_F(InWindowShortcutsTest, ControlTabCyclesTheTabsAndControlShiftTabDoesNot) {
    ASSERT_TRUE(root->isAncestorOf(QApplication::focusWidget()));
    // There are three tabs and the index starts at 0, so the third press wraps from 2 to 0.
    for (const int expected : {1, 2, 0, 1}) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabsIndex().value(), expected);
    }
    // Qt reports Shift+Tab as Key_Backtab. Neither this press nor the one with Alt may match, as
    // modifiers have to agree exactly; the index stays at 1.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(tabsIndex().value(), 1);
}

TEST_F(InWindowShortcutsTest, ControlCommaStacksSettingsPagesAndTabsSwitchBeneath) {
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(pages(), 2);
    EXPECT_TRUE(qobject_cast<SettingsPage*>(root->navigator()->currentPage()));
    // A second press pushes another settings page instead of reusing the open one, giving 3 pages.
    press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(pages(), 3);

    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabsIndex().value(), 1);
    EXPECT_TRUE(qobject_cast<SettingsPage*>(root->navigator()->currentPage()));

    root->navigator()->pop();
    root->navigator()->pop();
    EXPECT_EQ(pages(), 1);
}

TEST_F(InWindowShortcutsTest, BindingsFollowTheTable) {
    QCoro::waitFor(notifier->updateShortcut(PickoraShortcuts::switchTabs, logical('q', true), root.get()));
    // The old combination has to be dropped when the new one is bound, so the index is still 0
    // here.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabsIndex().value(), 0);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(tabsIndex().value(), 1);

    // A physical trigger is bound through the layout: the Period key types '.'.
    QCoro::waitFor(notifier->updateShortcut(PickoraShortcuts::openSettings,
                                            {PhysicalKey{0x70037}, false, false, true, false}, root.get()));
    press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(pages(), 1);
    press(Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(pages(), 2);
}

TEST_F(InWindowShortcutsTest, PhysicalTriggerFollowsTheLayoutsChangeNotice) {
    QCoro::waitFor(notifier->updateShortcut(PickoraShortcuts::openSettings,
                                            {PhysicalKey{0x70037}, false, false, true, false}, root.get()));
    // Another layout puts ':' on the Period key.
    QVariantList layout = usLayoutMessage();
    for (QVariant& entry : layout) {
        // toMap gives a copy, so the changed map has to be assigned back to the entry below.
        QVariantMap key = entry.toMap();
        // The first level is what the key types without Shift, so the binding for this position
        // becomes Ctrl+':'.
        if (key.value("usbHidUsage").toLongLong() == 0x70037) key.insert("levels", QStringList{":", ";"});
        entry = key;
    }
    // Delivers the layout as the native side would. No shortcut is updated in between, so the
    // notice alone has to rebuild the bindings.
    service.channel.invokeApp(QStringLiteral("onKeyboardLayoutChanged"), layout);
    press(Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(pages(), 1);
    press(Qt::Key_Colon, Qt::ControlModifier);
    EXPECT_EQ(pages(), 2);
}

TEST_F(InWindowShortcutsTest, AnUnconvertibleEntryLeavesNoShortcutBound) {
    // A key position the layout lacks.
    QCoro::waitFor(notifier->updateShortcut(PickoraShortcuts::openSettings,
                                            {PhysicalKey{0x70050}, false, false, true, false}, root.get()));
    // Ctrl+Tab could be converted on its own, but one entry without a key leaves the whole set
    // unbound, so the index stays at 0.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabsIndex().value(), 0);
    // Escape still hides the window.
    fake.log.clear();
    // Escape is not part of the shortcut table, so it works even when no entry of the table is
    // bound.
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(fake.log.count(QStringLiteral("windowManager.hide")), 1);
}

} // namespace
} // namespace pickora::testing
