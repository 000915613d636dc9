/*
 * Drives the settings, shortcuts, about and licences pages by mouse and key, and checks what the
 * widgets show, what the fakes logged and what the config store holds. A test usually sets up the
 * fakes, opens a page on the fixture's navigator, acts on it and then compares. Closing the gate
 * in the fake platform holds its answers back and opening it lets them through, so the state in
 * between can be checked. Fakes and the notifier have to be prepared before the page that reads
 * them is opened. Popped pages and closed dialogs go by deferred deletion, so tests flush it
 * before looking at what is left.
 */
#include "screen_test.h"

#include "fake_hot_key_service.h"
#include "shortcuts/default_shortcuts.h"
#include "shortcuts/keyboard_layout_service.h"
#include "shortcuts/logical_key_list.h"
#include "ui/assets.h"
#include "ui/components/hyperlink.h"
#include "ui/components/navigator.h"
#include "ui/components/network_image.h"
#include "ui/components/top_bar.h"
#include "ui/pages/about_page.h"
#include "ui/pages/keyboard_shortcuts_page.h"
#include "ui/pages/licences_page.h"
#include "ui/pages/root_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/settings_row.h"
#include "ui/pages/shortcut_picker_dialog.h"
#include "ui/pickora.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace pickora::testing {
namespace {

// Pages on a navigator over an empty first page, as the window holds them.
class SettingsPagesTest : public ScreenTest {
  protected:
    // The base runs first because it empties the shared stores and would wipe a config store set
    // before it. The package information is dropped here as well as at the end, since it outlives
    // an about page and would otherwise carry one test's version into the next.
    void SetUp() override {
        ScreenTest::SetUp();
        config = &fake.stores.store(QStringLiteral("pickora.config"));
        appStores().config = config;
        AboutPage::forgetPackageInfo();
    }
    // The order matters: the pages go first, while the notifier they show still exists, then the
    // shared pointer is cleared, and only then is the notifier destroyed. The base comes last
    // because it empties the stores that the notifier was built on.
    void TearDown() override {
        host.reset();
        setShortcutNotifier(nullptr);
        notifier.reset();
        AboutPage::forgetPackageInfo();
        ScreenTest::TearDown();
    }

    // Puts the page on a new navigator above an empty widget, so the count is 2 while the page is
    // up and 1 once it has been left. The caller's `new` runs before this body, so the page is
    // built while the previous navigator, if there is one, still stands. The page belongs to the
    // navigator, and a pointer to it is good until the next call or `host.reset()`.
    template <typename Page> Page* open(Page* page) {
        host = std::make_unique<Navigator>(new QWidget);
        // The theme goes on the navigator before the page is pushed, so the page is shown in dark
        // colours from the start.
        Theme::dark(QColor::fromRgba(kFallbackAccentColor)).install(host.get());
        host->push(page);
        showActive(*host);
        return page;
    }
    // Makes the notifier over the config store and registers it as the shared one that the pages
    // use. Call it before opening a page that lists shortcuts, and close the gate before it when
    // the table has to stay unread. The hot key is registered with the service by `initialize`,
    // which tests that depend on it await themselves.
    ShortcutNotifier& makeNotifier() {
        notifier = std::make_unique<ShortcutNotifier>(config);
        setShortcutNotifier(notifier.get());
        return *notifier;
    }
    static QStringList titles(const QList<SettingsRow*>& rows) {
        QStringList out;
        for (const SettingsRow* row : rows)
            out << row->text();
        return out;
    }
    static QStringList trailing(const QList<SettingsRow*>& rows) {
        QStringList out;
        for (const SettingsRow* row : rows)
            out << row->trailingText();
        return out;
    }
    // Writes a picture for people to look at; nothing compares it. A failed ASSERT leaves only
    // this helper, so the test itself goes on and is still marked as failed.
    static void saveArtifact(QWidget* widget, const char* file) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(PICKORA_ARTIFACTS_DIR)));
        EXPECT_TRUE(
            paintedImage(widget).save(QStringLiteral(PICKORA_ARTIFACTS_DIR "/") + QLatin1String(file)));
    }

    // Members are destroyed in reverse order, so the navigator and the notifier go before this
    // service, and the service goes before the fakes of the base class.
    FakeHotKeyService service;
    // Borrowed from the fake stores, which own it. It is null until SetUp has run.
    FakeKeyValueStore* config = nullptr;
    std::unique_ptr<ShortcutNotifier> notifier;
    std::unique_ptr<Navigator> host;
};

// Settings page.

TEST_F(SettingsPagesTest, SettingsShowsItsRowsAndTheSwitchWaitsForTheAnswer) {
    fake.startAtLogin.enabled = true;
    // Closed before the page is opened, so its question about the registration stays unanswered.
    // The switch then has to be off and inoperable even though the registration is on.
    fake.context.gate.close();
    SettingsPage* page = open(new SettingsPage);
    QStringList rows;
    for (const SettingsRow* row : page->findChildren<SettingsRow*>())
        rows << row->text();
    // `findChildren` gives the rows in the order of the child tree, so both the captions and their
    // sequence are pinned. A new row has to be added here at its place.
    EXPECT_EQ(rows, (QStringList{"Launch at startup", "Type the pick into the previous window",
                                 "Show recent picks", "Clear recent picks", "Skin tone", "Search language",
                                 "Keyboard shortcuts", "About"}));
    EXPECT_FALSE(page->startAtLoginSwitch()->isEnabled());
    EXPECT_FALSE(page->startAtLoginSwitch()->isChecked());
    // Clicking before the answer does nothing.
    QTest::mouseClick(page->startAtLoginSwitch(), Qt::LeftButton);

    fake.context.gate.open();
    EXPECT_TRUE(page->startAtLoginSwitch()->isEnabled());
    EXPECT_TRUE(page->startAtLoginSwitch()->isChecked());
    // The click made on the disabled switch must not have been kept for later: once the answer is
    // in, neither a registration nor a removal has been asked for.
    EXPECT_TRUE(fake.log.matching("startAtLogin.enable").isEmpty());
    EXPECT_TRUE(fake.log.matching("startAtLogin.disable").isEmpty());
    saveArtifact(host.get(), "settings_page.png");
}

