#pragma once
// The clock of the waiting loops: monotonic milliseconds (a wait that spans midnight or a
// change of the system time neither hangs nor ends early), and the bounded idle wait of one
// yield. Tests install a clock of their own, whose time moves only when a loop idles.
#include <QtGlobal>

namespace serial {

class CommControl;

class Clock {
public:
    virtual ~Clock();
    // Milliseconds since an arbitrary start; never goes back.
    virtual qint64 msecs() const = 0;
    double seconds() const { return msecs() / 1000.0; }
    // Waits at most maxMs for window events or activity of the port (bytes received, bytes
    // taken by the line), handling the events that come.
    virtual void idle(CommControl *port, int maxMs) = 0;
};

// The real clock (a steady clock) and a real wait.
class SteadyClock : public Clock {
public:
    SteadyClock();
    qint64 msecs() const override;
    void idle(CommControl *port, int maxMs) override;

private:
    qint64 start_;
};

// The clock of the process: a SteadyClock until another is installed (not owned; nullptr puts
// the steady clock back). Returns the one installed before.
Clock &clock();
Clock *setClock(Clock *c);

// One pass of a waiting loop: window events are handled, then the loop idles at most 10 ms
// for events or port activity, unless `readsWaiting` says the caller reads the port next and
// bytes already wait there. So a loop stays responsive without keeping a core busy.
void yieldOnce(CommControl *port, bool readsWaiting = false);

} // namespace serial
