#pragma once
// The demo firm for the graph tests: a small installation written once per test run (year 2025,
// 4,000 postings), with the ledger, archive and code-list connections opened on it.
#include "core/globals.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace graphtest {

inline const QString &demoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 4000;
        o.year = 2025;
        demo::generateInstallation(o);
        return dir.path();
    }();
    return folder;
}

// Opens the connections on the demo's files (fresh ones for each test).
inline void openDemo()
{
    db::registerDataShaping();
    core::resetGlobals();
    graphs::clearGraphDefinition();
    graphs::clearLegend();
    const QDir d(demoFolder());
    auto open = [&](const char *file, bool shape) {
        auto cn = db::Connection::create();
        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + d.filePath(QString::fromLatin1(file));
        cn->Open(shape ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet);
        return cn;
    };
    auto &c = core::connections();
    c.cnGKShape = open("GK.MDB", true);
    c.cnGK = open("GK.MDB", false);
    c.cnTol = open("TOLSIF.MDB", false);
    c.cnGKArh = open("GKARH.MDB", true);
    core::settings().eurSit = true;
    core::settings().obolVspTable = QStringLiteral("OBOLVSP");
}

} // namespace graphtest
