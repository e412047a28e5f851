// The period statement window on a small firm.
#include "obolfixture.h"

#include "obol/drilldown.h"
#include "obol/periodtables.h"
#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/catalog.h"
#include "platform/db/dberror.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace oboltest;

namespace {

struct RukFirm : Firm {
    explicit RukFirm(const QDateTime &now = QDateTime(QDate(2024, 4, 15), QTime(10, 0)))
    {
        vb::setClockForTesting(now);
        sql("ZEV.MDB", "DELETE FROM obdobje");
    }
    ~RukFirm() { vb::setClockForTesting(QDateTime()); }
    std::unique_ptr<obol::RukObol> open()
    {
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w->setSleep([](int) {});
        return w;
    }
    // A period table made through the own connection, so that its creation is recorded.
    void periodTable(const QString &name, const QString &rows = {})
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("CREATE TABLE ") + name
                     + QStringLiteral(" (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15), TIP VARCHAR(1))"),
                 core::connections().cnZev);
        if (!rows.isEmpty())
            sql("ZEV.MDB", QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM) VALUES %2").arg(name, rows));
    }
    QStringList obolTables() const
    {
        QStringList out;
        for (const QString &t : db::Catalog(core::connections().cnZev).tableNames())
            if (t.startsWith(QLatin1String("Obol_"), Qt::CaseInsensitive) || t == QLatin1String("OBOL_KUMULATIVNI"))
                out << t;
        out.sort();
        return out;
    }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};

void setPeriod(obol::RukObol &w, const char *od, const char *dd)
{
    w.datumod->setMaskedText(QString::fromLatin1(od));
    w.datumdo->setMaskedText(QString::fromLatin1(dd));
}

} // namespace

TEST(RukObolWindow, LoadProposesFromJanuaryToTheEndOfThePreviousMonth)
{
    const struct {
        QDate today;
        const char *od, *dd;
    } cases[] = {{QDate(2024, 1, 15), "01.01.2023", "31.12.2023"}, {QDate(2024, 3, 15), "01.01.2024", "29.02.2024"}};
    for (const auto &c : cases) {
        RukFirm f(QDateTime(c.today, QTime(9, 0)));
        auto w = f.open();
        EXPECT_EQ(w->windowTitle(), "OBOL");
        EXPECT_EQ(w->datumod->Text(), c.od);
        EXPECT_EQ(w->datumdo->Text(), c.dd);
        EXPECT_EQ(w->zadnjiDo, c.dd);
        EXPECT_TRUE(w->prviPrikaz);
        EXPECT_FALSE(w->state().obolOdprt);
        EXPECT_FALSE(w->state().rsObol); // the load opens no statement
        EXPECT_EQ(w->Davek->text(), "0,00");
        EXPECT_EQ(w->Command1->text(), "Posodobi");
        EXPECT_EQ(w->findChild<QCheckBox *>("ChkAVS"), nullptr);
        EXPECT_EQ(w->findChild<QPushButton *>("kreiraj"), nullptr);
        EXPECT_FALSE(w->relitevsektorja->isVisible());
        EXPECT_FALSE(w->relitevsektorja->isEnabled());
        EXPECT_TRUE(w->mnuDELITEV->isVisible());
        // Hand-offs to the print dialogs and the allocation wait for those subsystems.
        EXPECT_FALSE(w->mnuDELITEV->isEnabled());
        EXPECT_FALSE(w->menutiskaj->isEnabled());
        EXPECT_FALSE(w->mnuMASizpis->isEnabled());
        EXPECT_TRUE(w->mnurealizacija->isEnabled());
        EXPECT_EQ(w->state().Rsnalogi->RecordCount(), 5);
    }
}

