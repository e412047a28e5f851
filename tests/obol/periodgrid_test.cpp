// The period window's statement grid and comparison grid, cell by cell on small fixtures, and
// what is read back from them (selection sums, print recordsets).
#include "obolfixture.h"

#include "obol/comparisongrid.h"
#include "obol/levels.h"
#include "obol/periodgrid.h"
#include "obol/statementexport.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/convert.h"

#include <gtest/gtest.h>

using namespace oboltest;
using obol::Level;

namespace {

using Row = StatementRow; // SPO, SKONTO, nalog, ZNESEK

// The grid as row texts "c0|c1|..."; a separator row (10 twips high) begins with "~".
QStringList rowsOf(const grid::FlexGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        out << (g.RowHeight(r) == 10 ? QStringLiteral("~") : QString()) + cells.join(QLatin1Char('|'));
    }
    return out;
}

// Internal kinds begin with "INTER" in capitals; "+" and "-" mark the added value, "1+" nothing.
const char *kKinds = "('101','Prodaja','P','1','+'), ('102','INTERNI prihodki','P','1',NULL),"
                     " ('103','Najemnine','P','1','-'), ('201','Material','O','1','-'),"
                     " ('202','Inter storitve','O','1','1+'), ('204','INTERNI stroški','O','1',NULL)";

struct PeriodFirm : Firm {
    PeriodFirm()
    {
        sql("GK.MDB", QStringLiteral("DELETE FROM OBOLVSP; INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES ")
                          + QString::fromUtf8(kKinds));
        openKinds(obol::Mode::Cumulative);
    }
    obol::PeriodStatementInput input(std::shared_ptr<db::Recordset> rsObol, std::shared_ptr<db::Recordset> nalogi)
    {
        obol::PeriodStatementInput in;
        in.rsObol = std::move(rsObol);
        in.nalogi = std::move(nalogi);
        in.rsVsp = state.rsVsp;
        in.unitTwips = 100;
        in.sigma = obol::sigmaPicture();
        return in;
    }
    grid::FlexGrid g;
};

} // namespace

TEST(ObolPeriodGrid, StatementCellByCell)
{
    const struct {
        const char *name;
        std::vector<Row> rows;
        QStringList codes;
        QStringList expected;
    } cases[] = {
        {"revenue and expense",
         {{"P", "101", "1", 100}, {"P", "101", "2", 50}, {"P", "101", "9", 999}, {"P", "102", "1", 10},
          {"P", "102", "2", -10}, {"S", "201", "1", 30}, {"S", "201", "2", 20}, {"S", "202", "2", 5},
          {"S", "204", "1", 3}, {"S", "X9", "1", 7}, {"S", "X9", "2", -7}},
         {"1", "2", "3"},
         {"Vs|Opis|1|2|3|SKUPAJ",
          "101|Prodaja|100,00|50,00||150,00 ",
          "102|INTERNI prihodki|10,00|-10,00||0,00 ", // an earlier zero total is written
          "~|||||",
          "|PRIHODKI BREZ INTERNIH PRIHODKOV|100,00|50,00|0,00|150,00 ",
          "~|||||",
          "|PRIHODKI SKUPAJ|110,00|40,00|0,00|150,00 ",
          "~|||||0,00 ", // the separator gets the total of the row before the next kind
          "201|Material|30,00|20,00||50,00 ",
          "202|Inter storitve||5,00||5,00 ",
          "204|INTERNI stroški|3,00|||3,00 ",
          "X9|?|7,00|-7,00||", // the last kind's zero total stays empty
          "~|||||",
          "|ODHODKI BREZ INTERNIH ODHODKOV|37,00|18,00|0,00|55,00 ",
          "~|||||",
          "|ODHODKI SKUPAJ|40,00|18,00|0,00|58,00 ",
          "~|||||",
          "|DOBIČEK|70,00|22,00|0,00|92,00 ",
          "~|||||",
          "|DODANA VREDNOST|70,00|30,00||100,00 ",
          "~|||||",
          "|||||"}},
        {"revenue only",
         {{"P", "101", "1", 10}, {"P", "103", "1", 40}},
         {"1"},
         {"Vs|Opis|1|SKUPAJ", "101|Prodaja|10,00|10,00 ", "103|Najemnine|40,00|40,00 ", "~|||",
          "|ODHODKI BREZ INTERNIH ODHODKOV|0,00|0,00 ", "~|||", "|ODHODKI SKUPAJ|0,00|0,00 ", "~|||",
          "|DOBIČEK|50,00|50,00 ", "~|||",
          "|DODANA VREDNOST|-30,00|", // a total of 0 or below is not written
          "~|||", "|||"}},
        {"expense only",
         {{"S", "201", "1", 30}, {"S", "201", "2", 0}},
         {"1", "2"},
         {"Vs|Opis|1|2|SKUPAJ", "201|Material|30,00|0,00|30,00 ", "~||||",
          "|ODHODKI BREZ INTERNIH ODHODKOV|30,00|0,00|30,00 ", "~||||", "|ODHODKI SKUPAJ|30,00|0,00|30,00 ",
          "~||||", "|DOBIČEK|-30,00|0,00|-30,00 ", "~||||", "|DODANA VREDNOST|-30,00||", "~||||", "||||"}},
        {"no statement rows", {}, {"1"}, {"||", "||"}},
        {"empty list", {{"P", "101", "1", 10}}, {}, {"Vs|Opis|", "||"}},
    };
    for (const auto &c : cases) {
        PeriodFirm f;
        const auto end = obol::polniTabPeriod(f.g, f.input(statementRows(c.rows), centreList(c.codes)));
        EXPECT_NE(end, obol::FillEnd::Stopped);
        EXPECT_EQ(rowsOf(f.g), c.expected) << c.name;
    }
}

