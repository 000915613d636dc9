#include "screen_test.h"

#include "core/emoji_table.h"
#include "core/ranking.h"
#include "core/twemoji_regex.h"
#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/notice_queue.h"
#include "ui/tabs/twemoji.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <functional>

namespace pickora::testing {
namespace {

QString text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// The whole window, on the emoji tab unless a test selects another.
class EmojiTabTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    }

    static RootPage* rootPage(Pickora& pickora) {
        return qobject_cast<RootPage*>(pickora.navigator()->widget(0));
    }
    template <typename Tab> static Tab* shownTab(Pickora& pickora) {
        RootPage* page = rootPage(pickora);
        return page && page->tabs() ? qobject_cast<Tab*>(page->tabs()->contentPanel()->content()) : nullptr;
    }

    QStringList clipboardWrites() const { return fake.log.matching(QStringLiteral("clipboard.writeText")); }
    int hides() const { return fake.log.count(QStringLiteral("windowManager.hide")); }

    // The text of the notice on screen, empty when none shows.
    static QString noticeText(Pickora& pickora) {
        QWidget* notice = NoticeQueue::of(&pickora).current();
        if (!notice) return {};
        auto* label = notice->findChild<QLabel*>();
        return label ? label->text() : QString();
    }

    // The picture of a notice (found by type: the picture widget has no meta-object of its own).
    static Twemoji* noticePicture(QWidget* notice) {
        for (QWidget* part : notice->findChildren<QWidget*>())
            if (auto* picture = dynamic_cast<Twemoji*>(part)) return picture;
        return nullptr;
    }

    // Types a query and moves into the grid with Arrow Down.
    static void searchAndEnterGrid(EmojiTab* tab, const QString& query) {
        QTest::keyClicks(tab->searchField(), query);
        QTest::keyClick(tab->searchField(), Qt::Key_Down);
    }
};

TEST_F(EmojiTabTest, ShowsTheWholeTableInOrderWithTheFocusInTheSearchField) {
    // As at start-up: the window is shown, then focused.
    fake.windowManager.visible = fake.windowManager.focused = false;
    Pickora pickora;
    showActive(pickora);
    fake.windowManager.show();
    fake.windowManager.focus();
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    EXPECT_EQ(tab->searchField()->placeholderText(), QStringLiteral("Search"));

    const auto table = emojiTable();
    ASSERT_EQ(table.size(), 1849u);
    EXPECT_EQ(tab->grid()->count(), 1849);
    ASSERT_EQ(tab->results().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        ASSERT_EQ(tab->results()[i].emoji, table[i].emoji) << "row " << i + 1;
    }
}

// A paint that has spent its decoding budget leaves the cells whose pictures are not decoded yet
// to the prefetcher's workers and paints again shortly: in the end every cell in view shows its
// picture. With the usual budget and the pictures decoded, no cell waits.
TEST_F(EmojiTabTest, CellsPastThePaintsDecodingBudgetShowTheirPicturesShortlyAfter) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    ASSERT_NE(tab, nullptr);
    QWidget* viewport = tab->grid()->viewport();
    viewport->repaint(); // the first paint, which has no budget
    TwemojiPainter::forgetPictures();
    tab->setDecodeBudget(std::chrono::milliseconds(0));
    QScrollBar* bar = tab->grid()->verticalScrollBar();
    bar->setValue(3 * bar->pageStep());
    viewport->repaint();
    const auto [first, last] = tab->grid()->visibleRows(); // result rows, one a cell
    ASSERT_GT(first, 0);
    ASSERT_GE(last, first);
    const QSize size =
        (QSizeF(EmojiTab::kPictureSize, EmojiTab::kPictureSize) * viewport->devicePixelRatioF()).toSize();
    auto allDecoded = [&] {
        for (int row = first; row <= last; ++row)
            if (!TwemojiPainter::isDecoded(twemojiKey(tab->results()[size_t(row)].emoji), size)) return false;
        return true;
    };
    ASSERT_TRUE(waitUntil(allDecoded, 10000));
    EXPECT_TRUE(waitUntil([&] { return tab->cellsLeftToWorkers() == 0; }, 10000));

    tab->setDecodeBudget(EmojiTab::kDecodeBudget);
    viewport->repaint();
    EXPECT_EQ(tab->cellsLeftToWorkers(), 0);
}

