// Recent picks, the default skin tone, and their settings: through the tabs and the settings page
// over the fake settings store.
#include "screen_test.h"

#include "core/emoji_table.h"
#include "core/emoticon_table.h"
#include "core/twemoji_regex.h"
#include "ui/assets.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/settings_row.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/twemoji.h"
#include "ui/theme.h"

#include <QActionGroup>
#include <QCborArray>
#include <QCollator>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <string>
#include <vector>

namespace pickora::testing {
namespace {

QString text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// The locale the program takes for the user's, for the scope.
class UserLocale {
  public:
    explicit UserLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~UserLocale() { QLocale::setDefault(previous_); }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

  private:
    const QLocale previous_;
};

class RecentPicksTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        config = &fake.stores.store(QString::fromLatin1(kSettingsStore));
        appStores().config = config;
    }
    void TearDown() override {
        window.reset();
        ScreenTest::TearDown();
    }

    // The settings as loaded from the fake store now.
    PickSettings& loadSettings() {
        settings = std::make_unique<PickSettings>(config);
        setPickSettings(settings.get());
        QCoreApplication::processEvents();
        EXPECT_TRUE(settings->isLoaded());
        return *settings;
    }

    // A tab in a window of the usual size, shown and active; a new one stands for a new showing.
    template <typename Tab> Tab* show() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* tab = new Tab(window.get());
        layout->addWidget(tab);
        showActive(*window);
        QCoreApplication::processEvents();
        return tab;
    }

    // The emoji tab with three recent picks (rows 5, 3 and 1 of the table, the last picked first).
    EmojiTab* showWithThreeRecent() {
        PickSettings& s = loadSettings();
        for (const auto& e : {emojiTable()[5], emojiTable()[3], emojiTable()[1]})
            s.addRecent(RecentList::emoji, text(e.emoji));
        return show<EmojiTab>();
    }

    // Picks the grid's cell with Control held, so that the window stays.
    static void pickWithControl(ResultGrid* grid, int index, FakePlatform& fake) {
        fake.keyboard.held = {HeldKey::control};
        grid->focusCell(index);
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        fake.keyboard.held = {};
        QCoreApplication::processEvents();
    }

    static QStringList rowTexts(ResultGrid* grid) {
        QStringList out;
        for (int i = 0; i < grid->count(); ++i)
            out << grid->model()->index(i, 0).data(ResultModel::CopyTextRole).toString();
        return out;
    }

    // The settings page in a window of the usual size, its search language menu open.
    QMenu* openLanguageMenu() {
        setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
        auto* page = new SettingsPage;
        window.reset(page);
        showActive(*page);
        QTest::keyClick(page->searchLanguageRow(), Qt::Key_Space);
        auto* menu = page->findChild<QMenu*>(QStringLiteral("searchLanguageMenu"));
        EXPECT_TRUE(menu && waitUntil([&] { return menu->isVisible(); }));
        return menu;
    }

    // Types `text` into the widget as a keyboard would, in any script (QTest's own takes Latin-1 only).
    static void type(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &event);
            }
        }
    }

    static QList<QAction*> checkedActions(const QMenu* menu) {
        QList<QAction*> out;
        for (QAction* action : menu->actions())
            if (action->isChecked()) out << action;
        return out;
    }

    static QAction* actionFor(const QMenu* menu, const QString& code) {
        for (QAction* action : menu->actions())
            if (action->data().toString() == code) return action;
        return nullptr;
    }

    FakeKeyValueStore* config = nullptr;
    std::unique_ptr<PickSettings> settings;
    std::unique_ptr<QWidget> window;
};

