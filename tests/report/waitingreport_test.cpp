// The report printer holds one report at a time. A report handed over while another waits in it
// is refused with a message naming the waiting one, and the waiting report keeps everything it
// was handed; once the printer is closed the next one is taken.
#include "report/frmotisk.h"
#include "report/handover.h"
#include "reportfixture.h"

#include "platform/db/recordset.h"
#include "support/demofirm.h"
#include "support/testprompter.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using reporttest::ReportTest;

namespace {

// Copies two installed definitions into a folder of its own and points reportsFolder at it, so
// that reports are found there by name. The form instance and the handover are shared by the whole
// process, so what one test leaves in them would meet the next.
class WaitingReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        for (const char *name : {"POR_SIFPART1.INI", "POR_FK.INI"})
            ASSERT_TRUE(QFile::copy(testsupport::installedReports() + name, reports.file(name)));
        core::settings().reportsFolder = reports.path() + "/";
        // The refusals are message boxes; what they say is read back from the calls.
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
            // Message boxes are let through without a prepared answer; a prompt of another kind
            // still fails the test.
            if (c.kind != ui::ScriptedPrompter::Kind::MsgBox)
                ui::failTestOnPromptProblem(c);
        });
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT leaves its report waiting, and the next hand-over would
        // then be refused.
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        report::resetHandover();
        ReportTest::TearDown();
    }
    testsupport::TempDir reports;
    ui::TestPrompter prompter;
};

TEST_F(WaitingReportTest, AReportHandedOverWhileAnotherWaitsIsRefusedAndTheWaitingOneKeepsItsParameters)
{
    auto *w = report::frmOTISK::instance();
    // Kept so that the handover can be checked for this very recordset and not just for some
    // recordset.
    auto waitingRs = std::make_shared<db::Recordset>();
    report::ReportRequest waiting;
    waiting.ImeIzpisa = "POR_SIFPART";
    waiting.reportParams = {vb::Variant(QStringLiteral("Partnerji")), vb::Variant(QStringLiteral("& idepa>'A'"))};
    waiting.Rs0 = waitingRs;
    // Set so that an overwrite would show: the third request below brings false here and an empty
    // Mfax, yet after its refusal true and the number are still expected.
    waiting.Vsaknasvojostran = true;
    waiting.Mfax = QStringLiteral("01 111 22 33");
    waiting.landscape = true;
    ASSERT_TRUE(report::frmOTISK::handOver(waiting));
    ASSERT_TRUE(w->isLoaded());
    const QString definition = w->definitionPath;
    ASSERT_TRUE(definition.endsWith("POR_SIFPART1.INI")) << definition;

    // Whatever the second report brings, of every kind a window hands over.
    struct Second {
        const char *what;
        std::function<void(report::ReportRequest &)> fill;
    };
    const std::vector<Second> seconds{
        {"another report with its parameters", [](report::ReportRequest &r) {
             r.ImeIzpisa = "POR_FK";
             r.reportParams = {vb::Variant(QStringLiteral("Knjiga")), vb::Variant(QStringLiteral("& 1=1"))};
         }},
        {"the same report with other parameters", [](report::ReportRequest &r) {
             r.ImeIzpisa = "POR_SIFPART";
             r.reportParams = {vb::Variant(QStringLiteral("Drugi"))};
         }},
        {"a report with its own recordset, flags and fax", [](report::ReportRequest &r) {
             r.ImeIzpisa = "POR_FK";
             r.Rs0 = std::make_shared<db::Recordset>();
             r.Vsaknasvojostran = false;
             r.DOKBREZPOSTAVK = true;
             r.Mfax = QString();
             r.hideFax = true;
         }},
        {"a report in portrait", [](report::ReportRequest &r) { r.ImeIzpisa = "POR_FK"; }},
    };
    for (const Second &s : seconds) {
        SCOPED_TRACE(s.what);
        // The prompter gathers the calls of all rounds, so each refusal is measured as exactly one
        // call more than before it.
        const size_t calls = prompter.calls().size();
        report::ReportRequest r;
        s.fill(r);
        EXPECT_FALSE(report::frmOTISK::handOver(r));
        ASSERT_EQ(prompter.calls().size(), calls + 1) << "the refusal is not told";
        EXPECT_TRUE(prompter.calls().back().text.contains(QStringLiteral("še čaka izpis")))
            << prompter.calls().back().text;
        EXPECT_TRUE(prompter.calls().back().text.contains(w->Combotip->currentText()))
            << prompter.calls().back().text;

        const report::Handover &h = report::handover();
        EXPECT_EQ(h.ImeIzpisa, "POR_SIFPART");
        // ASSERT and not EXPECT, since the next lines read elements 0 and 1 and would run past the
        // end of a shorter vector.
        ASSERT_EQ(h.reportParams.size(), 2u);
        EXPECT_EQ(h.reportParams[0].toString(), "Partnerji");
        EXPECT_EQ(h.reportParams[1].toString(), "& idepa>'A'");
        EXPECT_EQ(h.Rs0, waitingRs);
        EXPECT_TRUE(h.Vsaknasvojostran);
        EXPECT_FALSE(h.DOKBREZPOSTAVK);
        EXPECT_EQ(h.Mfax, "01 111 22 33");
        EXPECT_TRUE(w->isLoaded());
        EXPECT_EQ(w->definitionPath, definition);
        // Follows from landscape = true in the waiting request; the requests refused here do not
        // set it.
        EXPECT_TRUE(w->Lezece->isChecked());
        // The third request sets hideFax, so a refused request that still reached the form would
        // hide this button. isVisibleTo asks whether the button would show within w, so it also
        // works while w itself is not on screen.
        EXPECT_TRUE(w->Command3->isVisibleTo(w)) << "the waiting report's fax button";
    }

    // Closed, the printer takes the next report.
    w->CommandCancel->click();
    ASSERT_FALSE(w->isLoaded());
    report::ReportRequest next;
    next.ImeIzpisa = "POR_FK";
    next.reportParams = {vb::Variant(QStringLiteral("Knjiga"))};
    // The counterpart of the check above: once a request is accepted, its hideFax does take the
    // button away.
    next.hideFax = true;
    EXPECT_TRUE(report::frmOTISK::handOver(next));
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_FK");
    EXPECT_TRUE(w->definitionPath.endsWith("POR_FK.INI")) << w->definitionPath;
    EXPECT_FALSE(w->Command3->isVisibleTo(w));
}

} // namespace