TEST(ObolPeriodGrid, StatementLayoutAndClosedInputs)
{
    PeriodFirm f;
    auto in = f.input(statementRows({{"P", "101", "1", 10}, {"S", "201", "2", 3}}), centreList({"1", "2"}));
    in.stalenOpis = false;
    obol::polniTabPeriod(f.g, in);
    EXPECT_EQ(f.g.FixedCols(), 1);
    EXPECT_EQ(f.g.FixedRows(), 1);
    EXPECT_EQ(f.g.ColWidth(0), 400);
    EXPECT_EQ(f.g.ColWidth(1), 2400);
    EXPECT_EQ(f.g.ColWidth(2), 1000);
    EXPECT_EQ(f.g.ColWidth(4), 1000); // the totals fit the width of a cost centre's column
    EXPECT_EQ(f.g.Row(), 1);
    EXPECT_EQ(f.g.Col(), 2);
    EXPECT_TRUE(f.g.Redraw());
    // The list and the statement are back on their first rows.
    EXPECT_EQ(in.nalogi->AbsolutePosition(), 1);
    EXPECT_FALSE(in.rsObol->EOF());
    EXPECT_FALSE(f.g.cellPicture(3, 0).isNull()); // the summation sign of the summary rows

    // A statement that was never opened, or closed since, is an empty one.
    in.rsObol = nullptr;
    EXPECT_EQ(obol::polniTabPeriod(f.g, in), obol::FillEnd::Empty);
    EXPECT_EQ(f.g.Cols(), 3);
    auto closed = statementRows({{"P", "101", "1", 10}});
    closed->Close();
    in.rsObol = closed;
    EXPECT_EQ(obol::polniTabPeriod(f.g, in), obol::FillEnd::Empty);
    EXPECT_EQ(f.g.Rows(), 2);

    // A stop asked for ends the fill at the next record.
    int calls = 0;
    in.rsObol = statementRows({{"P", "101", "1", 10}, {"P", "103", "1", 5}, {"S", "201", "1", 3}});
    in.yieldStop = [&calls] { return ++calls == 2; };
    EXPECT_EQ(obol::polniTabPeriod(f.g, in), obol::FillEnd::Stopped);
    EXPECT_EQ(f.g.Rows(), 2);
}

