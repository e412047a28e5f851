#pragma once
// A clock for tests: its time moves by advance(), and an idle moves it by the whole wait.
// Listeners (the fake ports) see every move, so a scripted modem answers on this clock.
#include "platform/serial/clock.h"

#include <functional>
#include <vector>

namespace serial {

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

} // namespace serial
