#pragma once
// The demo firm for the graph tests: a small installation written once per test run (year 2025,
// 4,000 postings), with the ledger, archive and code-list connections opened on it.
#include "core/globals.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"
#include "support/demofirm.h"

#include <QString>

namespace graphtest {

inline const QString &demoFolder() { return testsupport::sharedDemoFirm(4000, 2025); }

// Opens the connections on the demo's files (fresh ones for each test).
inline void openDemo()
{
    db::registerDataShaping();
    core::resetGlobals();
    graphs::clearGraphDefinition();
    graphs::clearLegend();
    auto open = [](const char *file, bool shape) { return testsupport::openDemoFile(demoFolder(), file, shape); };
    auto &c = core::connections();
    c.cnGKShape = open("GK.MDB", true);
    c.cnGK = open("GK.MDB", false);
    c.cnTol = open("TOLSIF.MDB", false);
    c.cnGKArh = open("GKARH.MDB", true);
    core::settings().workingYear = 2025;
    core::settings().eurSit = true;
    core::settings().obolVspTable = QStringLiteral("OBOLVSP");
}

} // namespace graphtest
