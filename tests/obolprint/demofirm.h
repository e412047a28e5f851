#pragma once
// The demo firm for the printouts: one generated installation shared by the tests, its own
// database copied per test so that a build or a dropped table stays in that test; the report
// definitions of the source tree; a PDF of the report printer read back as text and pictures.
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/testprompter.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/demofirm.h"
#include "support/pdfprinter.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sqlite3.h>

#include "support/qstringprint.h"

namespace printtest {

struct DemoFirm {
    // komunala: the demo's municipal-utility firm (delitev KOMUNALA, the cumulative window, the
    // OBOL variant 2 with its own database).
    explicit DemoFirm(bool komunala = false)
    {
        report::resetHandover();
        const QDir d(testsupport::sharedDemoFirm());
        QFile::copy(d.filePath(komunala ? "ZEV2.MDB" : "ZEV.MDB"), own.file("ZEV.MDB"));
        testsupport::openDemoFirm(d.path(), own.file("ZEV.MDB"), [komunala](core::Settings &s) {
            if (komunala) {
                s.obolIzbrani = QStringLiteral("2");
                s.obolVspTable = QStringLiteral("OBOLVSP2");
                s.delitevVariant = QStringLiteral("KOMUNALA");
                s.gumbObol = QStringLiteral("KUM");
            }
            s.reportsFolder = testsupport::sharedDemoFirm() + QStringLiteral("/");
        });
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    ~DemoFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
        testsupport::closeDemoFirm();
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

// Plain SQL on a database file (the own database with its statement), read only.
class Plain {
public:
    explicit Plain(const QString &file) { sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr); }
    ~Plain() { sqlite3_close(db_); }
    Plain(const Plain &) = delete;
    Plain &operator=(const Plain &) = delete;
    // The first column of the first row, in cents.
    long long cents(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        long long v = 0;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            v = std::llround(sqlite3_column_double(st, 0) * 100);
        sqlite3_finalize(st);
        return v;
    }
    // The first column of all rows.
    QStringList column(const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3 *db_ = nullptr;
};

// Prints the report printer's chosen definition to a PDF file and returns its path.
inline QString printToPdf(ui::ScriptedPrompter &prompter, const QString &pdf)
{
    auto *w = report::frmOTISK::instance();
    const int pdfIndex = testsupport::pdfPrinterIndex();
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

using testsupport::pdfText;

inline QString screenshot(const QString &name)
{
    return testsupport::shotFile(name);
}

} // namespace printtest

#include "core/accountgroups.h"
#include "core/userlevel.h"
#include "obol/kreirajtab.h"
#include "obol/obolsql.h"
#include "obol/obolstate.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/variant.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>

namespace printtest {

// A build writes the rows of every cost centre: for a limited user the director builds what is not
// built yet (run by `build` in a window of its own, closed after) and the user opens it.
template <typename Build>
void builtByTheDirector(bool built, Build build)
{
    if (!core::costCentresRestricted() || built)
        return;
    const core::User user = core::user();
    core::user().userName = QStringLiteral("DIREKTOR");
    core::user().userLevel = QStringLiteral("00");
    core::user().costCondition.clear();
    build()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::user() = user;
}

// The cumulative window on the demo firm with the month built and shown at its first level.
inline std::unique_ptr<obol::ZevObol> builtZevObol(const QString &od, const QString &dd)
{
    builtByTheDirector(obol::unbuiltCumulativeMonths(vb::CDate(vb::Variant(od)), vb::CDate(vb::Variant(dd))).isEmpty() &&
                           core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")),
                       [&] { return builtZevObol(od, dd); });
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

// The period window on the demo firm with the period's table built and shown at its first level.
inline std::unique_ptr<obol::RukObol> builtRukObol(const QString &od, const QString &dd)
{
    builtByTheDirector(core::MainTableExists(obol::periodTableName(vb::CDate(vb::Variant(od)), vb::CDate(vb::Variant(dd)))),
                       [&] { return builtRukObol(od, dd); });
    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->setSleep([](int) {});
    w->prviPrikaz = false;
    w->resize(1200, 700);
    w->show();
    w->datumod->setMaskedText(od);
    w->datumdo->setMaskedText(dd);
    w->Command1_Click();
    w->Option3->setChecked(true);
    w->Option3_Click();
    EXPECT_TRUE(w->state().shown.opened);
    return w;
}

} // namespace printtest
