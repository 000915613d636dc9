#include "screen_test.h"

#include "assistive_client.h"

#include "ui/app_stores.h"
#include "ui/assets.h"
#include "ui/components/navigator.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/licences_page.h"
#include "ui/pages/root_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pickora.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/gif_results.h"
#include "ui/tabs/notice_queue.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <memory>
#include <vector>

namespace pickora::testing {
namespace {

// What assistive clients are told, as the toolkit hands it to its bridge.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    int child;
};
std::vector<Heard> heard;

void listen(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    heard.push_back({event->type(), iface ? iface->role() : QAccessible::NoRole,
                     iface ? iface->text(QAccessible::Name) : QString(), event->child()});
}

// The window with an assistive client listening: events are recorded instead of sent.
class AccessibilityTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        heard.clear();
        QAccessible::installUpdateHandler(&listen);
        setAssistiveClient(true);
        ASSERT_TRUE(QAccessible::isActive());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        QAccessible::installUpdateHandler(nullptr);
        setAssistiveClient(false);
    }

    template <typename Tab> static Tab* shownTab(Pickora& pickora) {
        auto* page = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
        return page && page->tabs() ? qobject_cast<Tab*>(page->tabs()->contentPanel()->content()) : nullptr;
    }

    static std::vector<Heard> heardOf(QAccessible::Event type, QAccessible::Role role) {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.type == type && h.role == role) out.push_back(h);
        return out;
    }
};

TEST_F(AccessibilityTest, TheGridIsATableWhoseCellsNameTheirResultsAndFollowTheHighlight) {
    Pickora pickora;
    showActive(pickora);
    auto* tab = shownTab<EmojiTab>(pickora);
    ASSERT_NE(tab, nullptr);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(tab->searchField());
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Search emoji"));

    QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(tab->grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Emoji"));
    ASSERT_EQ(grid->childCount(), tab->grid()->count());
    ASSERT_GT(grid->childCount(), 1);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), tab->grid()->columns());
    EXPECT_EQ(table->rowCount(), (grid->childCount() + table->columnCount() - 1) / table->columnCount());

    heard.clear();
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QAccessibleInterface* first = grid->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::Cell);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("pizza \U0001F355"));
    EXPECT_TRUE(first->state().focused);
    EXPECT_TRUE(first->state().selected);
    EXPECT_EQ(grid->indexOfChild(first), 0);
    EXPECT_EQ(grid->focusChild(), first);
    auto focused = heardOf(QAccessible::Focus, QAccessible::Cell);
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back().name, QStringLiteral("pizza \U0001F355"));

    // Moving the highlight speaks the next cell, whose place the table knows.
    QTest::keyClick(tab->grid(), Qt::Key_Right);
    focused = heardOf(QAccessible::Focus, QAccessible::Cell);
    EXPECT_EQ(focused.back().child, 1);
    EXPECT_FALSE(first->state().focused);
    QAccessibleInterface* second = grid->child(1);
    EXPECT_EQ(second->tableCellInterface()->columnIndex(), 1 % table->columnCount());
    EXPECT_EQ(table->cellAt(0, 1), table->columnCount() > 1 ? second : nullptr);

    // A new search makes new cells: the old ones stand for nothing any more.
    const QAccessible::Id oldCell = QAccessible::uniqueId(second);
    QTest::keyClicks(tab->searchField(), QStringLiteral(" slice"));
    EXPECT_EQ(QAccessible::accessibleInterface(oldCell), nullptr);
    EXPECT_EQ(grid->childCount(), tab->grid()->count());
}

