// The annual plan editor by its controls: the row checks, the fill of missing pairs over the
// whole lists, and the import of PLAN.XLS from the program folder with the plan compared before
// and after (a good workbook, a damaged, a missing and an empty one).
#include "editfixture.h"
#include "bigworkbook.h"

#include <QDir>

#include "oboledit/planimport.h"
#include "oboledit/sifplan.h"
#include "platform/grid/datacontrol.h"
#include "platform/office/opener.h"
#include "platform/office/damagedworkbook.h"
#include "platform/office/xlsfixture.h"
#include "platform/office/xlsreader.h"
#include "platform/vb/datetime.h"
#include "shell/progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <sys/stat.h>

using edittest::Editors;
using xlsfixture::Cell;

namespace {

struct Plan : Editors {
    std::unique_ptr<oboledit::sifPLAN> w;
    testsupport::TempDir home;
    testsupport::EnvGuard homeEnv{"ZEV_HOME", home.path()};
    QStringList opened;
    bool openerWorks = true;
    void SetUp() override
    {
        office::setFileOpener([this](const QString &p) {
            opened << p;
            return openerWorks;
        });
        // Three cost centres and four kinds.
        firm.sql("TOLSIF.MDB", "DELETE FROM NALOGI WHERE nalog IN ('12345','12346');");
        firm.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp NOT IN ('101','201','203','401');");
        firm.sql("ZEV.MDB", "INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES ('1100','201',1200,'Material','O'),"
                            " ('2001','101',5000,'Prodaja','P');");
        w = open<oboledit::sifPLAN>();
    }
    void TearDown() override { office::setFileOpener({}); }
    QStringList plan() const { return rows("SELECT Strm, vsp, znesek FROM plan ORDER BY Strm, vsp, znesek"); }
    // "Uvozi iz excela" on a plan that holds rows: the question to replace it comes first and is
    // answered yes.
    void importReplacing()
    {
        prompts.answer(ui::vbYes);
        w->mnuuvoz->trigger();
        ASSERT_FALSE(prompts.calls().empty());
        EXPECT_TRUE(prompts.calls()[0].text.endsWith("Zamenjam letni plan?")) << prompts.calls()[0].text.toStdString();
    }
};

TEST_F(Plan, OpensWithItsMenu)
{
    EXPECT_EQ(w->windowTitle(), "Letni plan stroškov/prihodkov");
    EXPECT_EQ(w->baseSql, "Select * from plan");
    EXPECT_EQ(w->rs->Sort(), "vsp");
    EXPECT_EQ(w->Tabela->Columns(2).Caption(), " Znesek");
    QStringList entries;
    for (QAction *a : w->mnu->actions())
        entries << a->objectName();
    EXPECT_EQ(entries, QStringList({"mnutiskaj", "mnuisci", "mnusort", "mnufilter", "mnustorno", "mnupolni", "mnuuvoz",
                                    "mnuvnos", "crta", "mnuzapri"}));
}

TEST_F(Plan, RowChecks)
{
    // Without a cost centre in the row or the combo, an amount is refused silently and the
    // cost-centre column becomes current.
    w->Novi();
    w->Strm->setEditText(""); // the move to the last row showed its cost centre
    w->Tabela->setCol(2);
    w->Tabela->Columns(2).setText("100");
    w->Tabela->setCol(3);
    QApplication::processEvents();
    EXPECT_EQ(w->Tabela->Col(), 0);
    EXPECT_TRUE(prompts.calls().empty());
    w->Tabela->setDataChanged(false);

    // With a confirmed cost centre the new row has it at once; the kind brings its text and side.
    w->Strm->setEditText("1100");
    ASSERT_TRUE(w->Strm_Validate());
    EXPECT_FALSE(w->Tabela->Columns(0).Visible());
    w->Novi();
    EXPECT_TRUE(type(w->Tabela, 2, "300", 1));
    EXPECT_TRUE(type(w->Tabela, 1, "401", 2));
    EXPECT_FALSE(type(w->Tabela, 1, "999", 2));
    EXPECT_EQ(prompts.texts(), QStringList{"Vrsta stroška/prihodka ne obstaja!"});
    w->Tabela->setCurrentCellModified(false);
    EXPECT_TRUE(type(w->Tabela, 1, "401", 2));
    w->rs->MoveFirst();
    QApplication::processEvents();
    EXPECT_TRUE(rows("SELECT Strm, vsp, znesek, opis, PO FROM plan").contains("1100|401|300|Plače|O"))
        << rows("SELECT Strm, vsp, znesek, opis, PO FROM plan").join(" / ").toStdString();
}

TEST_F(Plan, FillAddsEveryMissingPairOnce)
{
    // A lookup left a filter on the kinds: the fill still walks them all.
    w->rsVspList->setFilter("vsp >= '4'");
    w->rsNalogiList->setFilter("nalog >= '9'");
    EXPECT_EQ(w->mnupolni_Click(), 10);
    QStringList p = plan();
    EXPECT_EQ(p.size(), 12);
    EXPECT_TRUE(p.contains("1|101|0"));
    EXPECT_TRUE(p.contains("1100|201|1200"));
    EXPECT_EQ(w->rs->RecordCount(), 12);
    EXPECT_EQ(w->mnupolni_Click(), 0);
    EXPECT_EQ(plan(), p);
}

TEST_F(Plan, ImportReplacesThePlanFromTheWorkbook)
{
    home.write("plan.xls",
               xlsfixture::workbook({
                   {"Prihodki",
                    {
                        {0, 0, Cell::Text, 0, "VS"},
                        {0, 1, Cell::Text, 0, "Opis"},
                        {0, 2, Cell::Integer, 1100, {}},
                        {0, 3, Cell::Text, 0, "2001"},
                        {0, 4, Cell::Integer, 110, {}}, // a 3-character cost centre: not read
                        {1, 0, Cell::Integer, 4100, {}},
                        {1, 2, Cell::Number, 1234.5, {}},
                        {1, 3, Cell::Text, 0, "1.234,50"},
                        {1, 4, Cell::Integer, 99, {}},
                        {2, 0, Cell::Integer, 410, {}}, // a 3-character kind: not read
                        {2, 2, Cell::Integer, 7, {}},
                        {3, 0, Cell::Integer, 41000, {}},
                        {3, 2, Cell::Integer, 7, {}},
                        {4, 0, Cell::Text, 0, "7600"},
                        {4, 2, Cell::Integer, 0, {}},
                        {4, 3, Cell::Integer, -5, {}},
                        {5, 0, Cell::Text, 0, "7600"},
                        {5, 2, Cell::Text, 0, "abc"},
                        {5, 3, Cell::Integer, 800, {}},
                    }},
                   {"Drugi", {{0, 0, Cell::Integer, 4100, {}}, {0, 2, Cell::Integer, 1100, {}}}},
               }));
    EXPECT_EQ(w->rs->RecordCount(), 2);
    // The import is confirmed, whether or not a spreadsheet program shows the workbook (never
    // with the word of an export, for the file it read).
    for (const bool desktopOpens : {true, false}) {
        SCOPED_TRACE(desktopOpens ? "the workbook opened" : "no spreadsheet program");
        openerWorks = desktopOpens;
        opened.clear();
        prompts.clear();
        importReplacing();
        ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
        EXPECT_EQ(prompts.last().title, "Uvoz plana");
        EXPECT_EQ(prompts.last().text,
                  QString::fromUtf8("Letni plan je uvožen iz datoteke %1: 4 postavke. Prejšnji plan je zamenjan.")
                      .arg(QDir::toNativeSeparators(home.file("plan.xls"))));
        // Sheet 2: A1 holds a kind, so row 1 is a data row and the cost centre is its own amount.
        EXPECT_EQ(plan(), QStringList({"1100|4100|1100", "1100|4100|1234,5", "2001|4100|1234,5", "2001|7600|800"}));
        EXPECT_EQ(w->rs->RecordCount(), 4);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().endsWith("plan.xls"));
    }
}

