// The graph windows on the demo firm, saved as pictures under the build folder for review.
#include "demofirm.h"

#include "graphs/frmgraf.h"
#include "graphs/rukgpod.h"
#include "graphs/rukgrafi.h"
#include "graphs/rukizbira.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QChart>
#include <QDateTime>
#include <QDir>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace graphs;

namespace {

// Clicks through the graphs window on the demo firm, checks a few properties of each stage and
// saves a picture of it. The steps share one RUKGRAFI window and build on each other, so the
// options chosen earlier still hold later. The legend, full-screen and selection windows are
// opened from it and fetched from the window registry.
QString shot(const QString &name) { return testsupport::shotFile(QStringLiteral("graphs/") + name); }

// Events are processed before the refresh so that the layout has settled, and again after it so
// that the rebuilt chart is ready to grab. A window without a GRAPH1 is grabbed as it is.
bool save(QWidget *w, const QString &name)
{
    QApplication::processEvents();
    if (auto *c = w->findChild<chart::ChartView *>("GRAPH1"))
        c->refresh();
    QApplication::processEvents();
    return w->grab().save(shot(name));
}

int pies(chart::ChartView *c)
{
    c->refresh();
    int n = 0;
    for (QAbstractSeries *s : c->qchart()->series())
        n += qobject_cast<QPieSeries *>(s) ? 1 : 0;
    return n;
}

TEST(GraphScreens, TheWindowsOnTheDemoFirm)
{
    graphtest::openDemo();
    graphs::registerWindows();
    // Set before the window opens, because the default period comes from the clock: on 15 December
    // it ends with November, hence the eleven rows.
    vb::setClockForTesting(QDateTime(QDate(2025, 12, 15), QTime(9, 0)));
    auto &reg = shell::WindowRegistry::instance();
    auto *w = static_cast<RUKGRAFI *>(reg.show("RUKGRAFI"));
    ASSERT_TRUE(w);
    w->resize(1100, 720);
    EXPECT_EQ(w->datumdo->Text(), "30.11.2025");
    EXPECT_EQ(w->GRAPH1->rowCount(), 11);
    EXPECT_TRUE(save(w, "RUKGRAFI-monthly"));

    w->Ops->click();
    w->Command5->click();
    EXPECT_EQ(pies(w->GRAPH1), 1);
    EXPECT_TRUE(save(w, "RUKGRAFI-pie-by-kind"));

    // An option redraws the current kind of graph, so Command5 need not be clicked again; costs
    // and revenues each get a pie.
    w->OpR->click();
    EXPECT_EQ(pies(w->GRAPH1), 2);
    EXPECT_TRUE(save(w, "RUKGRAFI-two-pies-by-kind"));

    w->Command1->click();
    EXPECT_EQ(w->GRAPH1->chartType(), chart::Bar2D);
    EXPECT_EQ(w->GRAPH1->columnCount(), 2);
    EXPECT_TRUE(save(w, "RUKGRAFI-bars-by-cost-centre"));

    w->Tabela->click();
    auto *legendWindow = static_cast<RukGpod *>(reg.openWindow("RukGpod"));
    ASSERT_TRUE(legendWindow);
    legendWindow->FillDataTable();
    EXPECT_GT(legendWindow->Gridpod->Rows(), 3);
    EXPECT_TRUE(save(legendWindow, "RukGpod-by-cost-centre"));

    // Back to the monthly graph first, since the full-screen window draws its chart once, when it
    // loads.
    w->Command2->click();
    w->GRAPH1_Click();
    auto *full = static_cast<FRMGRAF *>(reg.openWindow("FRMGRAF"));
    ASSERT_TRUE(full);
    // Out of full screen, so that the size set next takes effect.
    full->showNormal();
    full->resize(1200, 800);
    EXPECT_TRUE(save(full, "FRMGRAF"));

    // This option enables gumbstm; a click on a disabled button does nothing.
    w->Opstm4->click();
    w->gumbstm->click();
    auto *tree = static_cast<RUKizbira *>(reg.openWindow("RUKizbira"));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->node("D11001"));
    EXPECT_FALSE(tree->node("D80002")); // the critical project's "+" is no graph mark
    EXPECT_EQ(RUKizbira::pictureOf(tree->node("D11003")), 2);
    EXPECT_TRUE(save(tree, "RUKizbira"));

    for (QWidget *open : reg.openWindows())
        delete open;
    vb::setClockForTesting(QDateTime());
}

} // namespace
