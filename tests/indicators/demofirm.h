#pragma once
// The demo firm for the indicator tests: a small installation written once per test run (year
// 2025), with the ledger, archive, code-list and own connections opened on it.
#include "core/globals.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QTemporaryDir>

namespace indtest {

inline const QString &demoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 6000;
        o.year = 2025;
        demo::generateInstallation(o);
        return dir.path();
    }();
    return folder;
}

inline std::shared_ptr<db::Connection> openDemoFile(const char *file, bool shape)
{
    auto cn = db::Connection::create();
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QDir(demoFolder()).filePath(QString::fromLatin1(file));
    cn->Open(shape ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet);
    return cn;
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
