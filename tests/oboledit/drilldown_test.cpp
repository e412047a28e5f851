// The drill-down of a statement figure: the three query texts (exact or by prefix, quotes
// doubled, dates only where the window holds them), and the viewer on a small firm with its tab
// choice, a firm without a stock database, a second drill-down while it is open, and its
// print, spreadsheet and Esc.
#include "editfixture.h"

#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/targets.h"
#include "core/export.h"
#include "oboledit/drilldownsql.h"
#include "oboledit/register.h"
#include "oboledit/sifknjizbe.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTest>

using edittest::Editors;

namespace {

obol::DrillDownRequest request(const char *vsp, const char *strm, bool analiticno = false, bool period = false)
{
    obol::DrillDownRequest r;
    r.TVSP = QString::fromUtf8(vsp);
    r.Tstrm = QString::fromUtf8(strm);
    r.hasFrom = true;
    r.obdobjeOd = oboltest::d(1, 3, 2025);
    r.datumdo = QStringLiteral("31.03.2025");
    r.analiticno = analiticno;
    r.periodWindow = period;
    return r;
}

TEST(DrillDownQueries, LedgerTextKeepsItsBlanks)
{
    EXPECT_EQ(oboledit::ledgerDrillQuery(request("201", "12"), "OBOLVSP1", "1"),
              "select PROMET.*, PARTNER.NAZIV AS PNAZIV, strm as nalog, IIF(OBOLVSP1.PO='P',SITKREDIT,sitdebet) AS "
              "SZNESEK, KONTI.OBOL1 AS SKONTO , OBOLVSP1.VSP, OBOLVSP1.TIP, IIF(OBOLVSP1.PO='O','S','P') AS SPO from ( "
              "(promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) INNER JOIN OBOLVSP1 ON KONTI.OBOL1=OBOLVSP1.VSP ) "
              "LEFT OUTER JOIN  PARTNER ON PROMET.IDEPA=PARTNER.IDEPA  where KONTI.OBOL1>' '  AND "
              "dur>=datevalue('1.3.2025')  and dur<=datevalue('31.03.2025')  and not temeljnica like 'Z4_%' and not "
              "temeljnica like 'Z7_%' and status<>'S'  and (PROMET.konto like '4%' or PROMET.konto like '7%' or "
              "PROMET.konto like '5%') and KONTI.OBOL1='201'  and left(strm,2 ) = '12' ");
}

TEST(DrillDownQueries, CostCentreConditions)
{
    const struct {
        obol::DrillDownRequest r;
        const char *ledger, *direct, *material;
    } cases[] = {
        {request("201", "12345"), " and strm = '12345' ", " and strm = '12345' ", " and nalog = '12345' "},
        {request("201", "12"), " and left(strm,2 ) = '12' ", " and left(strm,2 ) = '12' ", " and left(nalog,2 ) = '12' "},
        // Single cost centres of the cumulative window: exact below the ledger.
        {request("201", "100", true), " and left(strm,3 ) = '100' ", " and strm = '100' ", " and nalog = '100' "},
        // The period window knows no such rule.
        {request("201", "100", true, true), " and left(strm,3 ) = '100' ", " and left(strm,3 ) = '100' ",
         " and left(nalog,3 ) = '100' "},
        {request("201", "O'Ne1", false), " and strm = 'O''Ne1' ", " and strm = 'O''Ne1' ", " and nalog = 'O''Ne1' "},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(oboledit::ledgerDrillQuery(c.r, "OBOLVSP", "").endsWith(QString::fromUtf8(c.ledger))) << c.r.Tstrm.toStdString();
        EXPECT_TRUE(oboledit::directDrillQuery(c.r).contains(QString::fromUtf8(c.direct))) << c.r.Tstrm.toStdString();
        EXPECT_TRUE(oboledit::materialDrillQuery(c.r).endsWith(QString::fromUtf8(c.material))) << c.r.Tstrm.toStdString();
    }
    // No cost centre and no kind: no condition of either.
    const QString all = oboledit::directDrillQuery(request("", ""));
    EXPECT_FALSE(all.contains("strm"));
    EXPECT_FALSE(all.contains("VS="));
    // A kind with a quote.
    EXPECT_TRUE(oboledit::directDrillQuery(request("O'1", "")).contains("and VS='O''1' "));
    EXPECT_TRUE(oboledit::materialDrillQuery(request("O'1", "")).contains("and sifsklad.OBOLvsp='O''1' "));
}

TEST(DrillDownQueries, DatesOnlyWhereTheFieldsHoldThem)
{
    auto r = request("201", "");
    // The direct postings take the whole last day.
    EXPECT_TRUE(oboledit::directDrillQuery(r).endsWith(" AND datum>=datevalue('1.3.2025')  and datum<datevalue('1.4.2025') "));
    r.hasFrom = false;
    // An end date the box's check refuses (a year a digit short, no day, a year far out) ends
    // nothing; one it takes is read as it reads it.
    for (const char *refused : {"  .  .    ", "15.11.202 ", "  .06.2026", "01.01.1950"}) {
        r.datumdo = QString::fromLatin1(refused);
        for (const QString &q : {oboledit::ledgerDrillQuery(r, "OBOLVSP", ""), oboledit::directDrillQuery(r),
                                 oboledit::materialDrillQuery(r)})
            EXPECT_FALSE(q.contains("datevalue")) << refused << ": " << q.toStdString();
    }
    r.datumdo = QStringLiteral("31.03.2025");
    EXPECT_TRUE(oboledit::ledgerDrillQuery(r, "OBOLVSP", "").contains("dur<=datevalue('31.03.2025')"));
    EXPECT_TRUE(oboledit::directDrillQuery(r).endsWith(" and datum<datevalue('1.4.2025') "));
}

struct Viewer : Editors {
    // The spreadsheet export goes to the documents folder of a home of the test's own, never to
    // that of whoever runs the suite.
    testsupport::TempDir home;
    testsupport::EnvGuard homeEnv{"HOME", home.path()};
    testsupport::EnvGuard xdgEnv{"XDG_CONFIG_HOME", home.file(".config")};
    void SetUp() override
    {
        oboledit::registerWindows();
        office::setFileOpener([](const QString &) { return true; });
        firm.posting("2025-03-10", "4000", "2001", 120, 0);
        firm.posting("2025-03-11", "4000", "2001", 30, 0);
        firm.posting("2025-03-12", "4000", "1100", 5, 0);
        firm.posting("2025-04-01", "4000", "2001", 999, 0); // after the period
        firm.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                            " ('2025-03-31 18:00:00','2001','201',7,'Popravek','O'), ('2025-03-15','2001','401',9,'x','O');");
        firm.sql("GAX.MDB", "INSERT INTO sifsklad (Skl, Opis, OBOLVSP) VALUES ('01','Material','203');"
                            "INSERT INTO promet (SKL, SIFRADOK, DATUMDOK, ident, naziv, KOLICINA, POPCENA, nalog, status)"
                            " VALUES ('01','IZD','2025-03-20','A1','Vijak',10,2,'2001',''),"
                            " ('01','PRE','2025-03-20','A1','Vijak',10,2,'2001','');");
    }
    void TearDown() override
    {
        if (auto *v = oboledit::sifknjizbe::current())
            delete v;
        obol::setDrillDownHandler({});
        office::setFileOpener({});
    }
    oboledit::sifknjizbe *show(const obol::DrillDownRequest &r)
    {
        obol::POKAZI_PROMET(r);
        QApplication::processEvents();
        return oboledit::sifknjizbe::current();
    }
};