// One click beside "Napolni tabelo z novimi STRM" must not replace a plan by mistake: a plan
// that holds rows is replaced only when the user says so; an empty one is filled at once.
TEST_F(Plan, ImportAsksBeforeReplacingAPlanThatHoldsRows)
{
    home.write("PLAN.XLS", xlsfixture::workbook({{"Prihodki",
                                                  {{0, 0, Cell::Text, 0, "VS"},
                                                   {0, 2, Cell::Integer, 1100, {}},
                                                   {1, 0, Cell::Integer, 4100, {}},
                                                   {1, 2, Cell::Integer, 250, {}}}}}));
    const QStringList before = plan();
    prompts.answer(ui::vbNo);
    w->mnuuvoz->trigger();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.calls()[0].title, "Uvoz plana");
    EXPECT_EQ(prompts.calls()[0].text,
              QString::fromUtf8("Letni plan ima 2 postavki v skupnem znesku 6.200,00. Uvoz iz datoteke %1 ga v celoti "
                                "zamenja z njeno vsebino. Zamenjam letni plan?")
                  .arg(QDir::toNativeSeparators(home.file("PLAN.XLS"))));
    EXPECT_EQ(plan(), before);
    EXPECT_TRUE(opened.isEmpty());

    firm.sql("ZEV.MDB", "DELETE FROM plan;");
    prompts.clear();
    w->mnuuvoz->trigger();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.last().text, oboledit::planImportedMessage(home.file("PLAN.XLS"), 1));
    EXPECT_EQ(plan(), QStringList{"1100|4100|250"});
}