TEST_F(EmojiTabTest, WindowFocusBringsTheFocusBackToTheFieldWithItsText) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    searchAndEnterGrid(tab, QStringLiteral("pizza"));
    ASSERT_EQ(QApplication::focusWidget(), tab->grid());

    fake.windowManager.emitEvent(QStringLiteral("blur"));
    EXPECT_EQ(QApplication::focusWidget(), tab->grid()) << "losing the focus changes nothing";
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
    EXPECT_EQ(tab->grid()->count(), 25);
}

TEST_F(EmojiTabTest, TabTakesTheFocusForItsFieldWhenFirstShown) {
    QWidget window;
    auto* tab = new EmojiTab(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(tab);
    showActive(window);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
}

TEST_F(EmojiTabTest, TypingReRanksAndOnlyChangesOfTheTextDo) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);

    // Character by character, each step shows the ranking of the text so far.
    const QString query = QStringLiteral("pizza");
    for (qsizetype n = 1; n <= query.size(); ++n) {
        QTest::keyClick(tab->searchField(), query[n - 1].toLatin1());
        const auto expected = rankEmojis(query.left(n).toStdU16String());
        SCOPED_TRACE(query.left(n).toStdString());
        EXPECT_EQ(tab->grid()->count(), int(expected.size()));
        ASSERT_EQ(tab->results().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(tab->results()[i].emoji, expected[i].emoji);
    }
    ASSERT_EQ(tab->results().size(), 25u);
    EXPECT_EQ(text(tab->results().front().emoji), QStringLiteral("🍕"));

    // Moving about, focus changes, resizing and repainting keep the results and the place in them.
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QTest::keyClick(tab->grid(), Qt::Key_Right);
    const EmojiEntry* before = tab->results().data();
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    pickora.resize(pickora.width() + 40, pickora.height());
    tab->grid()->viewport()->repaint();
    tab->grid()->setFocus();
    EXPECT_EQ(tab->results().data(), before);
    EXPECT_EQ(tab->grid()->currentIndex(), 1);

    // An edit that comes back to the same text ranks anew, ending where it started.
    tab->searchField()->setFocus();
    QTest::keyClick(tab->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(tab->grid()->count(), int(rankEmojis(u"pizz").size()));
    QTest::keyClick(tab->searchField(), 'a');
    EXPECT_EQ(tab->grid()->count(), 25);
    EXPECT_EQ(tab->grid()->currentIndex(), 0);
}

TEST_F(EmojiTabTest, QueryWithoutResultsShowsAnEmptyGridAndSaysNothingWasFound) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    tab->searchField()->setFocus();
    const int labelsBefore = int(pickora.findChildren<QLabel*>().size());
    QTest::keyClicks(tab->searchField(), QStringLiteral("xyzzyq"));
    EXPECT_EQ(tab->grid()->count(), 0);
    EXPECT_TRUE(tab->results().empty());
    EXPECT_EQ(tab->grid()->currentIndex(), -1);
    QStringList shownLines;
    for (const QLabel* label : tab->findChildren<QLabel*>())
        if (label->isVisible()) shownLines << label->text();
    EXPECT_EQ(shownLines, QStringList{QStringLiteral("No emoji found")});
    EXPECT_EQ(int(pickora.findChildren<QLabel*>().size()), labelsBefore);

    const QImage grid = paintedImage(tab->grid()->viewport());
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            ASSERT_EQ(qAlpha(grid.pixel(x, y)), 0) << x << "," << y;

    // With nothing to move to, Arrow Down and Enter leave the focus in the field.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        QTest::keyClick(tab->searchField(), key);
        EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    }
    EXPECT_TRUE(clipboardWrites().isEmpty());
    EXPECT_EQ(hides(), 0);
}

TEST_F(EmojiTabTest, ArrowDownOrSubmitInTheFieldFocusesTheFirstCell) {
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Pickora pickora;
        showActive(pickora);
        EmojiTab* tab = shownTab<EmojiTab>(pickora);
        QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
        QTest::keyClick(tab->searchField(), key);
        EXPECT_EQ(QApplication::focusWidget(), tab->grid());
        EXPECT_EQ(tab->grid()->currentIndex(), 0);
        EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
        EXPECT_TRUE(clipboardWrites().isEmpty()) << "moving in is not a pick";
        fake.log.clear();
    }
}

