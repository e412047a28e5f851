// The demo firm the benchmarks run on: written once into a folder under the temporary directory
// and kept there for later runs.
#pragma once

#include "connstrings.h"
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace benchsupport {

// The folder $TMPDIR/<name> holding the demo firm with a year of `postings` ledger postings and
// `salesLines` item lines of sales documents (0: the ordinary few), written on the first call if
// it is not there yet (the stock database is written last).
inline QString demoFirm(const QString &name, int year, int postings = 1000000, int salesLines = 0)
{
    const QString d = QDir::tempPath() + QLatin1Char('/') + name;
    if (!QFile::exists(d + QStringLiteral("/GK.MDB")) || !QFile::exists(d + QStringLiteral("/GAX.MDB"))) {
        demo::Options o;
        o.folder = d;
        o.postings = postings;
        o.salesLines = salesLines;
        o.year = year;
        o.archive = false;
        demo::generateInstallation(o);
    }
    return d;
}

// The settings and connections of the demo firm in `folder` for its base OBOL variant, as the
// start-up leaves them, with the firm's own database read from `zevFile`.
inline void openObolFirm(const QString &folder, const QString &zevFile)
{
    db::registerDataShaping();
    const auto file = [&folder](const char *name) { return folder + QLatin1Char('/') + QString::fromLatin1(name); };
    auto &s = core::settings();
    auto &c = core::connections();
    s.gkConnStr = jet(file("GK.MDB"));
    s.gkShapeConnStr = shape(file("GK.MDB"));
    s.tolConnStr = jet(file("TOLSIF.MDB"));
    s.zevConnStr = jet(zevFile);
    s.zevShapeConnStr = shape(zevFile);
    s.gaxShapeConnStr = shape(file("GAX.MDB"));
    s.obolVspTable = QStringLiteral("OBOLVSP");
    core::user().userLevel = QStringLiteral("00");
    auto open = [](std::shared_ptr<db::Connection> &cn, const QString &cs) {
        cn = db::Connection::create();
        cn->Open(cs);
    };
    open(c.cnTol, s.tolConnStr);
    open(c.cnGKShape, s.gkShapeConnStr);
    open(c.cnGK, s.gkConnStr);
    open(c.cnZevShape, s.zevShapeConnStr);
    open(c.cnZev, s.zevConnStr);
    core::attachOwnDatabases();
}

// Lets the firm's connections go while the database layer is still there: the globals holding
// them would otherwise be destroyed after it when the program ends, and crash on closing.
inline void closeFirm() { core::resetGlobals(); }

} // namespace benchsupport
