#pragma once
// For the real-display tests of long work: the user starts the work, and once it lets events
// through, switches the firm and asks for Konec (with what else the test gives meanwhile); the
// program's end is waited for. What the boxes said, what ran when the user asked, and whether the
// work still ran when the program ended are kept for the test to judge.
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"

#include "core/longwork.h"
#include "platform/vb/doevents.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace xdisplay {

struct SwitchAndEnd {
    bool ended = false;          // the program's end came within the hang guard
    bool asked = false;          // the user's commands were given during the work
    bool busyAtExit = true;      // the work still ran when the program ended
    QStringList runningAtExit{QStringLiteral("-")}; // the long work running when the program ended
    QStringList runningWhenAsked; // the long work running when the user gave the commands
    QStringList boxes;           // the boxes' texts, in their order
};

// `start` starts the work (a click); `busy` tells whether it runs (its own flag, or that long work
// runs). While `busy` holds inside a yield with no box up, the firm switch is given, then
// `meanwhile` (when set), then Konec. Every box is answered with Return.
inline SwitchAndEnd switchFirmAndEndDuring(DemoProgram &p, const std::function<void()> &start,
                                           const std::function<bool()> &busy, const std::function<void()> &meanwhile = {},
                                           int boxes = 2)
{
    SwitchAndEnd out;
    shell::hooks().exitProgram = [&] {
        ++p.exits;
        out.busyAtExit = busy();
        out.runningAtExit = core::longWorkRunning();
    };
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (out.asked || vb::doEventsDepth == 0 || !busy() || QApplication::activeModalWidget())
            return;
        out.asked = true;
        out.runningWhenAsked = core::longWorkRunning();
        p.main->mnufirma[2]->trigger();
        if (meanwhile)
            meanwhile();
        p.main->action(QStringLiteral("konec"))->trigger();
    });
    AnsweredBoxes answered(QList<QByteArray>(boxes, QByteArray("Return")));
    user.start();
    start();
    out.ended = waitUntil([&] { return p.exits > 0; });
    user.stop();
    // The program's end is counted again as the demo program counts it.
    shell::hooks().exitProgram = [&p] { ++p.exits; };
    out.boxes = answered.texts;
    return out;
}

} // namespace xdisplay
