/*
 * Checks how emoji become pictures: the key made from the text, the picture found by key and size,
 * the fallback to a font glyph, and decoding ahead on worker threads. Drawing is checked in two
 * ways, by a recording paint device that tells pictures from text, and by looking at the pixels of
 * a painted widget. The picture folder and the cache of decoded pictures are shared by the whole
 * process. The fixture therefore puts the folder back around every test, and tests that need a
 * cold cache use sizes of their own.
 */
#include "screen_test.h"

#include "core/emoji_table.h"
#include "core/twemoji_regex.h"
#include "ui/tabs/twemoji.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextItem>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pickora::testing {
namespace {

QString text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// A paint device that records what is drawn on it: pictures with their target, text with its font.
struct Recording {
    struct Text {
        QString text;
        QFont font;
    };
    QList<QRectF> pictures;
    QList<Text> texts;
};

// Its paint engine draws nothing and only notes the calls, so a test can ask what was drawn, and
// where, without comparing pixels.
class RecordingDevice : public QPaintDevice {
  public:
    Recording recording;

    QPaintEngine* paintEngine() const override { return &engine_; }

  protected:
    // The values describe one consistent device: 100 pixels at 96 dots per inch are 100 / 96 *
    // 25.4, about 26 millimetres.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 100;
        case PdmHeight:
            return 100;
        case PdmWidthMM:
        case PdmHeightMM:
            return 26;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    class Engine : public QPaintEngine {
      public:
        // Claiming all features keeps QPainter from emulating missing ones by other calls, so
        // pictures and text arrive in the two overrides below.
        explicit Engine(RecordingDevice& device) : QPaintEngine(AllFeatures), device_(device) {}
        // Returning false would leave the painter inactive, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Only the target rectangle is kept; which picture was drawn is not recorded.
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
            device_.recording.pictures << r;
        }
        // QPainter may split one string into several items, so a test has to join the texts before
        // comparing them.
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            device_.recording.texts << Recording::Text{item.text(), item.font()};
        }
        Type type() const override { return User; }

      private:
        RecordingDevice& device_;
    };
    // Mutable because `paintEngine()` is const but has to return a pointer through which the
    // engine can be changed.
    mutable Engine engine_{*this};
};

class TwemojiTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    }
    void TearDown() override {
        // Some tests point the folder elsewhere, and a failed ASSERT leaves the test early, so the
        // reset belongs here and not at the end of those tests.
        setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
        ScreenTest::TearDown();
    }

    // Each call uses a new device, so a recording holds only what this one paint produced.
    static Recording paintedBy(const QRectF& box, const QString& s, const std::string& key) {
        RecordingDevice device;
        QPainter painter(&device);
        TwemojiPainter::paint(painter, box, s, key);
        painter.end();
        return device.recording;
    }
};

TEST_F(TwemojiTest, EveryTableEmojiHasAPictureNamedAfterItsKey) {
    const QString dir = QStringLiteral(PICKORA_TWEMOJI_DIR);
    int missing = 0;
    for (const EmojiEntry& e : emojiTable()) {
        const std::string key = twemojiKey(e.emoji);
        SCOPED_TRACE(key);
        ASSERT_FALSE(key.empty());
        // The file has to exist and also decode, as a damaged file would pass the first check
        // alone.
        const bool ok = QFile::exists(dir + "/" + QString::fromStdString(key) + ".png") &&
                        !TwemojiPainter::picture(key, QSize(30, 30)).isNull();
        // Every failure is counted but only the first ten are named, which keeps the output
        // readable if the whole folder is missing.
        if (!ok && ++missing <= 10) ADD_FAILURE() << "no picture for " << text(e.emoji).toStdString();
    }
    EXPECT_EQ(missing, 0);
}

TEST_F(TwemojiTest, PicturesFillTheBox) {
    const QRectF box(5, 7, 30, 30);
    // One picture fills the box even when letters surround the emoji: for "a😀b" neither the a nor
    // the b is drawn.
    for (const QString& s : {QStringLiteral("😀"), QStringLiteral("a😀b"), QStringLiteral("🏳️‍🌈")}) {
        SCOPED_TRACE(s.toStdString());
        const Recording device = paintedBy(box, s, twemojiKey(s.toStdU16String()));
        EXPECT_EQ(device.pictures, QList<QRectF>{box});
        EXPECT_TRUE(device.texts.isEmpty());
    }
}

