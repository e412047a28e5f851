// The statement grid, the comparison grid and their helpers on a small firm.
#include "obolfixture.h"

#include "core/globals.h"

#include "obol/comparisongrid.h"
#include "core/userlevel.h"
#include "obol/levels.h"
#include "obol/statementexport.h"
#include "obol/statementgrid.h"
#include "platform/db/columnsums.h"
#include "platform/db/fixture.h"
#include "platform/office/xlsxwriter.h"

#include <QFileInfo>
#include "platform/grid/flexgrid.h"

#include <gtest/gtest.h>

using namespace oboltest;
using obol::Level;

namespace {

std::shared_ptr<db::Recordset> statement(const std::vector<StatementRow> &rows) { return statementRows(rows); }

std::shared_ptr<db::Recordset> list(const QStringList &codes) { return centreList(codes); }

// A firm whose kinds are the test's own.
struct GridFirm : Firm {
    // The base has set up the firm by the time this body runs; its kinds are then replaced by the
    // given tuples of vsp, Opis, PO, TIP and izbran.
    explicit GridFirm(const char *kinds)
    {
        sql("GK.MDB", QStringLiteral("DELETE FROM OBOLVSP; INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES ")
                          + QString::fromUtf8(kinds));
        // This comes after the insert because input() hands on state.rsVsp, which has to show the
        // test's own kinds.
        openKinds(obol::Mode::Cumulative);
    }
    // Fields not set here keep the defaults of StatementInput; a test that needs another walk or a
    // stop request changes the result before it calls polniTab.
    obol::StatementInput input(std::shared_ptr<db::Recordset> rsObol, std::shared_ptr<db::Recordset> nalogi)
    {
        obol::StatementInput in;
        in.rsObol = std::move(rsObol);
        in.nalogi = std::move(nalogi);
        in.rsVsp = state.rsVsp;
        in.unitTwips = 100;
        in.sigma = obol::sigmaPicture();
        return in;
    }
    // One grid for the whole test, so a second fill starts from whatever the first one left in it.
    grid::FlexGrid g;
};

// Row texts "c0|c1|...|last" of the grid.
QStringList rowsOf(const grid::FlexGrid &g)
{
    // Row 0 with the headers is included, and the cells are not trimmed: the blank before an
    // amount in the total column shows up in the expected texts.
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// TIP 'V' marks a heading whose kinds are those that begin with its code: '10' sums 101 and 102.
// The izbran marks feed the added value, '+' adding and '-' subtracting, here 101 less 411. A
// caption that begins with INTERNI keeps 102 out of the lines without internal revenues.
const char *kKinds = "('10','PRIHODKI','P','V',NULL), ('101','Prodaja','P','1','+'),"
                     " ('102','INTERNI prihodki','P','1',NULL), ('41','Stroški dela','O','V',NULL),"
                     " ('411','Plače','O','1','-'), ('412','Prispevki','O','1',NULL), ('413','Regres','O','1',NULL),"
                     " ('421','Amortizacija','O','1',NULL)";

} // namespace

TEST(ObolIndfun, IndexOfAnAmountAgainstItsBase)
{
    // Two positive values give the plain percentage, and two negative ones the base over the
    // amount: -100 / -50 gives 200. With opposite signs the distance plus one enters the result,
    // 150 + 1 = 151, so -50 against 100 gives 10000 / 151, about 66.23. A zero on either side
    // gives 0 rather than a division by zero.
    const struct {
        double a, b, expected;
    } cases[] = {{120, 100, 120}, {-50, -100, 200}, {-50, 100, 100.0 * 100 / 151}, {50, -100, 302},
                 {0, -100, 0},     {75, 0, 0},       {0, 0, 0}};
    for (const auto &c : cases)
        EXPECT_NEAR(obol::Indfun(c.a, c.b), c.expected, 1e-9) << c.a << " against " << c.b;
}

TEST(ObolLevels, ListQueriesOfTheThreeLevels)
{
    // The texts are compared exactly, double blanks included. The user's condition stands in
    // brackets because AND binds tighter than OR: without them "x=1 or y=2" would let rows past
    // the length test. The activity condition enters the query only at Analiticno, and the length
    // n only at Zbirno.
    const struct {
        Level level;
        const char *dn, *dej;
        int n;
        const char *sql;
    } cases[] = {
        {Level::Analiticno, "", "", 4, "SELECT * FROM NALOGI  order by nalog "},
        {Level::Analiticno, "nalog<'5'", "", 4, "SELECT * FROM NALOGI  where (nalog<'5') order by nalog "},
        {Level::Analiticno, "nalog<'5'", "mid(nalog,3,1)='1' ", 4,
         "SELECT * FROM NALOGI  where (nalog<'5') and mid(nalog,3,1)='1'  order by nalog "},
        {Level::Analiticno, "", "mid(nalog,3,1)='2'", 4, "SELECT * FROM NALOGI  where mid(nalog,3,1)='2' order by nalog "},
        {Level::Zbirno, "", "mid(nalog,3,1)='2'", 3, "SELECT * FROM NALOGI where  Len(nalog) = 3 order by nalog "},
        {Level::Zbirno, "x=1 or y=2", "", 4, "SELECT * FROM NALOGI where (x=1 or y=2) and Len(nalog) = 4 order by nalog "},
        {Level::Enomestno, "", "mid(nalog,3,1)='2'", 4, "SELECT * FROM NALOGI where  len(nalog)=1 order by nalog "},
        {Level::Enomestno, "x=1", "", 4, "SELECT * FROM NALOGI where (x=1) and len(nalog)=1 order by nalog "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(obol::levelListQuery(c.level, QString::fromLatin1(c.dn), QString::fromLatin1(c.dej), c.n),
                  QString::fromLatin1(c.sql));
    EXPECT_EQ(obol::zbirLength("4"), 4);
    // A text that is no number yields 0 instead of an error.
    EXPECT_EQ(obol::zbirLength("x"), 0);
}

TEST(ObolLevels, ZbirnoListsTheCodesOfThatLengthInCodeOrder)
{
    Firm f;
    // The three-character codes are inserted in the wrong order, so the result shows the sorting
    // as well as the length test; '11' is too short to be listed.
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('110','A'), ('100','B'), ('11','C')");
    auto rs = obol::openLevelList(obol::levelListQuery(Level::Zbirno, {}, {}, 3));
    QStringList codes;
    for (; !rs->EOF(); rs->MoveNext())
        codes << rs->Fields("nalog").Value().toString();
    EXPECT_EQ(codes, (QStringList{"100", "110"}));
}

TEST(ObolLevels, ActiveListHoldsEachCodeWithAnAmountOnceAndHonoursTheActivity)
{
    Firm f;
    // 2001 has an amount on both sides and must still appear once, while 1100 has only a zero
    // amount and must not appear. The names come from the code list, as the statement rows carry
    // none.
    auto rs = statement({{"P", "101", "2001", 5}, {"S", "201", "2001", 3}, {"P", "101", "1100", 0},
                         {"P", "101", "12345", 1}, {"S", "201", "1", 2}});
    auto all = obol::kreirajNaloge(*rs, {}, {});
    QStringList got;
    for (; !all->EOF(); all->MoveNext())
        got << all->Fields("Nalog").Value().toString() + "=" + all->Fields("Opis").Value().toString();
    // The codes are sorted as text, not as numbers, which puts 12345 before 2001.
    EXPECT_EQ(got, (QStringList{"1=Proizvodnja", "12345=Stroj", "2001=Uprava"}));

    // The activity is the third character of the code: 12345 has a 3 there, 2001 has a 0, and the
    // code 1 is too short to have one.
    auto trade = obol::kreirajNaloge(*rs, {}, QStringLiteral("3"));
    ASSERT_EQ(trade->RecordCount(), 1);
    EXPECT_EQ(trade->Fields("Nalog").Value().toString(), "12345");
    // Only the user's cost centres; none at all when the user has none.
    auto own = obol::kreirajNaloge(*rs, QStringList{"2001", "12345 ", "9"}, {});
    got.clear();
    for (; !own->EOF(); own->MoveNext())
        got << own->Fields("Nalog").Value().toString();
    // The blank at the end of "12345 " does not prevent the match, and 9 is left out because the
    // statement has no amount for it.
    EXPECT_EQ(got, (QStringList{"12345", "2001"}));
    // An empty list of permitted codes is not the same as {}: {} above set no limit and gave all
    // three codes, the empty list admits none.
    EXPECT_EQ(obol::kreirajNaloge(*rs, QStringList{}, {})->RecordCount(), 0);
}

TEST(ObolLevels, AConditionOnAnotherColumnOfTheCodeListLimitsTheActiveList)
{
    // The statement's rows have no "opis": the user's condition limits them by the codes it admits.
    Firm f;
    auto rs = statement({{"P", "101", "2001", 5}, {"S", "201", "2001", 3}, {"P", "101", "12345", 1}, {"S", "201", "1", 2}});
    // The pattern is in small letters and still has to find the name "Stroj" of 12345.
    // restrictedCostCentres() turns the condition into codes, and those can be matched with the
    // statement rows.
    core::user().costCondition = QStringLiteral("opis like '%stroj%'");
    auto list = obol::kreirajNaloge(*rs, core::restrictedCostCentres(), {});
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->Fields("Nalog").Value().toString(), "12345");
    // The user is global state, so the condition is emptied again and does not limit the lists of
    // later tests.
    core::user().costCondition.clear();
}

TEST(ObolStatementGrid, GroupRevenueProfitAndAddedValueLines)
{
    GridFirm f(kKinds);
    auto rs = statement({{"P", "101", "1", 100}, {"P", "101", "2", 50}, {"P", "102", "1", 10}, {"S", "411", "1", 30},
                         {"S", "411", "2", 20}, {"S", "412", "2", 5}, {"S", "421", "1", 7}, {"S", "421", "9", 99}});
    // Cost centre 9 has an amount but is not in the list. Its 99 must reach neither a column nor a
    // total, so kind 421 totals 7,00 and not 106,00.
    auto in = f.input(rs, list({"1", "2"}));
    ASSERT_EQ(obol::polniTab(f.g, in), obol::FillEnd::Filled);
    // Column "1" traced: revenues 100 + 10 = 110, expenses 30 + 0 + 7 = 37, profit 110 - 37 = 73.
    // The added value takes only the marked kinds, 100 - 30 = 70. Kind 413 has no figures and
    // therefore no row, and 421 belongs to no heading and so gets no group line.
    const QStringList expected{
        "Vs|Opis|1|2|SKUPAJ",
        "101|Prodaja|100,00|50,00| 150,00",
        "102|INTERNI prihodki|10,00|| 10,00",
        "||||",
        "| 10 PRIHODKI|110,00|50,00| 160,00",
        "|||| 0,00",
        "||||",
        "|PRIHODKI BREZ INTERNIH PRIHODKOV|100,00|50,00| 150,00",
        "||||",
        "|PRIHODKI SKUPAJ|110,00|50,00| 160,00",
        "|||| 0,00",
        "411|Plače|30,00|20,00| 50,00",
        "412|Prispevki||5,00| 5,00",
        "||||",
        "| 41 Stroški dela|30,00|25,00| 55,00",
        "|||| 0,00",
        "421|Amortizacija|7,00|| 7,00",
        "||||",
        "|ODHODKI BREZ INTERNIH ODHODKOV|37,00|25,00| 62,00",
        "||||",
        "|ODHODKI SKUPAJ|37,00|25,00| 62,00",
        "||||",
        "|DOBIČEK|73,00|25,00| 98,00",
        "||||",
        "|DODANA VREDNOST|70,00|30,00| 100,00",
        "||||",
        "||||",
    };
    EXPECT_EQ(rowsOf(f.g), expected);
    // Separators are thin, sums carry the picture, results are coloured by their sign.
    EXPECT_EQ(f.g.RowHeight(3), 10);
    EXPECT_EQ(f.g.RowHeight(5), 10);
    // The row numbers below are positions in the expected list, with the header as row 0: 4 is the
    // group line, 7 the revenues without the internal ones, 22 the profit. A line added further up
    // shifts them all.
    EXPECT_FALSE(f.g.cellPicture(4, 0).isNull());
    EXPECT_EQ(f.g.cellForeColor(4, 2), QColor(0, 0, 100));
    EXPECT_EQ(f.g.cellForeColor(7, 2), QColor(0, 0, 150));
    EXPECT_EQ(f.g.cellForeColor(22, 2), QColor(0, 0, 250));
    // The same positive result has a different shade in the total column than in a cost centre's
    // column.
    EXPECT_EQ(f.g.cellForeColor(22, 4), QColor(0, 0, 150));
    EXPECT_EQ(f.g.FixedCols(), 2);
    EXPECT_EQ(f.g.ColWidth(1), 2400);
    EXPECT_EQ(f.g.ColWidth(4), 1000); // the totals fit the width of a cost centre's column
    // After the fill the current cell is the first figure, just past the two fixed columns.
    EXPECT_EQ(f.g.Row(), 1);
    EXPECT_EQ(f.g.Col(), 2);
}

TEST(ObolStatementGrid, AllKindsWalkShowsKindsWithoutFiguresAndUnknownKinds)
{
    GridFirm f(kKinds);
    // The unknown kind 999 comes first in the statement on purpose: the walk has to put it in its
    // place by code, after the known kinds, with "?" for the name it cannot find.
    auto rs = statement({{"S", "999", "1", 4}, {"P", "101", "1", 100}, {"S", "411", "1", 30}});
    auto in = f.input(rs, list({"1"}));
    // With the flag off the walk follows the list of kinds, so 102, 412, 413 and 421 appear with a
    // total of 0,00 although the statement has no rows for them. The headings 10 and 41 still get
    // no kind row.
    in.samoAktivneVS = false;
    obol::polniTab(f.g, in);
    QStringList kinds;
    for (int r = 1; r < f.g.Rows(); ++r)
        if (!f.g.TextMatrix(r, 0).isEmpty())
            kinds << f.g.TextMatrix(r, 0) + "=" + f.g.TextMatrix(r, 1) + "=" + f.g.TextMatrix(r, 3);
    EXPECT_EQ(kinds, (QStringList{"101=Prodaja= 100,00", "102=INTERNI prihodki= 0,00", "411=Plače= 30,00",
                                  "412=Prispevki= 0,00", "413=Regres= 0,00", "421=Amortizacija= 0,00", "999=?= 4,00"}));
    // The fill changes the caller's recordset: it is left sorted by SKONTO.
    EXPECT_EQ(rs->Sort(), "SKONTO");
}

TEST(ObolStatementGrid, StagedKindsGiveTheStagedResults)
{
    GridFirm f("('101','Prodaja','P','1',NULL), ('201','Material','O','2',NULL), ('301','Obresti','O','3',NULL),"
               " ('302','Drugo','O',NULL,NULL)");
    auto rs = statement({{"P", "101", "1", 100}, {"S", "201", "1", 40}, {"S", "301", "1", 10}, {"S", "302", "1", 1}});
    auto in = f.input(rs, list({"1"}));
    obol::polniTab(f.g, in);
    QStringList captions;
    for (int r = 1; r < f.g.Rows(); ++r)
        if (!f.g.TextMatrix(r, 1).isEmpty())
            captions << f.g.TextMatrix(r, 1);
    EXPECT_EQ(captions, (QStringList{"Prodaja", "PRIHODKI BREZ INTERNIH PRIHODKOV", "PRIHODKI SKUPAJ",
                                     "ODHODKI BREZ INTERNIH ODHODKOV", "ODHODKI SKUPAJ", "REZULTAT I", "Material",
                                     "POSLOVNI IZID IZ POSLOVANJA", "Obresti", "Drugo", "CELOTNI POSLOVNI IZID"}));
    // The final result: 100 - 51 = 49 in blue.
    const int last = int(captions.size()) > 0 ? f.g.Rows() - 2 : 0;
    // Rows() - 2 is the final result because a single blank row closes the grid.
    EXPECT_EQ(f.g.TextMatrix(last, 1), "CELOTNI POSLOVNI IZID");
    EXPECT_EQ(f.g.TextMatrix(last, 2), "49,00");
    EXPECT_EQ(f.g.cellForeColor(last, 2), QColor(0, 0, 250));
}

TEST(ObolStatementGrid, EmptyInputs)
{
    GridFirm f(kKinds);
    // No statement records (or no statement at all): three columns, two rows, no text.
    for (auto rs : {statement({}), std::shared_ptr<db::Recordset>()}) {
        // The second round passes a null statement pointer, which the fill must take like a
        // statement without records.
        auto in = f.input(rs, list({"1"}));
        EXPECT_EQ(obol::polniTab(f.g, in), obol::FillEnd::Empty);
        EXPECT_EQ(f.g.Cols(), 3);
        EXPECT_EQ(f.g.Rows(), 2);
        EXPECT_EQ(f.g.TextMatrix(0, 0), "");
    }
    // An empty list: only the two headers.
    auto in = f.input(statement({{"P", "101", "1", 1}}), list({}));
    // Here the statement has a row but there is no cost centre to show it under, so not even the
    // SKUPAJ column is made. The grid still has the size from the rounds above, and only the two
    // headers are new.
    obol::polniTab(f.g, in);
    EXPECT_EQ(rowsOf(f.g), (QStringList{"Vs|Opis|", "||"}));
}

TEST(ObolStatementGrid, StopRequestEndsTheFillAtTheNextYield)
{
    GridFirm f(kKinds);
    auto rs = statement({{"P", "101", "1", 100}, {"P", "102", "1", 10}, {"S", "411", "1", 30}});
    auto in = f.input(rs, list({"1"}));
    int yields = 0;
    // The first call answers no and lets the fill go on, the second answers yes and ends it.
    in.yieldStop = [&] { return ++yields == 2; };
    EXPECT_EQ(obol::polniTab(f.g, in), obol::FillEnd::Stopped);
    // What was written before the stop stays in the grid, so after FillEnd::Stopped the caller
    // holds a partial statement.
    EXPECT_EQ(f.g.TextMatrix(1, 0), "101");
    EXPECT_EQ(f.g.Rows(), 2); // stopped before the second row
}

TEST(ObolComparisonGrid, PlanShareOfThePeriod)
{
    // Both end days count, so January is 31 / 365. The divisor stays 365 in the leap year 2012,
    // where 30 December is already day 365 and gives 1. From 1 January to 31 December the share is
    // 1, even across two years. Other periods can exceed 1: 1 February 2011 to 31 March 2012 has
    // 365 + 29 + 31 = 425 days.
    const struct {
        const char *od, *dd;
        double share;
    } cases[] = {{"01.01.2012", "31.01.2012", 31.0 / 365}, {"01.01.2012", "31.12.2012", 1},
                 {"01.01.2012", "30.12.2012", 1},          {"01.01.2011", "31.12.2012", 1},
                 {"01.02.2011", "31.03.2012", 425.0 / 365}};
    for (const auto &c : cases)
        EXPECT_NEAR(obol::planShare(c.od, c.dd), c.share, 1e-12) << c.od << " - " << c.dd;
}

// The comparison reads the plan of the cost centre or group and of the kinds shown, not the whole
// plan: the same annual plan of every kind shown at every level as from the whole plan, from the
// rows of those cost centres and kinds alone (a code that merely starts as the group's, and
// letters of either case, included); a kind not shown is not read.
TEST(ObolComparisonGrid, ThePlanOfTheCostCentreAndKindsShownIsReadAlone)
{
    GridFirm f("('P1','Prihodki','P','1','+'), ('O1','Material','O','2','-')");
    // The codes sit at the edges of the prefix rule: '12a' and '12A' differ only in case, '1_'
    // holds a character that LIKE would take as a wildcard, and '22' contains a 2 without
    // beginning with 1. Each X9 amount can be held, but the two together cannot be summed.
    f.sql("ZEV.MDB", "INSERT INTO plan (vsp, Strm, znesek) VALUES ('P1','1',100), ('P1','12',20), ('P1','123',3), "
                     "('O1','12',40), ('O1','12a',5), ('O1','12A',6), ('O1','2',700), ('P1','22',8000), ('O1','1_',9), "
                     "('X9','12',900000000000000), ('X9','22',900000000000000)");
    // An empty cost centre means all of them. The kinds are named so that X9, whose sum would be
    // refused, stays out of the reference plan.
    const auto whole = obol::openPlan(obol::PlanRows{QString(), QStringList{"P1", "O1"}});
    // The empty list and std::nullopt are opposites: the first reads no row, the second the rows
    // of every kind.
    const QStringList both{"P1", "O1"}, revenue{"P1"}, none;
    const struct {
        Level level;
        int n;
        const char *centres;
        std::optional<QStringList> kinds;
        int rows; // of the plan read
    } cases[] = {{Level::Analiticno, 0, "12", both, 5},     {Level::Analiticno, 0, "1_", both, 1},
                 {Level::Enomestno, 1, "1", both, 7},       {Level::Zbirno, 2, "12", both, 5},
                 {Level::Zbirno, 2, "22", both, 1},         {Level::Analiticno, 0, "9", both, 0},
                 {Level::Zbirno, 2, "12", revenue, 2},      {Level::Enomestno, 1, "1", none, 0},
                 {Level::Analiticno, 0, "12", std::nullopt, 6}};
    // The row counts follow from the inserts: "12" with both kinds finds P1 at 12 and 123 and O1
    // at 12, 12a and 12A, five rows; with every kind X9 at 12 makes six. "1_" finds only its own
    // row, so the underscore is taken literally.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.centres) + " " + (c.kinds ? c.kinds->join(',').toStdString() : "every kind"));
        const auto shown = obol::openPlan(obol::PlanRows{QString::fromLatin1(c.centres), c.kinds});
        EXPECT_EQ(shown->RecordCount(), c.rows);
        // For the empty list this loop does not run, and the row count alone is checked. With
        // std::nullopt the kinds P1 and O1 are compared, as the reference plan holds no others.
        for (const QString &kind : c.kinds ? *c.kinds : both)
            EXPECT_EQ(obol::planznesek(*shown, kind, c.centres, c.level, c.n),
                      obol::planznesek(*whole, kind, c.centres, c.level, c.n))
                << kind.toStdString();
    }
}

// The plan of the cost centre or group and kinds shown is found through the plan's index by cost
// centre, not by passing over the plan of every kind.
TEST(ObolComparisonGrid, ThePlanOfTheCostCentreShownIsFoundThroughItsIndexByCostCentre)
{
    GridFirm f("('P1','Prihodki','P','1','+'), ('O1','Material','O','2','-')");
    f.sql("ZEV.MDB", "INSERT INTO plan (vsp, Strm, znesek) VALUES ('P1','12',20), ('O1','12',40), ('O1','120',5), "
                     "('P1','91',9), ('O1','2',700)");
    const auto &cn = core::connections().cnZev;
    // The log is set up after the inserts, just before the read it is meant to catch.
    dbtest::StatementLog log(cn);
    const auto shown = obol::openPlan(obol::PlanRows{QStringLiteral("12"), QStringList{"O1", "X"}});
    // The rows are O1 at 12 and at 120, so the group's plan is 40 + 5 = 45. Kind X has no plan and
    // adds nothing.
    EXPECT_EQ(shown->RecordCount(), 2);
    EXPECT_EQ(obol::planznesek(*shown, "O1", "12", Level::Zbirno, 2), vb::Currency::fromDouble(45));
    QString read;
    // The last statement that reads the plan is kept. The check below stops the test if there was
    // none, since there would be no query to explain.
    for (const QString &s : log.statements)
        if (s.contains(QLatin1String("FROM [Plan]"), Qt::CaseInsensitive))
            read = s;
    ASSERT_FALSE(read.isEmpty()) << log.statements.join('\n').toStdString();
    // A range of the index by cost centre, or one such range in the index by kind for each kind.
    const QString plan = dbtest::queryPlan(cn->sqliteHandle(), read).join('\n');
    EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX plan__StrmVsp (Strm>"))
                || plan.contains(QLatin1String("USING INDEX plan__Strm (vsp=? AND Strm>")))
        << plan.toStdString() << "\n" << read.toStdString();
    // SQLite reports a pass over a whole table or index as SCAN and a lookup as SEARCH, so the
    // word must not occur anywhere in the plan.
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
}

// The sums of the plan's rows are checked on the rows read: amounts of a kind or a cost centre the
// comparison does not show leave it alone; those of the rows shown refuse it, named by their kind
// and cost centre.
TEST(ObolComparisonGrid, ThePlanSumsAreCheckedOnTheRowsRead)
{
    GridFirm f("('P1','Prihodki','P','1','+'), ('O1','Material','O','2','-')");
    f.sql("ZEV.MDB", "INSERT INTO plan (vsp, Strm, znesek) VALUES ('P1','12',20), ('O1','2',700), "
                     "('P1','91',900000000000000), ('P1','92',900000000000000), ('X9','12',900000000000000), "
                     "('X9','120',900000000000000)");
    const QStringList shownKinds{"P1", "O1"};
    // None of these reads brings two of the large amounts together: "91" takes one of them, which
    // can be held by itself, and "12" would meet those of X9, but that kind is not asked for.
    for (const char *centres : {"1", "2", "91", "12"}) {
        EXPECT_NO_THROW(obol::openPlan(obol::PlanRows{QString::fromLatin1(centres), shownKinds})) << centres;
        EXPECT_NO_THROW(obol::requirePlanSums(obol::PlanRows{QString::fromLatin1(centres), shownKinds})) << centres;
    }
    const struct {
        const char *centres;
        QStringList kinds;
        const char *rows;
    } refused[] = {{"9", shownKinds, "P1/91, P1/92"}, {"12", {"X9"}, "X9/12, X9/120"}};
    // "9" takes in both 91 and 92 of P1, and "12" with X9 both 12 and 120; each pair adds up to
    // 1800000000000000, which is refused.
    for (const auto &r : refused) {
        // Opening the plan and the check before printing must refuse the same rows with the same
        // message.
        for (const bool printCheck : {false, true}) {
            try {
                if (printCheck)
                    obol::requirePlanSums(obol::PlanRows{QString::fromLatin1(r.centres), r.kinds});
                else
                    obol::openPlan(obol::PlanRows{QString::fromLatin1(r.centres), r.kinds});
                // Reached only if nothing was thrown; without it a read that goes through would
                // pass unnoticed.
                ADD_FAILURE() << r.centres << " was read";
            } catch (const db::SumNotHeld &e) {
                EXPECT_EQ(e.description(),
                          QStringLiteral("Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice %1).")
                              .arg(QString::fromLatin1(r.rows)));
            }
        }
    }
}

TEST(ObolComparisonGrid, LetterKindCodesWithComparisonAndPlan)
{
    GridFirm f("('P1','Prihodki','P','1','+'), ('O1','Material','O','2','-'), ('O3','INTERNO delo','O','P',NULL)");
    // The plan is for a year and the period is January, so 31 / 365 of it counts: 36500 gives
    // 3.100,00 and 730 gives 62,00. At Enomestno the cost centre "1" takes every code that begins
    // with 1, so the plan at 12 belongs to it and the 99 at 23 does not.
    f.sql("ZEV.MDB", "INSERT INTO plan (vsp, Strm, znesek) VALUES ('P1','1',36500), ('O1','12',730), ('O1','23',99)");
    obol::ComparisonInput in;
    in.rsObol = statement({{"P", "P1", "1", 4000}, {"S", "O1", "1", 200}, {"S", "O1", "2", 7}});
    in.rsObolP = statement({{"P", "P1", "1", 2000}, {"S", "O3", "1", 50}});
    in.rsVsp = f.state.rsVsp;
    in.rsSeznamVS = std::make_shared<db::Recordset>();
    // A comparison of NULL with 'V' is not true in SQL, so a kind without a type would drop out of
    // the list if its type were not first replaced by an empty text. Descending PO puts the
    // revenues "P" before the expenses "O".
    in.rsSeznamVS->Open(QStringLiteral("SELECT * FROM OBOLVSP where iif(isnull(tip),'',tip)<>'V' ORDER BY PO desc ,VSP "),
                        core::connections().cnGK, db::adOpenKeyset, db::adLockReadOnly);
    in.rsPlan = obol::openPlan();
    in.nalog = "1";
    in.hasNalog = true;
    in.primerjava = true;
    in.plan = true;
    in.level = Level::Enomestno;
    in.datumod = "01.01.2012";
    in.datumdo = "31.01.2012";
    in.unitTwips = 100;
    grid::FlexGrid g;
    ASSERT_EQ(obol::polniTabp(g, in), obol::FillEnd::Filled);
    // The index is the period against the figure to its left: 4000 / 2000 gives 200,00 and 4000 /
    // 3100 gives 129,03. The 7 of cost centre 2 is left out. O3 is internal, so its 50 is missing
    // from the line without internal expenses but counts in the total, where 200 / 50 gives
    // 400,00.
    const QStringList expected{
        "Vs|Opis|V obdobju|Primerjava|Index|Plan|Index",
        "P1|Prihodki|4.000,00|2.000,00|200,00|3.100,00|129,03",
        "||||||",
        "|PRIHODKI BREZ INTERNIH PRIHODKOV|4.000,00|2.000,00|200,00|3.100,00|129,03",
        "||||||",
        "|PRIHODKI SKUPAJ|4.000,00|2.000,00|200,00|3.100,00|129,03",
        "||||||",
        "O1|Material|200,00|||62,00|322,58",
        "O3|INTERNO delo||50,00|0,00|0,00|",
        "||||||",
        "|ODHODKI BREZ INTERNIH ODHODKOV|200,00|0,00||62,00|322,58",
        "||||||",
        "|ODHODKI SKUPAJ|200,00|50,00|400,00|62,00|322,58",
        "||||||",
        "|DOBIČEK|3.800,00|1.950,00|194,87|3.038,00|125,08",
        "||||||",
        "|DODANA VREDNOST|3.800,00|2.000,00|190,00||",
        "||||||",
        "||||||",
    };
    EXPECT_EQ(rowsOf(g), expected);
    // The fill narrows the caller's recordset to the cost centre while it works, so all three
    // records must be visible again afterwards.
    EXPECT_EQ(in.rsObol->RecordCount(), 3); // the cost-centre filter is gone
    // The figures stand whole in their columns, the indexes too.
    EXPECT_EQ(cutFigures(g, 2), QStringList());
}

TEST(ObolStatementReadBack, SelectionSumsPrintRecordsetsAndSpreadsheet)
{
    grid::FlexGrid g;
    g.setCols(5);
    g.setRows(4);
    const char *cells[4][5] = {{"Vs", "Opis", "1", "2", "SKUPAJ"},
                               {"101", "Prodaja", "1.000,50", "2,00", " 1.002,50"},
                               {"", "", "", "", " 0,00"},
                               {"", "DOBIČEK", "-3,00", "x", " -3,00"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, QString::fromUtf8(cells[r][c]));

    // Row sum over the columns 2..4 of row 1 (Enomestno counts every header but "S"); column sum
    // over the rows 1..3 of column 2, summary lines included.
    g.setRow(1);
    // The current cell and the RowSel and ColSel cell are opposite corners of the selection, rows
    // 1 to 3 and columns 2 to 4. The row sum is 1000,50 + 2,00 + 1002,50 = 2005,00 with the total
    // column counted in, and the column sum 1000,50 + 0 - 3,00 = 997,50.
    g.setCol(2);
    g.setRowSel(3);
    g.setColSel(4);
    const auto sums = obol::selectionSums(g, Level::Enomestno, false);
    EXPECT_EQ(obol::formatAmount(sums.row), "2.005,00");
    EXPECT_EQ(obol::formatAmount(sums.col), "997,50");
    // At Zbirno only four-character headers count.
    EXPECT_EQ(obol::selectionSums(g, Level::Zbirno, false).row, vb::Currency{});
    // With the last argument true the header length no longer matters, and Zbirno gives the same
    // row sum as Enomestno.
    EXPECT_EQ(obol::formatAmount(obol::selectionSums(g, Level::Zbirno, true).row), "2.005,00");

    // n goes in as the number of columns wanted and comes back as the number delivered, which the
    // limit "1" cuts from five to one.
    int n = 5;
    auto rs = obol::printRecordset(g, 2, n, "1");
    EXPECT_EQ(n, 1); // the header "2" is above "1"
    ASSERT_EQ(rs->RecordCount(), 2); // the blank line is left out
    // The fields are VSP, Opis and one amount for the single column delivered.
    EXPECT_EQ(rs->Fields().Count(), 3);
    EXPECT_EQ(rs->Fields("VSP").Value().toString(), "101");
    // The amount is held as a number, so the thousands dot and the closing zero of "1.000,50" are
    // gone.
    EXPECT_EQ(rs->Fields("Z1").Value().toString(), "1000,5");
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("VSP").Value().toString(), "");
    EXPECT_EQ(rs->Fields("Opis").Value().toString(), "DOBIČEK");

    auto rsp = obol::printRecordsetP(g, false);
    EXPECT_EQ(rsp->Fields().Count(), 5);
    // The last record is the DOBIČEK row, the one that has "x" in the grid column behind P1.
    rsp->MoveLast();
    EXPECT_EQ(rsp->Fields("P1").Value().toString(), "0"); // "x" is no number

    testsupport::TempDir dir;
    const QString path = dir.file("obol.xlsx");
    {
        // The writer has a block of its own so that it is closed and gone before the file's size
        // is read. close() is called explicitly because it reports whether the writing succeeded.
        office::XlsxWriter sheet(path, "OBOL 01.01.2012 31.03.2012");
        obol::prenosxls(g, sheet);
        ASSERT_TRUE(sheet.close());
    }
    EXPECT_GT(QFileInfo(path).size(), 0);
}
