#include "sales_reports/stockhold.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

namespace sales_reports {

namespace {
int shapeHolds = 0;
bool shapeOpenedHere = false;
} // namespace

StockHold::StockHold()
{
    auto &c = core::connections();
    const bool open = c.cnGaxShape && c.cnGaxShape->State() != 0;
    if (shapeHolds++ == 0)
        shapeOpenedHere = false; // one opened by another caller stays that caller's
    if (open || core::isBlank(core::settings().gaxShapeConnStr))
        return;
    try {
        if (!c.cnGaxShape)
            c.cnGaxShape = db::Connection::create();
        c.cnGaxShape->Open(core::settings().gaxShapeConnStr);
        shapeOpenedHere = true;
    } catch (const vb::Error &) {
        // Left closed; a report on it tells the user which connection is missing.
    }
}

StockHold::~StockHold()
{
    if (shapeHolds <= 0)
        return;
    if (--shapeHolds == 0 && shapeOpenedHere) {
        core::closeQuietly(core::connections().cnGaxShape);
        shapeOpenedHere = false;
    }
}

int stockShapeHolds()
{
    return shapeHolds;
}

} // namespace sales_reports