TEST(PlanImport, TheConfirmationCountsItemsAsSlovenianDoes)
{
    const struct {
        int rows;
        const char *items;
    } cases[] = {{1, "1 postavka"}, {2, "2 postavki"}, {3, "3 postavke"}, {4, "4 postavke"}, {5, "5 postavk"},
                 {11, "11 postavk"}, {101, "101 postavka"}, {102, "102 postavki"}, {104, "104 postavke"}, {0, "0 postavk"}};
    for (const auto &c : cases)
        EXPECT_TRUE(oboledit::planImportedMessage(QStringLiteral("/x/PLAN.XLS"), c.rows).contains(QString::fromUtf8(c.items)))
            << c.rows;
}

TEST_F(Plan, ABadWorkbookLeavesThePlan)
{
    const QStringList before = plan();
    const struct {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {nullptr, {}, "ne obstaja"},
        {"PLAN.XLS", QByteArray("to ni delovni zvezek").repeated(40), "ni veljaven Excelov delovni zvezek."},
        // A damaged workbook that makes the reading library fault.
        {"PLAN.XLS", xlsfixture::damagedWorkbook(), "ni veljaven Excelov delovni zvezek."},
        {"PLAN.XLS", xlsfixture::workbook({{"List1", {{0, 0, Cell::Text, 0, "Naslov"}, {1, 0, Cell::Integer, 123, {}}}}}),
         "ni nobene postavke plana"},
    };
    for (const auto &c : cases) {
        QFile::remove(home.file("PLAN.XLS"));
        if (c.name)
            home.write(QString::fromLatin1(c.name), c.bytes);
        prompts.clear();
        importReplacing();
        ASSERT_EQ(prompts.calls().size(), 2u) << c.says;
        EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.says))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.endsWith("Plan je ostal nespremenjen."));
        EXPECT_EQ(prompts.last().title, "Napaka");
        EXPECT_EQ(plan(), before);
        EXPECT_EQ(w->rs->RecordCount(), 2);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Plan, AnAmountBeyondTheCurrencyRangeNamesItsCellAndLeavesThePlan)
{
    // One kind (row 2) and two cost centres (C1, D1); the amount under test is in D2, a good
    // amount beside it in C2.
    auto book = [](const Cell &amount) {
        std::vector<Cell> cells{{0, 0, Cell::Text, 0, "VS"},     {0, 2, Cell::Integer, 1100, {}},
                                {0, 3, Cell::Text, 0, "2001"},   {1, 0, Cell::Integer, 4100, {}},
                                {1, 2, Cell::Integer, 250, {}}};
        if (amount.row >= 0)
            cells.push_back(amount);
        return xlsfixture::workbook({{"Prihodki", cells}});
    };
    const QStringList before = plan();
    const struct {
        Cell amount;
        const char *shown; // the value the refusal names; none: the cell is skipped
    } cases[] = {
        {{1, 3, Cell::Number, 1e20, {}}, "1E+20"},
        {{1, 3, Cell::Text, 0, "1E20"}, "1E20"},
        {{1, 3, Cell::Number, 922337203685478.0, {}}, "922337203685478"},
        {{1, 3, Cell::Text, 0, " 922337203685478 "}, "922337203685478"},
        // Not taken without a word: not above 0, no number, no value.
        {{1, 3, Cell::Number, -1e20, {}}, nullptr},
        {{1, 3, Cell::Text, 0, "-1E20"}, nullptr},
        {{1, 3, Cell::Integer, -5, {}}, nullptr},
        {{1, 3, Cell::Text, 0, "abc"}, nullptr},
        {{1, 3, Cell::Text, 0, "   "}, nullptr},
        {{-1, 0, Cell::Number, 0, {}}, nullptr},
        // The largest amount that fits is taken.
        {{1, 3, Cell::Number, 922337203685477.0, {}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount.kind == Cell::Text ? c.amount.text.toStdString() : std::to_string(c.amount.number));
        firm.sql("ZEV.MDB", "DELETE FROM plan; INSERT INTO plan (Strm, vsp, znesek) VALUES ('1100','201',1200),"
                            " ('2001','101',5000);");
        home.write("PLAN.XLS", book(c.amount));
        prompts.clear();
        importReplacing();
        if (c.shown) {
            ASSERT_EQ(prompts.calls().size(), 2u);
            const QString text = prompts.last().text;
            EXPECT_EQ(prompts.last().title, "Napaka");
            for (const char *part : {"PLAN.XLS", "»Prihodki«", "vrstica 2", "stolpec D", "prevelik"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
            EXPECT_FALSE(text.contains("Številka napake")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("Plan je ostal nespremenjen."));
            EXPECT_EQ(plan(), before);
        } else {
            // The one word is the import's confirmation.
            ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
            EXPECT_EQ(prompts.last().title, "Uvoz plana");
            QStringList expected{"1100|4100|250"};
            if (c.amount.number == 922337203685477.0)
                expected << "2001|4100|922337203685477";
            EXPECT_EQ(plan(), expected);
        }
    }

    // The workbook of the report: a valid PLAN.XLS with amounts past the range.
    QFile::remove(home.file("PLAN.XLS"));
    QFile::copy(testsupport::sourceDir() + "/tests/oboledit/fixtures/plan-amount-too-large.xls", home.file("PLAN.XLS"));
    firm.sql("ZEV.MDB", "DELETE FROM plan; INSERT INTO plan (Strm, vsp, znesek) VALUES ('1100','201',1200),"
                        " ('2001','101',5000);");
    prompts.clear();
    opened.clear();
    importReplacing();
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(prompts.last().text.contains("prevelik")) << prompts.last().text.toStdString();
    EXPECT_EQ(plan(), before);
    EXPECT_TRUE(opened.isEmpty());
}

// A workbook whose reading does not end (here a pipe nobody writes to): the wait shows the
// progress window, whose "Prekini" stops it; a reading past the child's memory is refused as a
// workbook too large. The plan stays.
TEST_F(Plan, TheWaitForAWorkbookIsShownAndCanBeStopped)
{
    const QStringList before = plan();
    ASSERT_EQ(mkfifo(QFile::encodeName(home.file("PLAN.XLS")).constData(), 0600), 0);
    bool sawWindow = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto *st = shell::Frmstatus::current(); st && st->isVisible()) {
            sawWindow = true;
            EXPECT_EQ(st->windowTitle(), "Uvoz plana");
            EXPECT_EQ(st->Label1->text(), "Branje datoteke PLAN.XLS");
            QTest::mouseClick(st->Command1, Qt::LeftButton);
        }
    });
    clicker.start(100);
    importReplacing();
    clicker.stop();
    EXPECT_TRUE(sawWindow);
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Branje datoteke %1 je prekinjeno.\r\nPlan je ostal nespremenjen.").arg(home.file("PLAN.XLS")));
    EXPECT_EQ(plan(), before);
    EXPECT_FALSE(shell::Frmstatus::current() && shell::Frmstatus::current()->isVisible());

    const office::XlsLimits kept = office::XlsReader::limits();
    office::XlsLimits small = kept;
    small.residentBytes = 1 << 20;
    office::XlsReader::setLimits(small);
    prompts.clear();
    importReplacing();
    office::XlsReader::setLimits(kept);
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Excelov delovni zvezek %1 je prevelik: branje je zahtevalo več kot 1 MB"
                                                     " pomnilnika.\r\nPlan je ostal nespremenjen.")
                                       .arg(home.file("PLAN.XLS")));
    EXPECT_EQ(plan(), before);
    EXPECT_FALSE(shell::Frmstatus::current() && shell::Frmstatus::current()->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

// A plan whose last kind, cost centre and amount stand at the far edges of the format (column IV,
// row 65536), beside an ordinary one: both are imported, within the reading's bound.
TEST_F(Plan, APlanReachingTheLastCellOfTheFormatIsImported)
{
    home.write("PLAN.XLS", xlsfixture::workbook({{"Plan", {
                                                              {0, 2, Cell::Integer, 1100, {}},
                                                              {0, 255, Cell::Integer, 2001, {}},
                                                              {1, 0, Cell::Integer, 4100, {}},
                                                              {1, 2, Cell::Integer, 250, {}},
                                                              {65535, 0, Cell::Integer, 7600, {}},
                                                              {65535, 255, Cell::Number, 1234.5, {}},
                                                          }}}));
    importReplacing();
    // The one word is the import's confirmation.
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.last().title, "Uvoz plana");
    EXPECT_EQ(plan(), QStringList({"1100|4100|250", "2001|7600|1234,5"}));
}

