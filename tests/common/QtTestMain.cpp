// Test entry point for the areas with widgets: one application object for all tests. An
// area whose tests run under the program's own application object defines
// MakeTestApplication; the others get Qt's.
//
// The tests see the program as an English user with numbers written with a point sees it,
// whatever locale the shell that runs them has (LANG unset, C, de_DE.UTF-8 ...): the
// process takes the locale C.UTF-8 before the application object reads it, and the
// programs it starts inherit it. A test that needs another interface language or another
// number format sets it itself (TDecimalCommaLocale, the settings' language).
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <memory>

QApplication* MakeTestApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    std::unique_ptr<QApplication> app(MakeTestApplication ? MakeTestApplication(argc, argv)
                                                          : new QApplication(argc, argv));
    // As the program's own entry point does: numbers it writes or reads keep the point.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
