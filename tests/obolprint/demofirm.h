#pragma once
// The demo firm for the printouts: one generated installation shared by the tests, its own
// database copied per test so that a build or a dropped table stays in that test; the report
// definitions of the source tree; a PDF of the report printer read back as text and pictures.
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/testprompter.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace printtest {

inline const QString &demoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 3000;
        o.year = 2025;
        demo::generateInstallation(o);
        return dir.path();
    }();
    return folder;
}

inline QString jet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }
inline QString shape(const QString &path)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

struct DemoFirm {
    // komunala: the demo's municipal-utility firm (delitev KOMUNALA, the cumulative window, the
    // OBOL variant 2 with its own database).
    explicit DemoFirm(bool komunala = false)
    {
        db::registerDataShaping();
        core::resetGlobals();
        report::resetHandover();
        const QDir d(demoFolder());
        QFile::copy(d.filePath(komunala ? "ZEV2.MDB" : "ZEV.MDB"), own.file("ZEV.MDB"));
        auto &s = core::settings();
        s.gkConnStr = jet(d.filePath("GK.MDB"));
        s.gkShapeConnStr = shape(d.filePath("GK.MDB"));
        s.tolConnStr = jet(d.filePath("TOLSIF.MDB"));
        s.zevConnStr = jet(own.file("ZEV.MDB"));
        s.zevShapeConnStr = shape(own.file("ZEV.MDB"));
        s.gaxShapeConnStr = shape(d.filePath("GAX.MDB"));
        s.obolVspTable = QStringLiteral("OBOLVSP");
        if (komunala) {
            s.obolIzbrani = QStringLiteral("2");
            s.obolVspTable = QStringLiteral("OBOLVSP2");
            s.delitevVariant = QStringLiteral("KOMUNALA");
            s.gumbObol = QStringLiteral("KUM");
        }
        s.reportsFolder = testsupport::sourceDir() + QStringLiteral("/data/reports/");
        core::user().userLevel = QStringLiteral("00");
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
        exec(QStringLiteral("DELETE FROM obdobje"));
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    ~DemoFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        auto &c = core::connections();
        for (const auto &cn : {c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGaxShape})
            core::closeQuietly(cn);
        report::resetHandover();
        core::resetGlobals();
    }
    static void exec(const QString &sql, const std::shared_ptr<db::Connection> &cn = {})
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(sql, cn ? cn : core::connections().cnZev);
    }
    testsupport::TempDir own;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
};

// Prints the report printer's chosen definition to a PDF file and returns its path.
inline QString printToPdf(ui::ScriptedPrompter &prompter, const QString &pdf)
{
    auto *w = report::frmOTISK::instance();
    int pdfIndex = -1;
    for (int i = 0; i < int(print::Printers().size()); ++i)
        if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
            pdfIndex = i;
    EXPECT_GE(pdfIndex, 0);
    // Choosing the printer anew would take the definition's orientation again.
    if (w->Comboprt->currentIndex() != pdfIndex) {
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
    }
    prompter.answerFile(pdf);
    w->Commandtisk->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
    return pdf;
}

// The text of a PDF (pdftotext, layout kept); its pages saved as pictures under the build
// folder's "screenshots" for review.
inline QString pdfText(const QString &pdf, const QString &shotName = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (!shotName.isEmpty()) {
        const QString out = testsupport::buildDir() + QStringLiteral("/screenshots");
        QDir().mkpath(out);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf, out + "/" + shotName});
    }
    return text;
}

inline QString screenshot(const QString &name)
{
    const QString out = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(out);
    return out + "/" + name + QStringLiteral(".png");
}

} // namespace printtest

#include "obol/obolstate.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"

#include <QPushButton>

namespace printtest {

// The cumulative window on the demo firm with the month built and shown at its first level.
inline std::unique_ptr<obol::ZevObol> builtZevObol(const QString &od, const QString &dd)
{
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->resize(1200, 700);
    w->show();
    w->datumod->setMaskedText(od);
    w->datumdo->setMaskedText(dd);
    w->Form_Activate();
    w->kreiraj->click();
    EXPECT_TRUE(w->state().obolOdprt);
    return w;
}

} // namespace printtest