// A workbook of many amounts in two sheets is written to the plan as it is read, through the
// menu: the rows of the table are the workbook's cells, and the progress window counts the rows
// written while the import goes on.
TEST_F(Plan, AWorkbookOfManyAmountsIsWrittenAsItIsRead)
{
    const std::vector<bigworkbook::SheetSize> sizes{{300}, {100, 40}};
    home.write("PLAN.XLS", bigworkbook::workbook(sizes));
    QString counted;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *st = shell::Frmstatus::current(); st && st->isVisible() && !st->Label2->text().isEmpty())
            counted = st->Label2->text();
    });
    watcher.start(20);
    importReplacing();
    watcher.stop();
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.last().text, oboledit::planImportedMessage(home.file("PLAN.XLS"), 300 * 254 + 100 * 40));
    QStringList p = plan();
    p.sort();
    EXPECT_EQ(p, bigworkbook::planOf(sizes));
    EXPECT_EQ(w->rs->RecordCount(), 300 * 254 + 100 * 40);
    if (!counted.isEmpty()) { // a fast machine may finish between two looks
        EXPECT_TRUE(counted.startsWith("Zapisanih postavk: ")) << counted.toStdString();
    }
}

// "Prekini" while the rows are being written: the rows written so far are taken back, the old
// plan stays, and the message says so.
TEST_F(Plan, PrekiniWhileTheRowsAreWrittenLeavesTheOldPlan)
{
    const QStringList before = plan();
    home.write("PLAN.XLS", bigworkbook::workbook({{1000}}));
    bool clicked = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto *st = shell::Frmstatus::current();
        if (!clicked && st && st->isVisible() && st->Label2->text().startsWith("Zapisanih postavk: ")) {
            clicked = true;
            QTest::mouseClick(st->Command1, Qt::LeftButton);
        }
    });
    clicker.start(20);
    importReplacing();
    clicker.stop();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Branje datoteke %1 je prekinjeno.\r\nPlan je ostal nespremenjen.").arg(home.file("PLAN.XLS")));
    EXPECT_EQ(plan(), before);
    EXPECT_EQ(w->rs->RecordCount(), before.size());
    EXPECT_FALSE(shell::Frmstatus::current() && shell::Frmstatus::current()->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

// Workbooks past the import's bounds are refused by words and the plan stays: one with more
// amounts than the plan can have, as damaged (the bound lowered here, as no test writes 16
// million rows), and one whose cells, out of the order of rows, are more than a sheet held whole
// may have (2,100 rows by 254 cost centres).
TEST_F(Plan, WorkbooksPastTheImportsBoundsAreRefused)
{
    EXPECT_EQ(oboledit::maxPlanRows(), 65536LL * 254);
    const long long kept = oboledit::maxPlanRows();
    const struct {
        std::vector<bigworkbook::SheetSize> sizes;
        bool reversed;
        long long maxRows;
        const char *message;
    } cases[] = {
        {{{3}, {3}}, false, 1000,
         "Datoteka %1 je poškodovana: v njej je več zneskov plana, kot jih plan lahko ima (največ 1000)."},
        {{{2100}}, true, kept,
         "Datoteka %1, list »List1«: celice lista niso zapisane po vrsticah in jih je preveč, da bi jih bilo mogoče "
         "uvoziti."},
    };
    const QStringList before = plan();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        prompts.clear();
        home.write("PLAN.XLS", bigworkbook::workbook(c.sizes, c.reversed));
        oboledit::setMaxPlanRows(c.maxRows);
        importReplacing();
        oboledit::setMaxPlanRows(kept);
        ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.message).arg(home.file("PLAN.XLS")) +
                                           QStringLiteral("\r\nPlan je ostal nespremenjen."));
        EXPECT_EQ(plan(), before);
    }
}