TEST(RukObolWindow, StatementRequestAsksAndDropsThePeriodAndTheTablesEnclosingIt)
{
    for (const bool yes : {true, false}) {
        RukFirm f;
        core::user().userLevel = "01";
        f.posting("2024-02-10", "7600", "1100", 0, 30);
        f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
        for (const char *t : {"Obol_01012024_31122024", "Obol_01012023_31122024", "Obol_01022024_31032024",
                              "Obol_01012024_29022024"})
            f.periodTable(QString::fromLatin1(t));
        auto w = f.open();
        setPeriod(*w, "01.01.2024", "31.03.2024");
        if (yes)
            f.prompter.answerYes();
        else
            f.prompter.answerNo();
        w->Command1_Click();
        ASSERT_EQ(f.prompter.calls().size(), 1u);
        EXPECT_EQ(f.prompter.calls()[0].title, "Opozorilo");
        EXPECT_EQ(f.prompter.calls()[0].text,
                  "Podatki za enako obdobje so že bili kreirani dne: 15.4.2024 10:00:00\r\nŽeliš prekriti stare podatke?");
        const QStringList kept{"OBOL_KUMULATIVNI", "Obol_01012024_29022024", "Obol_01012024_31032024",
                               "Obol_01022024_31032024"};
        if (yes) {
            EXPECT_EQ(f.obolTables(), kept);
            // Built anew from the ledger.
            EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "30,00");
        } else {
            EXPECT_EQ(f.obolTables(), (QStringList{"OBOL_KUMULATIVNI", "Obol_01012023_31122024", "Obol_01012024_29022024",
                                                   "Obol_01012024_31032024", "Obol_01012024_31122024",
                                                   "Obol_01022024_31032024"}));
            EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "5,00");
        }
        // The caption tells the creation of a table that was there already.
        EXPECT_EQ(w->windowTitle(), yes ? QString("OBOL") : QString("Obol (podatki kreirani: 15.04.2024) "));
        EXPECT_FALSE(w->state().obolOdprt); // cleared by the fill
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(RukObolWindow, AnInvalidTableNameEndsTheDropping)
{
    RukFirm f;
    f.periodTable("Obol_00012024_31122024"); // no such day
    f.periodTable("Obol_01012024_31032024");
    f.periodTable("Obol_01012023_31122030");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    f.prompter.answerYes();
    w->Command1_Click();
    // The invalid name comes first and ends the dropping.
    EXPECT_TRUE(f.obolTables().contains("Obol_01012023_31122030"));
    EXPECT_TRUE(f.obolTables().contains("Obol_01012024_31032024")); // the request built it anew
}

TEST(RukObolWindow, UserWhoMayNotBuildGetsNoQuestion)
{
    RukFirm f;
    core::user().userLevel = "02";
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Command1_Click();
    EXPECT_TRUE(f.prompter.calls().empty());
    EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "5,00");

    // A period never built: no question and nothing shown, but the words that it is not built and
    // who may build it; the pointer back to normal.
    setPeriod(*w, "01.01.2024", "29.02.2024");
    const int fills = w->fillCount();
    f.prompter.answer(ui::vbOK);
    w->Command1_Click();
    EXPECT_EQ(f.prompter.texts(),
              QStringList{"OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nKreira ga lahko le uporabnik s stopnjo 00 ali 01."});
    EXPECT_EQ(w->fillCount(), fills);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f.obolTables().contains("Obol_01012024_29022024"));
}