TEST_F(TwemojiTest, WithoutAPictureTheWholeTextIsDrawnInTheEmojiFontAtSize24) {
    QTemporaryDir broken;
    ASSERT_TRUE(broken.isValid());
    // The file carries the right name for the key 1f600 but no image data, so it is found and then
    // fails to decode.
    QFile garbage(broken.filePath(QStringLiteral("1f600.png")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    // Closing writes the buffered bytes out before the painter tries to read the file.
    garbage.close();

    struct Case {
        const char* name;
        QString text;
        std::string key;
        QString directory;
    };
    const QString assets = QStringLiteral(PICKORA_TWEMOJI_DIR);
    // The cases cover different reasons for having no picture: an empty key in the first two, a
    // key without a file, a file that does not decode, and no folder at all.
    const Case cases[] = {
        {"a bare digit", QStringLiteral("1"), twemojiKey(u"1"), assets},
        {"an emoji newer than the pattern", QStringLiteral("🫨"), twemojiKey(u"🫨"), assets},
        {"a key with no file", QStringLiteral("x😀y"), "1f600-1f600", assets},
        {"a file that is no picture", QStringLiteral("😀"), "1f600", broken.path()},
        {"no picture folder", QStringLiteral("😀"), "1f600", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTwemojiDirectory(c.directory);
        // Small boxes, so that the picture cache holds nothing from other tests for these keys.
        for (const QRectF box : {QRectF(0, 0, 17, 17), QRectF(3, 3, 11, 11)}) {
            const Recording device = paintedBy(box, c.text, c.key);
            EXPECT_TRUE(device.pictures.isEmpty());
            ASSERT_FALSE(device.texts.isEmpty());
            QString drawn;
            for (const auto& t : device.texts) {
                drawn += t.text;
                EXPECT_EQ(t.font.family(), QStringLiteral("Noto Color Emoji"));
                EXPECT_EQ(t.font.pixelSize(), 24) << "whatever the box";
                EXPECT_EQ(t.font.weight(), QFont::Normal);
                EXPECT_EQ(t.font.style(), QFont::StyleNormal);
            }
            // In contrast to the picture, the fallback keeps the surrounding letters, so "x😀y" has
            // to come out complete.
            EXPECT_EQ(drawn, c.text) << "the whole text";
        }
    }
    // Confirms that the first two cases above really had empty keys; otherwise they would have
    // tested a missing file instead.
    EXPECT_TRUE(twemojiKey(u"1").empty());
    EXPECT_TRUE(twemojiKey(u"🫨").empty());
}

// A notice's emoji is 20 by 20; without a picture its 24-pixel glyph still shows whole.
TEST_F(TwemojiTest, WidgetMakesRoomForTheFallbackGlyph) {
    setTwemojiDirectory(QString());
    const QString text = QStringLiteral("😀");
    Twemoji widget(text, QSizeF(20, 20));
    const QFontMetrics metrics(TwemojiPainter::fallbackFont());
    EXPECT_GE(widget.width(), metrics.horizontalAdvance(text));
    EXPECT_GE(widget.height(), metrics.height());
    EXPECT_EQ(widget.sizeHint(), widget.size());

    // Everything the glyph paints lies inside the widget: nothing touches its edges.
    const QImage image = paintedImage(&widget);
    int opaque = 0, onEdge = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            ++opaque;
            onEdge += x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
        }
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(onEdge, 0);

    // With a picture the widget keeps its size.
    setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    // The new text makes the widget look for a picture again, now with the folder in place, so it
    // shrinks from the glyph's size back to the requested 20 by 20.
    widget.setText(QStringLiteral("🍕"));
    EXPECT_EQ(widget.size(), QSize(20, 20));
}

TEST_F(TwemojiTest, PicturesAreDecodedOncePerKeyAndSize) {
    const QPixmap first = TwemojiPainter::picture("1f355", QSize(30, 30));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(30, 30));
    // Copies of a QPixmap share their cache key, while a second decoding would yield a pixmap with
    // another one. Equal keys therefore show that the stored picture was returned.
    EXPECT_EQ(TwemojiPainter::picture("1f355", QSize(30, 30)).cacheKey(), first.cacheKey());

    const QPixmap small = TwemojiPainter::picture("1f355", QSize(20, 20));
    EXPECT_EQ(small.size(), QSize(20, 20));
    EXPECT_NE(small.cacheKey(), first.cacheKey());
    EXPECT_EQ(TwemojiPainter::picture("1f355", QSize(20, 20)).cacheKey(), small.cacheKey());
}

TEST_F(TwemojiTest, WidgetDrawsItsPictureAndFindsTheKeyOncePerText) {
    Twemoji picture(QStringLiteral("👍🏽"), QSizeF(20, 20));
    EXPECT_EQ(picture.size(), QSize(20, 20));
    // The key joins the hexadecimal code points with dashes. The skin tone here, and the variation
    // selector and joiner in the next text, remain part of it.
    EXPECT_EQ(picture.key(), "1f44d-1f3fd");
    picture.setText(QStringLiteral("❤️‍🔥"));
    EXPECT_EQ(picture.key(), "2764-fe0f-200d-1f525");
    picture.setText(QStringLiteral("1"));
    // A text without a key has to clear the previous one, or the old picture would still be drawn.
    EXPECT_TRUE(picture.key().empty());
    picture.setText(QStringLiteral("🍕"));

    const QImage image = paintedImage(&picture);
    int opaque = 0;
    bool colourful = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = QColor::fromRgba(image.pixel(x, y));
            if (p.alpha() < 250) continue;
            ++opaque;
            // Grey pixels have equal red and blue, so a clear difference between them shows a
            // coloured picture and not a plain glyph.
            colourful = colourful || std::abs(p.red() - p.blue()) > 60;
        }
    }
    EXPECT_GT(opaque, 50);
    EXPECT_TRUE(colourful);
}

