/*
 * An idle ends in advance(), which moves now_ before the listeners run and read it.
 */
#include "support/fakeclock.h"

namespace serial {

void FakeClock::idle(CommControl *, int maxMs)
{
    if (onIdle)
        onIdle();
    advance(maxMs);
}

void FakeClock::advance(qint64 ms)
{
    now_ += ms;
    for (const auto &f : listeners_)
        f();
}

} // namespace serial
