#include <gtest/gtest.h>

#include <QApplication>

// Test discovery lists the tests without a display, so the application is only made to run them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
