// Test entry point: a home of its own for the test program, a QApplication on the offscreen
// platform with the program's window font, then GoogleTest.
#include "support/fatalsignals.h"
#include "support/testsupport.h"

#include "platform/fonts/facenames.h"
#include "platform/ui/guardedapp.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before anything reads the home: exports, form memory and settings land in a temporary
    // folder, never in the documents of whoever runs the tests.
    const testsupport::PrivateHome home;
    // The program's own application object: an error leaving a handler is shown, not fatal.
    ui::GuardedApplication app(argc, argv);
    // The windows' font of the program, so that tests measure what a user sees.
    QApplication::setFont(fonts::windowFont());
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::reportFatalSignals();
    return RUN_ALL_TESTS();
}
