/*
 * Drives the emoticon tab with simulated keys and compares what it shows with the tables and
 * functions behind it. Most tests build a whole Pickora on top of the fixture's fakes, make it
 * active, then reach the tab through the navigator; the one about drawing puts a bare tab in a
 * narrow window, and two need no tab at all. The fixture picks the tab index before a window
 * exists, so each window opens on the emoticon tab. Expected lists come from emoticonTable() and
 * rankEmoticons(), while the fixed counts and sample emoticons pin the table's present content and
 * must change along with it.
 */
#include "screen_test.h"

#include "core/emoji_table.h"
#include "core/emoticon_table.h"
#include "core/ranking.h"
#include "ui/components/navigator.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/notice_queue.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QRawFont>

#include <algorithm>

namespace pickora::testing {
namespace {

// The length is passed because a string view need not end in a zero, which fromUtf16 would
// otherwise search for.
QString text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// The whole window on the emoticon tab.
class EmoticonTabTest : public ScreenTest {
  protected:
    // The base fixture goes first; the index must be set before a test builds its Pickora, since
    // shownTab() finds nothing while another tab is shown.
    void SetUp() override {
        ScreenTest::SetUp();
        tabsIndex().set(2);
    }

    // Goes from the navigator's first page to the content of its tab panel. Gives null when that
    // page is not a RootPage, has no tabs, or shows a tab of another type.
    static EmoticonTab* shownTab(Pickora& pickora) {
        auto* page = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
        return page && page->tabs() ? qobject_cast<EmoticonTab*>(page->tabs()->contentPanel()->content())
                                    : nullptr;
    }
    static QStringList emoticons(const EmoticonTab* tab) {
        QStringList all;
        for (const EmoticonEntry& e : tab->results())
            all << text(e.emoticon);
        return all;
    }
};

TEST_F(EmoticonTabTest, EmptySearchShowsEveryEmoticonInTableOrder) {
    Pickora pickora;
    showActive(pickora);
    EmoticonTab* tab = shownTab(pickora);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->grid()->count(), 440);

    // Flattens the rows into one entry per emoticon and repeats the row's description for each, so
    // both lists share the grid's index: the 11 emoticons of row 1 give 11 equal descriptions.
    QStringList table;
    QStringList descriptions;
    for (const EmoticonRow& row : emoticonTable()) {
        for (std::u16string_view e : row.emoticons) {
            table << text(e);
            descriptions << text(row.description);
        }
    }
    EXPECT_EQ(emoticons(tab), table);
    for (int i = 0; i < 440; ++i)
        EXPECT_EQ(text(tab->results()[size_t(i)].description), descriptions[i]);

    const QStringList all = emoticons(tab);
    // The hyphens differ: ":-0" has the plain ASCII one, its neighbours with a nose a different
    // character. Copy these strings rather than retype them.
    EXPECT_EQ(all.mid(0, 11),
              (QStringList{":‑O", ":O", ":‑o", ":o", ":-0", ":0", "8‑0", ">:O", "=O", "=o", "=0"}));
    // Row 6 follows the 40 emoticons of rows 1 to 5 and holds ":(" twice.
    const QStringList frown = all.mid(40, 13);
    EXPECT_EQ(frown.first(), QStringLiteral(":‑("));
    EXPECT_EQ(frown.count(QStringLiteral(":(")), 2);
    EXPECT_EQ(frown.last(), QStringLiteral(";("));
}

TEST_F(EmoticonTabTest, TypingRanksTheRows) {
    struct Case {
        const char* query;
        int count;
        const char* first;
    };
    // A null first skips the check of the leading result. "xyzzy" must stay last, because the
    // label check after the loop looks at the empty result it leaves behind.
    const Case cases[] = {
        {"table flip", 1, nullptr},
        {"happy", 32, ":-))"},
        {"cat", 23, ">:3"},
        {"xyzzy", 0, nullptr},
    };
    Pickora pickora;
    showActive(pickora);
    EmoticonTab* tab = shownTab(pickora);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Key clicks add to what the field holds, so without this the second query would be "table
        // fliphappy".
        tab->searchField()->clear();
        QTest::keyClicks(tab->searchField(), QString::fromUtf8(c.query));
        EXPECT_EQ(tab->grid()->count(), c.count);
        // Stops here on a wrong count, before front() and the indexing below could read past the
        // results.
        ASSERT_EQ(int(tab->results().size()), c.count);
        if (c.first) {
            EXPECT_EQ(text(tab->results().front().emoticon), QString::fromUtf8(c.first));
        }
        const auto expected = rankEmoticons(QString::fromUtf8(c.query).toStdU16String());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(tab->results()[i].emoticon, expected[i].emoticon);
    }
    // The table flip is the last row's one emoticon; nothing found says so, and only that.
    QStringList shownLines;
    for (const QLabel* label : tab->findChildren<QLabel*>())
        if (label->isVisible()) shownLines << label->text();
    EXPECT_EQ(shownLines, QStringList{QStringLiteral("No emoticons found")});
    tab->searchField()->clear();
    QTest::keyClicks(tab->searchField(), QStringLiteral("table flip"));
    EXPECT_EQ(tab->results().front().emoticon, emoticonTable().back().emoticons.front());
}