TEST_F(EmojiTabTest, EnterOnACellCopiesTheBestRankedEmojiShowsTheNoticeAndHides) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    const QPointer<EmojiTab> guard = tab;
    searchAndEnterGrid(tab, QStringLiteral("pizza"));
    fake.log.clear();
    // Held while the keys are being read: the notice is up, the window not yet hidden.
    fake.context.gate.close();
    QTest::keyClick(tab->grid(), Qt::Key_Return);

    QWidget* notice = NoticeQueue::of(&pickora).current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(noticeText(pickora), QStringLiteral("Copied pizza "));
    Twemoji* picture = noticePicture(notice);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(20, 20));
    EXPECT_EQ(picture->key(), "1f355");
    // Centred, floating above the bottom edge.
    EXPECT_NEAR(notice->geometry().center().x(), pickora.width() / 2, 1);
    EXPECT_LT(notice->geometry().bottom(), pickora.height());
    EXPECT_GT(notice->geometry().top(), pickora.height() / 2);

    fake.context.gate.open();
    EXPECT_EQ(fake.clipboard.text, QStringLiteral("🍕"));
    // The clipboard first, then the keys are read, then the window goes.
    QStringList calls = fake.log.entries();
    calls.removeAll(QStringLiteral("windowManager.addListener")); // the notice's own subscription
    EXPECT_EQ(calls.mid(0, 3),
              (QStringList{QStringLiteral("clipboard.writeText 🍕"), QStringLiteral("keyboard.heldKeys"),
                           QStringLiteral("windowManager.hide")}));
    EXPECT_EQ(hides(), 1);
    EXPECT_FALSE(fake.windowManager.visible);

    // The hide discards the tab and the notice with it: nothing of this pick waits for the next
    // showing.
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(NoticeQueue::of(&pickora).current(), nullptr);
}

