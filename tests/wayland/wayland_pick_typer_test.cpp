// The Wayland typer on a real sway (typer_test.sh starts it): the window typed into is a foot
// terminal in raw mode whose shell copies every byte it reads to $PICKORA_TYPED_FILE.
#include "native_extensions/linux/wayland_pick_typer.h"

#include "coro.h"
#include "env_override.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRasterWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pickora::plugins {
namespace {

using pickora::testing::await;

class WaylandPickTyperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("PICKORA_TYPED_FILE"))
            GTEST_FAIL() << "run by typer_test.sh, with sway and the terminal it starts";
        typedFile = qEnvironmentVariable("PICKORA_TYPED_FILE");
        seen = contents().size();
    }
    QByteArray contents() const {
        QFile file(typedFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits for what the terminal reads next to be `expected` and moves past it; what it read.
    QByteArray nextTyped(const QByteArray& expected, int ms = 5000) {
        // Past the wait, whatever has come is compared; then anything more that would follow.
        (void)QTest::qWaitFor([&] { return contents().size() - seen >= expected.size(); }, ms);
        QTest::qWait(100);
        const QByteArray got = contents().mid(seen);
        seen += got.size();
        return got;
    }

    QString typedFile;
    qsizetype seen = 0;
};

TEST_F(WaylandPickTyperTest, TypesEachTextIntactIntoTheFocusedWindow) {
    WaylandPickTyper typer;
    ASSERT_TRUE(typer.available()) << "sway offers the virtual keyboard";
    QString manyKeys; // more distinct characters than one keymap holds
    for (char32_t c = 0x4e00; c < 0x4e00 + 300; ++c)
        manyKeys += QString::fromUcs4(&c, 1);
    const QString cases[] = {
        QStringLiteral("🍕"),
        QStringLiteral("👨‍👩‍👧"),
        QStringLiteral("👍🏽"),
        QStringLiteral("(╯°□°）╯︵ ┻━┻"),
        QStringLiteral("¯\\_(ツ)_/¯"),
        QStringLiteral("Grüße — ½ € ça"),
        manyKeys,
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_TRUE(await(typer.typeText(text)));
        EXPECT_EQ(QString::fromUtf8(nextTyped(text.toUtf8())), text);
    }
    // A line break is the Return key, which a terminal in raw mode reads as a carriage return.
    EXPECT_TRUE(await(typer.typeText(QStringLiteral("a\n"))));
    EXPECT_EQ(nextTyped("a\r"), QByteArray("a\r"));
}

TEST_F(WaylandPickTyperTest, PasteShortcutIsControlV) {
    WaylandPickTyper typer;
    EXPECT_TRUE(await(typer.pasteShortcut()));
    // A terminal sends Control+V as its control character: Control was held for the V.
    EXPECT_EQ(nextTyped("\x16"), QByteArray("\x16"));
    // And it was let go again.
    EXPECT_TRUE(await(typer.typeText(QStringLiteral("v"))));
    EXPECT_EQ(nextTyped("v"), QByteArray("v"));
}

// A window of ours that counts the keys it gets.
class OwnWindow : public QRasterWindow {
  public:
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST_F(WaylandPickTyperTest, TypesOnlyOnceOurWindowHasLetTheKeyboardGo) {
    WaylandPickTyper typer;
    OwnWindow ours;
    ours.resize(300, 200);
    ours.show();
    // Qt's wayland platform cannot ask for the keyboard: sway gives it to a new window by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ours.isActive(); }, 5000));

    // Hidden a moment after the pick: the keys wait for the compositor to hand the keyboard back.
    QTimer::singleShot(150, &ours, [&] { ours.hide(); });
    EXPECT_TRUE(await(typer.typeText(QStringLiteral("🍕"))));
    EXPECT_EQ(QString::fromUtf8(nextTyped("🍕")), QStringLiteral("🍕"));
    EXPECT_EQ(ours.keys, 0);

    // A window of ours that keeps the keyboard gets nothing, and nothing is typed elsewhere.
    ours.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ours.isActive(); }, 5000));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(await(typer.typeText(QStringLiteral("x"))));
    EXPECT_LT(waited.elapsed(), 3000) << "the wait is bounded";
    QTest::qWait(200);
    EXPECT_EQ(ours.keys, 0);
    ours.hide();
    EXPECT_EQ(nextTyped("", 300), QByteArray());
}

TEST_F(WaylandPickTyperTest, WithoutACompositorNothingIsOfferedOrTyped) {
    const EnvOverride display("WAYLAND_DISPLAY", "pickora-no-such-display");
    WaylandPickTyper typer;
    EXPECT_FALSE(typer.available());
    EXPECT_FALSE(await(typer.typeText(QStringLiteral("x"))));
    EXPECT_FALSE(await(typer.pasteShortcut()));
}

} // namespace
} // namespace pickora::plugins