TEST_F(EmoticonTabTest, PickCopiesTheEmoticonAndSaysSo) {
    struct Case {
        const char* name;
        QSet<HeldKey> held;
        bool hides;
    };
    const Case cases[] = {{"plain", {}, true}, {"with control", {HeldKey::controlRight}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes outlive a pass of the loop. Without clearing, the hide logged by the plain
        // case would be counted in the control case, which expects none.
        fake.log.clear();
        fake.windowManager.visible = fake.windowManager.focused = true;
        // The held key comes from the fake keyboard; the Return sent below carries no modifier
        // itself.
        fake.keyboard.held = c.held;
        Pickora pickora;
        showActive(pickora);
        EmoticonTab* tab = shownTab(pickora);
        tab->searchField()->setFocus();
        // Down moves from the field into the grid at index 0. Row 1 fills indexes 0 to 10, so
        // twelve steps right end at 12, the second entry of row 2.
        QTest::keyClick(tab->searchField(), Qt::Key_Down);
        // ":)" is the second emoticon of row 2.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(tab->grid(), Qt::Key_Right);
        ASSERT_EQ(text(tab->results()[size_t(tab->grid()->currentIndex())].emoticon), QStringLiteral(":)"));
        // Held while the keys are being read: the notice is up, the window not yet hidden.
        fake.context.gate.close();
        QTest::keyPress(tab->grid(), Qt::Key_Return);
        QWidget* notice = NoticeQueue::of(&pickora).current();
        ASSERT_NE(notice, nullptr);
        auto* label = notice->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral(":) was copied to clipboard"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "emoticons such as <3 are not markup";

        // Lets the paused pick run on. Nothing waits between this and the checks, so the copy and
        // any hide must be done when open() returns.
        fake.context.gate.open();
        EXPECT_EQ(fake.clipboard.text, QStringLiteral(":)"));
        EXPECT_EQ(fake.log.count(QStringLiteral("windowManager.hide")), c.hides ? 1 : 0);
        // A hidden window keeps no notice; a window that stays keeps it on screen.
        EXPECT_EQ(NoticeQueue::of(&pickora).current() != nullptr, !c.hides);
        if (c.hides) continue;

        // Escape goes back to the field; the tab's state stays.
        QTest::keyClick(tab->grid(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
        EXPECT_EQ(fake.log.count(QStringLiteral("windowManager.hide")), 0);
    }
}

TEST_F(EmoticonTabTest, ShowingAfreshStartsWithTheEmptySearch) {
    Pickora pickora;
    showActive(pickora);
    QTest::keyClicks(shownTab(pickora)->searchField(), QStringLiteral("cat"));
    fake.windowManager.emitEvent(QStringLiteral("hide"));
    flushDeletes();
    fake.windowManager.emitEvent(QStringLiteral("show"));
    // Looked up again because deferred deletions ran while the window was hidden; a tab pointer
    // from before that may dangle.
    EmoticonTab* tab = shownTab(pickora);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    EXPECT_EQ(tab->grid()->count(), 440);
    EXPECT_EQ(QApplication::focusWidget(), tab->searchField());
}

TEST_F(EmoticonTabTest, FontSizeIsTheLargestThatFitsFromTwentyDownToFive) {
    struct Case {
        const char* text;
        qreal width;
        int lowest, highest; // the expected size lies in this range
    };
    // Glyph widths depend on the font, so most cases give a range and leave the exact answer to
    // the checks in the loop. Only the clear ones are fixed: an empty string has no width and gets
    // 20, while ":)" in a width of 1 falls back to 5.
    const Case cases[] = {
        {":)", 50, 20, 20},
        {"<3", 20, 5, 19},
        {"(╯°□°）╯︵ ┻━┻", 50, 5, 8},
        {"(╯°□°）╯︵ ┻━┻", 120, 6, 19},
        {"¯\\_(ツ)_/¯", 50, 6, 19},
        {"(╯°□°）╯︵ ┻━┻ (╯°□°）╯︵ ┻━┻ (╯°□°）╯︵ ┻━┻", 50, 5, 5},
        {":)", 1, 5, 5},
        {"", 50, 20, 20},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromUtf8(c.text);
        SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width);
        const int size = EmoticonTab::fittingFontSize(s, c.width);
        EXPECT_GE(size, c.lowest);
        EXPECT_LE(size, c.highest);
        // Largest that fits: it fits (unless even 5 does not), one size up does not.
        if (size > EmoticonTab::kSmallestFontSize) {
            EXPECT_LE(QFontMetricsF(textFont(size)).horizontalAdvance(s), c.width);
        }
        // At the largest size there is no bigger one to try. For a result of 8, the two checks
        // together demand that the text fits at 8 and overflows at 9.
        if (size < EmoticonTab::kLargestFontSize) {
            EXPECT_GT(QFontMetricsF(textFont(size + 1)).horizontalAdvance(s), c.width);
        }
        EXPECT_EQ(EmoticonTab::fittingFontSize(s, c.width), size) << "the same answer the second time";
    }
}

TEST_F(EmoticonTabTest, TooLongEmoticonIsDrawnOnOneLineAtTheSmallestSize) {
    QWidget window;
    // The window owns the tab and deletes it as its child.
    auto* tab = new EmoticonTab(&window);
    tab->setGeometry(0, 0, 60, 200);
    showActive(window, QSize(60, 200));
    QTest::keyClicks(tab->searchField(), QStringLiteral("table flip"));
    ResultGrid* grid = tab->grid();
    ASSERT_EQ(grid->count(), 1);
    const QRectF cell = grid->cellRect(0);
    const QString flip = text(tab->results().front().emoticon);
    // This and the next check make sure the case is the intended one: 5 is chosen as the fallback
    // although the text is still wider than the cell.
    ASSERT_EQ(EmoticonTab::fittingFontSize(flip, cell.width()), EmoticonTab::kSmallestFontSize);
    ASSERT_GT(QFontMetricsF(textFont(EmoticonTab::kSmallestFontSize)).horizontalAdvance(flip), cell.width());

    const QImage image = paintedImage(grid->viewport());
    QRect ink;
    // Grows a rectangle around each pixel that is not fully transparent. This relies on unpainted
    // pixels having alpha 0; an opaque background would make the ink as large as the viewport.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // toAlignedRect() rounds outwards, so a pixel partly inside a fractional cell edge still
    // counts as inside.
    EXPECT_TRUE(cell.toAlignedRect().contains(ink)) << "the cell clips what does not fit";
    // A second line would at least double the height.
    EXPECT_LE(ink.height(), std::ceil(QFontMetricsF(textFont(EmoticonTab::kSmallestFontSize)).height()) + 2)
        << "one line";
    // The text must run up to both edges, with 4 pixels of slack in total: a cell 50 wide needs
    // ink at least 46 wide.
    EXPECT_GE(ink.width(), cell.width() - 4) << "cut at the cell's edges";
}

// Every character of both tables has a glyph in one of the fonts the program asks for, and each
// of those is installed (scripts/setup.sh): no emoticon shows a box on a fresh machine.
TEST_F(EmoticonTabTest, EveryCharacterOfBothTablesIsCoveredByTheFontsAskedFor) {
    QList<QRawFont> fonts;
    for (const QString& family : textFont(14).families()) {
        QFont font(family);
        font.setPixelSize(14);
        const QRawFont raw = QRawFont::fromFont(font);
        // Qt silently substitutes another font for a missing family, and the name gives that away.
        // Substitutes are not added to the list, so they cannot make a character look covered.
        EXPECT_EQ(raw.familyName(), family) << "not installed: " << family.toStdString();
        if (raw.familyName() == family) fonts.append(raw);
    }
    QSet<char32_t> characters;
    const auto add = [&](std::u16string_view s) {
        // toUcs4() joins surrogate pairs, so an emoji beyond U+FFFF is looked up as one character
        // and not as two halves without glyphs.
        for (const char32_t c : text(s).toUcs4())
            characters.insert(c);
    };
    for (const EmoticonRow& row : emoticonTable()) {
        add(row.description);
        for (const auto emoticon : row.emoticons)
            add(emoticon);
    }
    for (const EmojiEntry& entry : emojiTable()) {
        add(entry.emoji);
        add(entry.description);
        for (const auto alias : entry.aliases)
            add(alias);
    }
    // Joiners, variation selectors and tags shape a sequence; they have no glyph of their own.
    const auto shapesOnly = [](char32_t c) {
        return c == 0x200D || c == 0xFE0E || c == 0xFE0F || (c >= 0xE0020 && c <= 0xE007F);
    };
    QStringList missing;
    for (const char32_t c : characters) {
        if (shapesOnly(c)) continue;
        const bool covered = std::any_of(fonts.begin(), fonts.end(), [c](const QRawFont& font) {
            return font.supportsCharacter(uint(c));
        });
        // Pads to at least four hex digits: the degree sign becomes U+00B0, and longer codes keep
        // all their digits.
        if (!covered) missing << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    // A QSet has no fixed order; sorting keeps the failure message the same from run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
}

} // namespace
} // namespace pickora::testing