namespace {

struct ComparisonFirm : PeriodFirm {
    ComparisonFirm()
    {
        sql("ZEV.MDB", "INSERT INTO plan (Strm, vsp, znesek) VALUES ('1','101',365), ('1','201',730),"
                       " ('1','204',NULL), ('1','300',100), ('2','201',50)");
        rsObol = statementRows({{"P", "101", "1", 500}, {"P", "101", "2", 77}, {"P", "102", "1", 40},
                            {"S", "201", "1", 200}, {"S", "204", "1", 10}});
        rsObolP = statementRows({{"P", "100", "1", 999}, {"P", "101", "1", 400}, {"P", "102", "1", 0},
                             {"S", "201", "1", -400}, {"S", "999", "1", 5}, {"S", "201", "2", 8}});
    }
    obol::PeriodComparisonInput input(const char *nalog, bool primerjava, bool plan)
    {
        obol::PeriodComparisonInput in;
        in.rsObol = rsObol;
        in.rsObolP = rsObolP;
        in.rsVsp = state.rsVsp;
        in.nalog = QString::fromLatin1(nalog);
        in.hasNalog = nalog != nullptr;
        in.primerjava = primerjava;
        in.plan = plan;
        in.level = Level::Analiticno;
        in.od = d(1, 1, 2024);
        in.dd = d(31, 12, 2024); // a leap year: 366/365 of the annual plan
        in.unitTwips = 100;
        if (plan)
            in.rsPlan = obol::openPlan();
        return in;
    }
    std::shared_ptr<db::Recordset> rsObol, rsObolP;
};

} // namespace

TEST(ObolPeriodGrid, ComparisonPlanAndIndexCellByCell)
{
    const struct {
        const char *name, *nalog;
        bool primerjava, plan;
        QStringList expected;
    } cases[] = {
        {"both", "1", true, true,
         {"Vs|Opis|V obdobju|Primerjava|Index|Plan|Index",
          "101|Prodaja|500,00|400,00|125,00|366,00|136,61",
          "102|INTERNI prihodki|40,00|0,00||0,00|", // no index against a zero
          "~||||||",
          "|PRIHODKI BREZ INTERNIH PRIHODKOV|500,00|400,00|125,00|366,00|136,61",
          "~||||||",
          "|PRIHODKI SKUPAJ|540,00|400,00|135,00|366,00|147,54",
          "~||||||",
          "201|Material|200,00|-400,00|-50,00|732,00|27,32",
          "204|INTERNI stroški|10,00|||0,00|", // the comparison's later kinds are never read
          "~||||||",
          "|ODHODKI BREZ INTERNIH ODHODKOV|200,00|-400,00|-50,00|732,00|27,32",
          "~||||||",
          "|ODHODKI SKUPAJ|210,00|-400,00|-52,50|732,00|28,69",
          "~||||||",
          "|DOBIČEK|330,00|800,00|41,25|-366,00|-90,16",
          "~||||||",
          "|DODANA VREDNOST|300,00|800,00|37,50||",
          "~||||||",
          "||||||"}},
        {"plan only", "1", false, true,
         {"Vs|Opis|V obdobju|Plan|Index", "101|Prodaja|500,00|366,00|136,61", "102|INTERNI prihodki|40,00|0,00|",
          "~||||", "|PRIHODKI BREZ INTERNIH PRIHODKOV|500,00|366,00|136,61", "~||||",
          "|PRIHODKI SKUPAJ|540,00|366,00|147,54", "~||||", "201|Material|200,00|732,00|27,32",
          "204|INTERNI stroški|10,00|0,00|", "~||||", "|ODHODKI BREZ INTERNIH ODHODKOV|200,00|732,00|27,32", "~||||",
          "|ODHODKI SKUPAJ|210,00|732,00|28,69", "~||||", "|DOBIČEK|330,00|-366,00|-90,16", "~||||",
          "|DODANA VREDNOST|300,00||", "~||||", "||||"}},
        {"plan total zero shows a zero index", "2", false, true,
         {"Vs|Opis|V obdobju|Plan|Index", "101|Prodaja|77,00|0,00|", "~||||",
          "|ODHODKI BREZ INTERNIH ODHODKOV|0,00|0,00|0,00", "~||||", "|ODHODKI SKUPAJ|0,00|0,00|0,00", "~||||",
          "|DOBIČEK|77,00|0,00|0,00", "~||||", "|DODANA VREDNOST|77,00||", "~||||", "||||"}},
        {"cost centre without rows", "3", true, false, {"Vs|Opis|V obdobju|Primerjava|Index", "||||"}},
        {"no current cost centre", nullptr, true, true,
         {"Vs|Opis|V obdobju|Primerjava|Index|Plan|Index", "||||||"}},
    };
    for (const auto &c : cases) {
        ComparisonFirm f;
        obol::polniTabpPeriod(f.g, f.input(c.nalog, c.primerjava, c.plan));
        EXPECT_EQ(rowsOf(f.g), c.expected) << c.name;
        // The figures stand whole in their columns, the indexes too.
        EXPECT_EQ(cutFigures(f.g, 2), QStringList()) << c.name;
        // The rows are whole again afterwards.
        EXPECT_EQ(f.rsObol->RecordCount(), 5) << c.name;
        EXPECT_EQ(f.rsObolP->RecordCount(), 6) << c.name;
    }
}