TEST(RukObolWindow, FirstActivationBuildsAndShowsTheDefaultPeriodThenLevelsChangeTheColumns)
{
    RukFirm f;
    f.posting("2024-02-10", "7600", "1100", 0, 30);
    f.posting("2024-03-06", "4000", "2001", 7, 0);
    f.posting("2024-03-07", "4000", "12345", 2, 0);
    auto w = f.open();
    w->Form_Activate();
    EXPECT_TRUE(w->Option3->isChecked());
    EXPECT_TRUE(f.obolTables().contains("Obol_01012024_31032024"));
    auto *g = w->Gridpod;
    // The active cost centres at Enomestno: the first characters.
    EXPECT_EQ(g->TextMatrix(0, 2), "1");
    EXPECT_EQ(g->TextMatrix(0, 3), "2");
    EXPECT_EQ(g->TextMatrix(0, 4), "SKUPAJ");
    EXPECT_EQ(g->TextMatrix(1, 0), "101");
    EXPECT_EQ(g->TextMatrix(1, 2), "30,00");
    EXPECT_EQ(g->TextMatrix(1, 4), "30,00 ");
    EXPECT_TRUE(w->DATA2->isEnabled());
    EXPECT_TRUE(w->Frame1->isEnabled());

    w->Option1->setChecked(true);
    w->Option1_Click();
    EXPECT_EQ(g->TextMatrix(0, 2), "1100");
    EXPECT_EQ(g->TextMatrix(0, 3), "12345");
    EXPECT_EQ(g->TextMatrix(0, 4), "2001");

    // The list from the code list: at Zbirno only the codes of that length.
    w->Chaktivni->setChecked(false);
    w->Option2->setChecked(true);
    w->Option2_Click();
    EXPECT_EQ(g->TextMatrix(0, 2), "1100");
    EXPECT_EQ(g->TextMatrix(0, 3), "2001");
    EXPECT_EQ(g->TextMatrix(0, 4), "SKUPAJ");
    w->nzbir->setEditText("5");
    w->Option2_Click();
    EXPECT_EQ(g->TextMatrix(0, 2), "12345");
    EXPECT_EQ(g->TextMatrix(0, 3), "12346");
    EXPECT_EQ(g->TextMatrix(1, 2), ""); // 1100 has no 5-character group

    // Moving in the list scrolls the grid to that cost centre.
    w->DATA2->Recordset()->MoveNext();
    w->tdbgrids2_RowColChange();
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->LeftCol(), 3);
}

TEST(RukObolWindow, RefillsDuringAFillComeAfterItAndACloseStopsIt)
{
    RukFirm f;
    QStringList rows;
    for (int k = 0; k < 20; ++k)
        for (int c = 0; c < 100; ++c)
            rows << QStringLiteral("(1,'%1','%2','%3')").arg(k < 10 ? "P" : "S").arg(100 + k).arg(1000 + c);
    f.periodTable("Obol_01012024_31032024", rows.join(','));
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Option1->setChecked(true);
    w->Option1_Click();
    auto *g = w->Gridpod;
    ASSERT_EQ(g->Cols(), 103);

    // A refill asked for during a fill is done once after it; a build is refused with a word.
    w->kreirajTAB();
    const int before = w->fillCount();
    f.prompter.answer(ui::vbOK);
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(w->filling());
        EXPECT_FALSE(w->DATA2->isEnabled());
        w->polni_tab();
        w->polni_tab();
        w->Command1->click();
    });
    w->polni_tab();
    EXPECT_EQ(w->fillCount(), before + 2);
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_EQ(f.prompter.calls()[0].text.contains("Tabela se še polni"), true);
    EXPECT_FALSE(w->filling());

    // Closing during a fill: refused (the entries saved all the same), the fill stops at its
    // next record and the window closes once the fill has returned.
    w->prviPrikaz = false;
    w->show();
    bool refused = false;
    QTimer::singleShot(0, w.get(), [&] {
        w->close();
        refused = w->isVisible();
    });
    w->polni_tab();
    EXPECT_TRUE(refused);
    EXPECT_EQ(g->Rows(), 2); // stopped at its first record
    EXPECT_FALSE(w->filling());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QFile::exists(f.windir.file("ZE_FORME.INI")));
}

