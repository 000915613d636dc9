#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Widgets need a QApplication; its platform comes from QT_QPA_PLATFORM (offscreen, or xcb under
// Xvfb for the tests whose suite names say X11).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