// The switch follows what is read back and not the click. For "on to off", the click asks for the
// removal, the box stays ticked while the gate is closed, and only the answer false to the second
// call unticks it.
TEST_F(SettingsPagesTest, SwitchChangesTheRegistrationAndMovesOnlyOnceReadBack) {
    struct Case {
        const char* name;
        bool before;
        const char* call;
    };
    const Case cases[] = {{"on to off", true, "startAtLogin.disable"},
                          {"off to on", false, "startAtLogin.enable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.startAtLogin.enabled = c.before;
        SettingsPage* page = open(new SettingsPage);
        SettingSwitch* toggle = page->startAtLoginSwitch();
        // The gate is open here, so the first answer is already in when `open` returns and the
        // switch can be operated at once.
        ASSERT_EQ(toggle->isChecked(), c.before);
        // Drops the read made when the page opened. Without this the exact comparison of the log
        // below would find an extra entry.
        fake.log.clear();

        fake.context.gate.close();
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Still where it was while the registration is being written.
        EXPECT_EQ(toggle->isChecked(), c.before);
        fake.context.gate.open();
        // One write and then one read, with nothing before, between or after them. The read has to
        // come second, as it supplies the state that the switch goes to.
        EXPECT_EQ(fake.log.entries(), (QStringList{c.call, "startAtLogin.isEnabled"}));
        EXPECT_EQ(fake.startAtLogin.enabled, !c.before);
        EXPECT_EQ(toggle->isChecked(), !c.before);
        EXPECT_TRUE(toggle->isEnabled());
        // The page goes before the next case changes the registration, so each case starts with a
        // page that reads its own starting state.
        host.reset();
    }
}

// A keyboard (or screen reader) user presses Space twice: the second press must not land on the
// switch below because the first one took the focus away.
TEST_F(SettingsPagesTest, SpaceOnTheSwitchKeepsTheKeyboardThereWhileTheChangeIsWritten) {
    fake.startAtLogin.enabled = true;
    SettingsPage* page = open(new SettingsPage);
    SettingSwitch* toggle = page->startAtLoginSwitch();
    // Remembered so that the end of the test can tell whether a press of Space strayed onto the
    // switch below.
    const bool typing = page->typeIntoPreviousWindowSwitch()->isChecked();
    toggle->setFocus(Qt::TabFocusReason);
    fake.log.clear();
    fake.context.gate.close();
    // The key goes to whatever holds the focus and not to the switch by name. If the switch lost
    // the focus while the change was being written, the second press would land elsewhere, as it
    // would for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    fake.context.gate.open();
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    // The second Space came while the first change was still pending and is dropped. Had it been
    // queued, an enable would follow the disable and the switch would end up on again.
    EXPECT_EQ(fake.log.count("startAtLogin.disable"), 1);
    EXPECT_TRUE(fake.log.matching("startAtLogin.enable").isEmpty());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(page->typeIntoPreviousWindowSwitch()->isChecked(), typing);
}

// The write fails, so the registration is still on and the switch has to show that. The logged
// call proves that the change was tried and not just ignored.
TEST_F(SettingsPagesTest, AFailedChangeLeavesTheSwitchShowingTheRealStateWithoutAMessage) {
    fake.startAtLogin.enabled = true;
    fake.fail("startAtLogin.disable");
    SettingsPage* page = open(new SettingsPage);
    // Counted before the key press, so that an error text added to the page as a label would show
    // up as a difference.
    const int labels = static_cast<int>(page->findChildren<QLabel*>().size());
    QTest::keyClick(page->startAtLoginSwitch(), Qt::Key_Space);
    EXPECT_EQ(fake.log.count("startAtLogin.disable"), 1);
    EXPECT_TRUE(page->startAtLoginSwitch()->isChecked());
    EXPECT_TRUE(page->startAtLoginSwitch()->isEnabled());
    EXPECT_EQ(page->findChildren<QLabel*>().size(), labels);
}

TEST_F(SettingsPagesTest, TypingSwitchShowsTheStoredSettingAndKeepsEachChange) {
    const QString key = QStringLiteral("typeIntoPreviousWindow");
    // The setting is stored before the page opens, because the page reads it on opening.
    config->values.insert(key, QCborValue(true));
    fake.context.gate.close();
    SettingsPage* page = open(new SettingsPage);
    SettingSwitch* typing = page->typeIntoPreviousWindowSwitch();
    // Inoperable until the store has answered.
    EXPECT_FALSE(typing->isEnabled());
    fake.context.gate.open();
    // The load may need turns of the event loop after the gate opens, so the test waits for the
    // switch to become operable before it reads the value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing->isEnabled(); }, 2000));
    EXPECT_TRUE(typing->isChecked());

    // The switch, the row around it and Space on the focused switch each turn it over.
    QTest::mouseClick(typing, Qt::LeftButton);
    EXPECT_FALSE(typing->isChecked());
    EXPECT_EQ(config->values.value(key), QCborValue(false));
    // A point near the left end of the row, which stands for a click on the caption and not on the
    // switch. The stored value goes from true to false with the first click, back to true with
    // this one, and to false with Space.
    QTest::mouseClick(typing->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_TRUE(typing->isChecked());
    EXPECT_EQ(config->values.value(key), QCborValue(true));
    typing->setFocus(Qt::TabFocusReason);
    QTest::keyClick(typing, Qt::Key_Space);
    EXPECT_FALSE(typing->isChecked());
    EXPECT_FALSE(pickSettings().typeIntoPreviousWindow());

    // What the store keeps is what the next start reads.
    PickSettings nextStart(config);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextStart.isLoaded(); }, 2000));
    EXPECT_FALSE(nextStart.typeIntoPreviousWindow());
    EXPECT_TRUE(fake.log.matching(QStringLiteral("startAtLogin.enable")).isEmpty())
        << "the other switch stays";
}

// The store holds true in both rounds. Where typing is offered the switch is on and works. Where
// it is not, the switch is off and disabled with a note, while the stored wish stays as it was for
// a desktop that does offer it.
TEST_F(SettingsPagesTest, TypingSwitchIsOffOnADesktopThatLetsNoOneTypeAndSaysWhy) {
    const QString key = QStringLiteral("typeIntoPreviousWindow");
    config->values.insert(key, QCborValue(true));
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        fake.typer.offered = offered;
        PickSettings picking(config);
        // A settings object made after `offered` was set takes the place of the shared one. It
        // lives for one round, so the page is dropped and the shared pointer cleared at the end of
        // the loop body, before the object goes out of scope.
        setPickSettings(&picking);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picking.isLoaded(); }, 2000));
        SettingsPage* page = open(new SettingsPage);
        SettingSwitch* typing = page->typeIntoPreviousWindowSwitch();
        // The cast is unchecked and relies on the switch being a direct child of its row. Putting
        // a widget between the two would break it.
        const auto* row = static_cast<SettingsRow*>(typing->parentWidget());
        EXPECT_EQ(typing->isEnabled(), offered);
        EXPECT_EQ(typing->isChecked(), offered);
        EXPECT_EQ(row->note(), offered ? QString() : QStringLiteral("not offered by this desktop"));
        // Neither the row nor the switch changes what is kept.
        QTest::mouseClick(typing->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        // One expression serves both rounds: where typing is offered the row click turns the
        // stored true into false, and where it is not the click does nothing and true stays.
        EXPECT_EQ(config->values.value(key), QCborValue(!offered));
        if (!offered) saveArtifact(host.get(), "settings_page_typing_not_offered.png");
        // The first round leaves false behind, so the value is put back before the next one.
        config->values.insert(key, QCborValue(true));
        host.reset();
        setPickSettings(nullptr);
    }
}