TEST(RukObolWindow, ClosedDuringAFillOfADeletingWindow)
{
    // The window as the main window opens it: deleted once closed.
    RukFirm f;
    QStringList rows;
    for (int k = 0; k < 2000; ++k)
        rows << QStringLiteral("(1,'P','%1','1')").arg(10000 + k);
    f.periodTable("Obol_01012024_31032024", rows.join(','));
    QPointer<obol::RukObol> w = new obol::RukObol;
    w->setSleep([](int) {});
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Option3->setChecked(true);
    // Closed while the statement is being opened, with the first activation pending too.
    w->show();
    QTimer::singleShot(0, w, [&] { w->close(); });
    w->Option3_Click();
    EXPECT_FALSE(w.isNull());
    for (int i = 0; i < 100 && w; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(w.isNull());

    // Closed during a fill.
    w = new obol::RukObol;
    w->setSleep([](int) {});
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->prviPrikaz = false;
    w->show();
    w->kreirajTAB();
    QTimer::singleShot(0, w, [&] { w->close(); });
    w->polni_tab();
    EXPECT_FALSE(w.isNull());
    for (int i = 0; i < 100 && w; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(w.isNull());
}

TEST(RukObolWindow, DrillDownOfACell)
{
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100'), (3,'S','201','2001')");
    std::vector<obol::DrillDownRequest> asked;
    obol::setDrillDownHandler([&asked](const obol::DrillDownRequest &r) { asked.push_back(r); });
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Option1->setChecked(true);
    w->Option1_Click();
    auto *g = w->Gridpod;
    const struct {
        int row, col;
        const char *vsp, *strm;
    } cases[] = {{1, 2, "101", "1100"}, {1, 4, "101", ""}, {4, 3, "", "2001"}};
    for (const auto &c : cases) {
        g->setRow(c.row);
        g->setCol(c.col);
        w->gridpod_SelChange(); // the list follows the column
        w->Gridpod_DblClick();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().TVSP, c.vsp);
        EXPECT_EQ(asked.back().Tstrm, c.strm) << c.row << "," << c.col;
        EXPECT_EQ(g->Col(), c.col); // the list followed without moving the grid back
        EXPECT_TRUE(asked.back().periodWindow);
        EXPECT_EQ(asked.back().datumdo, "31.03.2024");
    }
    obol::setDrillDownHandler({});
}

TEST(RukObolWindow, RealizationReportOfThePeriodLastOpened)
{
    RukFirm f;
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    f.prompter.answer(ui::vbOK);
    w->mnurealizacija_Click();
    // The load's period (1 January to the end of March) was never built.
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_EQ(f.prompter.calls()[0].text, "Tabela:Obol_01012024_31032024 še ni kreirana");

    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    f.prompter.answerNo();
    w->Command1_Click();
    setPeriod(*w, "01.02.2024", "29.02.2024"); // shown, not applied
    report::resetHandover();
    w->mnurealizacija_Click();
    const auto &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "POR_realizacija");
    ASSERT_EQ(h.reportParams.size(), 8u);
    EXPECT_EQ(h.reportParams[0].toString(), " Obdobje od 01.01.2024 do 31.03.2024");
    EXPECT_EQ(h.reportParams[1].toString(), "& Obol_01012024_31032024");
    EXPECT_EQ(h.reportParams[2].toString(), "");
    EXPECT_TRUE(h.reportParams[6].toString().startsWith("& OBOLVSP")); // the kinds left out
    EXPECT_EQ(h.reportParams[7].toString(), "& "); // every cost centre: no user's condition
    EXPECT_FALSE(h.Vsaknasvojostran);
    report::frmOTISK::instance()->close();

    // A period typed the wrong way round is refused on leaving the end date: the report stays
    // with the statement shown.
    setPeriod(*w, "31.03.2024", "01.02.2024");
    f.prompter.answer(ui::vbOK);
    w->datumdo_LostFocus();
    report::resetHandover();
    w->mnurealizacija_Click();
    ASSERT_EQ(report::handover().reportParams.size(), 8u);
    EXPECT_EQ(report::handover().reportParams[0].toString(), " Obdobje od 01.01.2024 do 31.03.2024");
    EXPECT_EQ(report::handover().reportParams[1].toString(), "& Obol_01012024_31032024");
    report::frmOTISK::instance()->close();
    report::resetHandover();
}

TEST(RukObolWindow, ResizeRules)
{
    const struct {
        int W, H;
        obol::PeriodLayout expected;
    } cases[] = {{5000, 3000, {true, true, 1750, 1405, 1405 - 2200 + 120, 545, 900}},
                 {3900, 2000, {false, false, 0, 0, 0, 0, 0}},
                 {4001, 2300, {true, true, 751, 406, 406 - 2200 + 120, 0, 200}}};
    for (const auto &c : cases) {
        const auto l = obol::periodLayout(c.W, c.H, 2200);
        EXPECT_EQ(l.horizontal, c.expected.horizontal);
        EXPECT_EQ(l.vertical, c.expected.vertical);
        EXPECT_EQ(l.listLeft, c.expected.listLeft);
        EXPECT_EQ(l.gridWidth, c.expected.gridWidth);
        EXPECT_EQ(l.dataLeft, c.expected.dataLeft);
        EXPECT_EQ(l.listHeight, c.expected.listHeight);
        EXPECT_EQ(l.gridHeight, c.expected.gridHeight);
    }
}

