#include <QGuiApplication>

#include <gtest/gtest.h>

// The typer's tests need an event loop and, on sway, Qt's wayland platform for a window of their
// own; the keymap tests run on the offscreen platform.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
