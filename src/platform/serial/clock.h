#pragma once
// The clock of the waiting loops: monotonic milliseconds (a wait that spans midnight or a
// change of the system time neither hangs nor ends early), and the bounded idle wait of one
// yield. Tests install a FakeClock, whose time moves only when a loop idles.
#include <QtGlobal>

#include <functional>
#include <vector>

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

// A clock for tests: its time moves by advance(), and an idle moves it by the whole wait.
// Listeners (the fake ports) see every move, so a scripted modem answers on this clock.
class FakeClock : public Clock {
public:
    qint64 msecs() const override { return now_; }
    void idle(CommControl *port, int maxMs) override;
    void advance(qint64 ms);
    void setMsecs(qint64 ms) { now_ = ms; }
    void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void clearListeners() { listeners_.clear(); }
    // Called once for every idle, before the time moves (a test's hook into a waiting loop).
    std::function<void()> onIdle;

private:
    qint64 now_ = 0;
    std::vector<std::function<void()>> listeners_;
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
