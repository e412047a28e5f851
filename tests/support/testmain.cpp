// Test entry point: a QApplication on the offscreen platform with the program's window font,
// then GoogleTest.
#include "platform/fonts/facenames.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows' font of the program, so that tests measure what a user sees.
    QApplication::setFont(fonts::windowFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
