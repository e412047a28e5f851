#include "core/stockconnection.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"

namespace core {

namespace {
int holds = 0;
}

std::shared_ptr<db::Connection> acquireStockConnection()
{
    auto &c = connections();
    if (holds == 0 || !c.cnGax || c.cnGax->State() == 0) {
        auto cn = db::Connection::create();
        cn->Open(settings().gaxConnStr);
        c.cnGax = cn;
        holds = 0;
    }
    ++holds;
    return c.cnGax;
}

void releaseStockConnection()
{
    if (holds <= 0)
        return;
    if (--holds == 0) {
        auto &c = connections();
        closeQuietly(c.cnGax);
        c.cnGax.reset();
    }
}

int stockConnectionHolds()
{
    return holds;
}

} // namespace core