TEST_F(EmojiTabTest, WithAControlKeyHeldPicksKeepTheWindowAndReplaceTheClipboard) {
    struct Case {
        const char* name;
        QSet<HeldKey> held;
        bool hides;
    };
    const Case cases[] = {
        {"control", {HeldKey::control}, false},
        {"left control", {HeldKey::controlLeft}, false},
        {"right control", {HeldKey::controlRight}, false},
        {"control with shift", {HeldKey::controlLeft, HeldKey::shift}, false},
        {"shift only", {HeldKey::shift}, true},
        {"alt and meta", {HeldKey::alt, HeldKey::meta}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.clear();
        fake.windowManager.visible = fake.windowManager.focused = true;
        fake.keyboard.held = c.held;
        Pickora pickora;
        showActive(pickora);
        EmojiTab* tab = shownTab<EmojiTab>(pickora);
        searchAndEnterGrid(tab, QStringLiteral("pizza"));
        const QString second = text(tab->results()[1].emoji);

        QTest::keyPress(tab->grid(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(fake.clipboard.text, QStringLiteral("🍕"));
        EXPECT_EQ(hides(), c.hides ? 1 : 0);
        if (c.hides) continue;

        EXPECT_TRUE(fake.windowManager.visible);
        EXPECT_EQ(shownTab<EmojiTab>(pickora), tab);
        EXPECT_EQ(QApplication::focusWidget(), tab->grid());
        QTest::keyClick(tab->grid(), Qt::Key_Right);
        QTest::keyPress(tab->grid(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(fake.clipboard.text, second);
        EXPECT_EQ(clipboardWrites().size(), 2);
        EXPECT_EQ(hides(), 0);
    }
}

TEST_F(EmojiTabTest, WithTypingOnAPickThatHidesIsTypedIntoThePreviousWindowAfterTheHide) {
    struct Case {
        const char* name;
        bool typingOn;
        QSet<HeldKey> held;
        bool typerFails;
        bool typed;
        bool offered = true;
    };
    const Case cases[] = {
        {"on", true, {}, false, true},
        {"on, shift held", true, {HeldKey::shift}, false, true},
        {"on, control held: the window stays", true, {HeldKey::controlLeft}, false, false},
        {"off", false, {}, false, false},
        {"on, the typing fails", true, {}, true, false},
        {"on, but the desktop lets no one type", true, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickSettings picking(&fake.stores.store(QStringLiteral("pickora.config")));
        setPickSettings(&picking);
        picking.setTypeIntoPreviousWindow(c.typingOn);
        fake.windowManager.visible = fake.windowManager.focused = true;
        fake.keyboard.held = c.held;
        fake.typer.typed.clear();
        fake.typer.offered = c.offered;
        if (c.typerFails)
            fake.fail(QStringLiteral("typer.typeText"));
        else
            fake.succeed(QStringLiteral("typer.typeText"));
        Pickora pickora;
        showActive(pickora);
        EmojiTab* tab = shownTab<EmojiTab>(pickora);
        searchAndEnterGrid(tab, QStringLiteral("pizza"));
        fake.log.clear();
        QTest::keyClick(tab->grid(), Qt::Key_Return);
        // The clipboard holds the pick whatever becomes of the typing.
        EXPECT_EQ(fake.clipboard.text, QStringLiteral("🍕"));
        if (c.typed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.typer.typed.isEmpty(); }, 2000));
            EXPECT_EQ(fake.typer.typed, QStringList{QStringLiteral("🍕")});
            const QStringList& log = fake.log.entries();
            EXPECT_LT(log.indexOf(QStringLiteral("windowManager.hide")),
                      log.indexOf(QStringLiteral("typer.typeText 🍕")))
                << "typed only once the window has gone";
        } else {
            QTest::qWait(100);
            EXPECT_TRUE(fake.typer.typed.isEmpty());
            EXPECT_EQ(fake.log.count(QStringLiteral("typer.typeText 🍕")), c.typerFails ? 1 : 0);
        }
        EXPECT_EQ(fake.typer.pastes, 0);
        setPickSettings(nullptr);
    }
}

// A key event as the window system delivers it, auto-repeats included.
void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QString keyText = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QKeyEvent event(type, key, modifiers, keyText, autoRepeat);
    QApplication::sendEvent(to, &event);
}

TEST_F(EmojiTabTest, EnterPicksOnThePressAndEachRepeatWhileOtherActivationsPickOnce) {
    struct Case {
        const char* name;
        std::function<void(ResultGrid*)> input;
        int picks;
    };
    const Case cases[] = {
        {"Enter pressed", [](ResultGrid* g) { sendKey(g, QEvent::KeyPress, Qt::Key_Return); }, 1},
        // One tap, one pick: the release never picks.
        {"Enter pressed and released", [](ResultGrid* g) { QTest::keyClick(g, Qt::Key_Return); }, 1},
        {"Enter held through two repeats",
         [](ResultGrid* g) {
             sendKey(g, QEvent::KeyPress, Qt::Key_Return);
             for (int i = 0; i < 2; ++i) {
                 sendKey(g, QEvent::KeyRelease, Qt::Key_Return, true);
                 sendKey(g, QEvent::KeyPress, Qt::Key_Return, true);
             }
             sendKey(g, QEvent::KeyRelease, Qt::Key_Return);
         },
         3},
        {"keypad Enter", [](ResultGrid* g) { QTest::keyClick(g, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        {"keypad Enter held, as Enter",
         [](ResultGrid* g) {
             sendKey(g, QEvent::KeyPress, Qt::Key_Enter, false, Qt::KeypadModifier);
             sendKey(g, QEvent::KeyPress, Qt::Key_Enter, true, Qt::KeypadModifier);
             sendKey(g, QEvent::KeyRelease, Qt::Key_Enter, false, Qt::KeypadModifier);
         },
         2},
        {"Space", [](ResultGrid* g) { QTest::keyClick(g, Qt::Key_Space); }, 1},
        {"Space held",
         [](ResultGrid* g) {
             sendKey(g, QEvent::KeyPress, Qt::Key_Space);
             sendKey(g, QEvent::KeyPress, Qt::Key_Space, true);
             sendKey(g, QEvent::KeyRelease, Qt::Key_Space);
         },
         1},
        {"click on the cell",
         [](ResultGrid* g) {
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                               g->cellRect(0).center().toPoint());
         },
         1},
        {"click between cells",
         [](ResultGrid* g) {
             const QRectF cell = g->cellRect(0);
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(int(cell.right()) + ResultGrid::kSpacing / 2, int(cell.center().y())));
         },
         0},
        {"press on one cell, release on another",
         [](ResultGrid* g) {
             QTest::mousePress(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                               g->cellRect(0).center().toPoint());
             QTest::mouseRelease(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                                 g->cellRect(1).center().toPoint());
         },
         0},
    };
    fake.keyboard.held = {HeldKey::control};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickora pickora;
        showActive(pickora);
        EmojiTab* tab = shownTab<EmojiTab>(pickora);
        searchAndEnterGrid(tab, QStringLiteral("pizza"));
        fake.log.clear();
        c.input(tab->grid());
        EXPECT_EQ(clipboardWrites(), QStringList(c.picks, QStringLiteral("clipboard.writeText 🍕")));
    }
}

TEST_F(EmojiTabTest, WheelThenClickPicksTheCellUnderThePointer) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    ResultGrid* grid = tab->grid();
    ASSERT_EQ(QApplication::focusWidget(), tab->searchField());

    // One notch down over the grid, the focus still in the field.
    const QPointF over = grid->viewport()->rect().center();
    QWheelEvent wheel(over, grid->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    const int scrolled = grid->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    int index = 0;
    while (grid->cellRect(index).top() < 0)
        ++index;
    const QString expected = text(tab->results()[index].emoji);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->cellRect(index).center().toPoint());
    EXPECT_EQ(fake.clipboard.text, expected);
    EXPECT_EQ(hides(), 1);
}

// Clicks on the parts of the window that take no input leave the keyboard where the user types.
TEST_F(EmojiTabTest, ClicksOnBarePartsLeaveTheFocusInTheSearchField) {
    Pickora pickora;
    showActive(pickora);
    RootPage* page = rootPage(pickora);
    VerticalTabs* tabs = page->tabs();
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
    const auto centreOf = [&](QWidget* w) { return w->mapTo(&pickora, w->rect().center()); };
    const struct {
        const char* name;
        QPoint at; // in the window
    } cases[] = {
        {"the selected tab's button", centreOf(tabs->stripButton(0))},
        {"the title bar", page->topBar()->mapTo(&pickora, QPoint(page->topBar()->width() / 4, 10))},
        {"the drag handle", centreOf(page->topBar())},
        {"the tab column",
         tabs->column()->mapTo(
             &pickora, QPoint(tabs->column()->width() / 2, tabs->stripButton(2)->geometry().bottom() + 30))},
        {"the panel's margin", QPoint(4, pickora.height() / 2)},
        {"the tab's margin", tab->mapTo(&pickora, QPoint(2, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* target = pickora.childAt(c.at);
        if (!target) target = &pickora;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&pickora, c.at));
        EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    }
    EXPECT_EQ(tabsIndex().value(), 0);

    // The settings and back again: the focus returns to the field, its text kept.
    QTest::mouseClick(tabs->settingsButton(), Qt::LeftButton);
    Navigator* navigator = pickora.navigator();
    ASSERT_EQ(navigator->count(), 2);
    auto* settingsBar = navigator->currentPage()->findChild<TopBar*>();
    ASSERT_NE(settingsBar, nullptr);
    QTest::mouseClick(settingsBar, Qt::LeftButton, Qt::NoModifier, QPoint(settingsBar->width() / 4, 10));
    QTest::mouseClick(settingsBar->backButton(), Qt::LeftButton);
    flushDeletes();
    ASSERT_EQ(navigator->count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
}

TEST_F(EmojiTabTest, TabCoveredByTheSettingsPageLeavesTheFocusToIt) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    QTest::mouseClick(rootPage(pickora)->tabs()->settingsButton(), Qt::LeftButton);
    QWidget* settings = pickora.navigator()->currentPage();
    ASSERT_NE(settings, rootPage(pickora));

    fake.windowManager.emitEvent(QStringLiteral("blur"));
    fake.windowManager.emitEvent(QStringLiteral("focus"));
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == settings || settings->isAncestorOf(focused));
    // Typing and picking keys reach nothing the user cannot see.
    QTest::keyClicks(focused, QStringLiteral("pizza"));
    QTest::keyClick(focused, Qt::Key_Down);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    EXPECT_TRUE(clipboardWrites().isEmpty());
}

TEST_F(EmojiTabTest, EscapeOnACellGoesBackToTheFieldAndInTheFieldHides) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    searchAndEnterGrid(tab, QStringLiteral("pizza"));
    QTest::keyClick(tab->grid(), Qt::Key_Right);

    QTest::keyClick(tab->grid(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
    EXPECT_EQ(tab->grid()->count(), 25);
    EXPECT_EQ(hides(), 0);
    EXPECT_TRUE(fake.windowManager.visible);

    QTest::keyClick(tab->searchField(), Qt::Key_Escape);
    EXPECT_EQ(hides(), 1);
    EXPECT_TRUE(clipboardWrites().isEmpty());
}

TEST_F(EmojiTabTest, KeysMoveBetweenCellsAndUpFromTheTopRowToTheField) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    searchAndEnterGrid(tab, QStringLiteral("pizza"));
    ResultGrid* grid = tab->grid();
    const int cols = grid->columns();
    ASSERT_GT(cols, 2);
    ASSERT_GT(25, 2 * cols) << "the cases need three rows";
    const int last = 24;
    ASSERT_NE(last % cols, cols - 1) << "the cases need a short last row";
    constexpr int kField = -1;
    constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
    struct Case {
        int from;
        Qt::Key key;
        int to; // kField: the search field
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 1},
        {1, Qt::Key_Left, 0},
        {0, Qt::Key_Left, 0},
        {0, Qt::Key_Up, kField},
        {1, Qt::Key_Up, kField},
        {0, Qt::Key_Down, cols},
        {cols + 1, Qt::Key_Up, 1},
        {cols - 1, Qt::Key_Right, cols}, // on to the next row
        {cols, Qt::Key_Left, cols - 1},
        {last, Qt::Key_Right, last},
        {last, Qt::Key_Down, last},
        {last - (last % cols) - 1, Qt::Key_Down, last}, // nothing straight below: the last cell
        {last, Qt::Key_Up, last - cols},
        {cols + 1, Qt::Key_Home, 0},
        {1, Qt::Key_End, last},
        {last, Qt::Key_PageUp, last % cols}, // the page is taller than the results
        {1, Qt::Key_PageDown, last},
        // The keypad, with NumLock off (arrows) and on (digits).
        {0, Qt::Key_Down, cols, kPad},
        {0, Qt::Key_2, cols, kPad},
        {cols, Qt::Key_8, 0, kPad},
        {0, Qt::Key_6, 1, kPad},
        {1, Qt::Key_4, 0, kPad},
        {1, Qt::Key_1, last, kPad},
        {last, Qt::Key_7, 0, kPad},
        {0, Qt::Key_8, kField, kPad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " " << QKeySequence(c.key).toString().toStdString()
                                          << (c.modifiers ? " (keypad)" : ""));
        grid->focusCell(c.from);
        QTest::keyClick(grid, c.key, c.modifiers);
        if (c.to == kField) {
            EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
            EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
            EXPECT_EQ(tab->searchField()->cursorPosition(), 5);
            EXPECT_FALSE(tab->searchField()->hasSelectedText());
            continue;
        }
        EXPECT_EQ(grid->currentIndex(), c.to);
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
    EXPECT_TRUE(clipboardWrites().isEmpty());
}

TEST_F(EmojiTabTest, PageKeysMoveAPageAndKeepTheCellInView) {
    Pickora pickora;
    showActive(pickora);
    ResultGrid* grid = shownTab<EmojiTab>(pickora)->grid();
    const QRectF view(grid->viewport()->rect());
    const int cols = grid->columns();
    grid->focusCell(1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    const int down = grid->currentIndex();
    EXPECT_EQ(down % cols, 1) << "the same column";
    EXPECT_GT(down, 2 * cols);
    EXPECT_TRUE(view.contains(grid->cellRect(down)));
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid->currentIndex() - down, down - 1) << "a page is always the same";
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(grid->currentIndex(), down);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->currentIndex(), 1848);
    EXPECT_TRUE(view.contains(grid->cellRect(1848)));
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex(), 0);
    EXPECT_TRUE(view.contains(grid->cellRect(0)));
}