TEST_F(Viewer, ShowsTheThreeSourcesOfAFigure)
{
    auto *v = show(request("201", "2001"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "Pregled knjižb");
    EXPECT_EQ(v->rs->RecordCount(), 2);
    EXPECT_EQ(v->RSOBOL->RecordCount(), 1); // dated on the last day at 18:00
    EXPECT_EQ(v->RSMAT->RecordCount(), 0);  // the material is of kind 203
    EXPECT_EQ(v->SSTab1->currentIndex(), 0);
    EXPECT_EQ(v->activeGrid(), 1);
    EXPECT_EQ(v->SSTab1->tabText(2), "OBOL - DIREKTNE KNJIŽBE ");
    EXPECT_EQ(v->Tabela->Columns(10).Caption(), "Naziv partnerja");
    v->resize(900, 400);
    EXPECT_TRUE(v->grab().save(edittest::shot("sifknjizbe-ledger")));

    // A second drill-down while the viewer is open shows the new figure, starting on the
    // material when there are no ledger postings.
    auto *again = show(request("203", "2001"));
    EXPECT_EQ(again, v);
    EXPECT_EQ(v->rs->RecordCount(), 0);
    EXPECT_EQ(v->RSMAT->RecordCount(), 1);
    EXPECT_EQ(v->SSTab1->currentIndex(), 1);
    EXPECT_EQ(v->activeGrid(), 3);
    EXPECT_EQ(v->Adoc1->Recordset(), v->RSMAT);
    EXPECT_EQ(v->TabelaMAT->Recordset(), v->RSMAT);
    EXPECT_TRUE(v->grab().save(edittest::shot("sifknjizbe-material")));

    // Only direct postings: their tab.
    show(request("401", "2001"));
    EXPECT_EQ(v->SSTab1->currentIndex(), 2);
    EXPECT_EQ(v->activeGrid(), 2);
    EXPECT_TRUE(v->grab().save(edittest::shot("sifknjizbe-direct")));

    // Every cost centre, every kind.
    show(request("", ""));
    EXPECT_EQ(v->rs->RecordCount(), 3);
    EXPECT_EQ(v->RSOBOL->RecordCount(), 2);
}

TEST_F(Viewer, PrintSpreadsheetAndKeys)
{
    auto *v = show(request("201", ""));
    v->rs->setFilter("strm = '2001'");
    v->Tabela->setCol(0);
    v->Gumbi->click(*v->Gumbi->buttonByDescription("Tiskanje"));
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(), "Pregled knjižb   strm = '2001'");
    dialogs::frmTISK::instance()->close();

    v->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(v->activeGrid(), 2);
    v->Gumbi->click(*v->Gumbi->buttonByDescription("Excel"));
    EXPECT_EQ(core::exportRecordset()->RecordCount(), 1);
    const QStringList written = QDir(core::exportFolder()).entryList({"*.xlsx"}, QDir::Files);
    EXPECT_EQ(written.size(), 1);
    EXPECT_TRUE(QDir(core::exportFolder()).absolutePath().startsWith(QDir(home.path()).absolutePath()))
        << core::exportFolder().toStdString();
    v->Gumbi->click(*v->Gumbi->buttonByDescription("Word")); // does nothing
    EXPECT_TRUE(prompts.calls().empty());

    int esc = 27;
    Q_EMIT v->Tabela->KeyPress(esc);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(oboledit::sifknjizbe::current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Viewer, FindSortFilterAndEditSwitch)
{
    auto *v = show(request("", ""));
    v->Tabela->setFocus();
    v->Tabela->setCol(5);
    v->Sortiraj();
    EXPECT_EQ(v->rs->Sort(), "strm");
    v->rs->MoveFirst();
    v->Filtrira();
    auto &f = dialogs::ADORfilt::instance();
    EXPECT_EQ(f.ast, 1);
    EXPECT_EQ(f.Label1->text(), "WHERE ");
    EXPECT_EQ(f.SortFilter->text(), "strm");
    EXPECT_EQ(f.ImePolja->count(), 18);
    EXPECT_EQ(f.ImePolja->currentText(), "strm");
    f.close();
    v->Najdi();
    EXPECT_EQ(dialogs::targets().findGrid, v->Tabela);
    EXPECT_EQ(dialogs::targets().findRecordset, v->rs);
    dialogs::ADOFind::instance().close();
    // The edit switch always concerns the ledger grid.
    EXPECT_FALSE(v->Tabela->AllowUpdate());
    v->SSTab1->setCurrentIndex(2);
    v->Citapise();
    EXPECT_TRUE(v->Tabela->AllowUpdate());
    EXPECT_EQ(v->Gumbi->buttonByDescription("Citapise")->Image(), 9);
    v->Citapise();
    EXPECT_FALSE(v->Tabela->AllowUpdate());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The ledger grid switched to editing by "Čitanje-pisanje" shows the postings read-only: a row
// selected and deleted with the Delete key is refused by the grid's box, which names the reason
// beneath its heading, and the ledger keeps the posting.
TEST_F(Viewer, ARowTheViewerCannotDeleteIsToldWithItsReason)
{
    auto *v = show(request("201", "2001"));
    ASSERT_NE(v, nullptr);
    QApplication::setActiveWindow(v);
    v->Gumbi->click(*v->Gumbi->buttonByDescription("Citapise"));
    ASSERT_TRUE(v->Tabela->AllowDelete());
    const auto postings = [] {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open("SELECT count(*) AS n FROM PROMET", core::connections().cnGK, db::adOpenStatic, db::adLockReadOnly);
        return vb::CLng(rs->Fields("n").Value());
    };
    const long before = postings();
    v->rs->MoveFirst();
    v->Tabela->setFocus();
    QApplication::processEvents();
    const QModelIndex here = v->Tabela->currentIndex();
    ASSERT_TRUE(here.isValid());
    v->Tabela->selectionModel()->select(here, QItemSelectionModel::Rows | QItemSelectionModel::ClearAndSelect);
    prompts.clear();
    prompts.answer(ui::vbOK);
    QTest::keyClick(v->Tabela, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.last().title, "Tabela");
    const QString told = prompts.last().text;
    EXPECT_TRUE(told.startsWith("NAPAKA PRI VNOSU \r\n")) << told.toStdString();
    EXPECT_GT(told.trimmed().size(), QString("NAPAKA PRI VNOSU").size()) << told.toStdString();
    EXPECT_EQ(postings(), before);
}

struct NoStock : ::testing::Test {
    oboltest::Firm firm{false};
    ui::TestPrompter prompts;
    void TearDown() override
    {
        delete oboledit::sifknjizbe::current();
    }
};

TEST_F(NoStock, MaterialTabIsEmpty)
{
    const auto src = oboledit::openDrillDownSources(request("201", "2001"));
    ASSERT_TRUE(src.material);
    EXPECT_EQ(src.material->RecordCount(), 0);
    EXPECT_GE(src.material->Fields().indexOf("SZNESEK"), 0);
    oboledit::showDrillDown(request("201", "2001"));
    ASSERT_NE(oboledit::sifknjizbe::current(), nullptr);
    EXPECT_EQ(oboledit::sifknjizbe::current()->SSTab1->currentIndex(), 0);
}

} // namespace