TEST_F(RecentPicksTest, PicksShowNewestFirstAtTheNextShowingWhileTheSearchIsEmpty) {
    loadSettings();
    EmojiTab* tab = show<EmojiTab>();
    EXPECT_FALSE(tab->showsRecent()) << "no recent pick yet";

    QTest::keyClicks(tab->searchField(), QStringLiteral("pizza"));
    const QString pizza = rowTexts(tab->grid()).value(0);
    pickWithControl(tab->grid(), 0, fake);
    tab->searchField()->clear();
    QTest::keyClicks(tab->searchField(), QStringLiteral("taco"));
    const QString taco = rowTexts(tab->grid()).value(0);
    pickWithControl(tab->grid(), 0, fake);
    pickWithControl(tab->grid(), 0, fake); // the same again: kept once
    tab->searchField()->clear();
    ASSERT_TRUE(tab->showsRecent());
    EXPECT_EQ(rowTexts(tab->recentGrid()), (QStringList{taco, pizza}));
    // A pick with the row in view changes it only at the next showing: nothing moves under the
    // user picking several in a row.
    const QString first = rowTexts(tab->grid()).value(0);
    pickWithControl(tab->grid(), 0, fake);
    EXPECT_EQ(rowTexts(tab->recentGrid()), (QStringList{taco, pizza}));

    tab = show<EmojiTab>();
    ASSERT_TRUE(tab->showsRecent());
    EXPECT_EQ(rowTexts(tab->recentGrid()), (QStringList{first, taco, pizza}));
    EXPECT_TRUE(tab->findChild<QLabel*>(QStringLiteral("recentTitle"))->isVisible());
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("recentTitle"))->text(), "Recent");
    EXPECT_EQ(tab->grid()->count(), int(emojiTable().size())) << "the grid below stays the whole table";
    // Kept in the store under its own key, the other keys untouched.
    EXPECT_EQ(config->values.value(QStringLiteral("recentEmoji")).toArray().toVariantList(),
              (QVariantList{first, taco, pizza}));

    QTest::keyClicks(tab->searchField(), QStringLiteral("c"));
    EXPECT_FALSE(tab->showsRecent()) << "only while the search is empty";
    tab->searchField()->clear();
    EXPECT_TRUE(tab->showsRecent());
}

TEST_F(RecentPicksTest, ArrowsMoveBetweenTheFieldTheRecentRowAndTheGrid) {
    EmojiTab* tab = showWithThreeRecent();
    ASSERT_TRUE(tab->showsRecent());
    ResultGrid* recent = tab->recentGrid();
    ResultGrid* grid = tab->grid();

    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    ASSERT_TRUE(recent->hasFocus());
    QTest::keyClick(recent, Qt::Key_Right);
    QTest::keyClick(recent, Qt::Key_Down);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex(), 1) << "the same column";
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(recent->hasFocus());
    EXPECT_EQ(recent->currentIndex(), 1);
    QTest::keyClick(recent, Qt::Key_Up);
    EXPECT_TRUE(tab->searchField()->hasFocus());

    // A pick from the row copies it.
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    QTest::keyClick(recent, Qt::Key_Return);
    EXPECT_EQ(fake.clipboard.text, text(emojiTable()[1].emoji));
}

// The recent row is one row: paging and End go on into the grid, and the grid, scrolled by the
// keyboard, never shows a row cut under the row pinned above it.
TEST_F(RecentPicksTest, PagingFromTheRecentRowGoesIntoTheGridWhichShowsWholeRows) {
    EmojiTab* tab = showWithThreeRecent();
    ASSERT_TRUE(tab->showsRecent());
    ResultGrid* recent = tab->recentGrid();
    ResultGrid* grid = tab->grid();
    const int cols = grid->columns();
    const qreal stride = grid->cellRect(cols).top() - grid->cellRect(0).top();
    const auto wholeRowAtTheTop = [&] {
        const qreal offset = grid->verticalScrollBar()->value();
        return std::abs(offset - std::round(offset / stride) * stride) < 1.0; // within a pixel
    };

    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Page Down", Qt::Key_PageDown, {}},
                 {"End", Qt::Key_End, {}},
                 {"Control+End", Qt::Key_End, Qt::ControlModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->verticalScrollBar()->setValue(0);
        recent->focusCell(1);
        QTest::keyClick(recent, c.key, c.modifiers);
        ASSERT_TRUE(grid->hasFocus());
        if (c.key == Qt::Key_End) {
            EXPECT_EQ(grid->currentIndex(), grid->count() - 1);
        } else {
            EXPECT_EQ(grid->currentIndex() % cols, 1) << "the same column";
            EXPECT_GT(grid->currentIndex(), cols) << "a page down, not the first row";
            EXPECT_LE(grid->cellRect(grid->currentIndex()).bottom(), grid->viewport()->height());
        }
        EXPECT_TRUE(wholeRowAtTheTop()) << grid->verticalScrollBar()->value();
    }
    // Moving down row by row and page by page keeps whole rows at the top.
    grid->verticalScrollBar()->setValue(0);
    grid->focusCell(0);
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(grid, i % 3 ? Qt::Key_Down : Qt::Key_PageDown);
        ASSERT_TRUE(wholeRowAtTheTop()) << "step " << i << ", offset " << grid->verticalScrollBar()->value();
        EXPECT_GE(grid->cellRect(grid->currentIndex()).top(), 0);
        EXPECT_LE(grid->cellRect(grid->currentIndex()).bottom(), grid->viewport()->height() + 1);
    }
}

