#pragma once
// The program's own database as the start-up leaves it, for the tests of the layers above the
// database: its connection strings in the settings and its two connections open.
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"

#include <QString>

namespace testsupport {

// Points zevConnStr and zevShapeConnStr at `file` (plain Jet and data shaping) and opens cnZevShape
// on the shaping string; cnZev is the same connection when `shared`, else one of its own on the
// plain string. A failing open throws its vb::Error.
inline void openOwnConnections(const QString &file, bool shared)
{
    auto &s = core::settings();
    auto &c = core::connections();
    s.zevConnStr = dbtest::shortJetConnectionString(file);
    s.zevShapeConnStr = dbtest::shortJetConnectionString(file, true);
    c.cnZevShape = db::Connection::create();
    c.cnZevShape->Open(s.zevShapeConnStr);
    if (shared) {
        c.cnZev = c.cnZevShape;
    } else {
        c.cnZev = db::Connection::create();
        c.cnZev->Open(s.zevConnStr);
    }
}

} // namespace testsupport