TEST_F(EmojiTabTest, TypingOnACellGoesOnToTheSearch) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    searchAndEnterGrid(tab, QStringLiteral("piz"));
    QTest::keyClick(tab->grid(), Qt::Key_Z);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizz"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizza"));
    EXPECT_EQ(text(tab->results()[0].emoji), QStringLiteral("🍕")) << "the search ran";

    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QTest::keyClick(tab->grid(), Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizz"));

    // Space still picks, and a chord is no typing.
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QTest::keyClick(tab->grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), tab->grid());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("pizz"));
    EXPECT_TRUE(clipboardWrites().isEmpty());
}

TEST_F(EmojiTabTest, TabSkipsAnEmptyGrid) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    QTest::keyClicks(tab->searchField(), QStringLiteral("xyzzyq"));
    ASSERT_EQ(tab->grid()->count(), 0);
    QTest::keyClick(tab->searchField(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), tab->grid());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), tab->grid());

    // With results again the grid is a stop.
    tab->searchField()->setFocus();
    tab->searchField()->clear();
    QTest::keyClick(tab->searchField(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->grid());
}

TEST_F(EmojiTabTest, FocusedCellIsScrolledIntoView) {
    Pickora pickora;
    showActive(pickora);
    ResultGrid* grid = shownTab<EmojiTab>(pickora)->grid();
    const QRectF view(grid->viewport()->rect());
    for (int index : {1848, 900, 0, 1848}) {
        SCOPED_TRACE(index);
        grid->focusCell(index);
        EXPECT_TRUE(view.contains(grid->cellRect(index)));
    }
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_TRUE(view.contains(grid->cellRect(grid->currentIndex())));
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
}