TEST_F(AccessibilityTest, TheLicencesAreNamedReadOnlyTextWhoseWordsAClientCanRead) {
    Navigator host(new QWidget);
    Theme::dark(QColor::fromRgba(kFallbackAccentColor)).install(&host);
    showActive(host);
    heard.clear();
    auto* page = new LicencesPage(QStringLiteral(PICKORA_NOTICES_FILE), nullptr);
    host.push(page);
    ASSERT_TRUE(page->showsNotices());

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(page->view());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::EditableText);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Open-source licences"));
    EXPECT_FALSE(text->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(text->state().readOnly);
    EXPECT_FALSE(text->state().editable);
    EXPECT_TRUE(text->state().multiLine);
    EXPECT_TRUE(text->state().focused);
    // The words themselves, not only a name: a screen reader reads them out.
    QAccessibleTextInterface* words = text->textInterface();
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->characterCount(), page->view()->toPlainText().size());
    EXPECT_EQ(words->text(0, 29), QStringLiteral("PICKORA - THIRD-PARTY NOTICES"));
    // Opening the page moves a reader's focus onto the text, by its name.
    bool focusHeard = false;
    for (const Heard& h : heardOf(QAccessible::Focus, QAccessible::EditableText))
        focusHeard = focusHeard || h.name == QStringLiteral("Open-source licences");
    EXPECT_TRUE(focusHeard);
}

TEST_F(AccessibilityTest, APickIsAnnouncedWithWhatItCopiedAndAnEmptySearchSaysSo) {
    Pickora pickora;
    showActive(pickora);
    auto* tab = shownTab<EmojiTab>(pickora);
    ASSERT_NE(tab, nullptr);
    heard.clear();
    tab->searchField()->setText(QStringLiteral("qqqzzzxxq"));
    EXPECT_EQ(tab->grid()->count(), 0);
    EXPECT_TRUE(tab->nothingFoundLine()->isVisible());
    auto alerts = heardOf(QAccessible::ObjectShow, QAccessible::Notification);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().name, QStringLiteral("No emoji found"));
    // Found again, the line goes; an empty search is no failed one.
    tab->searchField()->setText(QStringLiteral("pizza"));
    EXPECT_FALSE(tab->nothingFoundLine()->isVisible());
    tab->searchField()->clear();
    EXPECT_FALSE(tab->nothingFoundLine()->isVisible());
    // A pick (which hides the window here: no key is really held) says what it copied.
    heard.clear();
    QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QTest::keyClick(tab->grid(), Qt::Key_Return);
    alerts = heardOf(QAccessible::ObjectShow, QAccessible::Notification);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().name, QStringLiteral("Copied pizza \U0001F355"));
}

TEST_F(AccessibilityTest, TheTabStripIsATabListThatMarksTheSelectedTab) {
    Pickora pickora;
    showActive(pickora);
    auto* page = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
    ASSERT_NE(page, nullptr);
    VerticalTabs* tabs = page->tabs();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs->column());
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    std::vector<QAccessibleInterface*> pageTabs;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->role() == QAccessible::PageTab) pageTabs.push_back(list->child(i));
    ASSERT_EQ(int(pageTabs.size()), tabs->count());
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_FALSE(pageTabs[size_t(i)]->text(QAccessible::Name).isEmpty()) << "tab " << i;
        EXPECT_EQ(pageTabs[size_t(i)]->state().selected, i == 0) << "tab " << i;
    }
    heard.clear();
    pageTabs[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    tabs->contentPanel()->finishTransition();
    EXPECT_TRUE(pageTabs[1]->state().selected);
    EXPECT_FALSE(pageTabs[0]->state().selected);
    EXPECT_EQ(heardOf(QAccessible::StateChanged, QAccessible::PageTab).size(), 2u);
    auto* field = tabs->contentPanel()->content()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Search GIFs"));
}

