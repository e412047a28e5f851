// The plan printouts on the demo firm printed to PDF and read back: no texts over each other, no
// column rule through the project head lines, nothing outside the printable area; and the
// figures of the head lines and of the analytic lines as the window reads them.
#include "planning/printdialog.h"

#include "core/globals.h"
#include "demofirm.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/reportpdf.h"
#include "support/reportprintertest.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

using planning::PlanPrintDialog;
using planning::PlanReport;

namespace {

class PlanLayoutTest : public testsupport::ReportPrinterTest {
protected:
    PlanLayoutTest() : ReportPrinterTest(Handover::Reset) {}
    // Prints the report of `kind` for the demo's projects up to `until` to `name`.pdf.
    QString print(PlanReport kind, const QString &name, const QString &until = QStringLiteral("31.12.2026"))
    {
        auto *d = PlanPrintDialog::open(kind, QStringLiteral("80001"));
        d->nalog[1]->combo->setEditText(QStringLiteral("80002"));
        d->datumdo->setMaskedText(until);
        d->dodaj_Click();
        auto *w = report::frmOTISK::instance();
        EXPECT_TRUE(w->isLoaded());
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        const QString keep = testsupport::buildDir() + QStringLiteral("/layout-pdf");
        QDir().mkpath(keep);
        const QString pdf = keep + QStringLiteral("/") + name + QStringLiteral(".pdf");
        QFile::remove(pdf);
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        w->close();
        return pdf;
    }
    static void expectNoFaults(const QString &pdf)
    {
        const QStringList f = testsupport::layoutFaults(testsupport::readPdfLayout(pdf));
        EXPECT_TRUE(f.isEmpty()) << QFileInfo(pdf).fileName().toStdString() << ": " << f.size()
                                 << " faults, the first ones:\n"
                                 << f.mid(0, 12).join('\n').toStdString();
    }
    double sum(const QString &sql) const
    {
        double v = 0;
        sqlite3 *db = nullptr;
        if (sqlite3_open(firm.file(QStringLiteral("ZEV.MDB")).toUtf8().constData(), &db) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                v = sqlite3_column_double(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return v;
    }
    plantest::DemoFirm firm;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

} // namespace

TEST_F(PlanLayoutTest, CostPlanLayoutAndHeadFigures)
{
    const QString pdf = print(PlanReport::Summary, QStringLiteral("POR_plan"));
    expectNoFaults(pdf);
    // The actual costs of both projects are printed, whether a statement was built or not.
    const QString text = testsupport::pdfText(pdf);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Dejanski stroški do dne: +\\S"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Dejanski stroški v mesecu: +\\S"))), 2)
        << text.toStdString();
}

TEST_F(PlanLayoutTest, ProfitFromTheTotalsAsShown)
{
    // Recomputed items of fractions of a cent: the direct and the indirect costs show 0,01 each,
    // the total 0,02, and the profit is the revenue less the total as shown, as the window has it.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(firm.file(QStringLiteral("ZEV.MDB")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE stroskovniplan SET prihodki=480000, fmaterial1=0.003, fmehanizacija1=0, fdelo=0.003, "
                           "fpodizvajalci1=0, fdrugidirektnistroski=0, fpripravljalnadela=0, frezijagradbisca=0, "
                           "fstroskisektorja=0, fstroskiuprave=0.006 WHERE projekt='80001'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QString text = testsupport::pdfText(print(PlanReport::Summary, QStringLiteral("POR_plan-cents")));
    const QStringList profit = text.split('\n').filter(QStringLiteral("DOBIČEK/IZGUBA"));
    ASSERT_FALSE(profit.isEmpty()) << text.toStdString();
    EXPECT_TRUE(profit.first().trimmed().endsWith(QStringLiteral("479.999,98"))) << profit.first().toStdString();
}

TEST_F(PlanLayoutTest, AnalyticPlanLayoutAndLinesUpToTheDay)
{
    expectNoFaults(print(PlanReport::Analytic, QStringLiteral("POR_aplan")));
    // "Do dne" takes the plan lines of that day and before.
    const QString day = QStringLiteral("2026-03-10");
    const double upTo = sum(QStringLiteral("SELECT SUM(vrednost) FROM porabamateriala WHERE nalog='80001' AND dp='D' "
                                           "AND datum<='%1'").arg(day));
    const double all = sum(QStringLiteral("SELECT SUM(vrednost) FROM porabamateriala WHERE nalog='80001' AND dp='D'"));
    ASSERT_NE(upTo, all) << "the demo's plan lines should reach past the day";
    const QString text = testsupport::pdfText(print(PlanReport::Analytic, QStringLiteral("POR_aplan-marec"),
                                                    QStringLiteral("10.03.2026")));
    EXPECT_TRUE(text.contains(testsupport::money(upTo))) << testsupport::money(upTo).toStdString() << "\n"
                                                         << text.toStdString();
    EXPECT_FALSE(text.contains(testsupport::money(all))) << text.toStdString();
}
