#include "common/linux/x11.h"
#include "native_extensions/linux/x11_keyboard_state.h"
#include "native_extensions/linux/x11_pick_typer.h"
#include "native_extensions/qt/qt_clipboard.h"
#include "screen_geometry/qt/qt_screen_geometry.h"
#include "support/coro.h"
#include "support/fake_keys.h"
#include "support/process.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;
using pickora::testing::runProgram;

namespace {

// What another program reads from the clipboard.
QString clipboardSeenByXclip() {
    const auto result =
        runProgram(QStringLiteral("xclip"),
                   {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    return QString::fromUtf8(result.output);
}

// Holds keys down through the X server's test extension, and lets them go at the end.
class HeldDown {
  public:
    explicit HeldDown(QStringList keys) : keys_(std::move(keys)) {
        for (const QString& key : keys_)
            EXPECT_TRUE(pickora::testing::fakeKey(qPrintable(key), true)) << key.toStdString();
    }
    ~HeldDown() {
        for (const QString& key : keys_)
            pickora::testing::fakeKey(qPrintable(key), false);
    }

  private:
    QStringList keys_;
};

class NativeExtensionsX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x11::available()) << "these tests need an X server (run them under xvfb-run)";
    }
};

} // namespace

TEST_F(NativeExtensionsX11Test, ClipboardTextIsReadableByOtherProgramsAfterTheWindowHides) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtClipboard clipboard;
    const char* const texts[] = {"😀", "¯\\_(ツ)_/¯", "(╯°□°）╯︵ ┻━┻", "two\nlines",
                                 "plain text with  spaces"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString expected = QString::fromUtf8(text);
        ASSERT_TRUE(await(clipboard.writeText(expected)));
        window.hide();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
        EXPECT_EQ(clipboardSeenByXclip(), expected);
        window.show();
    }
}

TEST_F(NativeExtensionsX11Test, ClipboardTakesTextWrittenByAnotherProgramOver) {
    QtClipboard clipboard;
    ASSERT_TRUE(await(clipboard.writeText(QStringLiteral("ours"))));
    // Another program takes the clipboard; our next write takes it back.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("theirs");
    xclip.closeWriteChannel();
    EXPECT_TRUE(QTest::qWaitFor([] { return clipboardSeenByXclip() == QLatin1String("theirs"); }));
    ASSERT_TRUE(await(clipboard.writeText(QStringLiteral("ours again"))));
    EXPECT_EQ(clipboardSeenByXclip(), QStringLiteral("ours again"));
    xclip.waitForFinished();
}

TEST_F(NativeExtensionsX11Test, HeldKeysComeFromTheXServerWithLeftAndRightControlApart) {
    X11KeyboardState keyboard;
    EXPECT_EQ(keyboard.heldKeys(), QSet<HeldKey>());
    const struct {
        QStringList keys;
        QSet<HeldKey> held;
    } cases[] = {
        {{QStringLiteral("Control_L")}, {HeldKey::control, HeldKey::controlLeft}},
        {{QStringLiteral("Control_R")}, {HeldKey::control, HeldKey::controlRight}},
        {{QStringLiteral("Control_L"), QStringLiteral("Control_R")},
         {HeldKey::control, HeldKey::controlLeft, HeldKey::controlRight}},
        {{QStringLiteral("Shift_R")}, {HeldKey::shift}},
        {{QStringLiteral("Alt_L")}, {HeldKey::alt}},
        {{QStringLiteral("Super_L")}, {HeldKey::meta}},
        {{QStringLiteral("Super_R")}, {HeldKey::meta}},
        {{QStringLiteral("Control_R"), QStringLiteral("Shift_L")},
         {HeldKey::control, HeldKey::controlRight, HeldKey::shift}},
        {{QStringLiteral("a")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join('+').toStdString());
        {
            HeldDown held(c.keys);
            EXPECT_EQ(keyboard.heldKeys(), c.held);
        }
        EXPECT_EQ(keyboard.heldKeys(), QSet<HeldKey>()); // and nothing once they are let go
    }
}

// Reads the held keys while it handles the press of Enter, as a pick does.
class EnterReader : public QWidget {
  public:
    explicit EnterReader(KeyboardState& keyboard) : keyboard_(keyboard) {}
    std::optional<QSet<HeldKey>> heldAtEnter;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return && !heldAtEnter) heldAtEnter = keyboard_.heldKeys();
    }

  private:
    KeyboardState& keyboard_;
};

// A fast chord reaches the server whole before the program reads its first event: the keys held
// are those as of the event being handled, not the server's by then.
TEST_F(NativeExtensionsX11Test, HeldKeysAreThoseAsOfTheEventBeingHandled) {
    X11KeyboardState keyboard;
    const struct {
        const char* control;
        QSet<HeldKey> held;
    } cases[] = {
        {"Control_L", {HeldKey::control, HeldKey::controlLeft}},
        {"Control_R", {HeldKey::control, HeldKey::controlRight}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control ? c.control : "no Control");
        EnterReader window(keyboard);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
        if (c.control) {
            ASSERT_TRUE(pickora::testing::fakeKey(c.control, true));
        }
        ASSERT_TRUE(pickora::testing::fakeKey("Return", true));
        ASSERT_TRUE(pickora::testing::fakeKey("Return", false));
        if (c.control) {
            ASSERT_TRUE(pickora::testing::fakeKey(c.control, false));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.heldAtEnter.has_value(); }));
        EXPECT_EQ(*window.heldAtEnter, c.held);
        QTest::qWait(50);
        EXPECT_EQ(keyboard.heldKeys(), QSet<HeldKey>()) << "all let go";
    }
}

