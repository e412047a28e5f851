#include "core/stockconnection.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"

namespace core {

namespace {
int holds = 0;
bool openedHere = false; // the first hold opened it, so the last one closes it
} // namespace

std::shared_ptr<db::Connection> acquireStockConnection()
{
    auto &c = connections();
    if (!c.cnGax)
        c.cnGax = db::Connection::create();
    if (c.cnGax->State() == 0) {
        c.cnGax->Open(settings().gaxConnStr);
        holds = 0;
        openedHere = true;
    } else if (holds == 0) {
        // Opened by the start-up or a caller of its own: it stays open after the last hold.
        openedHere = false;
    }
    ++holds;
    return c.cnGax;
}

void releaseStockConnection()
{
    if (holds <= 0)
        return;
    if (--holds == 0 && openedHere) {
        closeQuietly(connections().cnGax);
        openedHere = false;
    }
}

int stockConnectionHolds()
{
    return holds;
}

} // namespace core
