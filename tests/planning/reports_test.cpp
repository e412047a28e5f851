// The plan reports printed from their dialog on the demo firm to PDF and read back.
#include "planning/printdialog.h"

#include "core/globals.h"
#include "demofirm.h"
#include "ledger_reports/requestcommon.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/reportprintertest.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

using planning::PlanPrintDialog;
using planning::PlanReport;

namespace {

// Only standard output is collected and the exit code is not looked at: if the program cannot be
// started the result is an empty string, and the searches for expected words fail.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PlanReportsTest : public testsupport::ReportPrinterTest {
protected:
    PlanReportsTest() : ReportPrinterTest(Handover::Reset) {}
    QString reportsFolder() const override { return testsupport::installedReports(); }
    // Prints the report of `kind` for the demo's projects to a PDF; returns its text.
    QString printToPdf(PlanReport kind, const QString &name, const QString &last = QStringLiteral("80002"))
    {
        // Opening puts 80001 into both project boxes; the last one is then overwritten, which
        // gives the range 80001 to 80002 by default.
        auto *d = PlanPrintDialog::open(kind, QStringLiteral("80001"));
        d->nalog[1]->combo->setEditText(last);
        d->datumdo->setMaskedText(QStringLiteral("31.12.2026"));
        const QString shots = testsupport::buildDir() + QStringLiteral("/planning-screens");
        QDir().mkpath(shots);
        d->grab().save(shots + QStringLiteral("/") + name + QStringLiteral("-dialog.png"));
        d->dodaj_Click();
        auto *w = report::frmOTISK::instance();
        EXPECT_TRUE(w->isLoaded());
        // The printer is picked by its kind, not its position. The loop does not stop at a match,
        // so the last PDF entry would win.
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                w->Comboprt->setCurrentIndex(i);
        // Qt emits no change signal when the index set is already the current one, so the handler
        // is called directly to have the choice applied.
        w->Comboprt_Click();
        const QString pdf = shots + QStringLiteral("/") + name + QStringLiteral(".pdf");
        // A file left by an earlier run would satisfy the existence check below, so it is removed
        // first.
        QFile::remove(pdf);
        // The answer has to be queued before the click, because the file name is asked for while
        // the click is handled.
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << prompter.texts().join(QLatin1Char('\n')).toStdString() << "/" << w->Combotip->count();
        // Writes page images beside the PDF at a coarse 60 dpi; no expectation looks at them.
        tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                         shots + QStringLiteral("/") + name});
        // The final dash sends the text to standard output, where tool collects it, and -layout
        // keeps the columns of a row side by side.
        return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    plantest::DemoFirm firm;
    ui::ScriptedPrompter prompter;
    // Declared after prompter, so it is destroyed first and never refers to a prompter that is
    // already gone.
    ui::PrompterGuard guard{prompter};
};

} // namespace

TEST_F(PlanReportsTest, CostPlanPrintsTheFiguresOfBothProjects)
{
    const QString text = printToPdf(PlanReport::Summary, QStringLiteral("POR_plan"));
    EXPECT_TRUE(text.contains(QStringLiteral("STROŠKOVNI PLAN"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("80001")));
    EXPECT_TRUE(text.contains(QStringLiteral("80002")));
    EXPECT_TRUE(text.contains(QStringLiteral("DECEMBER 2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("395.000,00"))) << "the planned total of 80001";
    // 414.750 is 395.000 times 1,05, so finding it shows more than the planned total printed
    // twice.
    EXPECT_TRUE(text.contains(QStringLiteral("414.750,00"))) << "its recomputed total";
}

TEST_F(PlanReportsTest, AnalyticPlanPrintsTheSumsByKind)
{
    const QString text = printToPdf(PlanReport::Analytic, QStringLiteral("POR_aplan"));
    EXPECT_TRUE(text.contains(QStringLiteral("ANALITIČNI PLAN"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MATERIAL")));
    EXPECT_TRUE(text.contains(QStringLiteral("MEHANIZACIJA")));
    EXPECT_TRUE(text.contains(QStringLiteral("80001")));
}

// A user limited to some cost centres prints the plans of their project: each report says whose
// cost centres it holds.
TEST_F(PlanReportsTest, ALimitedUsersPlanReportsSayWhoseCentresTheyHold)
{
    core::user().userName = QStringLiteral("VODJA");
    // 80001 meets both halves of this condition; 80002 meets the first but is shut out by the
    // second.
    core::user().costCondition = QStringLiteral("nalog like '8%' and nalog<>'80002'");
    const struct {
        PlanReport kind;
        const char *name;
    } reports[] = {{PlanReport::Summary, "POR_plan-omejen"}, {PlanReport::Analytic, "POR_aplan-omejen"}};
    for (const auto &r : reports) {
        SCOPED_TRACE(r.name);
        const QString text = printToPdf(r.kind, QString::fromLatin1(r.name), QStringLiteral("80001"));
        EXPECT_TRUE(text.contains(QStringLiteral("80001"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("80002"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Stroškovna mesta uporabnika VODJA"))) << text.toStdString();
    }
    // The user is shared by the whole process, so a condition left set could narrow the reports of
    // later tests.
    core::user().costCondition.clear();
}