TEST(ObolPeriodGrid, ComparisonEdgesOfTheWalk)
{
    ComparisonFirm f;
    // Only comparison rows for the cost centre: one pass, nothing shown or counted, zero totals.
    f.rsObolP = statementRows({{"P", "101", "4", 10}});
    f.rsObol = statementRows({{"P", "101", "1", 10}});
    obol::polniTabpPeriod(f.g, f.input("4", true, true));
    const QStringList rows = rowsOf(f.g);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[1], "|||||0,00|");
    EXPECT_EQ(rows[7], "|DOBIČEK|0,00|0,00||0,00|0,00");

    // A comparison never opened counts as none; layout and widths.
    auto in = f.input("1", true, false);
    in.rsObolP = nullptr;
    in.stalenOpis = false;
    obol::polniTabpPeriod(f.g, in);
    EXPECT_EQ(f.g.Cols(), 5);
    EXPECT_EQ(f.g.TextMatrix(1, 2), "10,00");
    EXPECT_EQ(f.g.TextMatrix(1, 3), "");
    EXPECT_EQ(f.g.FixedCols(), 1);
    EXPECT_EQ(f.g.ColWidth(0), 300);
    // As designed at the least, wider where the heading or a figure needs it.
    EXPECT_GE(f.g.ColWidth(4), 500);
    EXPECT_EQ(cutFigures(f.g, 2), QStringList());

    // No statement rows at all: empty columns, no headings.
    in.rsObol = statementRows({});
    in.plan = true;
    obol::polniTabpPeriod(f.g, in);
    EXPECT_EQ(f.g.Cols(), 7);
    EXPECT_EQ(f.g.Rows(), 2);
    EXPECT_EQ(f.g.TextMatrix(0, 0), "");
    EXPECT_EQ(f.g.ColWidth(6), 500);

    // A quote in a cost-centre code does not break the filter.
    in = f.input("1'", false, false);
    EXPECT_NO_THROW(obol::polniTabpPeriod(f.g, in));
}

TEST(ObolPeriodGrid, PlanShareCountsBothEndsOver365)
{
    const struct {
        vb::Date od, dd;
        double annual;
        const char *period;
    } cases[] = {{d(1, 1, 2023), d(31, 12, 2023), 365, "365,00"},
                 {d(1, 1, 2024), d(31, 12, 2024), 365, "366,00"},
                 {d(1, 1, 2024), d(31, 12, 2024), 730, "732,00"},
                 {d(1, 1, 2024), d(31, 1, 2024), 730, "62,00"},
                 {d(1, 6, 2023), d(30, 6, 2023), 365, "30,00"},
                 {d(15, 6, 2023), d(15, 6, 2023), 730, "2,00"}};
    for (const auto &c : cases) {
        const double share = obol::planSharePeriod(c.od, c.dd);
        EXPECT_EQ(obol::formatAmount(vb::CCur(vb::Variant(c.annual * share))), c.period);
    }
}