TEST_F(RecentPicksTest, TheSwitchHidesTheRowAndTheEmoticonTabKeepsItsOwnList) {
    PickSettings& s = loadSettings();
    const QString tableFlip = text(emoticonTable().back().emoticons.front());
    s.addRecent(RecentList::emoticons, tableFlip);
    s.addRecent(RecentList::emoticons, QStringLiteral("not an emoticon of the table"));
    EmoticonTab* tab = show<EmoticonTab>();
    ASSERT_TRUE(tab->showsRecent());
    EXPECT_EQ(rowTexts(tab->recentGrid()), QStringList{tableFlip});
    EXPECT_FALSE(show<EmojiTab>()->showsRecent()) << "the emoji tab has its own list";

    s.setShowRecentPicks(false);
    EXPECT_FALSE(show<EmoticonTab>()->showsRecent());
    EXPECT_EQ(config->values.value(QStringLiteral("showRecentPicks")), QCborValue(false));
}

TEST_F(RecentPicksTest, StoredValuesRoundTripAndBadOnesAreIgnoredThenReplaced) {
    config->values.insert(QStringLiteral("shortcuts"), QCborValue(QStringLiteral("someone else's")));
    {
        PickSettings& s = loadSettings();
        s.setTypeIntoPreviousWindow(true);
        s.setShowRecentPicks(false);
        s.setSkinTone(SkinTone::mediumDark);
        for (int i = 0; i < 30; ++i)
            s.addRecent(RecentList::emoji, text(emojiTable()[size_t(i)].emoji));
    }
    PickSettings& again = loadSettings();
    EXPECT_TRUE(again.typeIntoPreviousWindow());
    EXPECT_FALSE(again.showRecentPicks());
    EXPECT_EQ(again.skinTone(), SkinTone::mediumDark);
    ASSERT_EQ(again.recent(RecentList::emoji).size(), PickSettings::kRecentLimit);
    EXPECT_EQ(again.recent(RecentList::emoji).front(), text(emojiTable()[29].emoji));
    EXPECT_EQ(config->values.value(QStringLiteral("shortcuts")).toString(), "someone else's");

    // Corrupt values: each falls back to its default, and the next change replaces it.
    config->values.insert(QStringLiteral("recentEmoji"), QCborValue(42));
    config->values.insert(QStringLiteral("skinTone"), QCborValue(QStringLiteral("purple")));
    config->values.insert(QStringLiteral("showRecentPicks"), QCborValue(QStringLiteral("yes")));
    PickSettings& corrupt = loadSettings();
    EXPECT_TRUE(corrupt.recent(RecentList::emoji).isEmpty());
    EXPECT_EQ(corrupt.skinTone(), SkinTone::none);
    EXPECT_TRUE(corrupt.showRecentPicks());
    corrupt.addRecent(RecentList::emoji, QStringLiteral("😀"));
    EXPECT_EQ(config->values.value(QStringLiteral("recentEmoji")).toArray().toVariantList(),
              QVariantList{QStringLiteral("😀")});
}

