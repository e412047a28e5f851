// Windows closed with Alt+F4 through the window manager while something is typed in them, on a
// real display, the database read afterwards: what was typed is stored, or the user is asked
// (and a plan, stored by "Shrani" only, keeps the window open with the warning).
#include "xdisplay/gridtyping.h"
#include "xdisplay/realinput.h"

#include "codelists/vmaticni.h"
#include "core/globals.h"
#include "core/tols.h"
#include "partners/sifstranke.h"
#include "planning/analytic_fixture.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks the cell of the grid's current row in `col` and types `text` into it, leaving it open.
void typeIntoCell(grid::DataGrid *g, int col, const QString &text)
{
    const int row = g->currentIndex().row() < 0 ? 0 : g->currentIndex().row();
    xdisplay::click(g->viewport(), g->visualRect(g->model()->index(row, col)).center());
    xdisplay::waitUntil([g, col] { return g->Col() == col; });
    xdisplay::keys("ctrl+a");
    xdisplay::type(text);
    xdisplay::drain();
}

} // namespace

// The partner list switched to editing ("Čitanje-pisanje"): a name being typed is stored.
TEST(ClosingOnRealDisplay, PartnerListInEditModeStoresTheCellBeingTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath(QStringLiteral("PARTNER.MDB")),
                            QDir(dir.path()).filePath(QStringLiteral("PARTNER.MDB"))));
    core::resetGlobals();
    core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
    QPointer<partners::sifStranke> list = new partners::sifStranke;
    ASSERT_TRUE(xdisplay::activate(list));
    auto *bar = list->Gumbi;
    xdisplay::click(bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Citapise"))->action()));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return list->Tabela->AllowUpdate(); }));
    const int col = xdisplay::columnOf(list->Tabela, "Naziv");
    ASSERT_GE(col, 0);
    const QString code = core::NzString(list->rs->Fields(QStringLiteral("Idepa")).Value());
    typeIntoCell(list->Tabela, col, QStringLiteral("PISANO OB ZAPRTJU"));
    ASSERT_TRUE(list->Tabela->EditActive());

    xdisplay::keys("alt+F4");
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !list || !list->isVisible(); }));
    EXPECT_EQ(xdisplay::firstValue(QDir(dir.path()).filePath(QStringLiteral("PARTNER.MDB")),
                     QStringLiteral("SELECT Naziv FROM PARTNER WHERE Idepa='%1'").arg(code)),
              QStringLiteral("PISANO OB ZAPRTJU"));
    delete list.data();
    xdisplay::drain();
    core::resetGlobals();
}

// A line of the analytic plan: the quantity being typed is stored with its line.
TEST(ClosingOnRealDisplay, AnalyticPlanStoresTheLineCellBeingTyped)
{
    plantest::AnalyticFirm firm;
    core::user().userLevel = QStringLiteral("01");
    QPointer<planning::vplananalitika> w = new planning::vplananalitika;
    ASSERT_TRUE(xdisplay::activate(w));
    auto *lines = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela1"));
    ASSERT_TRUE(lines && lines->isVisible());
    ASSERT_GT(lines->Recordset()->RecordCount(), 0);
    lines->Recordset()->MoveFirst();
    xdisplay::drain();
    const QString count = QStringLiteral("SELECT count(*) FROM porabamateriala WHERE nalog='80001' AND kolicina=700");
    ASSERT_EQ(core::NzString(firm.scalar(count)), QStringLiteral("0"));
    const int col = xdisplay::columnOf(lines, "kolicina");
    ASSERT_GE(col, 0);
    typeIntoCell(lines, col, QStringLiteral("700"));
    ASSERT_TRUE(lines->EditActive());

    xdisplay::keys("alt+F4");
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(core::NzString(firm.scalar(count)), QStringLiteral("1"));
    delete w.data();
    xdisplay::drain();
    core::user().userLevel.clear();
}

// The plan's header is stored by "Shrani" only: closing with a change keeps the window with the
// warning, and nothing is written.
TEST(ClosingOnRealDisplay, CostPlanWithAChangeStaysOpenWithTheWarning)
{
    plantest::AnalyticFirm firm;
    core::user().userLevel = QStringLiteral("01");
    QPointer<planning::vplan> w = new planning::vplan;
    ASSERT_TRUE(xdisplay::activate(w));
    const QString before = core::NzString(firm.scalar(QStringLiteral("SELECT delo FROM stroskovniplan WHERE projekt='80001'")));
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("delo"));
    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([box] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("55555"));
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::keys("alt+F4");
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.title, QStringLiteral("Opozorilo!"));
    }
    xdisplay::drain();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(core::NzString(firm.scalar(QStringLiteral("SELECT delo FROM stroskovniplan WHERE projekt='80001'"))), before);
    EXPECT_TRUE(QString(box->text()).remove(QLatin1Char('.')).startsWith(QStringLiteral("55555")));
    w->opusti_Click();
    delete w.data();
    xdisplay::drain();
    core::user().userLevel.clear();
}

// The company's data: a changed field brings the question; "Da" stores it.
TEST(ClosingOnRealDisplay, CompanyDataAsksAndStores)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path());
    core::settings().iniFile = QDir(dir.path()).filePath(QStringLiteral("ZEV.ini"));
    core::settings().delovniImenik = dir.path() + QLatin1Char('/');
    QPointer<codelists::Vmaticni> w = new codelists::Vmaticni;
    ASSERT_TRUE(xdisplay::activate(w));
    xdisplay::click(w->Naslov);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->Naslov->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("Nova ulica 5"));
    {
        xdisplay::ModalAnswer yes("Return", {});
        xdisplay::keys("alt+F4");
        ASSERT_TRUE(yes.waitAnswered());
        EXPECT_EQ(yes.text, QStringLiteral("Podatki podjetja so spremenjeni. Jih shranim?"));
    }
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(xdisplay::firstValue(QDir(dir.path()).filePath(QStringLiteral("TOLSIF.MDB")), QStringLiteral("SELECT Naslov FROM maticni")),
              QStringLiteral("Nova ulica 5"));
    delete w.data();
    xdisplay::drain();
    testsupport::closeDemoFirm();
}