TEST_F(EmojiTabTest, EachPickReplacesTheNoticeAtOnceAndHidingDropsIt) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    NoticeQueue& notices = NoticeQueue::of(&pickora);
    const auto pizza = rankEmojis(u"pizza");
    const auto cat = rankEmojis(u"cat");
    ASSERT_NE(pizza[0].aliases.front(), pizza[1].aliases.front());
    const auto copied = [](std::u16string_view alias) {
        return QStringLiteral("Copied ") + text(alias) + QLatin1Char(' ');
    };

    // Two picks in a row with Control held: the second notice takes the first one's place
    // at once, while the first one's two seconds have not run out.
    fake.keyboard.held = {HeldKey::control};
    searchAndEnterGrid(tab, QStringLiteral("pizza"));
    QTest::keyPress(tab->grid(), Qt::Key_Return);
    const QPointer<QWidget> first = notices.current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(noticeText(pickora), copied(pizza[0].aliases.front()));
    QTest::keyClick(tab->grid(), Qt::Key_Right);
    QTest::keyPress(tab->grid(), Qt::Key_Return);
    EXPECT_EQ(fake.clipboard.text, text(pizza[1].emoji));
    EXPECT_EQ(noticeText(pickora), copied(pizza[1].aliases.front()));
    EXPECT_EQ(noticePicture(notices.current())->key(), twemojiKey(pizza[1].emoji));
    EXPECT_TRUE(first.isNull() || first->isHidden());
    flushDeletes();
    EXPECT_TRUE(first.isNull());

    // The notice on screen goes when its time is up.
    QElapsedTimer clock;
    clock.start();
    const QPointer<QWidget> second = notices.current();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.current() == nullptr; }, 3000));
    EXPECT_GE(clock.elapsed(), 1800) << "a notice shows for two seconds";
    flushDeletes();
    EXPECT_TRUE(second.isNull());

    // A pick without Control hides the window, and the hidden window keeps no notice for the
    // next showing.
    QTest::keyClick(tab->grid(), Qt::Key_Escape);
    tab->searchField()->clear();
    QTest::keyClicks(tab->searchField(), QStringLiteral("cat"));
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    fake.keyboard.held.clear();
    QTest::keyPress(tab->grid(), Qt::Key_Return);
    EXPECT_EQ(hides(), 1);
    EXPECT_EQ(fake.clipboard.text, text(cat[0].emoji));
    EXPECT_EQ(notices.current(), nullptr);
    fake.windowManager.show();
    flushDeletes();
    EXPECT_EQ(notices.current(), nullptr);
    for (const QLabel* label : pickora.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisibleTo(&pickora) && label->text().startsWith(QStringLiteral("Copied")))
            << label->text().toStdString();
}