// The prefetcher decodes on a worker thread and hands over only on collect(): the pictures are the
// ones picture() itself decodes, and a key without a picture is remembered as having none. A size
// no other test paints keeps the process-wide cache cold for these keys.
TEST_F(TwemojiTest, PrefetchedPicturesMatchThoseDecodedWhilePainting) {
    const QSize size(23, 23);
    std::vector<std::string> keys;
    for (const EmojiEntry& e : emojiTable().first(12))
        keys.push_back(twemojiKey(e.emoji));
    keys.push_back("not-a-picture");
    TwemojiPrefetcher prefetcher;
    prefetcher.want(keys, size);
    QElapsedTimer waited;
    waited.start();
    // Sleeping is enough: the workers need no event loop in this thread, and results are only
    // handed over by the call to `collect()` below.
    while (!prefetcher.idle() && waited.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_TRUE(prefetcher.idle());
    EXPECT_FALSE(TwemojiPainter::isDecoded(keys.front(), size)); // nothing lands before collect()
    prefetcher.collect();
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        // This holds for "not-a-picture" too: a failed decoding counts as done, so it is not tried
        // again at each paint.
        ASSERT_TRUE(TwemojiPainter::isDecoded(key, size));
        QImageReader reader(QStringLiteral(PICKORA_TWEMOJI_DIR "/") + QString::fromStdString(key) + ".png");
        reader.setScaledSize(size);
        const QImage expected = reader.read();
        const QPixmap prefetched = TwemojiPainter::picture(key, size);
        EXPECT_EQ(prefetched.isNull(), expected.isNull());
        if (!expected.isNull()) {
            // The expected image takes the same way through QPixmap, so that a change of pixel
            // format in that conversion does not count as a difference.
            EXPECT_EQ(prefetched.toImage(), QPixmap::fromImage(expected).toImage());
        }
    }
}

// A prefetcher destroyed with work under way keeps what was finished and drops the rest, also
// what its worker finishes afterwards.
TEST_F(TwemojiTest, DestroyedPrefetcherDropsWhatItsWorkersFinishLater) {
    // No other test here uses this size, so none of the keys counts as decoded at the start.
    const QSize size(19, 19);
    std::vector<std::string> keys;
    for (const EmojiEntry& e : emojiTable().first(300))
        keys.push_back(twemojiKey(e.emoji));
    auto decoded = [&] {
        return std::count_if(keys.begin(), keys.end(),
                             [&](const std::string& key) { return TwemojiPainter::isDecoded(key, size); });
    };
    auto prefetcher = std::make_unique<TwemojiPrefetcher>();
    prefetcher->want(keys, size);
    QThread::msleep(2);
    prefetcher.reset();
    // Has to be read before waiting for the pool, as any result that lands later would otherwise
    // be counted as kept.
    const auto kept = decoded();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(decoded(), kept);
    // Shows that work was really dropped. Had all 300 pictures been finished within the 2
    // milliseconds, the comparison above would prove nothing.
    EXPECT_LT(kept, qsizetype(keys.size()));
}

} // namespace
} // namespace pickora::testing