// A row whose value changes in place (the skin tone) is heard with its new value; a switch tells
// its checked state and its change.
TEST_F(AccessibilityTest, TheSettingsTellTheirValuesAndTheirChanges) {
    appStores().config = &fake.stores.store(QStringLiteral("pickora.config"));
    Navigator host(new QWidget);
    auto* page = new SettingsPage;
    host.push(page);
    showActive(host);
    QAccessibleInterface* page_ = QAccessible::queryAccessibleInterface(page);
    EXPECT_EQ(page_->text(QAccessible::Name), QStringLiteral("Settings"));

    QAccessibleInterface* tone = QAccessible::queryAccessibleInterface(page->skinToneRow());
    EXPECT_EQ(tone->text(QAccessible::Name), QStringLiteral("Skin tone"));
    EXPECT_TRUE(tone->text(QAccessible::Description).endsWith(QStringLiteral("None")));
    page->skinToneRow()->setFocus(Qt::TabFocusReason);
    heard.clear();
    QTest::keyClick(page->skinToneRow(), Qt::Key_Space);
    auto told = heardOf(QAccessible::ObjectShow, QAccessible::Notification);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told.front().name.endsWith(QStringLiteral("Light"))) << told.front().name.toStdString();
    EXPECT_TRUE(tone->text(QAccessible::Description).endsWith(QStringLiteral("Light")));

    QAccessibleInterface* recent = QAccessible::queryAccessibleInterface(page->recentPicksSwitch());
    EXPECT_EQ(recent->role(), QAccessible::CheckBox);
    EXPECT_EQ(recent->text(QAccessible::Name), QStringLiteral("Show recent picks"));
    const bool was = recent->state().checked;
    heard.clear();
    page->recentPicksSwitch()->click();
    EXPECT_NE(recent->state().checked, was);
    EXPECT_FALSE(heardOf(QAccessible::StateChanged, QAccessible::CheckBox).empty());
}

// The search language menu is a menu of checkable items named by their languages, the one in force
// checked; typing moves to a language as the arrows do, and the client hears the item reached.
TEST_F(AccessibilityTest, TheLanguageMenuNamesItsLanguagesAndTellsWhereTypingLands) {
    setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
    appStores().config = &fake.stores.store(QStringLiteral("pickora.config"));
    auto* page = new SettingsPage;
    const std::unique_ptr<QWidget> window(page);
    showActive(*page);
    QTest::keyClick(page->searchLanguageRow(), Qt::Key_Space);
    auto* menu = page->findChild<QMenu*>(QStringLiteral("searchLanguageMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PopupMenu);
    ASSERT_EQ(list->childCount(), menu->actions().size());
    QAccessibleInterface* english = list->child(0);
    EXPECT_EQ(english->role(), QAccessible::MenuItem);
    EXPECT_EQ(english->text(QAccessible::Name), QStringLiteral("English only"));
    EXPECT_TRUE(english->state().checkable);
    EXPECT_TRUE(english->state().checked);

    heard.clear();
    for (const QChar c : QStringLiteral("deu")) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(menu, &press);
    }
    const qsizetype german = menu->actions().indexOf(menu->activeAction());
    ASSERT_GT(german, 0);
    EXPECT_EQ(list->child(int(german))->text(QAccessible::Name), QStringLiteral("Deutsch"));
    EXPECT_FALSE(list->child(int(german))->state().checked);
    const auto focused = heardOf(QAccessible::Focus, QAccessible::MenuItem);
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back().name, QStringLiteral("Deutsch"));
    EXPECT_EQ(focused.back().child, german);
    menu->close();
}

// The services' titles are not kept: a GIF is told by its place, and what is not a GIF says so.
TEST(GifResultsAccessibility, CellsAreToldByTheirPlaceAndTheLoadingOnesSaySo) {
    GifResults results;
    const auto spoken = [&results](int row) {
        return results.index(row).data(Qt::AccessibleTextRole).toString();
    };
    EXPECT_EQ(spoken(0), QStringLiteral("Loading GIFs"));
    results.showTiles({QStringLiteral("https://t/1.gif"), QStringLiteral("https://t/2.gif")},
                      {QStringLiteral("https://g/1.gif")}, true);
    ASSERT_EQ(results.rowCount(), 4);
    EXPECT_EQ(spoken(0), QStringLiteral("GIF 1 of 3"));
    EXPECT_EQ(spoken(2), QStringLiteral("GIF 3 of 3"));
    EXPECT_EQ(spoken(3), QStringLiteral("Loading more GIFs"));
}

} // namespace
} // namespace pickora::testing