TEST(RukObolWindow, RegisteredForTheMainWindow)
{
    obol::registerWindows();
    EXPECT_TRUE(shell::WindowRegistry::instance().has("RukObol"));
}

TEST(RukObolWindow, CheckBoxesSwitchBetweenTheGridsAndTheListDrivesTheComparison)
{
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100'), (3,'S','201','2001')");
    f.periodTable("Obol_01012023_31032023", "(4,'P','101','1100'), (6,'S','201','2001')");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Option1->setChecked(true);
    w->Option1_Click();
    auto *g = w->Gridpod;
    ASSERT_EQ(g->TextMatrix(0, 4), "SKUPAJ");

    // "Primerjava" without its dates: only the focus moves, nothing is filled.
    const int fills = w->fillCount();
    w->show();
    w->Check3->click();
    EXPECT_TRUE(w->Check3->isChecked());
    EXPECT_EQ(w->fillCount(), fills);
    w->datumodP->setMaskedText("01.01.2023");
    w->datumdop->setMaskedText("31.03.2023");
    w->Check3->click(); // unticked: the plain grid again
    EXPECT_EQ(g->TextMatrix(0, 4), "SKUPAJ");
    w->Check3->click();
    EXPECT_EQ(g->Cols(), 5);
    EXPECT_EQ(g->TextMatrix(1, 2), "5,00");
    EXPECT_EQ(g->TextMatrix(1, 3), "4,00");
    EXPECT_EQ(g->TextMatrix(1, 4), "125,00");

    // Another cost centre of the list: its comparison.
    w->DATA2->Recordset()->MoveNext();
    w->tdbgrids2_RowColChange();
    EXPECT_EQ(g->TextMatrix(1, 0), "201");
    EXPECT_EQ(g->TextMatrix(1, 3), "6,00");

    // "Plan" added fills from the rows open; taken away while "Primerjava" stays, the grid
    // keeps its columns; both away give the plain grid.
    w->ChKPLAN->click();
    EXPECT_EQ(g->Cols(), 7);
    w->ChKPLAN->click();
    EXPECT_EQ(g->Cols(), 7);
    w->Check3->click();
    EXPECT_EQ(g->TextMatrix(0, 4), "SKUPAJ");
    w->close();
}

TEST(RukObolWindow, LeavingTheEndDateOpensAChangedPeriodAtOnce)
{
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    f.periodTable("Obol_01012024_29022024", "(2,'P','101','1100')");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    f.prompter.answerNo();
    w->Command1_Click();
    w->zadnjiOd = w->datumod->Text();
    w->zadnjiDo = w->datumdo->Text();
    const int fills = w->fillCount();
    w->datumdo_LostFocus(); // unchanged
    EXPECT_EQ(w->fillCount(), fills);
    w->datumdo->setMaskedText("29.02.2024");
    w->datumdo_LostFocus();
    EXPECT_EQ(w->fillCount(), fills + 1);
    EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "2,00");
    EXPECT_EQ(w->zadnjiDo, "29.02.2024");
    EXPECT_EQ(w->obdobjeDo(), d(29, 2, 2024));
}

TEST(RukObolWindow, AConditionOnAnotherColumnOfTheCodeListLimitsTheActiveCentres)
{
    // The statement's rows hold only the code: the condition on the code list (a column the
    // statement has not) limits them by the codes it admits, with no error.
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100'), (7,'P','101','2001')");
    f.sql("TOLSIF.MDB", "UPDATE NALOGI SET status='A'; UPDATE NALOGI SET status='Z' WHERE nalog='2001'");
    core::user().costCondition = "status<>'Z'"; // a column of the code list only
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    w->Option3->setChecked(true);
    w->Option3_Click();
    EXPECT_TRUE(f.prompter.calls().empty()) << f.prompter.calls().front().text.toStdString();
    // The one-character level of the active centres: 1 (of 1100), not 2 (of 2001, excluded).
    ASSERT_EQ(w->state().Rsnalogi->RecordCount(), 1);
    EXPECT_EQ(w->state().Rsnalogi->Fields("Nalog").Value().toString(), "1");
    EXPECT_EQ(w->Gridpod->TextMatrix(0, 2), "1");

    // Without "Samo aktivni" the condition goes to the code list, the same centres.
    w->Chaktivni->setChecked(false);
    w->Option3_Click();
    EXPECT_EQ(w->state().Rsnalogi->RecordCount(), 1);
}

