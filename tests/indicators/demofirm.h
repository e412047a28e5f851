#pragma once
// The demo firm for the indicator tests: a small installation written once per test run (year
// 2025), with the ledger, archive, code-list and own connections opened on it.
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"
#include "support/demofirm.h"

namespace indtest {

inline const QString &demoFolder() { return testsupport::sharedDemoFirm(6000, 2025); }

inline std::shared_ptr<db::Connection> openDemoFile(const char *file, bool shape)
{
    return testsupport::openDemoFile(demoFolder(), file, shape);
}

inline void openDemo()
{
    db::registerDataShaping();
    core::resetGlobals();
    core::settings().workingYear = 2025;
    core::settings().eurSit = true;
    auto &c = core::connections();
    c.cnGKShape = openDemoFile("GK.MDB", true);
    c.cnGK = openDemoFile("GK.MDB", false);
    c.cnGKArh = openDemoFile("GKARH.MDB", true);
    c.cnTol = openDemoFile("TOLSIF.MDB", false);
    c.cnZev = openDemoFile("ZEV.MDB", false);
}

} // namespace indtest