TEST_F(RecentPicksTest, TheSearchLanguageRoundTripsAndBadOnesAreIgnored) {
    loadSettings().setSearchLanguage(QStringLiteral("de"));
    EXPECT_EQ(config->values.value(QStringLiteral("searchLanguage")), QCborValue(QStringLiteral("de")));
    EXPECT_EQ(loadSettings().searchLanguage(), QStringLiteral("de"));

    // Not a text, or not a code's shape (it would name a file): English only, and the next
    // change replaces it.
    for (const QCborValue& bad : {QCborValue(42), QCborValue(QStringLiteral("../../etc/passwd")),
                                  QCborValue(QStringLiteral("de\n")), QCborValue(QCborArray{})}) {
        config->values.insert(QStringLiteral("searchLanguage"), bad);
        PickSettings& s = loadSettings();
        EXPECT_TRUE(s.searchLanguage().isEmpty()) << bad.toDiagnosticNotation().toStdString();
        EXPECT_FALSE(s.searchNames());
    }
    loadSettings().setSearchLanguage(QString());
    EXPECT_EQ(config->values.value(QStringLiteral("searchLanguage")), QCborValue(QString()));

    // A well-formed code the bundle lacks searches English only.
    setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
    config->values.insert(QStringLiteral("searchLanguage"), QCborValue(QStringLiteral("xx")));
    PickSettings& missing = loadSettings();
    EXPECT_EQ(missing.searchLanguage(), QStringLiteral("xx"));
    EXPECT_FALSE(missing.searchNames());
    EXPECT_EQ(rowTexts(show<EmojiTab>()->grid()).size(), int(emojiTable().size()));
}

// A language takes tens of milliseconds to prepare: read at the start or just chosen, it is ready
// before the first keystroke, which would otherwise stall on it.
TEST_F(RecentPicksTest, TheSearchLanguageIsPreparedBeforeAnyKeystroke) {
    setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
    const QString directory = searchLanguagesDirectory();
    ASSERT_FALSE(pickora::localNamesPrepared(directory, QStringLiteral("nl")));
    config->values.insert(QStringLiteral("searchLanguage"), QCborValue(QStringLiteral("nl")));
    loadSettings();
    EXPECT_TRUE(waitUntil([&] { return pickora::localNamesPrepared(directory, QStringLiteral("nl")); }));

    ASSERT_FALSE(pickora::localNamesPrepared(directory, QStringLiteral("sv")));
    loadSettings().setSearchLanguage(QStringLiteral("sv"));
    EXPECT_TRUE(waitUntil([&] { return pickora::localNamesPrepared(directory, QStringLiteral("sv")); }));
    ASSERT_TRUE(loadSettings().searchNames());
    EXPECT_EQ(loadSettings().searchNames()->code(), QStringLiteral("sv"));
}

