#include <QCoreApplication>

#include <gtest/gtest.h>

// The web clients run on an event loop; no windows here.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