TEST_F(SettingsPagesTest, RowsLeadToTheirPagesAndBackButtonsReturn) {
    makeNotifier();
    SettingsPage* page = open(new SettingsPage);
    QTest::mouseClick(page->shortcutsRow(), Qt::LeftButton);
    ASSERT_TRUE(qobject_cast<KeyboardShortcutsPage*>(host->currentPage()));
    QTest::mouseClick(host->currentPage()->findChild<TopBar*>()->backButton(), Qt::LeftButton);
    // The page that was left is deleted later, through the event loop. Running that deletion here
    // shows that the settings page stays the current one after it.
    flushDeletes();
    EXPECT_EQ(host->currentPage(), page);

    // By keyboard: the row takes the focus and Enter opens it.
    page->aboutRow()->setFocus();
    QTest::keyClick(page->aboutRow(), Qt::Key_Return);
    ASSERT_TRUE(qobject_cast<AboutPage*>(host->currentPage()));
    QTest::mouseClick(host->currentPage()->findChild<TopBar*>()->backButton(), Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(host->currentPage(), page);
}

TEST_F(SettingsPagesTest, BackFromSettingsReturnsToTheMainPageWithTheSearchFieldFocused) {
    makeNotifier();
    // This test uses the whole window with its own navigator and leaves the fixture's `host`
    // empty. The window is local, so it is gone before TearDown takes the notifier away.
    Pickora pickora;
    showActive(pickora);
    auto* root = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
    ASSERT_NE(root, nullptr);
    // The field that has the focus when the window first shows is kept, so the end of the test can
    // ask for that same object and not just for any search field.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    QCoreApplication::processEvents(); // the in-window bindings are made from the table
    QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
    auto* settings = qobject_cast<SettingsPage*>(pickora.navigator()->currentPage());
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->shortcutsRow(), Qt::LeftButton);
    // The main page, the settings page and the shortcuts page are stacked, so two steps back lead
    // from 3 to 1.
    ASSERT_EQ(pickora.navigator()->count(), 3);
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(pickora.navigator()->currentPage()->findChild<TopBar*>()->backButton(),
                          Qt::LeftButton);
        // Flushed after each step, so that the next turn finds the back button of the page beneath
        // and nothing of the one just left.
        flushDeletes();
    }
    EXPECT_EQ(pickora.navigator()->currentPage(), root);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(SettingsPagesTest, PagesAreReachedByKeyboard) {
    makeNotifier();
    fake.startAtLogin.enabled = true;
    SettingsPage* page = open(new SettingsPage);
    // A pushed page takes the focus itself, and the first Down moves from it to the first row that
    // can be operated.
    ASSERT_TRUE(page->hasFocus());
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_TRUE(page->startAtLoginSwitch()->hasFocus());
    QTest::keyClick(page->startAtLoginSwitch(), Qt::Key_Down);
    EXPECT_TRUE(page->typeIntoPreviousWindowSwitch()->hasFocus());
    // One step up and then down again shows that the arrows work both ways before the walk goes on
    // down the page.
    QTest::keyClick(page->typeIntoPreviousWindowSwitch(), Qt::Key_Up);
    EXPECT_TRUE(page->startAtLoginSwitch()->hasFocus());
    QTest::keyClick(page->startAtLoginSwitch(), Qt::Key_Down);
    QTest::keyClick(page->typeIntoPreviousWindowSwitch(), Qt::Key_Down);
    ASSERT_TRUE(page->recentPicksSwitch()->hasFocus());
    // With no recent pick kept, the clear row is off and the focus passes it by.
    EXPECT_FALSE(page->clearRecentRow()->isEnabled());
    QTest::keyClick(page->recentPicksSwitch(), Qt::Key_Down);
    ASSERT_TRUE(page->skinToneRow()->hasFocus());
    QTest::keyClick(page->skinToneRow(), Qt::Key_Down);
    ASSERT_TRUE(page->searchLanguageRow()->hasFocus());
    QTest::keyClick(page->searchLanguageRow(), Qt::Key_Down);
    ASSERT_TRUE(page->shortcutsRow()->hasFocus());
    QTest::keyClick(page->shortcutsRow(), Qt::Key_Return);
    auto* shortcuts = qobject_cast<KeyboardShortcutsPage*>(host->currentPage());
    ASSERT_NE(shortcuts, nullptr);
    QTest::keyClick(shortcuts, Qt::Key_Down);
    ASSERT_TRUE(shortcuts->rows().first()->hasFocus());
    QTest::keyClick(shortcuts->rows().first(), Qt::Key_Space);
    ShortcutPickerDialog* dialog = shortcuts->dialog();
    ASSERT_NE(dialog, nullptr);
    // Focus is looked up in the active window, so the dialog is made active before the test asks
    // which of its widgets has it.
    QApplication::setActiveWindow(dialog);
    EXPECT_TRUE(dialog->triggerMenu()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Escape hides the dialog at once, but the object lives until the deferred deletion runs. Only
    // then does the page give null for it.
    flushDeletes();
    EXPECT_EQ(shortcuts->dialog(), nullptr);
}

// Keyboard shortcuts page.

TEST_F(SettingsPagesTest, ShortcutsPageListsTheTableWithItsCombinations) {
    // With an empty config store the notifier shows the default table, so this test also pins the
    // default combinations and the order of the rows, which later tests use by index: 0 is Open
    // Pickora, 1 Switch Tabs and 2 Open Settings.
    makeNotifier();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    EXPECT_EQ(titles(page->rows()), (QStringList{"Open Pickora", "Switch Tabs", "Open Settings"}));
    EXPECT_EQ(trailing(page->rows()), (QStringList{"Ctrl + Alt + .", "Ctrl + Tab", "Ctrl + ,"}));
    saveArtifact(host.get(), "keyboard_shortcuts_page.png");
}

TEST_F(SettingsPagesTest, ShortcutsPageShowsCalculatingUntilTheTableIsRead) {
    // Closed before the notifier is made, so the table cannot have been read when the page first
    // shows. The same rows then fill in when the gate opens, without the page being opened again.
    fake.context.gate.close();
    makeNotifier();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    EXPECT_EQ(trailing(page->rows()), (QStringList{"Calculating...", "Calculating...", "Calculating..."}));
    fake.context.gate.open();
    EXPECT_EQ(trailing(page->rows()), (QStringList{"Ctrl + Alt + .", "Ctrl + Tab", "Ctrl + ,"}));
}

TEST_F(SettingsPagesTest, DialogOpensWithTheRowsDefinition) {
    makeNotifier();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    // Row 1 is Switch Tabs with Ctrl + Tab, so the dialog has to start with Tab as its trigger and
    // Control as the only ticked box. OK is enabled from the start because that definition is
    // already complete.
    QTest::mouseClick(page->rows()[1], Qt::LeftButton);
    ShortcutPickerDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), QStringLiteral("Pick a shortcut: Switch Tabs"));
    EXPECT_EQ(dialog->selectedTrigger(), LogicalKey{kKeyTab});
    EXPECT_EQ(dialog->triggerMenu()->currentText(), QStringLiteral("Tab"));
    EXPECT_TRUE(dialog->box("Control")->isChecked());
    EXPECT_FALSE(dialog->box("Alt")->isChecked());
    EXPECT_FALSE(dialog->box("Shift")->isChecked());
    EXPECT_FALSE(dialog->box("Meta")->isChecked());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // Pins the size of the key list, so adding or removing a key has to be matched here. The first
    // label is a single blank and not an empty text.
    ASSERT_EQ(dialog->triggerMenu()->count(), 170);
    EXPECT_EQ(dialog->triggerMenu()->itemText(0), QStringLiteral(" "));
    saveArtifact(dialog, "shortcut_picker_dialog.png");
}