TEST_F(RecentPicksTest, ChosenOnTheSettingsPageTheLanguageSearchesAndNamesTheEmoji) {
    setAssetsDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR "/../.."));
    PickSettings& s = loadSettings();
    EmojiTab* tab = show<EmojiTab>();
    QTest::keyClicks(tab->searchField(), QStringLiteral("Katze"));
    const QString english = rowTexts(tab->grid()).value(0);

    auto* page = new SettingsPage;
    const std::unique_ptr<QWidget> tabWindow(window.release());
    window.reset(page);
    showActive(*page);
    auto* row = static_cast<SettingsRow*>(page->searchLanguageRow());
    EXPECT_EQ(row->trailingText(), QStringLiteral("English only"));
    QTest::keyClick(row, Qt::Key_Space);
    auto* menu = page->findChild<QMenu*>(QStringLiteral("searchLanguageMenu"));
    ASSERT_TRUE(menu);
    ASSERT_GT(menu->actions().size(), 100);
    // In the window's colours, on an opaque panel, not the desktop's default ones.
    const pickora::Theme theme = pickora::Theme::forWidget(page);
    EXPECT_EQ(menu->palette().color(QPalette::Window), theme.card);
    EXPECT_EQ(menu->palette().color(QPalette::WindowText), theme.onSurface);
    EXPECT_EQ(menu->palette().color(QPalette::Window).alpha(), 255);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("English only"));
    // One of many: the choices are exclusive, so the style draws round marks, the current one set.
    const QActionGroup* group = menu->actions().front()->actionGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isExclusive());
    EXPECT_EQ(group->actions(), menu->actions());
    EXPECT_EQ(checkedActions(menu), QList<QAction*>{menu->actions().front()});
    QAction* german = actionFor(menu, QStringLiteral("de"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->text(), QStringLiteral("Deutsch"));
    german->trigger();
    EXPECT_EQ(s.searchLanguage(), QStringLiteral("de"));
    EXPECT_EQ(checkedActions(menu), QList<QAction*>{german});
    EXPECT_EQ(row->trailingText(), QStringLiteral("Deutsch"));
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened again, the menu shows the choice over the row, scrolled into sight far down the list.
    QTest::keyClick(row, Qt::Key_Space);
    menu = page->findChild<QMenu*>(QStringLiteral("searchLanguageMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QAction* chosen = menu->activeAction();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->data().toString(), QStringLiteral("de"));
    EXPECT_EQ(checkedActions(menu), QList<QAction*>{chosen});
    EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(chosen)));
    EXPECT_LE(std::abs(menu->mapToGlobal(menu->actionGeometry(chosen).topLeft()).y() -
                       row->mapToGlobal(QPoint(0, 0)).y()),
              row->height());
    menu->close();

    // Once the German names are ready (prepared on a pool thread: the window never waits for
    // them), the open tab ranks its search again, and its tooltips give the German names.
    EXPECT_TRUE(waitUntil([&] { return rowTexts(tab->grid()).value(0) != english; }));
    EXPECT_EQ(rowTexts(tab->grid()).value(0), QStringLiteral("🐈"));
    EXPECT_EQ(tab->grid()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Katze"));
    // The tooltip shown over the cell: the picture above that name.
    const QPoint at = tab->grid()->cellRect(0).toAlignedRect().center();
    QHelpEvent help(QEvent::ToolTip, at, tab->grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tab->grid()->viewport(), &help);
    QTextDocument shownTip;
    shownTip.setHtml(QToolTip::text());
    EXPECT_EQ(shownTip.toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("Katze"));
}

// "English only", then the user's own language, then the others by name as the user's locale
// sorts them, each by a name of its own.
TEST_F(RecentPicksTest, TheLanguageMenuOffersTheUsersLanguageSecondAndTheRestByName) {
    loadSettings();
    struct Case {
        const char* locale;
        const char* second; // the language after "English only", if any
    };
    for (const Case& c : {
             Case{"de_CH", "de-CH"}, // the territory's own names where the bundle has them
             Case{"de_AT", "de"},    // else the language's
             Case{"sr_Latn_RS", "sr-Latn"}, Case{"sr_RS", "sr"}, // Cyrillic: not a Latin table
             Case{"zh_TW", "zh-Hant"}, Case{"ca_ES", "ca"},      // not Valencian for every Catalan
             Case{"nb_NO", "no"}, Case{"sv_SE", "sv"},
             Case{"en_US", nullptr}, // English is the first entry already
         }) {
        SCOPED_TRACE(c.locale);
        const UserLocale user(c.locale);
        QMenu* menu = openLanguageMenu();
        ASSERT_TRUE(menu);
        const QList<QAction*> actions = menu->actions();
        ASSERT_GT(actions.size(), 100);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("English only"));
        EXPECT_TRUE(actions[0]->data().toString().isEmpty());
        qsizetype sorted = 1;
        if (c.second) {
            EXPECT_EQ(actions[1]->data().toString(), QString::fromLatin1(c.second));
            sorted = 2;
        }
        const QCollator collator{QLocale()};
        QSet<QString> texts;
        for (qsizetype i = 1; i < actions.size(); ++i) {
            const QString text = actions[i]->text();
            EXPECT_NE(text, actions[i]->data().toString()) << "a bare code";
            EXPECT_FALSE(texts.contains(text)) << text.toStdString() << " twice";
            texts.insert(text);
            if (i > sorted) {
                EXPECT_LE(collator.compare(actions[i - 1]->text(), text), 0)
                    << actions[i - 1]->text().toStdString() << " before " << text.toStdString();
            }
        }
        // By name, not by code or code point: letters with accents and capitals among the others.
        const auto at = [&](const char* code) {
            return actions.indexOf(actionFor(menu, QString::fromLatin1(code)));
        };
        if (at("de") > 1) {
            EXPECT_LT(at("da"), at("de")); // dansk, Deutsch
        }
        EXPECT_LT(at("yo"), at("et")); // Èdè Yorùbá, eesti
        EXPECT_LT(at("et"), at("es")); // eesti, español
        menu->close();
        flushDeletes();
    }
}

