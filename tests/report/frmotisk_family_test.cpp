// The report printer window between families: each load lists only its own family, and a family
// without a definition file says which file is missing and where it was looked for.
#include "report/frmotisk.h"
#include "report/handover.h"
#include "reportfixture.h"

#include "platform/ui/prompter.h"
#include "platform/ui/scriptedprompter.h"
#include "support/demofirm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using reporttest::ReportTest;

namespace {

class FrmOtiskFamilyTest : public ReportTest {
protected:
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        ReportTest::TearDown();
    }
    // Copies a definition of the installation into the test's reports folder.
    void install(const QString &name)
    {
        ASSERT_TRUE(QFile::copy(testsupport::installedReports() + name, reports.file(name)));
    }
    testsupport::TempDir reports;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

TEST_F(FrmOtiskFamilyTest, AFamilyWithoutADefinitionRunsNothingOfTheReportBefore)
{
    install("POR_DOPIS1.INI");
    core::settings().reportsFolder = reports.path() + "/";
    auto *w = report::frmOTISK::instance();

    // A letter: its definition is chosen.
    report::handover().ImeIzpisa = "POR_DOPIS";
    w->Show();
    ASSERT_EQ(w->Combotip->count(), 1);
    EXPECT_TRUE(w->definitionPath.endsWith("POR_DOPIS1.INI"));
    EXPECT_TRUE(w->Commandtisk->isEnabled());
    EXPECT_FALSE(w->Manjka->isVisible());
    w->CommandCancel->click();
    ASSERT_FALSE(w->isLoaded());

    // The invoice book next, whose definition the folder lacks: nothing of the letter is left to
    // run, the window names the file and the folder, and no button starts a run.
    report::handover().ImeIzpisa = "POR_FK";
    w->Show();
    EXPECT_EQ(w->Combotip->count(), 0);
    EXPECT_TRUE(w->definitionPath.isEmpty());
    ASSERT_TRUE(w->Manjka->isVisible());
    EXPECT_TRUE(w->Manjka->text().contains("POR_FK.INI")) << w->Manjka->text();
    EXPECT_TRUE(w->Manjka->text().contains(QDir::toNativeSeparators(reports.path()))) << w->Manjka->text();
    for (QPushButton *b : {w->Commandtisk, w->Command2, w->Command3, w->XGumb, w->Command5})
        EXPECT_FALSE(b->isEnabled()) << b->objectName();
    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    w->grab().save(out + "/frmotisk-manjka.png");
    w->Commandtisk->click();
    EXPECT_TRUE(w->isLoaded()); // a disabled button does nothing
    EXPECT_TRUE(prompter.calls().empty());
    w->CommandCancel->click();

    // Once the definition is there, the next load lists it and everything is enabled again.
    install("POR_FK.INI");
    w->Show();
    ASSERT_EQ(w->Combotip->count(), 1);
    EXPECT_TRUE(w->definitionPath.endsWith("POR_FK.INI"));
    EXPECT_FALSE(w->Manjka->isVisible());
    for (QPushButton *b : {w->Commandtisk, w->Command2, w->Command3, w->XGumb, w->Command5})
        EXPECT_TRUE(b->isEnabled()) << b->objectName();
}

} // namespace