TEST(ObolPeriodGrid, SelectionSumsAndPrintRecordsetsOfTheStatement)
{
    PeriodFirm f;
    auto nalogi = centreList({"1", "2", "3"});
    obol::polniTabPeriod(f.g, f.input(statementRows({{"P", "101", "1", 100}, {"P", "101", "2", 50}, {"S", "201", "1", 30},
                                                 {"S", "201", "3", 5}}),
                                      nalogi));
    auto &g = f.g;
    // Row 1 from column 2 to SKUPAJ: every header but "S" counts at Enomestno, none of four
    // letters at Zbirno, only SKUPAJ (longer than four) at Analitično.
    g.setRow(1);
    g.setCol(2);
    g.setRowSel(1);
    g.setColSel(5);
    const struct {
        Level level;
        bool zbirni;
        const char *sum;
    } rowCases[] = {{Level::Enomestno, false, "300,00"},
                    {Level::Zbirno, false, "0,00"},
                    {Level::Analiticno, false, "150,00"},
                    {Level::Zbirno, true, "300,00"}};
    for (const auto &c : rowCases)
        EXPECT_EQ(obol::formatAmount(obol::selectionSums(g, c.level, c.zbirni).row), c.sum);
    // Down column 2 over the kinds and summary rows; a selection made upwards sums nothing.
    g.setRowSel(6);
    g.setColSel(2);
    EXPECT_EQ(obol::formatAmount(obol::selectionSums(g, Level::Enomestno, false).col), "300,00");
    g.setRow(6);
    g.setRowSel(1);
    EXPECT_EQ(obol::selectionSums(g, Level::Enomestno, false).col, vb::Currency{});

    // The list follows the column: a cost-centre column its row, SKUPAJ the last row.
    g.setCol(3);
    obol::followColumn(g, nalogi.get());
    EXPECT_EQ(nalogi->AbsolutePosition(), 2);
    g.setCol(5);
    obol::followColumn(g, nalogi.get());
    EXPECT_EQ(nalogi->AbsolutePosition(), 3);

    auto dump = [](db::Recordset &rs) {
        QStringList out;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << rs.fieldValue(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // From the second cost centre, ten asked: cut before SKUPAJ.
    g.setCol(2);
    int n = 10;
    auto rs = obol::kreirajRS(g, 2, n, QStringLiteral("SKUPAJ"));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(g.Col(), 5);
    EXPECT_EQ(rs->Fields().Count(), 4);
    EXPECT_EQ(dump(*rs), (QStringList{"101|Prodaja|50|0", "|PRIHODKI BREZ INTERNIH PRIHODKOV|50|0",
                                      "|PRIHODKI SKUPAJ|50|0", "201|Material|0|5",
                                      "|ODHODKI BREZ INTERNIH ODHODKOV|0|5", "|ODHODKI SKUPAJ|0|5",
                                      "|DOBIČEK|50|-5", "|DODANA VREDNOST|50|-5"}));
    // SKUPAJ current: its column alone.
    n = 3;
    rs = obol::kreirajRS(g, 3, n, QStringLiteral("SKUPAJ"));
    EXPECT_EQ(n, 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("Z1").Value().toString(), "150");
    // A range end below the sheet's codes, and a list without a current row.
    g.setCol(2);
    n = 3;
    obol::kreirajRS(g, 1, n, QStringLiteral("1"));
    EXPECT_EQ(n, 1);
    g.setCol(2);
    n = 3;
    rs = obol::kreirajRS(g, 0, n, QStringLiteral("SKUPAJ"));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(rs->Fields().Count(), 2);
}
