// Test entry point for the areas with widgets: one application object for all tests. An
// area whose tests run under the program's own application object defines
// MakeTestApplication; the others get Qt's.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

QApplication* MakeTestApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QApplication> app(MakeTestApplication ? MakeTestApplication(argc, argv)
                                                          : new QApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