// A key already held when the program gains the focus counts at once, though its press went
// elsewhere; its release, seen by the program, ends it.
TEST_F(NativeExtensionsX11Test, HeldKeysAreTakenAfreshWhenTheFocusComes) {
    X11KeyboardState keyboard;
    QWidget window;
    window.resize(200, 100);
    auto held = std::make_unique<HeldDown>(QStringList{QStringLiteral("Control_R")});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(keyboard.heldKeys(), (QSet<HeldKey>{HeldKey::control, HeldKey::controlRight}));
    held.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.heldKeys().isEmpty(); }));
}

TEST_F(NativeExtensionsX11Test, DisplaysAndThePointerInLogicalPixels) {
    QtScreenGeometry geometry;
    const QList<pickora::Display> displays = await(geometry.allDisplays());
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(displays.isEmpty());
    const pickora::Display primary = await(geometry.primaryDisplay());
    EXPECT_EQ(primary.size, QSizeF(1920, 1080)); // the Xvfb screen of the test run
    EXPECT_EQ(primary.id, QGuiApplication::primaryScreen()->name());
    ASSERT_TRUE(primary.visiblePosition && primary.visibleSize);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(*primary.visiblePosition, QPointF(area.topLeft()));
    EXPECT_EQ(*primary.visibleSize, QSizeF(area.size()));
    EXPECT_EQ(primary.scaleFactor, 1.0);

    for (const QPoint point : {QPoint(300, 200), QPoint(1919, 1079), QPoint(0, 0)}) {
        ASSERT_EQ(
            runProgram(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())})
                .exitCode,
            0);
        EXPECT_EQ(await(geometry.cursorScreenPoint()), QPointF(point));
    }
}

namespace {

// What another program reads from the clipboard as `target` (an X selection target).
QByteArray clipboardTargetSeenByXclip(const QString& target) {
    const auto result =
        runProgram(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << target.toStdString();
    return result.output;
}

} // namespace

TEST_F(NativeExtensionsX11Test, ClipboardItemIsOfferedInEveryRepresentationWithItsExactBytes) {
    // Bytes with zeros, high bytes and line ends, which any text conversion would change.
    const auto binary = [](char tag) {
        QByteArray bytes("\x00\xff\r\n\x7f", 5);
        bytes.prepend(tag);
        for (int i = 0; i < 300; ++i)
            bytes += char(i * 7 + tag);
        return bytes;
    };
    ClipboardItem item{
        QStringLiteral("cat.gif"),
        {{ClipboardFormat::png, binary('p')},
         {ClipboardFormat::bmp, binary('b')},
         {ClipboardFormat::webp, binary('w')},
         {ClipboardFormat::gif, QByteArray("GIF89a") + binary('g')},
         {ClipboardFormat::tiff, binary('t')},
         {ClipboardFormat::html, QByteArray("<img src=\"https://x.test/a.gif\" alt=\"chat é\">")}}};
    QtClipboard clipboard;
    ASSERT_TRUE(await(clipboard.writeItem(item)));

    const QList<QByteArray> targets = clipboardTargetSeenByXclip(QStringLiteral("TARGETS")).split('\n');
    for (const auto& [format, bytes] : item.representations) {
        const QString type = mimeTypeOf(format);
        SCOPED_TRACE(type.toStdString());
        EXPECT_TRUE(targets.contains(type.toLatin1()));
        EXPECT_EQ(clipboardTargetSeenByXclip(type), bytes);
    }

    // A later text copy replaces the whole item.
    ASSERT_TRUE(await(clipboard.writeText(QStringLiteral("plain"))));
    EXPECT_FALSE(clipboardTargetSeenByXclip(QStringLiteral("TARGETS")).contains("image/gif"));
}

// The typer against a real X server without a window manager: the focus is the input focus, and
// the window to type into is an xterm whose shell copies each line to a file.
TEST_F(NativeExtensionsX11Test, PickTyperTypesIntoTheNotedWindowAndNothingOnceItHasGone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("typed.txt"));
    X11PickTyper typer;
    // Nothing noted yet: nothing typed, nothing pressed.
    EXPECT_FALSE(await(typer.typeText(QStringLiteral("x"))));
    EXPECT_FALSE(await(typer.pasteShortcut()));

    // Our own window is never noted.
    QWidget ours;
    ours.resize(200, 100);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours));
    typer.rememberActiveWindow();
    EXPECT_FALSE(await(typer.typeText(QStringLiteral("x"))));

    QProcess xterm;
    xterm.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return environment;
    }());
    xterm.start(QStringLiteral("xterm"),
                {QStringLiteral("-u8"), QStringLiteral("-title"), QStringLiteral("typing-target"),
                 QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("exec cat > \"$0\""), file});
    ASSERT_TRUE(xterm.waitForStarted());
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto found = runProgram(QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("^typing-target$")});
            window = QString::fromUtf8(found.output).section(QLatin1Char('\n'), 0, 0).trimmed();
            return !window.isEmpty();
        },
        10000));
    ASSERT_EQ(runProgram(QStringLiteral("xdotool"),
                         {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
                  .exitCode,
              0);
    typer.rememberActiveWindow();

    // Back in our window, as after the hot key; the pick goes to the xterm all the same.
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours));
    ours.hide();
    const QString pick = QStringLiteral("(╯°□°）╯︵ ┻━┻ é 🍕\n");
    EXPECT_TRUE(await(typer.typeText(pick)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile typed(file);
            return typed.open(QIODevice::ReadOnly) && QString::fromUtf8(typed.readAll()) == pick;
        },
        5000));

    // Gone: nothing is typed, and the program goes on.
    xterm.kill();
    xterm.waitForFinished();
    QTest::qWait(200);
    EXPECT_FALSE(await(typer.typeText(QStringLiteral("x"))));
    EXPECT_FALSE(await(typer.pasteShortcut()));
}