TEST_F(SettingsPagesTest, DialogFilterKeepsEveryKeyWhoseLabelHoldsTheTextInAnyCase) {
    ShortcutPickerDialog dialog(std::nullopt, QStringLiteral("Open Pickora"));
    // The filter is tested on the completer itself: the prefix is set directly, as typing would do
    // it, and the completion model then holds just the labels that were kept.
    QCompleter* completer = dialog.triggerMenu()->completer();
    ASSERT_NE(completer, nullptr);
    // Eleven labels hold "F1": the key itself and F10 to F19, in the order of the list. The lower
    // case "f1" has to give the same eleven.
    const QStringList f1s{"F1", "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19"};
    const std::pair<const char*, QStringList> cases[] = {
        {"F1", f1s}, {"f1", f1s}, {"numpad enter", {"Numpad Enter"}}, {"zzz", {}}};
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        completer->setCompletionPrefix(QString::fromLatin1(typed));
        QStringList kept;
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            kept << completer->completionModel()->index(row, 0).data().toString();
        EXPECT_EQ(kept, expected);
    }
}

TEST_F(SettingsPagesTest, OkNeedsATriggerAndABox) {
    // Without a definition the dialog starts with no trigger and no ticked box, so both halves of
    // the rule can be tried separately.
    ShortcutPickerDialog dialog(std::nullopt, QStringLiteral("Open Pickora"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.box("Alt")->setChecked(true);
    EXPECT_FALSE(dialog.okButton()->isEnabled()); // no trigger yet
    dialog.chooseTrigger('k');
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.box("Alt")->setChecked(false);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // The trigger stays chosen through the loop. Each box is ticked and unticked alone, which
    // shows that any one of the four is enough and that OK goes off again with the last of them.
    for (const char* caption : {"Control", "Alt", "Shift", "Meta"}) {
        SCOPED_TRACE(caption);
        dialog.box(caption)->click();
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.box(caption)->click();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
    }
}

TEST_F(SettingsPagesTest, KeysTypedWithShiftTickItAndNothingUnticksIt) {
    ShortcutPickerDialog dialog(std::nullopt, QStringLiteral("Switch Tabs"));
    // The backquote needs no Shift, so the box stays clear. The question mark ticks it, and the
    // slash after it leaves it ticked, since the dialog cannot know whether the user wants it.
    dialog.chooseTrigger('`');
    EXPECT_FALSE(dialog.box("Shift")->isChecked());
    dialog.chooseTrigger('?');
    EXPECT_TRUE(dialog.box("Shift")->isChecked());
    dialog.chooseTrigger('/');
    EXPECT_TRUE(dialog.box("Shift")->isChecked());
    EXPECT_EQ(dialog.selectedTrigger(), LogicalKey{'/'});
    EXPECT_TRUE(dialog.okButton()->isEnabled()); // Shift alone is a modifier

    // Through the menu, as the user picks.
    ShortcutPickerDialog picked(std::nullopt, QStringLiteral("Switch Tabs"));
    QComboBox* menu = picked.triggerMenu();
    // The menu carries the key's number as item data. The search value is wrapped in the same
    // integer type, so that the comparison matches a number with a number.
    const int at = menu->findData(QVariant::fromValue<qulonglong>('@'));
    ASSERT_GE(at, 0);
    menu->setFocus();
    // The menu is set to the item just before the wanted one, so that the choice itself comes from
    // a key press and passes through the same handling as a user's pick.
    menu->setCurrentIndex(at - 1);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(picked.selectedTrigger(), LogicalKey{'@'});
    EXPECT_TRUE(picked.box("Shift")->isChecked());
}

TEST_F(SettingsPagesTest, OkSavesTheNewCombinationAndTheHotKeyMoves) {
    ShortcutNotifier& shortcuts = makeNotifier();
    // Waits until the hot key is registered, so that the handle read next belongs to the old
    // combination, the one that has to be released later.
    QCoro::waitFor(shortcuts.initialize(nullptr));
    const qint64 oldHandle = service.lastHandle();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    QTest::mouseClick(page->rows()[0], Qt::LeftButton);
    ShortcutPickerDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    // The spy is set up before the click because the signal may come during it. `wait` sees only
    // signals that come after it starts, so the count is looked at first.
    QSignalSpy done(page, &KeyboardShortcutsPage::pickerDone);
    dialog->chooseTrigger('e');
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(done.count() == 1 || done.wait(2000));

    EXPECT_EQ(trailing(page->rows()).first(), QStringLiteral("Ctrl + Alt + E"));
    const QCborMap stored = config->values.value(QStringLiteral("shortcuts")).toMap();
    // The stored table is keyed by integers, with 0 for the action changed here. A logical trigger
    // is kept by its key number, and for `e` that is its character code, 101.
    EXPECT_EQ(stored.value(0).toMap().value(QStringLiteral("trigger")).toMap().value(QStringLiteral("keyId")),
              QCborValue(101));
    // The old registration has to be released, or the previous combination would go on summoning
    // the window.
    EXPECT_TRUE(service.calls.contains(QStringLiteral("destroy %1").arg(oldHandle)));
}

TEST_F(SettingsPagesTest, ARefusedCombinationKeepsTheDialogOpenAndTheOldHotKey) {
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    const ShortcutTable before = shortcuts.table();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    QTest::mouseClick(page->rows()[0], Qt::LeftButton);
    ShortcutPickerDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    // Set after `initialize`, so the first combination is held and only the new one is refused.
    // The calls are then cleared to leave just those that OK causes.
    service.refuse = true;
    service.calls.clear();
    dialog->chooseTrigger('e');
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    EXPECT_TRUE(dialog->isVisible());
    // Asks whether the label would show within the dialog, which does not depend on the dialog
    // itself being on the screen.
    EXPECT_TRUE(dialog->messageLabel()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Ctrl + Alt + E is taken by another program"));
    EXPECT_EQ(shortcuts.table(), before);
    // Nothing was released, so the old hot key was kept while the new one was tried. Releasing it
    // first could leave the user with none.
    EXPECT_TRUE(service.calls.filter(QStringLiteral("destroy")).isEmpty());
    EXPECT_EQ(trailing(page->rows()).first(), QStringLiteral("Ctrl + Alt + ."));

    // Cancel after it changes nothing either.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(shortcuts.table(), before);
    EXPECT_EQ(ShortcutTable::fromStored(config->values.value(QStringLiteral("shortcuts"))), before);
}

// Each case takes a row, picks a key and modifiers, and expects either the named conflict or
// acceptance. A combination clashes when key and modifiers both match: Ctrl + Alt + . is refused
// for Open Settings, while Ctrl + . on the same key is accepted.
TEST_F(SettingsPagesTest, ACombinationAnotherActionUsesIsRefusedNamingIt) {
    struct Case {
        int row;
        quint64 key;
        bool control, alt, shift;
        const char* refusal; // empty: accepted
    };
    const Case cases[] = {
        // The global hot key's physical Period key reached through the logical ".".
        {2, '.', true, true, false, "Ctrl + Alt + . is already used by \"Open Pickora\""},
        {1, ',', true, false, false, "Ctrl + , is already used by \"Open Settings\""},
        {0, kKeyTab, true, false, false, "Ctrl + Tab is already used by \"Switch Tabs\""},
        // The action's own combination, and another set of modifiers on a used key.
        {0, '.', true, true, false, ""},
        {2, '.', true, false, false, ""},
        {2, kKeyTab, true, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SCOPED_TRACE(c.key);
        // An accepted case has written its table to the store, so it is emptied to give each case
        // the default table again.
        config->values.clear();
        ShortcutNotifier& shortcuts = makeNotifier();
        QCoro::waitFor(shortcuts.initialize(nullptr));
        const ShortcutTable before = shortcuts.table();
        KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
        QTest::mouseClick(page->rows()[c.row], Qt::LeftButton);
        ShortcutPickerDialog* dialog = page->dialog();
        ASSERT_NE(dialog, nullptr);
        QSignalSpy done(page, &KeyboardShortcutsPage::pickerDone);
        // The trigger is chosen before the boxes are set, because choosing a key may tick Shift.
        // The boxes then get the values of the case, whatever the row's own definition had ticked.
        dialog->chooseTrigger(c.key);
        dialog->box("Control")->setChecked(c.control);
        dialog->box("Alt")->setChecked(c.alt);
        dialog->box("Shift")->setChecked(c.shift);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (QString(c.refusal).isEmpty()) {
            ASSERT_TRUE(done.count() == 1 || done.wait(2000));
            // The table differs even when the action is given its own combination again: the
            // default names the physical Period key, and the dialog stores the logical "." in its
            // place.
            EXPECT_NE(shortcuts.table(), before);
            continue;
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->messageLabel()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->messageLabel()->text(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(shortcuts.table(), before);
        EXPECT_EQ(ShortcutTable::fromStored(config->values.value(QStringLiteral("shortcuts"))), before);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }
}

TEST_F(SettingsPagesTest, AHotKeyTakenByAnotherProgramIsMarkedAndTriedAgainWhenThePageOpens) {
    // Refused from the beginning, so the default hot key is already marked as taken when the page
    // opens.
    service.refuse = true;
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    ASSERT_TRUE(shortcuts.isHotKeyTaken(PickoraShortcuts::openPickora));
    // Forgets the attempt made by `initialize`, so that the single creation checked below can only
    // come from opening the page.
    service.calls.clear();

    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    EXPECT_EQ(service.calls, (QStringList{"create 60 control alt"})) << "opening the page tried nothing";
    EXPECT_EQ(trailing(page->rows()),
              (QStringList{"Ctrl + Alt + . (taken by another program)", "Ctrl + Tab", "Ctrl + ,"}));
    saveArtifact(page, "shortcuts_page_hot_key_taken.png");

    // Freed while the page is shown: a retry (the window shown again) clears the mark at once.
    service.refuse = false;
    shortcuts.retryTakenHotKeys();
    EXPECT_EQ(trailing(page->rows()), (QStringList{"Ctrl + Alt + .", "Ctrl + Tab", "Ctrl + ,"}));

    // A page opened afresh, after the other program took it back, finds it held by us still.
    service.refuse = true;
    KeyboardShortcutsPage* again = open(new KeyboardShortcutsPage);
    EXPECT_EQ(trailing(again->rows()).first(), QStringLiteral("Ctrl + Alt + ."));
}

TEST_F(SettingsPagesTest, WhereTheGlobalShortcutCannotFireTheNoteSaysHowToSummonTheWindow) {
    const QString instead = QStringLiteral("Bind a shortcut in the desktop's own keyboard settings to the "
                                           "command \u201cpickora\u201d; starting it "
                                           "again brings the window forward.");
    // The cases run in order on one open page, so each message also has to undo what the one
    // before it showed. The note that the second case brings, for example, must be gone in the
    // third.
    struct Case {
        const char* name;
        QVariantMap support;
        QString note;      // empty: hidden
        QString hotKeyRow; // what the global shortcut's row shows
    };
    const QList<Case> cases{
        {"no portal, or one without global shortcuts",
         {{"kind", "none"}, {"reason", "no desktop portal runs in this session"}},
         "This desktop offers no global shortcuts to programs. " + instead,
         "Ctrl + Alt + ."},
        {"a portal that refused the binding",
         {{"kind", "portal"}, {"reason", "the desktop could not bind the global shortcuts (response 2)"}},
         "The desktop did not take the global shortcut. " + instead,
         "Ctrl + Alt + ."},
        {"a portal that bound it under its own words",
         {{"kind", "portal"}, {"reason", ""}, {"triggers", QVariantMap{{"openPickora", "Ctrl+Alt+Period"}}}},
         "",
         "Ctrl+Alt+Period"},
        {"a portal still binding", {{"kind", "portal"}}, "", "Ctrl + Alt + ."},
        {"keys grabbed by the program itself, where another program holds this one",
         {{"kind", "system"}},
         "",
         "Ctrl + Alt + . (taken by another program)"},
    };
    // Refused at the start: only a program that grabs keys itself says "taken by another program".
    service.refuse = true;
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sends the message to the program through the channel, as the host side would, and the
        // page has to follow while it is open.
        service.channel.invokeApp(QStringLiteral("onHotKeySupportChanged"), c.support);
        EXPECT_EQ(page->hotKeyNote()->isVisible(), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(page->hotKeyNote()->text(), c.note);
        }
        const QStringList rows = trailing(page->rows());
        // The hot key stays refused throughout, yet only the last case, where the program grabs
        // keys itself, may show it as taken. Where the portal names a trigger, its wording
        // replaces the program's own.
        EXPECT_EQ(rows, (QStringList{c.hotKeyRow, "Ctrl + Tab", "Ctrl + ,"}));
        if (c.support.value("kind").toString() == "none") {
            QCoreApplication::processEvents(); // the rebuilt rows show from the event loop
            saveArtifact(page, "shortcuts_page_no_global_shortcuts.png");
        }
    }
}

TEST_F(SettingsPagesTest, WithoutGlobalShortcutsTheDialogSaysSoRatherThanBlameAnotherProgram) {
    // The support is set before the notifier is made, so the program learns at its start that
    // there are no global shortcuts. The refusal then has to be put down to the desktop.
    service.support = QVariantMap{{"kind", "none"}, {"reason", "no X server"}};
    service.refuse = true;
    makeNotifier();
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    QTest::mouseClick(page->rows()[0], Qt::LeftButton);
    ShortcutPickerDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->chooseTrigger('e');
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // `initialize` is not awaited in this test, so the message may come some turns after the
    // click. The wait ends as soon as there is a text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->messageLabel()->text().isEmpty(); }, 2000));
    EXPECT_EQ(dialog->messageLabel()->text(),
              QStringLiteral("This desktop offers no global shortcuts to programs."));
}

TEST_F(SettingsPagesTest, ChoosingANewCombinationForATakenHotKeyClearsTheMark) {
    service.refuse = true;
    ShortcutNotifier& shortcuts = makeNotifier();
    QCoro::waitFor(shortcuts.initialize(nullptr));
    KeyboardShortcutsPage* page = open(new KeyboardShortcutsPage);
    // Allowed again only after the page has opened and its own retry has failed, so the mark is
    // still there when the new combination is chosen.
    service.refuse = false;
    QTest::mouseClick(page->rows()[0], Qt::LeftButton);
    ShortcutPickerDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    QSignalSpy done(page, &KeyboardShortcutsPage::pickerDone);
    dialog->chooseTrigger('e');
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(done.count() == 1 || done.wait(2000));
    EXPECT_EQ(trailing(page->rows()).first(), QStringLiteral("Ctrl + Alt + E"));
    EXPECT_FALSE(shortcuts.isHotKeyTaken(PickoraShortcuts::openPickora));
}

TEST_F(SettingsPagesTest, LatePreselectionNeverOverwritesTheUsersChoice) {
    // No layout yet: the physical Period key has no logical key until one arrives.
    setHotKeyChannel(nullptr);
    // The default trigger is a physical key, and the dialog works with logical ones, so a layout
    // is needed to translate it. Until then the trigger is empty and OK is off.
    const PickoraShortcutDef current = defaultShortcut(PickoraShortcuts::openPickora);
    ShortcutPickerDialog untouched(current, QStringLiteral("Open Pickora"));
    ShortcutPickerDialog chosen(current, QStringLiteral("Open Pickora"));
    EXPECT_FALSE(untouched.selectedTrigger());
    EXPECT_FALSE(untouched.okButton()->isEnabled());
    chosen.chooseTrigger('e');

    // The layout arrives while both dialogs are open. In one it turns Period into "." and fills
    // the empty choice. In the other the user has already picked `e`, which has to stay.
    keyboardLayoutService().update(usLayoutMessage());
    EXPECT_EQ(untouched.selectedTrigger(), LogicalKey{'.'});
    EXPECT_EQ(chosen.selectedTrigger(), LogicalKey{'e'});
    EXPECT_EQ(chosen.triggerMenu()->currentText(), QStringLiteral("E"));
}

TEST_F(SettingsPagesTest, ATriggerOutsideTheListLeavesTheFieldEmptyAndOkKeepsIt) {
    // Looks for a key that is known but not offered in the menu. The last one found is used, and
    // zero means that there was none, in which case the test could prove nothing.
    quint64 outside = 0;
    for (const LogicalKeyInfo& key : knownLogicalKeys())
        if (!logicalKeys().contains(key.id)) outside = key.id;
    ASSERT_NE(outside, 0u);
    // The third flag is Control, as the last check of this test shows. The key has no item in the
    // menu, so the field is blank while the dialog still holds the trigger and lets OK pass it on
    // unchanged.
    ShortcutPickerDialog dialog(PickoraShortcutDef{LogicalKey{outside}, false, false, true, false},
                                QStringLiteral("Switch Tabs"));
    EXPECT_TRUE(dialog.triggerMenu()->currentText().isEmpty());
    ASSERT_TRUE(dialog.okButton()->isEnabled());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->trigger, ShortcutTrigger(LogicalKey{outside}));
    EXPECT_TRUE(dialog.result()->control);
}

// The space bar's label is one blank and has to stay a part of its own beside "Ctrl"; trimming or
// dropping it would leave a combination without a key. An empty layout is enough here because the
// trigger is a logical key.
TEST_F(SettingsPagesTest, SpaceWithControlMakesAComboWhoseKeyLabelIsABlank) {
    ShortcutPickerDialog dialog(std::nullopt, QStringLiteral("Switch Tabs"));
    dialog.chooseTrigger(kKeySpace);
    dialog.box("Control")->setChecked(true);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->keyLabels(KeyboardLayout()), (QStringList{"Ctrl", " "}));
}

// About page and its links.

TEST_F(SettingsPagesTest, AboutShowsTheProgramAndItsLinks) {
    // Points to the real assets, since the logo is loaded from there and its picture is checked
    // below.
    setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
    fake.context.gate.close();
    AboutLinks links{QStringLiteral("Ada Founder"),
                     QUrl(QStringLiteral("https://example.org/ada")),
                     QUrl(QStringLiteral("https://example.org/pickora")),
                     QUrl(QStringLiteral("https://example.org/pickora/issues")),
                     {},
                     {},
                     {},
                     {}};
    AboutPage* page = open(new AboutPage(links));
    EXPECT_EQ(page->rowValue("Version"), QStringLiteral("vUnknown"));
    EXPECT_EQ(page->rowValue("Build Number"), QStringLiteral("Unknown"));
    fake.context.gate.open();
    EXPECT_EQ(page->rowValue("Version"), QStringLiteral("v0.2.0"));
    EXPECT_EQ(page->rowValue("Build Number"), QStringLiteral("3"));
    EXPECT_EQ(page->rowValue("Founder"), QStringLiteral("Ada Founder"));
    // The row shows the address without its scheme, while the click further down has to open the
    // full one.
    EXPECT_EQ(page->rowValue("Repository"), QStringLiteral("example.org/pickora"));
    EXPECT_EQ(page->rowValue("Bug+Issues"), QStringLiteral("example.org/pickora/issues"));
    ASSERT_NE(page->findChild<QLabel*>("heading"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("heading")->text(), QStringLiteral("Pickora"));
    EXPECT_NE(page->findChild<QLabel*>("tagline"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("tagline")->text(), QStringLiteral("A powerful emoji picker"));
    const QLabel* logo = page->findChild<QLabel*>("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(200, 200));
    EXPECT_FALSE(logo->pixmap().isNull());

    auto* repository = qobject_cast<Hyperlink*>(page->rowValueWidget("Repository"));
    ASSERT_NE(repository, nullptr);
    QTest::mouseClick(repository, Qt::LeftButton);
    EXPECT_EQ(fake.links.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/pickora"))}));
    saveArtifact(host.get(), "about_page.png");
}

TEST_F(SettingsPagesTest, AboutLeavesOutWhatTheBuildDoesNotSetAndReadsTheBuildNumber) {
    // Set before the page is made, as the page asks for the information on opening. This works
    // because SetUp has dropped what an earlier page had kept.
    fake.packageInfo.info.version = QStringLiteral("1.4.0");
    fake.packageInfo.info.buildNumber = QStringLiteral("1.2");
    AboutPage* page = open(new AboutPage(AboutLinks{}));
    EXPECT_EQ(page->rowValue("Version"), QStringLiteral("v1.4.0"));
    // The dot in the build number is shown as a blank, so "1.2" reads "1 2". The version above
    // keeps its dots.
    EXPECT_EQ(page->rowValue("Build Number"), QStringLiteral("1 2"));
    // A link that is not set has no row at all, and not an empty one.
    for (const char* caption : {"Founder", "Repository", "Bug+Issues"})
        EXPECT_EQ(page->rowValueWidget(caption), nullptr) << caption;
    EXPECT_TRUE(page->badges().isEmpty());
}

TEST_F(SettingsPagesTest, AboutKeepsUnknownWhenTheProgramInformationFails) {
    // The failure has to leave both rows at the words they started with, without an error reaching
    // the page.
    fake.fail("packageInfo.packageInfo");
    AboutPage* page = open(new AboutPage(AboutLinks{}));
    EXPECT_EQ(page->rowValue("Version"), QStringLiteral("vUnknown"));
    EXPECT_EQ(page->rowValue("Build Number"), QStringLiteral("Unknown"));
}

// The licences: a row of the about page, and the page of the notices it opens.

TEST_F(SettingsPagesTest, AboutLeadsToTheLicencesByKeyboardAndBack) {
    AboutPage* about = open(new AboutPage(AboutLinks{}));
    ASSERT_NE(about->licencesRow(), nullptr);
    EXPECT_EQ(about->licencesRow()->text(), QStringLiteral("Open-source licences"));
    EXPECT_EQ(about->licencesRow()->accessibleName(), QStringLiteral("Open-source licences"));
    // Tab reaches the row from the page.
    about->setFocus();
    // Tab is sent to whatever has the focus, as for a user. The limit of ten ends the loop if the
    // row cannot be reached, and the check after it then fails.
    for (int i = 0; i < 10 && !about->licencesRow()->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(about->licencesRow()->hasFocus());

    QTest::keyClick(about->licencesRow(), Qt::Key_Return);
    auto* licences = qobject_cast<LicencesPage*>(host->currentPage());
    ASSERT_NE(licences, nullptr);
    EXPECT_TRUE(licences->view()->hasFocus());
    // Beside the test program there are no notices: one line names where they were looked for.
    EXPECT_FALSE(licences->showsNotices());
    EXPECT_EQ(licences->view()->toPlainText(),
              QStringLiteral("The licence notices are missing: %1 is not there.")
                  .arg(QDir::toNativeSeparators(LicencesPage::installedNoticesPath())));
    // The notices are looked for in the folder of the program itself and not in the current
    // working directory.
    EXPECT_EQ(QFileInfo(LicencesPage::installedNoticesPath()).dir(),
              QDir(QCoreApplication::applicationDirPath()));

    // Escape goes back to the about page, not out of the window, with the row focused again.
    QTest::keyClick(licences->view(), Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(host->currentPage(), about);
    EXPECT_TRUE(about->licencesRow()->hasFocus());
    EXPECT_TRUE(fake.log.matching("windowManager.hide").isEmpty());

    // And so does the back button.
    QTest::mouseClick(about->licencesRow(), Qt::LeftButton);
    ASSERT_TRUE(qobject_cast<LicencesPage*>(host->currentPage()));
    QTest::mouseClick(host->currentPage()->findChild<TopBar*>()->backButton(), Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(host->currentPage(), about);
}

TEST_F(SettingsPagesTest, LicencesShowTheNoticesReadOnlyAndTheKeysScrollThem) {
    auto* page = open(new LicencesPage(QStringLiteral(PICKORA_NOTICES_FILE), nullptr));
    QPlainTextEdit* view = page->view();
    ASSERT_TRUE(page->showsNotices());
    QFile file(QStringLiteral(PICKORA_NOTICES_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file as it is, read as UTF-8.
    EXPECT_EQ(view->toPlainText(), QString::fromUtf8(file.readAll()));
    // The accented letter takes two bytes in UTF-8, so the name is found only if the text was
    // decoded as such.
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Daniel Vrátil")));
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->hasFocus());
    const Theme theme = Theme::forWidget(host.get());
    EXPECT_EQ(view->palette().color(QPalette::Text), theme.onSurface);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), theme.primary);
    saveArtifact(host.get(), "licences_page.png");

    // Typing changes nothing.
    const QString before = view->toPlainText();
    QTest::keyClicks(view, QStringLiteral("x"));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->toPlainText(), before);

    QScrollBar* bar = view->verticalScrollBar();
    // The steps below need room: Page Down has to be able to move by at least half a page without
    // being stopped by the end of the text.
    ASSERT_GT(bar->maximum(), bar->pageStep()) << "the notices fit without scrolling";
    struct Step {
        Qt::Key key;
        const char* what;
        std::function<bool(int before, int after)> moved;
    };
    // The steps depend on their order, each starting where the last one stopped. Up is tried
    // first, while the view is at the top, and Page Up follows Page Down so that there is
    // something to scroll back over.
    const Step steps[] = {
        {Qt::Key_Up, "Up at the top stays", [](int b, int a) { return a == b && a == 0; }},
        {Qt::Key_Down, "Down scrolls down", [](int b, int a) { return a > b; }},
        {Qt::Key_PageDown, "Page Down scrolls by a page",
         [bar](int b, int a) { return a - b >= bar->pageStep() / 2; }},
        {Qt::Key_PageUp, "Page Up scrolls back", [](int b, int a) { return a < b; }},
        {Qt::Key_End, "End goes to the end", [bar](int, int a) { return a == bar->maximum(); }},
        {Qt::Key_Home, "Home goes to the top", [](int, int a) { return a == 0; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int at = bar->value();
        QTest::keyClick(view, step.key);
        EXPECT_TRUE(step.moved(at, bar->value())) << at << " to " << bar->value();
        EXPECT_TRUE(view->hasFocus());
    }

    // Tab leaves the text (it inserts nothing), and Tab comes back round to it.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus());
    // A limited walk round the other widgets of the window. If the text could not be reached again
    // by Tab, the loop would end and the check below would fail.
    for (int i = 0; i < 5 && !view->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->toPlainText(), before);

    QTest::keyClick(view, Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(host->count(), 1);
}

TEST_F(SettingsPagesTest, LicencesSayWhyWhenTheNoticesCannotBeShown) {
    QTemporaryDir folder;
    // Writes a file and gives its path. With a size of zero or more the file is then stretched to
    // that length with zero bytes. EXPECT is used and not ASSERT, because ASSERT returns nothing
    // and so cannot stand in a function that gives a value.
    const auto write = [&](const QString& name, const QByteArray& bytes, qint64 size = -1) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // A sparse file: no need to write it all.
        if (size >= 0) {
            EXPECT_TRUE(f.resize(size));
        }
        return f.fileName();
    };
    QString fifo = folder.filePath(QStringLiteral("fifo.txt"));
#ifndef Q_OS_WIN
    // Opening a FIFO for reading waits until someone writes to it. The page therefore has to look
    // at the kind of the file before opening it, or this case would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#else
    // There is no such file on Windows. The empty path makes the loop skip the case.
    fifo.clear();
#endif
    struct Case {
        const char* what;
        QString path;
        const char* line;        // %1 is the path; empty when the notices show
        const char* starts = ""; // how the notices shown begin
    };
    // The limit itself is still allowed: a file of `kMaxBytes` shows and one byte more does not.
    // In the last case 0xE1 is followed by a plain letter, which is no valid UTF-8 sequence, so
    // the one byte becomes U+FFFD and the text after it stays.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("gone.txt")),
         "The licence notices are missing: %1 is not there."},
        {"a folder", folder.path(), "The licence notices could not be read from %1."},
        {"a FIFO, never opened", fifo, "The licence notices could not be read from %1."},
        {"empty", write(QStringLiteral("empty.txt"), {}), "The licence notices in %1 are empty."},
        {"blank", write(QStringLiteral("blank.txt"), "\n \n\t\n"), "The licence notices in %1 are empty."},
        {"past the limit", write(QStringLiteral("large.txt"), "a", LicencesPage::kMaxBytes + 1),
         "The licence notices in %1 are too large to show."},
        {"at the limit", write(QStringLiteral("limit.txt"), "a", LicencesPage::kMaxBytes), "", "a"},
        // Shown as far as it reads, the byte that is not UTF-8 replaced.
        {"not UTF-8", write(QStringLiteral("latin1.txt"), "Vr\xe1til\n"), "", "Vr\ufffdtil"},
    };
    for (const Case& c : cases) {
        if (c.path.isEmpty()) continue;
        SCOPED_TRACE(c.what);
        auto* page = open(new LicencesPage(c.path, nullptr));
        const QString shown = page->view()->toPlainText();
        if (*c.line) {
            EXPECT_FALSE(page->showsNotices());
            // The path is shown with the separators of the platform, so the expected text is built
            // in the same way.
            EXPECT_EQ(shown, QString::fromLatin1(c.line).arg(QDir::toNativeSeparators(c.path)));
        } else {
            EXPECT_TRUE(page->showsNotices());
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.starts))) << shown.left(20).toStdString();
        }
        // Still a page the keys leave.
        QTest::keyClick(page->view(), Qt::Key_Escape);
        flushDeletes();
        // Only the empty first page is left, so Escape also works on a page that shows an error
        // line.
        EXPECT_EQ(host->count(), 1);
        host.reset();
    }
}

TEST_F(SettingsPagesTest, AnchorUnderlinesOnHoverAndPressAndShowsTheHand) {
    QWidget window;
    auto* anchor = new AnchorButton(QStringLiteral("Read more"), textFont(14), Qt::white, {}, &window);
    showActive(window);
    EXPECT_EQ(anchor->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(anchor->isUnderlined());
    // The hover is sent as an event, so the test does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(anchor, &enter);
    EXPECT_TRUE(anchor->isUnderlined());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(anchor, &leave);
    EXPECT_FALSE(anchor->isUnderlined());
    // The pointer has left by now, so the underline can come only from the press, and the release
    // has to take it away again.
    QTest::mousePress(anchor, Qt::LeftButton);
    EXPECT_TRUE(anchor->isUnderlined());
    QTest::mouseRelease(anchor, Qt::LeftButton);
    EXPECT_FALSE(anchor->isUnderlined());
}

TEST_F(SettingsPagesTest, HyperlinkIsBlueAndDoesNotWaitForTheBrowser) {
    Hyperlink link(QStringLiteral("example.org"), QUrl(QStringLiteral("https://example.org")));
    EXPECT_EQ(link.color(), Hyperlink::kColor);
    // With the gate closed the browser gives no answer. If `click` waited for one, the test would
    // stop at that line and never reach the checks.
    fake.context.gate.close();
    bool returned = false;
    link.click();
    returned = true;
    EXPECT_TRUE(returned);
    // The request is logged when it is made, while the list of opened links stays empty until the
    // gate lets the call finish. Together they show a click that returned in between.
    EXPECT_EQ(fake.log.count("links.open https://example.org"), 1);
    EXPECT_TRUE(fake.links.opened.isEmpty());
    fake.links.result = false; // a link that cannot be opened is no trouble either
    fake.context.gate.open();
}

TEST_F(SettingsPagesTest, NetworkImagesLoadOnlyOverHttps) {
    for (const char* address :
         {"http://example.org/badge.png", "file:///etc/passwd", "ftp://example.org/a.png"}) {
        SCOPED_TRACE(address);
        NetworkImage image{QUrl(QString::fromLatin1(address)), 45};
        QSignalSpy finished(&image, &NetworkImage::finished);
        // The spy is connected only after the image has been made, so the refusal has to be
        // reported later and not from within the constructor, or it would be missed here.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(2000));
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_FALSE(image.isLoaded());
        // A refused image asks for no room, so it leaves no gap in the page.
        EXPECT_EQ(image.sizeHint(), QSize(0, 0));
    }
}

TEST_F(SettingsPagesTest, PictureFilesAreDecodedByContentOrRefused) {
    QTemporaryDir folder;
    // The file is closed when the lambda returns, so its bytes are on disk before anything reads
    // it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage red(30, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("red.png")), "PNG"));
    // The cache names its files by hash: the kind comes from the bytes, never the name.
    ASSERT_TRUE(
        QFile::rename(folder.filePath(QStringLiteral("red.png")), folder.filePath(QStringLiteral("a.img"))));
    const QString svg =
        write(QStringLiteral("b.img"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
        <rect width="20" height="10" fill="#00f"/></svg>)");
    // Eight bytes of a correct PNG signature and the six of "broken", 14 in all. The file is
    // recognised as a PNG and fails only when it is decoded.
    const QString corrupt = write(QStringLiteral("c.img"), QByteArray("\x89PNG\r\n\x1a\nbroken", 14));
    const QString empty = write(QStringLiteral("d.img"), {});

    const QImage png = readImageFile(folder.filePath(QStringLiteral("a.img")), 90);
    EXPECT_EQ(png.size(), QSize(30, 10)); // a bitmap keeps its own size
    EXPECT_EQ(png.pixelColor(5, 5), QColor(Qt::red));
    // The drawing is 20 by 10, so at a height of 90 it is scaled by nine and comes out 180 wide.
    EXPECT_EQ(readImageFile(svg, 90).size(), QSize(180, 90)); // a drawing is drawn at the height asked

    // Broken data, no data and no file all have to end in the same kind of exception, so a caller
    // needs just one way to handle a picture that cannot be read.
    for (const QString& bad : {corrupt, empty, folder.filePath(QStringLiteral("gone.img"))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(readImageFile(bad, 90), std::runtime_error);
    }
}

} // namespace
} // namespace pickora::testing
