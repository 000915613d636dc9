#include "screen_test.h"

#include "core/emoji_table.h"
#include "core/twemoji_regex.h"
#include "ui/components/navigator.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/twemoji.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace pickora::testing {
namespace {

double relativeLuminance(QRgb rgb) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The picture file as it is, at a device size.
QImage filePicture(const std::string& key, QSize size) {
    QImageReader reader(QStringLiteral(PICKORA_TWEMOJI_DIR "/") + QString::fromStdString(key) +
                        QStringLiteral(".png"));
    reader.setScaledSize(size);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The window as the screen shows it over a dark desktop (its panels are translucent).
QImage overBlack(QWidget* window) {
    QImage image(window->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class DarkPicturesTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
        TwemojiPainter::forgetPictures();
    }
};

// The contrast between a cell's glyph (the picture file's solid pixels) and the clear pixels within
// 2 pixels of it, as the window shows the cell: WCAG's ratio of their mean relative luminances.
double glyphContrast(Pickora& pickora, EmojiTab* tab, int row) {
    ResultGrid* grid = tab->grid();
    grid->focusCell(row);
    tab->searchField()->setFocus(Qt::OtherFocusReason); // the cell unlit, still in view
    QTest::qWait(200);                                  // the pictures the prefetcher decodes
    const QImage shown = overBlack(&pickora);
    const QRectF cell = grid->cellRect(row).translated(grid->viewport()->mapTo(&pickora, QPoint(0, 0)));
    const QSizeF size(EmojiTab::kPictureSize, EmojiTab::kPictureSize);
    // Where the cell draws its picture: centred, on whole pixels (the offscreen screen's ratio is 1).
    const QPointF corner = cell.center() - QPointF(size.width() / 2, size.height() / 2);
    const QRectF box(QPointF(std::round(corner.x()), std::round(corner.y())), size);
    // The file's picture drawn where the cell draws it: which pixels are glyph, which are not.
    QImage mask(pickora.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, filePicture(twemojiKey(tab->results()[size_t(row)].emoji), size.toSize()));
    }
    double glyph = 0, around = 0;
    int glyphCount = 0, aroundCount = 0;
    const QRect area = box.toAlignedRect().adjusted(-3, -3, 3, 3);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int alpha = qAlpha(mask.pixel(x, y));
            if (alpha >= 250) {
                glyph += relativeLuminance(shown.pixel(x, y));
                ++glyphCount;
                continue;
            }
            if (alpha >= 8) continue;
            // Clear of the glyph, within 2 pixels of it: what the eye sets it against.
            bool beside = false;
            for (int dy = -2; dy <= 2 && !beside; ++dy)
                for (int dx = -2; dx <= 2 && !beside; ++dx)
                    beside = dx * dx + dy * dy <= 4 && qAlpha(mask.pixel(x + dx, y + dy)) >= 128;
            if (beside) {
                around += relativeLuminance(shown.pixel(x, y));
                ++aroundCount;
            }
        }
    }
    if (glyphCount == 0 || aroundCount == 0) return 0;
    return contrastRatio(glyph / glyphCount, around / aroundCount);
}

int tableRow(const std::string& key) {
    const auto table = emojiTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (twemojiKey(table[i].emoji) == key) return int(i);
    return -1;
}

// Dark grey glyphs (the signs, the dollar, the trade mark, the wavy dash) were all but lost on
// the dark panels: each now stands out from what surrounds it by at least 3 to 1.
TEST_F(DarkPicturesTest, DarkGlyphsStandOutFromTheDarkPanel) {
    Pickora pickora;
    showActive(pickora);
    auto* page = qobject_cast<RootPage*>(pickora.navigator()->widget(0));
    auto* tab = qobject_cast<EmojiTab*>(page->tabs()->contentPanel()->content());
    ASSERT_NE(tab, nullptr);
    const char* const keys[] = {"2795", "2796", "2797", "1f7f0", "1f4b2", "2122", "3030"};
    double darkest = 100;
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const int row = tableRow(key);
        ASSERT_GE(row, 0);
        const double contrast = glyphContrast(pickora, tab, row);
        std::cout << "picture " << key << ": contrast " << contrast << ":1\n";
        EXPECT_GE(contrast, 3.0);
        darkest = std::min(darkest, contrast);
    }
    std::cout << "the darkest: " << darkest << ":1\n";

    QTest::keyClicks(tab->searchField(), QStringLiteral("heavy"));
    QTest::qWait(200);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(PICKORA_ARTIFACTS_DIR)));
    EXPECT_TRUE(overBlack(&pickora).save(QStringLiteral(PICKORA_ARTIFACTS_DIR "/dark_pictures_heavy.png")));
}

// A picture that shows well on the dark panels is drawn exactly as its file has it.
TEST_F(DarkPicturesTest, BrightPicturesAreDrawnAsTheyAre) {
    const QSize size(30, 30);
    for (const char* key : {"1f600", "1f355", "2764", "2757", "1f1fa-1f1f8", "1f308"}) {
        SCOPED_TRACE(key);
        const QImage drawn =
            TwemojiPainter::picture(key, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage file = filePicture(key, size);
        ASSERT_EQ(drawn.size(), file.size());
        // Equal but for the rounding of a pixmap's premultiplied colours.
        int unlike = 0;
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = file.pixel(x, y);
                unlike += std::abs(qAlpha(a) - qAlpha(b)) > 1 ||
                          (qAlpha(b) > 32 &&
                           (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                            std::abs(qBlue(a) - qBlue(b)) > 8));
            }
        EXPECT_EQ(unlike, 0);
    }
}

} // namespace
} // namespace pickora::testing