// Typing moves to the first language whose name starts with the letters typed, as in a list box;
// Enter then chooses it.
TEST_F(RecentPicksTest, TypingInTheLanguageMenuMovesToTheLanguageNamed) {
    PickSettings& s = loadSettings();
    const UserLocale user("en_US");
    struct Case {
        const char* typed;
        const char* code; // null: stays on the current choice
    };
    for (const Case& c : {
             Case{"deu", "de"},
             Case{"DEU", "de"},            // whatever the case
             Case{"ces", "cs"},            // čeština, whatever the accents
             Case{"espanol (l", "es-419"}, // a space goes on with the search, brackets as written
             Case{"kiche", "quc"},         // K’iche’: the apostrophes aside
             Case{"ελλ", "el"},            // in any script
             Case{"s", "sc"},              // sardu, the first under S
             Case{"ss", "nso"},            // no name starts so: the same letter again goes on to the next
             Case{"sss", "tn"},
             Case{"xq", nullptr},
         }) {
        SCOPED_TRACE(c.typed);
        QMenu* menu = openLanguageMenu();
        ASSERT_TRUE(menu);
        QAction* before = menu->activeAction();
        type(menu, QString::fromUtf8(c.typed));
        QAction* active = menu->activeAction();
        ASSERT_TRUE(active);
        if (!c.code) {
            EXPECT_EQ(active, before);
        } else {
            EXPECT_EQ(active->data().toString(), QString::fromLatin1(c.code)) << active->text().toStdString();
        }
        EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(active))) << "scrolled into view";
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(s.searchLanguage(), active->data().toString());
        EXPECT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
        flushDeletes();
    }

    // Letters typed after a pause start a new search; without one they add up.
    s.setSearchLanguage(QString());
    QMenu* menu = openLanguageMenu();
    ASSERT_TRUE(menu);
    type(menu, QStringLiteral("sve"));
    ASSERT_TRUE(menu->activeAction());
    EXPECT_EQ(menu->activeAction()->data().toString(), QStringLiteral("sv"));
    type(menu, QStringLiteral("fr"));
    EXPECT_EQ(menu->activeAction()->data().toString(), QStringLiteral("sv")) << "no name starts with svefr";
    QTest::qWait(1200);
    type(menu, QStringLiteral("fr"));
    EXPECT_EQ(menu->activeAction()->data().toString(), QStringLiteral("fr"));

    // The keys of a menu still move through it.
    const QList<QAction*> actions = menu->actions();
    const qsizetype french = actions.indexOf(menu->activeAction());
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), actions[french + 1]);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->activeAction(), actions[french]);
    QTest::keyClick(menu, Qt::Key_End);
    EXPECT_EQ(menu->activeAction(), actions.back());
    QTest::keyClick(menu, Qt::Key_Home);
    EXPECT_EQ(menu->activeAction(), actions.front());
    QTest::keyClick(menu, Qt::Key_PageDown);
    ASSERT_TRUE(menu->activeAction());
    EXPECT_GT(actions.indexOf(menu->activeAction()), 5);
    EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(menu->activeAction())));
}

// The wheel scrolls the long list as a list view does: the system's lines a notch, and a
// touchpad's small turns add up to the same.
TEST_F(RecentPicksTest, TheWheelScrollsTheLanguageMenuByLines) {
    loadSettings();
    const UserLocale user("en_US");
    const int lines = QApplication::wheelScrollLines();
    ASSERT_GT(lines, 1);
    struct Case {
        std::vector<QPoint> turns; // angle deltas; a notch is 120, negative y scrolls down
        int entries;
    };
    for (const Case& c : {
             Case{{{0, -120}}, lines}, Case{{{0, -60}, {0, -60}}, lines},
             Case{{{0, -15}, {0, -15}, {0, -15}, {0, -15}, {0, -15}, {0, -15}, {0, -15}, {0, -15}}, lines},
             Case{{{0, -120}, {0, -120}}, 2 * lines}, Case{{{0, -120}, {0, -120}, {0, 120}}, lines},
             Case{{{0, -120}, {-120, 0}}, lines}, // sideways: nowhere to go
         }) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries from " + std::to_string(c.turns.size()) +
                     " turns");
        QMenu* menu = openLanguageMenu();
        ASSERT_TRUE(menu);
        QAction* first = menu->actions().front();
        const int height = menu->actionGeometry(first).height();
        const int top = menu->actionGeometry(first).top();
        const QPoint at = menu->rect().center();
        for (const QPoint turn : c.turns) {
            QWheelEvent wheel(at, menu->mapToGlobal(at), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(menu, &wheel);
        }
        // Each entry scrolled moves the list by its height, the first perhaps by less, to line up
        // with the edge.
        const int moved = top - menu->actionGeometry(first).top();
        const int entries = moved >= 0 ? (moved + height - 1) / height : -((height - 1 - moved) / height);
        EXPECT_EQ(entries, c.entries) << moved << " pixels";
        menu->close();
        flushDeletes();
    }
}