// Cells that do not come in the order of rows (each sheet written from its last row up, its
// cost centres last) give the same plan: the workbook is read again holding each sheet.
TEST_F(Plan, CellsOutOfTheOrderOfRowsGiveTheSamePlan)
{
    const std::vector<bigworkbook::SheetSize> sizes{{40}, {20, 10}};
    home.write("PLAN.XLS", bigworkbook::workbook(sizes, true));
    importReplacing();
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(prompts.last().title, "Uvoz plana");
    QStringList p = plan();
    p.sort();
    EXPECT_EQ(p, bigworkbook::planOf(sizes));
}

TEST_F(Plan, ARefusedRowRollsTheReplacementBack)
{
    firm.sql("ZEV.MDB", "CREATE TRIGGER refuse BEFORE INSERT ON plan WHEN NEW.vsp='7600'"
                        " BEGIN SELECT RAISE(ABORT,'zavrnjeno'); END;");
    const QStringList before = plan();
    EXPECT_THROW(oboledit::replacePlan(core::connections().cnZev,
                                       {{"1100", "4100", vb::Currency::fromDouble(1)}, {"1100", "7600", {}}}, false),
                 vb::Error);
    EXPECT_EQ(plan(), before);
}

TEST_F(Plan, Screenshot)
{
    w->mnupolni_Click();
    w->resize(700, 500);
    EXPECT_TRUE(w->grab().save(edittest::shot("sifPLAN")));
}

} // namespace
