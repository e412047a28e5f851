/*
 * Waiting loops call yieldOnce(), which lets window events run and then idles on whatever clock()
 * returns. That is a function-local SteadyClock unless setClock() has put another pointer into
 * g_clock, the one piece of state shared here. The real idle runs a nested event loop, which the
 * timer or the port's activity() signal ends.
 */
#include "platform/serial/clock.h"

#include "platform/serial/commcontrol.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace serial {

namespace {
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock *g_clock = nullptr;
} // namespace

Clock::~Clock() = default;

SteadyClock::SteadyClock() : start_(steadyMs()) {}

qint64 SteadyClock::msecs() const
{
    return steadyMs() - start_;
}

void SteadyClock::idle(CommControl *port, int maxMs)
{
    if (maxMs <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Without a port, only the timer ends the wait.
    if (port)
        QObject::connect(port, &CommControl::activity, &loop, &QEventLoop::quit);
    timer.start(maxMs);
    const ui::UserYield yielding;
    loop.exec();
}

Clock &clock()
{
    static SteadyClock steady;
    return g_clock ? *g_clock : steady;
}

Clock *setClock(Clock *c)
{
    // May be null; passing it back to setClock() then restores the steady clock.
    Clock *before = g_clock;
    g_clock = c;
    return before;
}

void yieldOnce(CommControl *port, bool readsWaiting)
{
    ui::yieldToUser();
    if (readsWaiting && port && port->isOpen() && port->inBufferCount() > 0)
        return;
    clock().idle(port, 10);
}

} // namespace serial
