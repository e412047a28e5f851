/*
 * Drives the print dialog of the plan reports on a demo firm: how it opens, how it checks its two
 * project boxes, and what it leaves in the shared handover once the user confirms. An open dialog
 * is found again by its report kind, so it would outlive a test if the fixture did not close it.
 * The clock is fixed before a dialog opens, because the proposed to-date is derived from today.
 */
#include "planning/printdialog.h"

#include "core/globals.h"
#include "demofirm.h"
#include "ledger_reports/requestcommon.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using planning::PlanPrintDialog;
using planning::PlanReport;

namespace {

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::resetHandover();
        core::settings().reportsFolder = testsupport::installedReports();
        vb::setClockForTesting(QDateTime(QDate(2027, 1, 15), QTime(10, 0)));
        // The handler captures the fixture, so TearDown has to remove it before the beeps counter
        // is gone.
        ledger_reports::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        for (auto kind : {PlanReport::Summary, PlanReport::Analytic})
            if (auto *d = PlanPrintDialog::current(kind))
                d->close();
        // Lets the closing of the dialogs finish before the rest of the shared state is put back.
        QApplication::processEvents();
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        ledger_reports::setBeepHandler(nullptr);
        vb::setClockForTesting(QDateTime());
        report::resetHandover();
    }
    plantest::DemoFirm firm;
    int beeps = 0;
};

} // namespace

TEST_F(PrintDialogTest, OpensWithTheCallersProjectAndTheDefaultToDate)
{
    auto *d = PlanPrintDialog::open(PlanReport::Summary, QStringLiteral("80001"));
    EXPECT_EQ(d->windowTitle(), "IZPIS PLANA");
    // Today is 15.1.2027: the previous month is December and the one before it November, so
    // November's last day is proposed.
    EXPECT_EQ(d->datumdo->Text(), "30.11.2026");
    EXPECT_EQ(d->nalog[0]->combo->currentText(), "80001");
    EXPECT_EQ(d->nalog[1]->combo->currentText(), "80001");
    EXPECT_TRUE(d->Nalopis[0]->text().isEmpty()) << "the caller's texts are not checked";
    // A second use keeps the dialog and its to-date, and takes the new project.
    d->datumdo->setMaskedText(QStringLiteral("31.10.2026"));
    EXPECT_EQ(PlanPrintDialog::open(PlanReport::Summary, QStringLiteral("80002")), d);
    EXPECT_EQ(d->datumdo->Text(), "31.10.2026");
    EXPECT_EQ(d->nalog[1]->combo->currentText(), "80002");
    EXPECT_EQ(PlanPrintDialog::open(PlanReport::Analytic, {})->windowTitle(), "IZPIS PLANA - ANALITIKA");
}

TEST_F(PrintDialogTest, ProjectChecks)
{
    auto *d = PlanPrintDialog::open(PlanReport::Summary, QStringLiteral("80002"));
    EXPECT_TRUE(d->nalog_Validate(0));
    EXPECT_FALSE(d->Nalopis[0]->text().isEmpty()) << "a known plan shows its name";
    d->nalog[1]->combo->setEditText(QStringLiteral("80001"));
    EXPECT_FALSE(d->nalog_Validate(1)) << "the last project sorts below the first";
    // 79999X also sorts below the first project 80002, yet it passes: the order is enforced for
    // the known code 80001 but not for one that is not found. The old description stays, as there
    // is no name to replace it.
    d->nalog[1]->combo->setEditText(QStringLiteral("79999X"));
    d->Nalopis[1]->setText(QStringLiteral("prej"));
    EXPECT_TRUE(d->nalog_Validate(1)) << "an unknown code is taken as typed";
    EXPECT_EQ(d->Nalopis[1]->text(), "prej");
    // Without a first project there is no range, so validating the emptied first box also clears
    // and locks the last one.
    d->nalog[0]->combo->setEditText(QString());
    EXPECT_TRUE(d->nalog_Validate(0));
    EXPECT_TRUE(d->nalog[1]->combo->currentText().isEmpty());
    EXPECT_FALSE(d->nalog[1]->combo->isEnabled());
    EXPECT_TRUE(d->Nalopis[0]->text().isEmpty());
}

TEST_F(PrintDialogTest, WithoutADateNothingIsHandedOver)
{
    auto *d = PlanPrintDialog::open(PlanReport::Summary, QStringLiteral("80001"));
    d->datumdo->setMaskedText(QString());
    d->dodaj_Click();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    EXPECT_EQ(PlanPrintDialog::current(PlanReport::Summary), d);
}

TEST_F(PrintDialogTest, HandsTheReportOverAndCloses)
{
    auto *d = PlanPrintDialog::open(PlanReport::Analytic, QStringLiteral("80001"));
    d->datumdo->setMaskedText(QStringLiteral("31.12.2026"));
    d->dodaj_Click();
    QApplication::processEvents();
    EXPECT_EQ(beeps, 0);
    const auto &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "POR_aplan");
    ASSERT_EQ(h.reportParams.size(), 16u);
    EXPECT_EQ(vb::CStr(h.reportParams[4]), "& true  and  projekt>='80001' and  projekt<='80001' ");
    // The to-date lies in December 2026, so the month after it rolls over into January of the next
    // year.
    EXPECT_EQ(vb::CStr(h.reportParams[14]), "& true and  month(datum) ='1' and year(datum)='2027'");
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_FALSE(report::frmOTISK::instance()->Command3->isVisible());
    EXPECT_EQ(PlanPrintDialog::current(PlanReport::Analytic), nullptr);
}