TEST_F(RecentPicksTest, TheSkinToneShowsAndCopiesTonedEmojiOnly) {
    PickSettings& s = loadSettings();
    s.setSkinTone(SkinTone::medium);
    EmojiTab* tab = show<EmojiTab>();
    struct Case {
        const char* query;
        const char* shown;
    };
    for (const Case& c : {Case{"thumbs up", "👍🏽"}, Case{"waving hand", "👋🏽"},
                          Case{"technologist", "🧑🏽‍💻"}, Case{"grinning face", "😀"}}) {
        SCOPED_TRACE(c.query);
        tab->searchField()->clear();
        QTest::keyClicks(tab->searchField(), QString::fromUtf8(c.query));
        EXPECT_EQ(rowTexts(tab->grid()).value(0), QString::fromUtf8(c.shown));
    }
    tab->searchField()->clear();
    QTest::keyClicks(tab->searchField(), QStringLiteral("thumbs up"));
    pickWithControl(tab->grid(), 0, fake);
    EXPECT_EQ(fake.clipboard.text, QStringLiteral("👍🏽"));
    // The recent list keeps the table's own emoji, shown in the tone in force.
    EXPECT_EQ(s.recent(RecentList::emoji).value(0), QStringLiteral("👍"));
    s.setSkinTone(SkinTone::dark);
    tab = show<EmojiTab>();
    EXPECT_EQ(rowTexts(tab->recentGrid()).value(0), QStringLiteral("👍🏿"));
}

TEST_F(RecentPicksTest, TheSettingsPageClearsTheListAndCyclesTheTone) {
    setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    PickSettings& s = loadSettings();
    s.addRecent(RecentList::emoji, QStringLiteral("😀"));
    s.addRecent(RecentList::emoticons, QStringLiteral("¯\\_(ツ)_/¯"));
    auto* page = new SettingsPage;
    window.reset(page);
    showActive(*page);
    ASSERT_TRUE(page->clearRecentRow()->isEnabled());
    EXPECT_TRUE(page->recentPicksSwitch()->isChecked());
    auto* toneRow = static_cast<SettingsRow*>(page->skinToneRow());
    // The hand is our own picture (a system may have no font with it), the name a text.
    EXPECT_EQ(toneRow->trailingText(), QStringLiteral("None"));
    EXPECT_EQ(toneRow->trailingPicture(), QStringLiteral("✋"));
    auto* hand = toneRow->findChild<Twemoji*>(QStringLiteral("trailingPicture"));
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FALSE(TwemojiPainter::picture(hand->key(), QSize(36, 36)).isNull()) << hand->key();

    QTest::mouseClick(page->clearRecentRow(), Qt::LeftButton);
    EXPECT_TRUE(s.recent(RecentList::emoji).isEmpty());
    EXPECT_TRUE(s.recent(RecentList::emoticons).isEmpty());
    EXPECT_FALSE(page->clearRecentRow()->isEnabled());

    QTest::keyClick(toneRow, Qt::Key_Space);
    EXPECT_EQ(s.skinTone(), SkinTone::light);
    EXPECT_EQ(toneRow->trailingText(), QStringLiteral("Light"));
    EXPECT_EQ(toneRow->trailingPicture(), QStringLiteral("✋🏻"));
    EXPECT_EQ(hand->key(), twemojiKey(u"✋🏻"));
    QTest::mouseClick(page->recentPicksSwitch(), Qt::LeftButton);
    EXPECT_FALSE(s.showRecentPicks());
    EXPECT_FALSE(page->recentPicksSwitch()->isChecked());
}

} // namespace
} // namespace pickora::testing