TEST(RukObolWindow, DoubleClickRestoresEveryEntryAndRunsTheChangedOptions)
{
    RukFirm f;
    f.periodTable("Obol_01012023_31122023", "(5,'P','101','1100')");
    {
        auto w = f.open();
        setPeriod(*w, "01.01.2023", "31.12.2023");
        w->Option1->setChecked(true);
        w->close(); // saves the entries
    }
    vb::setClockForTesting(QDateTime(QDate(2024, 4, 16), QTime(10, 0))); // a day later
    auto w = f.open();
    EXPECT_EQ(w->datumod->Text(), "01.01.2024"); // yesterday's entries are not restored by the load
    w->Form_DblClick();
    EXPECT_EQ(w->datumod->Text(), "01.01.2023");
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_EQ(w->Gridpod->TextMatrix(0, 2), "1100"); // the analytic level was opened and shown
}

// A date typed after the statement was shown, or one the window refused, is not what the window
// opens with next time: it opens with the period of the statement it showed, or without one
// shown, with its own proposal.
TEST(RukObolWindow, TheFormMemoryKeepsThePeriodOfTheStatementShown)
{
    const struct {
        bool shown;
        const char *typedOd, *typedDo;
        const char *nextOd, *nextDo;
    } cases[] = {
        {true, "31.02.2026", "31.03.2024", "01.01.2024", "29.02.2024"},
        {true, "01.02.2024", "31.03.2024", "01.01.2024", "29.02.2024"},
        {false, "31.02.2026", "31.03.2024", "01.01.2024", "31.03.2024"},
        {false, "12.  .2024", "  .  .    ", "01.01.2024", "31.03.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typedOd) + (c.shown ? " shown" : ""));
        RukFirm f;
        f.periodTable("Obol_01012024_29022024", "(5,'P','101','1100')");
        {
            auto w = f.open();
            if (c.shown) {
                setPeriod(*w, "01.01.2024", "29.02.2024");
                f.prompter.answerNo();
                w->Command1_Click();
            }
            setPeriod(*w, c.typedOd, c.typedDo);
            w->close();
        }
        auto w = f.open();
        EXPECT_EQ(w->datumod->Text(), c.nextOd);
        EXPECT_EQ(w->datumdo->Text(), c.nextDo);
    }
}

// ---- other users during a rebuild ---------------------------------------------------------------

namespace {

// Another user reading the period table over and over until the file "stop" appears in the
// folder; a missing table fails it (a table locked for a moment is waited for again).
TEST(RukObolReader, DISABLED_ReadsThePeriodTableUntilStopped)
{
    const QString folder = qEnvironmentVariable("ZEV_TEST_OBOL_DIR");
    const QString table = qEnvironmentVariable("ZEV_TEST_OBOL_TABLE");
    auto cn = db::Connection::create();
    cn->Open(jet(QDir(folder).filePath("ZEV.MDB")));
    bool announced = false;
    long reads = 0;
    while (!QFile::exists(QDir(folder).filePath("stop"))) {
        try {
            cn->ExecuteRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
            ++reads;
        } catch (const vb::Error &e) {
            ASSERT_NE(e.number(), db::dberr::UnknownTable) << e.description().toStdString();
            ASSERT_EQ(e.number(), db::dberr::Locked) << e.description().toStdString();
        }
        if (!announced) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
    }
    std::printf("reads:%ld\n", reads);
    cn->Close();
}

} // namespace

TEST(RukObolWindow, AnotherUserReadingThePeriodDuringItsRebuildNeverMissesTheTable)
{
    RukFirm f;
    core::user().userLevel = "01";
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    for (int i = 0; i < 300; ++i)
        f.posting("2024-02-10", "7600", "1100", 0, 1 + i);
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEV_TEST_OBOL_DIR"), f.dir.path());
    env.insert(QStringLiteral("ZEV_TEST_OBOL_TABLE"), QStringLiteral("Obol_01012024_31032024"));
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RukObolReader.DISABLED_ReadsThePeriodTableUntilStopped"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray out;
    while (!out.contains("ready") && reader.state() != QProcess::NotRunning && reader.waitForReadyRead(30000))
        out += reader.readAll();
    ASSERT_TRUE(out.contains("ready")) << out.toStdString();

    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    f.prompter.answerYes();
    w->Command1_Click();
    EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "45.150,00");

    f.dir.write(QStringLiteral("stop"), "");
    if (reader.state() != QProcess::NotRunning) {
        ASSERT_TRUE(reader.waitForFinished(60000));
    }
    out += reader.readAll();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(RukObolWindow, APeriodAnotherUserIsBuildingIsRefusedWithAMessage)
{
    RukFirm f;
    core::user().userLevel = "01";
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    f.posting("2024-02-10", "7600", "1100", 0, 30);
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    {
        // The other user's build holds the period (a lock file every process sees).
        obol::PeriodBuildLock other(QStringLiteral("Obol_01012024_31032024"));
        ASSERT_TRUE(other.acquired());
        obol::PeriodBuildLock second(QStringLiteral("Obol_01012024_31032024"));
        EXPECT_FALSE(second.acquired());
        f.prompter.answerYes();
        f.prompter.answer(ui::vbOK);
        w->Command1_Click();
        ASSERT_EQ(f.prompter.calls().size(), 2u);
        EXPECT_EQ(f.prompter.last().text,
                  "Podatke za obdobje 01.01.2024 - 31.03.2024 pravkar kreira drug uporabnik. Ko bo končal, ponovite zahtevo.");
        // The old table stays as it was.
        EXPECT_EQ(f.rows("SELECT ZNESEK FROM Obol_01012024_31032024"), QStringList{"5"});
        EXPECT_FALSE(w->state().obolOdprt);
    }
    // Once the other user is done, the same request rebuilds it.
    f.prompter.answerYes();
    w->Command1_Click();
    EXPECT_EQ(w->Gridpod->TextMatrix(1, 2), "30,00");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A plan written by another program whose amounts cannot all be added. "Plan" reads only the plan
// of the cost centre or group shown and of the kinds its statement shows, and checks the sums of
// those rows alone: amounts of other cost centres and kinds leave the comparison shown and
// printed; amounts of the rows shown that cannot be added are named by their column and rows in a
// plain box, no statement cut short is shown (no row of figures is left in the grid), and
// "Tiskaj" refuses it again by the same words.
TEST(RukObolWindow, APlanIsCheckedByTheRowsTheComparisonShowsAndPrintsAlike)
{
    const QString refusal =
        "Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice 101/1100, 101/1200).";
    const struct {
        const char *plan;
        bool shown;
    } cases[] = {
        // Past the range only with the group of "2" and with kinds the statement of "1" does not show.
        {"('1100','101',36500), ('2100','101',900000000000000), ('2200','101',900000000000000), "
         "('1100','555',900000000000000), ('1200','556',900000000000000)",
         true},
        // Past the range in the rows shown: kind 101 of the group of "1".
        {"('1100','101',900000000000000), ('1200','101',900000000000000), ('1300','101',-5)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan);
        RukFirm f;
        f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100'), (3,'P','101','1200')");
        f.sql("ZEV.MDB", QStringLiteral("INSERT INTO plan (Strm, vsp, znesek) VALUES ") + QString::fromLatin1(c.plan));
        QStringList printed;
        obol::setPrintEntryHook([&printed](QWidget *, const QString &entry) { printed << entry; });
        auto w = f.open();
        setPeriod(*w, "01.01.2024", "31.03.2024");
        w->Option3->setChecked(true);
        w->Option3_Click();
        w->zadnjiOd = w->datumod->Text();
        w->zadnjiDo = w->datumdo->Text();
        w->show();
        QCoreApplication::processEvents(); // the level's own refill
        f.prompter.clear();
        if (!c.shown)
            f.prompter.answer(ui::vbOK);
        w->ChKPLAN->click();
        auto *g = w->Gridpod;
        if (c.shown) {
            EXPECT_TRUE(f.prompter.calls().empty()) << f.prompter.texts().join(" | ").toStdString();
            ASSERT_GT(g->Rows(), g->FixedRows());
            EXPECT_EQ(g->TextMatrix(g->FixedRows(), 0), "101");
            EXPECT_EQ(g->TextMatrix(0, g->Cols() - 2), "Plan");
            EXPECT_EQ(g->TextMatrix(g->FixedRows(), g->Cols() - 2), "9.100,00");
        } else {
            ASSERT_EQ(f.prompter.calls().size(), 1u) << f.prompter.texts().join(" | ").toStdString();
            EXPECT_EQ(f.prompter.last().text, refusal);
            EXPECT_EQ(f.prompter.last().title, "Napaka");
            for (int r = g->FixedRows(); r < g->Rows(); ++r)
                for (int col = 0; col < g->Cols(); ++col)
                    EXPECT_EQ(g->TextMatrix(r, col), "") << r << "," << col;
        }
        f.prompter.clear();
        if (!c.shown)
            f.prompter.answer(ui::vbOK);
        w->menutiskaj->trigger();
        if (c.shown) {
            EXPECT_TRUE(f.prompter.calls().empty()) << f.prompter.texts().join(" | ").toStdString();
            EXPECT_EQ(printed, QStringList{"menutiskaj"});
        } else {
            ASSERT_EQ(f.prompter.calls().size(), 1u) << f.prompter.texts().join(" | ").toStdString();
            EXPECT_EQ(f.prompter.last().text, refusal);
            EXPECT_TRUE(printed.isEmpty());
        }
        w->close();
        obol::setPrintEntryHook({});
    }
}

namespace {

// Types `text` key by key over the whole text of the box, as a user does after a click into it.
void typeOver(grid::MaskedDateBox *box, const QString &text)
{
    box->setFocus();
    box->setSelStart(0);
    box->setSelLength(static_cast<int>(box->Text().size()));
    for (const QChar ch : text)
        QTest::keyClicks(box, QString(ch));
}

} // namespace

TEST(RukObolWindow, AStartDateWithAShortYearBuildsNothingForOtherDays)
{
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    const QStringList tables = f.obolTables();
    const int fills = w->fillCount();
    typeOver(w->datumod, "12.02.202");
    f.prompter.answer(ui::vbOK);
    w->Command1->click();
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_TRUE(f.prompter.calls()[0].text.contains(w->datumod->fieldName())) << f.prompter.calls()[0].text.toStdString();
    EXPECT_EQ(w->fillCount(), fills);
    EXPECT_FALSE(w->state().obolOdprt);
    EXPECT_NE(w->obdobjeOd(), d(1, 1, 1950));
    EXPECT_EQ(f.obolTables(), tables);
}

TEST(RukObolWindow, AnEndDateTypedWithoutItsDayBuildsNothingForOtherDays)
{
    RukFirm f;
    f.periodTable("Obol_01012024_31032024", "(5,'P','101','1100')");
    auto w = f.open();
    setPeriod(*w, "01.01.2024", "31.03.2024");
    const QStringList tables = f.obolTables();
    const int fills = w->fillCount();
    typeOver(w->datumdo, ".12.2024");
    // The day selected is emptied, not kept from the text typed over.
    EXPECT_EQ(w->datumdo->Text(), "  .12.2024");
    f.prompter.answer(ui::vbOK);
    w->Command1->click();
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_TRUE(f.prompter.calls()[0].text.contains(w->datumdo->fieldName())) << f.prompter.calls()[0].text.toStdString();
    EXPECT_EQ(w->fillCount(), fills);
    EXPECT_NE(w->obdobjeDo(), d(31, 12, 2024));
    EXPECT_EQ(f.obolTables(), tables);
}