TEST_F(EmojiTabTest, SwitchingTabsOrHidingTheWindowStartsTheTabAfresh) {
    struct Case {
        const char* name;
        std::function<void(Pickora&)> leaveAndComeBack;
    };
    const Case cases[] = {
        {"to the emoticons and back",
         [](Pickora& p) {
             tabsIndex().set(2);
             tabsIndex().set(0);
             rootPage(p)->tabs()->contentPanel()->finishTransition();
         }},
        {"to the GIFs and back",
         [](Pickora& p) {
             tabsIndex().set(1);
             rootPage(p)->tabs()->contentPanel()->finishTransition();
             tabsIndex().set(0);
             rootPage(p)->tabs()->contentPanel()->finishTransition();
         }},
        {"window hidden and shown",
         [this](Pickora&) {
             fake.windowManager.emitEvent(QStringLiteral("hide"));
             flushDeletes();
             fake.windowManager.emitEvent(QStringLiteral("show"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickora pickora;
        showActive(pickora);
        const QPointer<EmojiTab> before = shownTab<EmojiTab>(pickora);
        searchAndEnterGrid(before, QStringLiteral("pizza"));

        c.leaveAndComeBack(pickora);
        flushDeletes();
        EXPECT_TRUE(before.isNull());
        EmojiTab* tab = shownTab<EmojiTab>(pickora);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isVisible());
        EXPECT_TRUE(tab->searchField()->text().isEmpty());
        EXPECT_EQ(tab->grid()->count(), 1849);
        EXPECT_EQ(text(tab->results().front().emoji), text(emojiTable().front().emoji));
        EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
    }
}

TEST_F(EmojiTabTest, CellUnderThePointerIsLitAndShowsThePointingHand) {
    Pickora pickora;
    showActive(pickora);
    ResultGrid* grid = shownTab<EmojiTab>(pickora)->grid();
    const QRectF cell = grid->cellRect(1);
    // Above the picture, inside the cell's rounded fill.
    const QPoint rim(int(cell.center().x()), int(cell.top()) + 2);
    const auto litAt = [&](QPoint at) { return qAlpha(paintedImage(grid->viewport()).pixel(at)) > 0; };
    EXPECT_FALSE(litAt(rim));

    QTest::mouseMove(grid->viewport(), cell.center().toPoint());
    EXPECT_TRUE(litAt(rim));
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);

    const QPoint gap(int(cell.right()) + ResultGrid::kSpacing / 2, int(cell.center().y()));
    QTest::mouseMove(grid->viewport(), gap);
    EXPECT_FALSE(litAt(rim));
    EXPECT_NE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(EmojiTabTest, ScrollBarAndTooltipsFollowTheDarkTheme) {
    Pickora pickora;
    showActive(pickora);
    ResultGrid* grid = shownTab<EmojiTab>(pickora)->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(bar->width(), 8) << "a slim bar";
    // No opaque groove or arrow buttons: only a translucent handle on the panel.
    const QImage image = paintedImage(bar);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 160;
    EXPECT_EQ(opaque, 0);

    const Theme theme = Theme::forWidget(grid);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), theme.surface);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), theme.onSurface);
}

