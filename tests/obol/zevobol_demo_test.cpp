// The cumulative statement window on the demo firm: a built month at every level and with the
// comparison grid, saved as pictures under the build folder for review.
#include "builtmonth.h"

#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "support/demofirm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

struct DemoFirm {
    DemoFirm() { testsupport::openDemoFirm(testsupport::sharedDemoFirm()); }
    ~DemoFirm() { testsupport::closeDemoFirm(); }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};


} // namespace

TEST(ZevObolDemo, StatementOfABuiltMonthAtEveryLevel)
{
    DemoFirm f;
    f.prompter.allowUnusedAnswers();
    obol::ZevObol w;
    buildMonth(w, "01.03.2025", "31.03.2025");
    ASSERT_TRUE(w.state().obolOdprt);
    auto *g = w.Gridpod;
    EXPECT_GT(g->Cols(), 3);
    EXPECT_GT(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(0, g->Cols() - 1), "SKUPAJ");
    EXPECT_TRUE(w.grab().save(testsupport::shotFile("ZevObol-Enomestno")));

    w.Option2->setChecked(true);
    w.Option2_Click();
    EXPECT_GT(g->Cols(), 3);
    w.Option1->setChecked(true);
    w.Option1_Click();
    EXPECT_GT(g->Cols(), 3);
    EXPECT_TRUE(w.grab().save(testsupport::shotFile("ZevObol-Analiticno")));

    // A built month compared (a comparison of months not built is refused).
    w.datumodP->setMaskedText("01.03.2025");
    w.datumdop->setMaskedText("31.03.2025");
    w.Check3->click();
    EXPECT_EQ(g->Cols(), 5);
    EXPECT_EQ(g->TextMatrix(0, 3), "Primerjava");
    EXPECT_TRUE(w.grab().save(testsupport::shotFile("ZevObol-Primerjava")));
    w.Check3->click();
    w.close();
}
