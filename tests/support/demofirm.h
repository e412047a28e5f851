#pragma once
// The generated demo firm for the tests that run on it: the installation written into a folder,
// and the settings and connections of its base OBOL variant as the start-up leaves them.
// Header only: the test programs that include it link the demo generator.
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "lib/reportfiles.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace testsupport {

// Writes the demo installation with a year of ledger postings into `folder`.
inline void writeDemoFirm(const QString &folder, int postings = 3000, int year = 2025)
{
    demo::Options o;
    o.folder = folder;
    o.postings = postings;
    o.year = year;
    demo::generateInstallation(o);
}

// One demo installation of a size and year shared by all tests of a program, written on the
// first call.
inline const QString &sharedDemoFirm(int postings, int year)
{
    struct Installation {
        QTemporaryDir dir;
        QString folder;
    };
    static std::map<std::pair<int, int>, std::unique_ptr<Installation>> made;
    auto &in = made[{postings, year}];
    if (!in) {
        in = std::make_unique<Installation>();
        writeDemoFirm(in->dir.path(), postings, year);
        in->folder = in->dir.path();
    }
    return in->folder;
}

// The shared installation of 3,000 postings in 2025.
inline const QString &sharedDemoFirm() { return sharedDemoFirm(3000, 2025); }

// The reports folder of an installation (with its closing "/"): the report definitions and the
// other files the demo writer puts into every installation, written once per test program into
// a folder of their own. Tests print what an installation holds, not what the source tree holds.
inline const QString &installedReports()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        demo::writeReportFiles(dir.path(), false);
        return dir.path() + QStringLiteral("/");
    }();
    return folder;
}

inline QString demoJet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }
inline QString demoShape(const QString &path)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// A connection on the database `file` in `folder`, through data shaping when `shape` is set.
inline std::shared_ptr<db::Connection> openDemoFile(const QString &folder, const char *file, bool shape)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    auto cn = db::Connection::create();
    cn->Open(shape ? demoShape(path) : demoJet(path));
    return cn;
}

// Resets the globals and opens the demo firm in `folder` for its base OBOL variant with the own
// database `zevFile`, as the start-up leaves it; `adjust` changes the settings before the
// connections open. The firm's built periods (obdobje) are emptied.
inline void openDemoFirm(const QString &folder, const QString &zevFile,
                         const std::function<void(core::Settings &)> &adjust = {})
{
    db::registerDataShaping();
    core::resetGlobals();
    const QDir d(folder);
    auto &s = core::settings();
    s.gkConnStr = demoJet(d.filePath("GK.MDB"));
    s.gkShapeConnStr = demoShape(d.filePath("GK.MDB"));
    s.tolConnStr = demoJet(d.filePath("TOLSIF.MDB"));
    s.zevConnStr = demoJet(zevFile);
    s.zevShapeConnStr = demoShape(zevFile);
    s.gaxShapeConnStr = demoShape(d.filePath("GAX.MDB"));
    s.obolVspTable = QStringLiteral("OBOLVSP");
    core::user().userLevel = QStringLiteral("00");
    if (adjust)
        adjust(s);
    auto &c = core::connections();
    auto open = [](const QString &cs) {
        auto cn = db::Connection::create();
        cn->Open(cs);
        return cn;
    };
    c.cnTol = open(s.tolConnStr);
    c.cnGKShape = open(s.gkShapeConnStr);
    c.cnGK = open(s.gkConnStr);
    c.cnZevShape = open(s.zevShapeConnStr);
    c.cnZev = open(s.zevConnStr);
    core::attachOwnDatabases();
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(QStringLiteral("DELETE FROM obdobje"), c.cnZev);
}

// The demo firm in `folder` with its own database there.
inline void openDemoFirm(const QString &folder, const std::function<void(core::Settings &)> &adjust = {})
{
    openDemoFirm(folder, QDir(folder).filePath("ZEV.MDB"), adjust);
}

// Loads the installation in `home` (the program folder and the current folder; ZEV_HOME must
// name it) as the main window loads the firm of its settings file, for the base OBOL variant.
inline void startDemoInstallation(const QString &home)
{
    db::registerDataShaping();
    core::resetGlobals();
    QDir::setCurrent(home);
    auto &s = core::settings();
    s.reportsFolder = home + QLatin1Char('/');
    s.iniFile = home + QStringLiteral("/ZEV.ini");
    s.obolIniPath = home + QStringLiteral("/OBOL.ini");
    s.obolIzbrani.clear();
    s.obolVspTable = QStringLiteral("OBOLVSP");
    core::user().programCode = QStringLiteral("ZE");
    core::user().userLevel = QStringLiteral("00");
    core::createConnections();
    core::RegistryHost host;
    core::odpribaze(host);
}

// Closes every connection the load opened and resets the globals.
inline void stopDemoInstallation()
{
    auto &c = core::connections();
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGax, c.cnGaxShape, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh})
        core::closeQuietly(cn);
    core::resetGlobals();
}

// Closes the firm's connections and resets the globals.
inline void closeDemoFirm()
{
    auto &c = core::connections();
    for (const auto &cn : {c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGaxShape})
        core::closeQuietly(cn);
    core::resetGlobals();
}

} // namespace testsupport
