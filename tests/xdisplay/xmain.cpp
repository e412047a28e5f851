// Entry point of the tests on a real X display: a home of its own for the run (as every test
// program has), a private Xvfb server with a window manager is started, Qt runs on it through xcb (whatever platform the environment names), and both are
// stopped when the tests end.
#include "platform/fonts/facenames.h"
#include "platform/ui/guardedapp.h"
#include "support/fatalsignals.h"
#include "support/testsupport.h"
#include "xdisplay/realinput.h"
#include "xdisplay/xsession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

namespace {

// An error that escapes a window's event handler would end the program: here it fails the running
// test with its text instead, and the run goes on.
class CatchingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // The program's rule for closes that reach a window under its own working handler.
        if (ui::holdForWorkingHandler(receiver, event))
            return true;
        const ui::HandlerFrame frame(receiver, event);
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "an error escaped an event handler (the program would end): " << e.what();
        } catch (...) {
            ADD_FAILURE() << "an error escaped an event handler (the program would end)";
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A home of its own before anything reads the home, the display's window manager included.
    const testsupport::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::reportFatalSignals();
    xdisplay::XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "No test display: %s\n", qPrintable(x.error()));
        return 1;
    }
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc = 0;
    {
        CatchingApplication app(argc, argv);
        // The windows' font of the program, so that tests see what a user sees.
        QApplication::setFont(fonts::windowFont());
        xdisplay::ModalWatchdog watchdog;
        rc = RUN_ALL_TESTS();
    }
    x.stop();
    return rc;
}
