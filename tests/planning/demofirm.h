#pragma once
// The demo firm for the planning tests: one small installation per test run, with the own,
// ledger and code-list connections opened on it (fresh ones for each test) and the code lists
// attached to the own connections as the start-up does.
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"
#include "support/demofirm.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace plantest {

inline const QString &demoTemplate() { return testsupport::sharedDemoFirm(3000, 2026); }

// A copy of the demo's databases that a test may change.
class DemoFirm {
public:
    DemoFirm()
    {
        const QDir src(demoTemplate());
        for (const char *f : {"ZEV.MDB", "GK.MDB", "TOLSIF.MDB", "GKARH.MDB", "PARTNER.MDB", "GAX.MDB"}) {
            const QString name = QString::fromLatin1(f);
            QFile::copy(src.filePath(name), dir_.filePath(name));
        }
        open();
    }
    ~DemoFirm() { core::resetGlobals(); }
    DemoFirm(const DemoFirm &) = delete;
    DemoFirm &operator=(const DemoFirm &) = delete;
    QString file(const QString &name) const { return dir_.filePath(name); }

    void open()
    {
        db::registerDataShaping();
        core::resetGlobals();
        const QString folder = dir_.path();
        auto con = [&](const char *file, bool shape) { return testsupport::openDemoFile(folder, file, shape); };
        auto &c = core::connections();
        c.cnGKShape = con("GK.MDB", true);
        c.cnGK = con("GK.MDB", false);
        c.cnGKArh = c.cnGKShape;
        c.cnTol = con("TOLSIF.MDB", false);
        c.cnZevShape = con("ZEV.MDB", true);
        c.cnZev = con("ZEV.MDB", false);
        core::settings().eurSit = true;
        core::attachOwnDatabases();
    }

private:
    QTemporaryDir dir_;
};

} // namespace plantest
