#include "screen_test.h"

#include "ui/components/navigator.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/tabs/picker_tab.h"
#include "ui/tabs/twemoji.h"

#include <QDir>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace pickora::testing {
namespace {

struct Band {
    int top = 0, height = 0;
};

// Runs of rows holding pixels unlike the ground, inside a margin (a tooltip's frame).
std::vector<Band> inkBands(const QImage& image, QColor ground, int margin) {
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = margin; y < image.height() - margin; ++y) {
        bool ink = false;
        for (int x = margin; x < image.width() - margin && !ink; ++x) {
            const QColor p = QColor::fromRgba(image.pixel(x, y));
            ink = std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green()) +
                      std::abs(p.blue() - ground.blue()) >
                  90;
        }
        if (ink && !inBand) bands.push_back({y, 0});
        if (ink) ++bands.back().height;
        inBand = ink;
    }
    return bands;
}

QWidget* shownTooltip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) return w;
    return nullptr;
}

class GlyphTooltipTest : public ScreenTest {
  protected:
    void TearDown() override {
        QToolTip::hideText();
        setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
        TwemojiPainter::forgetPictures();
        ScreenTest::TearDown();
    }
};

// The cells are small: a long emoticon shrinks to a few pixels, a picture to 30. Resting on a
// cell shows it large above the same description as before: the emoticon in the text font, the
// emoji as the grid's picture, or in the colour-emoji font when there is no picture.
TEST_F(GlyphTooltipTest, RestingOnACellShowsItsGlyphLargeAboveItsDescription) {
    struct Case {
        int tab;
        const char* query;
        bool pictures;
        int glyphHeight; // at least
        const char* file;
    };
    const Case cases[] = {
        {2, "table flip", true, 18, "tooltip_emoticon_table_flip.png"},
        {0, "pizza", true, 48, "tooltip_emoji_pizza.png"},
        {0, "pizza", false, 36, "tooltip_emoji_pizza_colour_font.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        setTwemojiDirectory(c.pictures ? QStringLiteral(PICKORA_TWEMOJI_DIR) : QString());
        TwemojiPainter::forgetPictures();
        tabsIndex().set(c.tab);
        Pickora pickora;
        showActive(pickora);
        auto* page = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
        auto* tab = qobject_cast<PickerTab*>(page->tabs()->contentPanel()->content());
        ASSERT_NE(tab, nullptr);
        QTest::keyClicks(tab->searchField(), QLatin1String(c.query));
        ResultGrid* grid = tab->grid();
        ASSERT_GT(grid->count(), 0);

        // The glyph as the cell draws it, for comparison.
        const QRect cell = grid->cellRect(0).toAlignedRect();
        const QImage cellImage = paintedImage(grid->viewport()).copy(cell);
        const std::vector<Band> inCell = inkBands(cellImage, QColor(0, 0, 0), 0);

        const QPoint at = cell.center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        QWidget* tip = shownTooltip();
        ASSERT_NE(tip, nullptr);

        // The description stays what it was, on the last line.
        QTextDocument document;
        document.setHtml(QToolTip::text());
        const QString description = grid->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        EXPECT_EQ(document.toPlainText().split(QLatin1Char('\n')).last(), description);

        const QImage image = paintedImage(tip);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(PICKORA_ARTIFACTS_DIR)));
        EXPECT_TRUE(image.save(QStringLiteral(PICKORA_ARTIFACTS_DIR "/") + QLatin1String(c.file)));
        const std::vector<Band> bands = inkBands(image, QToolTip::palette().color(QPalette::ToolTipBase), 2);
        const int cellGlyph =
            inCell.empty() ? 0 : inCell.back().top + inCell.back().height - inCell.front().top;
        std::cout << c.file << ": glyph " << cellGlyph << " px tall in its cell; the tooltip's first line "
                  << (bands.empty() ? 0 : bands.front().height) << " px\n";
        ASSERT_GE(bands.size(), 2u) << "the glyph above the description";
        EXPECT_GE(bands.front().height, c.glyphHeight);
        EXPECT_LE(bands.back().height, 20) << "the description at the tooltip's own size";
        QToolTip::hideText();
    }
}

} // namespace
} // namespace pickora::testing
