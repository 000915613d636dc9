#include "screen_test.h"

#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/about_page.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/shortcut_actions.h"
#include "ui/tabs/gif_tab.h"
#include "ui/tabs/picker_tab.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace pickora::testing {
namespace {

class PickoraTest : public ScreenTest {
  protected:
    RootPage* rootPage(Pickora& pickora) { return qobject_cast<RootPage*>(pickora.navigator()->widget(0)); }
    QStringList hides() const { return fake.log.matching(QStringLiteral("windowManager.hide")); }
    // The search field of the tab on show, or null.
    QLineEdit* searchField(Pickora& pickora) {
        RootPage* page = rootPage(pickora);
        QWidget* content = page && page->tabs() ? page->tabs()->contentPanel()->content() : nullptr;
        if (auto* picker = qobject_cast<PickerTab*>(content)) return picker->searchField();
        if (auto* gif = qobject_cast<GifTab*>(content)) return gif->searchField();
        return nullptr;
    }
};

// A page with a text field, as the tabs and dialogs will have.
QWidget* pageWithField(QLineEdit* field) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new TopBar(page));
    layout->addWidget(field);
    return page;
}

// A field that uses Escape itself, as a result cell that sends the focus back to its search field.
class EscapeTakingField : public QLineEdit {
  public:
    int escapes = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

TEST_F(PickoraTest, BuildsTheNavigatorWithTheMainPageBehindTheGlobalKey) {
    Pickora pickora;
    ASSERT_NE(pickora.navigator(), nullptr);
    EXPECT_EQ(navigatorKey().navigator(), pickora.navigator());
    EXPECT_EQ(pickora.navigator()->count(), 1);
    EXPECT_NE(rootPage(pickora), nullptr);
    EXPECT_EQ(navigatorKey().currentContext(), rootPage(pickora));
    EXPECT_FALSE(pickora.navigator()->canPop());
}

TEST_F(PickoraTest, ThemeIsSeededByTheAccentColourReadWhenBuilt) {
    {
        Pickora pickora;
        EXPECT_EQ(pickora.theme().seed, QColor(0x21, 0x96, 0xF3));
    }
    setAccentColor(QColor(0xE9, 0x1E, 0x63));
    Pickora pickora;
    EXPECT_EQ(pickora.theme().seed, QColor(0xE9, 0x1E, 0x63));
    EXPECT_EQ(Theme::forWidget(rootPage(pickora)).seed, QColor(0xE9, 0x1E, 0x63));
}

TEST_F(PickoraTest, InvalidAccentColourKeepsThePreviousOne) {
    setAccentColor(QColor());
    EXPECT_EQ(accentColor(), QColor(0x21, 0x96, 0xF3));
}

TEST_F(PickoraTest, EscapeAnywhereHidesTheWindowOnce) {
    Pickora pickora;
    showActive(pickora);
    auto* field = new QLineEdit;
    pickora.navigator()->push(pageWithField(field));

    struct Case {
        const char* where;
        QWidget* target;
    };
    const Case cases[] = {
        {"search field (the navigator's binding)", field},
        {"the page itself", pickora.navigator()->currentPage()},
        {"the root, outside the navigator (the root's own binding)", &pickora},
        {"a resize zone", pickora.findChild<QWidget*>(QStringLiteral("resizeZone.top"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NE(c.target, nullptr);
        fake.log.clear();
        QTest::keyClick(c.target, Qt::Key_Escape);
        EXPECT_EQ(hides().size(), 1);
    }
}

TEST_F(PickoraTest, ShowingGivesTheKeyboardToThePageSoEscapeWorksAtOnce) {
    Pickora pickora;
    showActive(pickora);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(rootPage(pickora)->isAncestorOf(focused) || focused == rootPage(pickora));
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(hides().size(), 1);
}

TEST_F(PickoraTest, BackReturnsTheKeyboardToWhereItWas) {
    Pickora pickora;
    showActive(pickora);
    auto* field = new QLineEdit;
    pickora.navigator()->push(pageWithField(field));
    field->setFocus();
    pickora.navigator()->push(pageWithField(new QLineEdit));
    EXPECT_NE(QApplication::focusWidget(), field);
    pickora.navigator()->pop();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(PickoraTest, EscapeGoesToTheFocusedSearchField) {
    Pickora pickora;
    showActive(pickora);
    auto* field = new QLineEdit;
    pickora.navigator()->push(pageWithField(field));
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(hides().size(), 1);
    EXPECT_FALSE(fake.windowManager.visible);
}

TEST_F(PickoraTest, EscapeTakenByAFocusedWidgetLeavesTheWindow) {
    Pickora pickora;
    showActive(pickora);
    auto* field = new EscapeTakingField;
    pickora.navigator()->push(pageWithField(field));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->escapes, 1);
    EXPECT_TRUE(hides().isEmpty());
    EXPECT_TRUE(fake.windowManager.visible);
}

TEST_F(PickoraTest, OtherKeysAndEscapeWithModifiersDoNotHide) {
    Pickora pickora;
    showActive(pickora);
    const QWidget* page = pickora.navigator()->currentPage();
    QTest::keyClick(const_cast<QWidget*>(page), Qt::Key_Return);
    QTest::keyClick(const_cast<QWidget*>(page), Qt::Key_Q);
    QTest::keyClick(const_cast<QWidget*>(page), Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(hides().isEmpty());
}

TEST_F(PickoraTest, EscapeHidesAndTheNextShowingStartsAfreshOnTheSameTab) {
    Pickora pickora;
    showActive(pickora);
    tabsIndex().set(2);
    RootPage* page = rootPage(pickora);
    const QPointer<QWidget> before = page->tabs()->contentPanel()->content();

    QTest::keyClick(page, Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(page->tabs(), nullptr);
    EXPECT_TRUE(before.isNull());

    fake.windowManager.show();
    ASSERT_NE(page->tabs(), nullptr);
    EXPECT_EQ(page->tabs()->selectedIndex(), 2);
    EXPECT_EQ(page->tabs()->contentPanel()->content()->objectName(), QStringLiteral("tab.Emoticons"));
}

// The hot key does not wait for the tabs to be made: once the window has hidden, the next
// showing's are made, fresh, and that showing shows them.
TEST_F(PickoraTest, TheNextShowingsTabsAreMadeWhileTheWindowIsHidden) {
    Pickora pickora;
    showActive(pickora);
    RootPage* page = rootPage(pickora);
    auto* shownBefore = qobject_cast<PickerTab*>(page->tabs()->contentPanel()->content());
    ASSERT_NE(shownBefore, nullptr);
    QTest::keyClicks(shownBefore->searchField(), QStringLiteral("pizza"));

    QTest::keyClick(page, Qt::Key_Escape);
    flushDeletes();
    QCoreApplication::processEvents();
    const QList<VerticalTabs*> made = page->findChildren<VerticalTabs*>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.front()->isHidden());
    EXPECT_EQ(page->tabs(), nullptr) << "none is shown while the window is hidden";

    fake.windowManager.show();
    EXPECT_EQ(page->tabs(), made.front());
    auto* shown = qobject_cast<PickerTab*>(page->tabs()->contentPanel()->content());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->searchField()->text().isEmpty()) << "a fresh tab, not the last showing's";
}

TEST_F(PickoraTest, CloseButtonHidesAndAFailedHideChangesNothing) {
    Pickora pickora;
    showActive(pickora);
    RootPage* page = rootPage(pickora);

    fake.fail(QStringLiteral("windowManager.hide"));
    QTest::mouseClick(page->topBar()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(hides().size(), 1);
    EXPECT_TRUE(fake.windowManager.visible);
    EXPECT_NE(page->tabs(), nullptr);

    fake.succeed(QStringLiteral("windowManager.hide"));
    QTest::mouseClick(page->topBar()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(hides().size(), 2);
    EXPECT_FALSE(fake.windowManager.visible);
    EXPECT_EQ(page->tabs(), nullptr);
}

TEST_F(PickoraTest, SettingsButtonPushesAndBackPopsWithTheTabUnchanged) {
    Pickora pickora;
    showActive(pickora);
    tabsIndex().set(1);
    RootPage* page = rootPage(pickora);
    const QPointer<QWidget> content = page->tabs()->contentPanel()->content();
    EXPECT_FALSE(page->topBar()->backButton()->isVisible());

    QTest::mouseClick(page->tabs()->settingsButton(), Qt::LeftButton);
    Navigator* navigator = pickora.navigator();
    ASSERT_EQ(navigator->count(), 2);
    QWidget* settings = navigator->currentPage();
    EXPECT_EQ(settings->objectName(), QStringLiteral("settingsPage"));
    auto* settingsBar = settings->findChild<TopBar*>();
    ASSERT_NE(settingsBar, nullptr);
    EXPECT_TRUE(settingsBar->backButton()->isVisible());
    EXPECT_TRUE(settingsBar->closeButton()->isVisible());

    const QPointer<QWidget> settingsGuard = settings;
    QTest::mouseClick(settingsBar->backButton(), Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(navigator->count(), 1);
    EXPECT_TRUE(settingsGuard.isNull());
    EXPECT_EQ(navigator->currentPage(), page);
    EXPECT_EQ(tabsIndex().value(), 1);
    // The main page kept its state beneath the settings page.
    EXPECT_EQ(page->tabs()->contentPanel()->content(), content.data());
}

TEST_F(PickoraTest, ShowingAgainAfterHidingOnASettingsPageBringsBackTheMainPage) {
    struct Case {
        const char* name;
        int tab;
        std::function<void(Navigator*)> hide; // from the settings page, which Ctrl+Comma opened
    };
    const Case cases[] = {
        {"Escape on the settings page", 0,
         [](Navigator* n) { QTest::keyClick(n->currentPage(), Qt::Key_Escape); }},
        {"the settings page's close button", 2,
         [](Navigator* n) {
             QTest::mouseClick(n->currentPage()->findChild<TopBar*>()->closeButton(), Qt::LeftButton);
         }},
        {"Escape on the about page over the settings page", 1,
         [](Navigator* n) {
             n->push(new AboutPage(AboutLinks{}));
             QTest::keyClick(n->currentPage(), Qt::Key_Escape);
         }},
    };
    fake.startAtLogin.enabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickora pickora;
        showActive(pickora);
        tabsIndex().set(c.tab);
        Navigator* navigator = pickora.navigator();
        ShortcutActions::openSettings(nullptr);
        ASSERT_EQ(navigator->count(), 2);
        c.hide(navigator);
        ASSERT_FALSE(fake.windowManager.visible);

        // As the hot key or a second start does.
        fake.log.clear();
        fake.windowManager.show();
        flushDeletes();
        EXPECT_EQ(navigator->count(), 1);
        EXPECT_EQ(navigator->currentPage(), rootPage(pickora));
        EXPECT_EQ(tabsIndex().value(), c.tab);
        QLineEdit* field = searchField(pickora);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->text().isEmpty());
        ASSERT_EQ(QApplication::focusWidget(), field);

        // Typing searches, and no setting changes under it.
        QTest::keyClicks(field, QStringLiteral("heart"));
        EXPECT_EQ(field->text(), QStringLiteral("heart"));
        EXPECT_TRUE(fake.log.matching(QStringLiteral("startAtLogin.disable")).isEmpty());
        EXPECT_TRUE(fake.startAtLogin.enabled);
    }
}

TEST_F(PickoraTest, BackToTheMainPageGivesTheKeyboardToTheSearchField) {
    struct Case {
        const char* name;
        int tab;
        bool byKey;                              // the gear and Back pressed with Space, else clicked
        std::function<void(RootPage*)> keyboard; // where the keyboard is when the settings open
    };
    const Case cases[] = {
        {"clicks, from the search field", 0, false, [](RootPage*) {}},
        {"clicks, the first one bringing the window forward", 2, false,
         [](RootPage*) {
             if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
         }},
        {"clicks, from a strip button", 1, false,
         [](RootPage* page) { page->tabs()->stripButton(1)->setFocus(); }},
        {"keys", 0, true,
         [](RootPage* page) { page->tabs()->settingsButton()->setFocus(Qt::TabFocusReason); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickora pickora;
        showActive(pickora);
        tabsIndex().set(c.tab);
        RootPage* page = rootPage(pickora);
        page->tabs()->contentPanel()->finishTransition();
        c.keyboard(page);
        const auto press = [&](QAbstractButton* button) {
            if (c.byKey) {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        };
        press(page->tabs()->settingsButton());
        ASSERT_EQ(pickora.navigator()->count(), 2);
        press(pickora.navigator()->currentPage()->findChild<TopBar*>()->backButton());
        flushDeletes();
        ASSERT_EQ(pickora.navigator()->count(), 1);

        QLineEdit* field = searchField(pickora);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("thumbs up"));
        EXPECT_EQ(field->text(), QStringLiteral("thumbs up"));
    }
}

TEST_F(PickoraTest, EscapeOnASettingsPageHides) {
    Pickora pickora;
    showActive(pickora);
    QTest::mouseClick(rootPage(pickora)->tabs()->settingsButton(), Qt::LeftButton);
    QTest::keyClick(pickora.navigator()->currentPage(), Qt::Key_Escape);
    EXPECT_EQ(hides().size(), 1);
    // The hidden window keeps no settings page for its next showing.
    EXPECT_EQ(pickora.navigator()->count(), 1);
}

TEST_F(PickoraTest, PanelIsARoundedTranslucentNearBlackFillInsideATransparentMargin) {
    Pickora pickora;
    showActive(pickora, QSize(300, 250));
    const QImage image = paintedImage(&pickora);
    // Only the panel is painted: the margin and the rounded corners stay clear.
    EXPECT_EQ(qAlpha(image.pixel(5, 75)), 0);
    EXPECT_EQ(qAlpha(image.pixel(150, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(295, 245)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
    // Inside the panel, where no child paints (the tab strip's column), the panel colour shows.
    const QColor inside = QColor::fromRgba(image.pixel(14, 75));
    EXPECT_NEAR(inside.alphaF(), 0.5, 0.01);
    EXPECT_EQ(inside.red(), inside.green());
}

struct ZoneCase {
    ResizeEdge edge;
    const char* name;
    Qt::CursorShape cursor;
    QRect geometry; // in a 300-by-250 root, whose panel is (10, 10, 280, 230)
    bool doubleClickMaximises;
};

TEST_F(PickoraTest, ResizeZonesStartResizingFromTheirEdge) {
    const ZoneCase cases[] = {
        // Over the panel's edge, inside the transparent margin of 10 around it.
        {ResizeEdge::topLeft, "topLeft", Qt::SizeFDiagCursor, QRect(10, 10, 8, 8), false},
        {ResizeEdge::top, "top", Qt::SizeVerCursor, QRect(18, 10, 264, 8), true},
        {ResizeEdge::topRight, "topRight", Qt::SizeBDiagCursor, QRect(282, 10, 8, 8), false},
        {ResizeEdge::left, "left", Qt::SizeHorCursor, QRect(10, 18, 8, 214), false},
        {ResizeEdge::right, "right", Qt::SizeHorCursor, QRect(282, 18, 8, 214), false},
        {ResizeEdge::bottomLeft, "bottomLeft", Qt::SizeBDiagCursor, QRect(10, 232, 8, 8), false},
        {ResizeEdge::bottom, "bottom", Qt::SizeVerCursor, QRect(18, 232, 264, 8), true},
        {ResizeEdge::bottomRight, "bottomRight", Qt::SizeFDiagCursor, QRect(282, 232, 8, 8), false},
    };
    Pickora pickora;
    showActive(pickora, QSize(300, 250));
    ASSERT_EQ(pickora.size(), QSize(300, 250));
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* zone = pickora.findChild<QWidget*>(QStringLiteral("resizeZone.") + QLatin1String(c.name));
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->geometry(), c.geometry);
        EXPECT_EQ(zone->cursor().shape(), c.cursor);
        // The zone is what the mouse finds there, above the panel's content.
        EXPECT_EQ(pickora.childAt(c.geometry.center()), zone);

        fake.log.clear();
        QTest::mouseClick(zone, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_TRUE(fake.log.matching(QStringLiteral("windowManager.startResizing")).isEmpty())
            << "a click is not a drag";

        drag(zone, QPoint(2, 2), 20, 20);
        EXPECT_EQ(fake.log.matching(QStringLiteral("windowManager.startResizing")),
                  QStringList{QStringLiteral("windowManager.startResizing ") + QLatin1String(c.name)});

        fake.log.clear();
        QTest::mouseDClick(zone, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(fake.log.matching(QStringLiteral("windowManager.maximize")),
                  c.doubleClickMaximises ? QStringList{QStringLiteral("windowManager.maximize vertically")}
                                         : QStringList{});
    }
}

// Bringing the window back onto a screen.

TEST_F(PickoraTest, ShowingMovesAWindowThatLeftTheWorkAreasBackInsideWithItsSize) {
    // Two displays side by side; each work area leaves room for a panel.
    fake.screens.displays = {
        Display{QStringLiteral("0"), QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040), 1.0},
        Display{QStringLiteral("1"), QSizeF(1280, 1024), QPointF(1920, 24), QSizeF(1280, 1000), 1.0},
    };
    struct Case {
        const char* name;
        QRectF before;
        std::optional<QPointF> after; // none: left where it is
    };
    const Case cases[] = {
        {"inside the first work area", {100, 100, 500, 350}, std::nullopt},
        {"on the first work area's far corner", {1420, 690, 500, 350}, std::nullopt},
        {"inside the second work area", {2700, 674, 500, 350}, std::nullopt},
        {"past the second display's right edge", {3000, 300, 500, 350}, QPointF(2700, 300)},
        {"over the panel at the first display's foot", {600, 900, 500, 350}, QPointF(600, 690)},
        {"under the panel at the second display's top", {2000, 0, 500, 350}, QPointF(2000, 24)},
        {"above and left of every display", {-300, -200, 500, 350}, QPointF(0, 0)},
        {"across both, mostly on the first", {1600, 100, 500, 350}, QPointF(1420, 100)},
        {"across both, mostly on the second", {1800, 100, 500, 350}, QPointF(1920, 100)},
        {"far from every display: the nearest", {5000, 5000, 500, 350}, QPointF(2700, 674)},
        {"fractional, a little off", {1420.5, 100, 500, 350}, QPointF(1420, 100)},
    };
    Pickora pickora;
    showActive(pickora);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.windowManager.visible = false;
        fake.windowManager.bounds = c.before;
        fake.log.clear();
        fake.windowManager.show();
        EXPECT_EQ(fake.windowManager.bounds, QRectF(c.after.value_or(c.before.topLeft()), c.before.size()));
        if (!c.after) {
            EXPECT_TRUE(fake.log.matching(QStringLiteral("windowManager.setPosition")).isEmpty());
        }
    }

    // Only a showing moves it: a window dragged off while shown stays where the user put it.
    fake.windowManager.bounds = QRectF(3000, 300, 500, 350);
    fake.windowManager.focused = false;
    fake.windowManager.focus();
    EXPECT_EQ(fake.windowManager.bounds.topLeft(), QPointF(3000, 300));
}

TEST_F(PickoraTest, UnanswerableWindowOrScreenQuestionsLeaveTheWindowWhereItIs) {
    struct Case {
        const char* name;
        const char* failing; // the request that fails, if any
        bool noDisplays;
    };
    const Case cases[] = {
        {"the window's bounds", "windowManager.getBounds", false},
        {"the displays", "screens.allDisplays", false},
        {"the move", "windowManager.setPosition", false},
        {"no display at all", nullptr, true},
    };
    Pickora pickora;
    showActive(pickora);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing) fake.fail(QString::fromLatin1(c.failing));
        if (c.noDisplays) fake.screens.displays.clear();
        fake.windowManager.visible = false;
        fake.windowManager.bounds = QRectF(-300, -200, 500, 350);
        EXPECT_NO_THROW(fake.windowManager.show());
        EXPECT_EQ(fake.windowManager.bounds, QRectF(-300, -200, 500, 350));
        EXPECT_TRUE(fake.windowManager.visible);
        if (c.failing) fake.succeed(QString::fromLatin1(c.failing));
    }
}

// Window-size recording.

class WindowSizeTest : public ScreenTest {
  protected:
    QStringList writes() const { return fake.log.matching(QStringLiteral("preferences.put window_size")); }
    static QString written(const char* json) { return QStringLiteral("preferences.put window_size ") + json; }
    // A change of the window's metrics: the root is the window here.
    void changeMetrics(Pickora& pickora) {
        const QSize now = pickora.size();
        pickora.resize(now.width() == 520 ? 521 : 520, now.height());
    }
};

TEST_F(WindowSizeTest, FirstChangeAlwaysWritesEvenTheRestoredSize) {
    fake.stores.preferencesStore().values.insert(
        QStringLiteral("window_size"), QCborValue(QStringLiteral("{\"width\":500.0,\"height\":350.0}")));
    fake.windowManager.bounds = QRectF(0, 0, 500, 350);
    Pickora pickora;
    EXPECT_FALSE(pickora.recordedWindowSize().has_value());
    showActive(pickora);
    EXPECT_EQ(writes(), QStringList{written("{\"width\":500.0,\"height\":350.0}")});
    EXPECT_EQ(pickora.recordedWindowSize(), QSizeF(500, 350));
}

TEST_F(WindowSizeTest, EqualSizeWritesNothing) {
    Pickora pickora;
    showActive(pickora);
    fake.log.clear();
    // A move to another display of the same pixel ratio: metrics change, the size does not.
    changeMetrics(pickora);
    changeMetrics(pickora);
    EXPECT_EQ(fake.log.count(QStringLiteral("windowManager.getSize")), 2);
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(WindowSizeTest, ChangedSizeWritesItAsJsonWithRealNumbers) {
    struct Case {
        QSizeF size;
        const char* json;
    };
    const Case cases[] = {
        {{640, 480}, "{\"width\":640.0,\"height\":480.0}"},
        {{640, 481}, "{\"width\":640.0,\"height\":481.0}"},   // only the height changed
        {{641.5, 481}, "{\"width\":641.5,\"height\":481.0}"}, // only the width changed
        {{400.25, 300.125}, "{\"width\":400.25,\"height\":300.125}"},
        {{720, 480}, "{\"width\":720.0,\"height\":480.0}"},
    };
    Pickora pickora;
    showActive(pickora);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        fake.log.clear();
        fake.windowManager.bounds.setSize(c.size);
        changeMetrics(pickora);
        EXPECT_EQ(writes(), QStringList{written(c.json)});
        EXPECT_EQ(pickora.recordedWindowSize(), c.size);
    }
    EXPECT_EQ(fake.stores.preferencesStore().values.value(QStringLiteral("window_size")).toString(),
              QStringLiteral("{\"width\":720.0,\"height\":480.0}"));
}

TEST_F(WindowSizeTest, FailedWriteStillRecordsTheSize) {
    Pickora pickora;
    showActive(pickora);
    fake.fail(QStringLiteral("preferences.put"));
    fake.windowManager.bounds.setSize(QSizeF(600, 400));
    fake.log.clear();
    changeMetrics(pickora);
    EXPECT_EQ(writes().size(), 1);
    EXPECT_EQ(pickora.recordedWindowSize(), QSizeF(600, 400));

    // The next write waits for the next change.
    fake.succeed(QStringLiteral("preferences.put"));
    fake.log.clear();
    changeMetrics(pickora);
    EXPECT_TRUE(writes().isEmpty());
    fake.windowManager.bounds.setSize(QSizeF(601, 400));
    changeMetrics(pickora);
    EXPECT_EQ(writes(), QStringList{written("{\"width\":601.0,\"height\":400.0}")});
}

TEST_F(WindowSizeTest, UnanswerableSizeQuestionRecordsNothing) {
    Pickora pickora;
    fake.fail(QStringLiteral("windowManager.getSize"));
    showActive(pickora);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FALSE(pickora.recordedWindowSize().has_value());

    fake.succeed(QStringLiteral("windowManager.getSize"));
    changeMetrics(pickora);
    EXPECT_EQ(writes().size(), 1);
}

TEST_F(WindowSizeTest, ConcurrentRecordingsCompareWhenTheyHaveTheSize) {
    Pickora pickora;
    showActive(pickora);
    fake.windowManager.bounds.setSize(QSizeF(650, 420));
    fake.log.clear();
    fake.context.gate.close();
    changeMetrics(pickora);
    changeMetrics(pickora);
    EXPECT_TRUE(writes().isEmpty());
    fake.context.gate.open();
    // Both learn the same size; the first records it, so the second has nothing to write.
    EXPECT_EQ(writes(), QStringList{written("{\"width\":650.0,\"height\":420.0}")});
}

TEST_F(WindowSizeTest, ChangesAfterTheRootIsGoneAreNotObserved) {
    QWidget window;
    auto* pickora = new Pickora(&window);
    showActive(window);
    fake.windowManager.bounds.setSize(QSizeF(610, 410));
    fake.log.clear();
    window.resize(530, 380);
    EXPECT_EQ(writes().size(), 1) << "the window, not the root, is what is observed";

    delete pickora;
    fake.windowManager.bounds.setSize(QSizeF(620, 420));
    window.resize(540, 390);
    EXPECT_EQ(writes().size(), 1);
}

} // namespace
} // namespace pickora::testing