TEST_F(EmojiTabTest, RestingOnACellShowsItsDescription) {
    Pickora pickora;
    showActive(pickora);
    EmojiTab* tab = shownTab<EmojiTab>(pickora);
    QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
    ResultGrid* grid = tab->grid();
    const QPoint at = grid->cellRect(0).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    // Below the picture, on the tooltip's last line.
    QTextDocument tooltip;
    tooltip.setHtml(QToolTip::text());
    EXPECT_EQ(tooltip.toPlainText().split(QLatin1Char('\n')).last(),
              text(tab->results().front().description));
    QToolTip::hideText();
}

// Screenshots for review: the window as it looks with each tab, focus on the first result.
class TabScreenshotTest : public EmojiTabTest {};

TEST_F(TabScreenshotTest, TabsShowColourAndTheFocusedCellInThePrimaryColour) {
    struct Case {
        int tab;
        const char* query;
        const char* file;
    };
    const Case cases[] = {
        {0, "pizza", "emoji_tab_pizza.png"},
        {2, "", "emoticon_tab.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tabsIndex().set(c.tab);
        Pickora pickora;
        showActive(pickora);
        auto* tab = qobject_cast<PickerTab*>(rootPage(pickora)->tabs()->contentPanel()->content());
        ASSERT_NE(tab, nullptr);
        QTest::keyClicks(tab->searchField(), QLatin1String(c.query));
        QTest::keyClick(tab->searchField(), Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), tab->grid());

        const QImage image = paintedImage(&pickora);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(PICKORA_ARTIFACTS_DIR)));
        EXPECT_TRUE(image.save(QStringLiteral(PICKORA_ARTIFACTS_DIR "/") + QLatin1String(c.file)));

        bool colourful = false;
        for (int y = 0; y < image.height() && !colourful; ++y) {
            for (int x = 0; x < image.width() && !colourful; ++x) {
                const QColor p = QColor::fromRgba(image.pixel(x, y));
                colourful = p.alpha() > 200 &&
                            std::max({std::abs(p.red() - p.green()), std::abs(p.green() - p.blue()),
                                      std::abs(p.red() - p.blue())}) > 60;
            }
        }
        EXPECT_TRUE(colourful);

        const QColor primary = Theme::forWidget(tab->grid()).primary;
        const QRect cell = tab->grid()->cellRect(0).toAlignedRect().translated(
            tab->grid()->viewport()->mapTo(&pickora, QPoint(0, 0)));
        int primaryPixels = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor p = QColor::fromRgba(image.pixel(x, y));
                if (std::abs(p.red() - primary.red()) <= 2 && std::abs(p.green() - primary.green()) <= 2 &&
                    std::abs(p.blue() - primary.blue()) <= 2)
                    ++primaryPixels;
            }
        }
        EXPECT_GT(primaryPixels, cell.width() * cell.height() / 4) << "the focused cell stands out";
    }
}

} // namespace
} // namespace pickora::testing
