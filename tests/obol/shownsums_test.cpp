// The totals of both statement windows' grids are the sums of the figures the grid shows: the
// statement's amounts carry fractions of a cent, and a total added from them unrounded could
// differ by a cent from its own line (a row's SKUPAJ, a column of PRIHODKI SKUPAJ, a group line),
// and the printouts and the spreadsheet, which take the grid's figures, would carry the difference.
#include "obolfixture.h"

#include "obol/comparisongrid.h"
#include "obol/periodgrid.h"
#include "obol/statementgrid.h"
#include "platform/grid/flexgrid.h"

#include <QMap>

#include <cmath>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

using Row = StatementRow; // SPO, kind, nalog, ZNESEK

// Two groups of kinds; "+" and "-" mark the added value, "INTER" the internal kinds.
struct ShownKind {
    const char *code;
    bool revenue, internal;
    int addedSign;
};
const ShownKind kShownKinds[] = {{"101", true, false, 1}, {"102", true, true, 0},
                                 {"411", false, false, -1}, {"412", false, true, 0}};
const char *kShownKindRows = "('10','PRIHODKI','P','V',NULL), ('101','Prodaja','P','1','+'),"
                             " ('102','INTERNI prihodki','P','1',NULL), ('41','STROŠKI','O','V',NULL),"
                             " ('411','Material','O','1','-'), ('412','INTERNI stroški','O','1',NULL)";

// Amounts with fractions of a cent, halves of both signs among them.
const std::vector<Row> kFractions = {
    {"P", "101", "1", 69.005}, {"P", "101", "2", 69.005}, {"P", "101", "3", 69.005},
    {"P", "102", "1", 10.005}, {"P", "102", "2", -0.005}, {"P", "102", "3", 0.0049},
    {"S", "411", "1", 1.125},  {"S", "411", "2", -1.125}, {"S", "411", "3", 33.335},
    {"S", "412", "1", 2.225},  {"S", "412", "2", 0.0049}, {"S", "412", "3", 5.555},
};

struct ShownSumsFirm : Firm {
    ShownSumsFirm()
    {
        sql("GK.MDB", QStringLiteral("DELETE FROM OBOLVSP; INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES ")
                          + QString::fromUtf8(kShownKindRows));
        sql("ZEV.MDB", "INSERT INTO plan (Strm, vsp, znesek) VALUES ('1','101',100), ('1','102',1),"
                       " ('1','411',50), ('1','412',10)");
        openKinds(obol::Mode::Cumulative);
    }
    grid::FlexGrid g;
};

// A grid figure ("1.234,56 ", "-0,01" or empty) in cents.
long long shownCents(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return std::llround(v * 100);
}

// Every total the grid shows that is not the sum of the figures it stands for ("row,col: shown
// X, the figures add up to Y"): a row's total column against the row's figures, and in each
// figure column the revenue, expense, profit, added-value and group lines against the kinds'
// figures above them. `totalCol` is -1 for a grid without a total column.
QStringList totalsNotOfTheFiguresShown(const grid::FlexGrid &g, const QList<int> &figureCols, int totalCol)
{
    QMap<QString, ShownKind> kinds;
    for (const ShownKind &k : kShownKinds)
        kinds.insert(QString::fromLatin1(k.code), k);
    QStringList out;
    const auto differs = [&out](int r, int c, long long shown, long long sum) {
        if (shown != sum)
            out << QStringLiteral("%1,%2: shown %3, the figures add up to %4").arg(r).arg(c).arg(shown).arg(sum);
    };
    QList<int> columns = figureCols;
    if (totalCol >= 0)
        columns << totalCol;
    for (int c : columns) {
        long long revenue = 0, revenueOwn = 0, expense = 0, expenseOwn = 0, added = 0;
        QMap<QString, long long> groups;
        long long revenueShown = 0, expenseShown = 0;
        for (int r = 1; r < g.Rows(); ++r) {
            const QString code = g.TextMatrix(r, 0), caption = g.TextMatrix(r, 1), text = g.TextMatrix(r, c);
            const long long shown = shownCents(text);
            if (kinds.contains(code)) {
                const ShownKind k = kinds.value(code);
                (k.revenue ? revenue : expense) += shown;
                if (!k.internal)
                    (k.revenue ? revenueOwn : expenseOwn) += shown;
                added += k.addedSign * shown;
                groups[code.left(2)] += shown;
                continue;
            }
            if (text.isEmpty())
                continue;
            if (caption == QLatin1String("PRIHODKI SKUPAJ")) {
                differs(r, c, shown, revenue);
                revenueShown = shown;
            } else if (caption == QLatin1String("PRIHODKI BREZ INTERNIH PRIHODKOV")) {
                differs(r, c, shown, revenueOwn);
            } else if (caption == QLatin1String("ODHODKI SKUPAJ")) {
                differs(r, c, shown, expense);
                expenseShown = shown;
            } else if (caption == QLatin1String("ODHODKI BREZ INTERNIH ODHODKOV")) {
                differs(r, c, shown, expenseOwn);
            } else if (caption == QLatin1String("DOBIČEK")) {
                differs(r, c, shown, revenueShown - expenseShown);
            } else if (caption == QLatin1String("DODANA VREDNOST")) {
                differs(r, c, shown, added);
            } else if (caption.startsWith(QLatin1Char(' ')) && groups.contains(caption.mid(1, 2))) {
                differs(r, c, shown, groups.value(caption.mid(1, 2)));
            }
        }
    }
    if (totalCol >= 0)
        for (int r = 1; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, totalCol).isEmpty())
                continue;
            long long sum = 0;
            for (int c : figureCols)
                sum += shownCents(g.TextMatrix(r, c));
            differs(r, totalCol, shownCents(g.TextMatrix(r, totalCol)), sum);
        }
    return out;
}

} // namespace

TEST(ShownSums, EveryTotalOfBothStatementGridsIsTheSumOfTheFiguresShown)
{
    ShownSumsFirm f;
    const QStringList centres{"1", "2", "3"};
    const QList<int> centreCols{2, 3, 4};

    {
        SCOPED_TRACE("the cumulative window's statement grid");
        obol::StatementInput in;
        in.rsObol = statementRows(kFractions);
        in.nalogi = centreList(centres);
        in.rsVsp = f.state.rsVsp;
        in.unitTwips = 100;
        ASSERT_EQ(obol::polniTab(f.g, in), obol::FillEnd::Filled);
        ASSERT_EQ(f.g.TextMatrix(0, 5), "SKUPAJ");
        EXPECT_EQ(f.g.TextMatrix(1, 5).trimmed(), "207,03"); // 3 × 69,01, not 207,015 rounded
        EXPECT_EQ(totalsNotOfTheFiguresShown(f.g, centreCols, 5), QStringList());
    }
    {
        SCOPED_TRACE("the period window's statement grid");
        obol::PeriodStatementInput in;
        in.rsObol = statementRows(kFractions);
        in.nalogi = centreList(centres);
        in.rsVsp = f.state.rsVsp;
        in.unitTwips = 100;
        ASSERT_EQ(obol::polniTabPeriod(f.g, in), obol::FillEnd::Filled);
        ASSERT_EQ(f.g.TextMatrix(0, 5), "SKUPAJ");
        EXPECT_EQ(f.g.TextMatrix(1, 5).trimmed(), "207,03");
        EXPECT_EQ(totalsNotOfTheFiguresShown(f.g, centreCols, 5), QStringList());
    }
    {
        SCOPED_TRACE("the period window's comparison grid: the period, the comparison and the plan");
        obol::PeriodComparisonInput in;
        in.rsObol = statementRows(kFractions);
        in.rsObolP = statementRows(kFractions);
        in.rsVsp = f.state.rsVsp;
        in.nalog = QStringLiteral("1");
        in.hasNalog = true;
        in.primerjava = true;
        in.plan = true;
        in.level = obol::Level::Analiticno;
        in.od = d(1, 1, 2024);
        in.dd = d(31, 12, 2024); // 366/365 of the annual plan: fractions of a cent
        in.unitTwips = 100;
        in.rsPlan = obol::openPlan();
        ASSERT_EQ(obol::polniTabpPeriod(f.g, in), obol::FillEnd::Filled);
        ASSERT_EQ(f.g.TextMatrix(0, 5), "Plan");
        EXPECT_EQ(totalsNotOfTheFiguresShown(f.g, {2, 3, 5}, -1), QStringList());
    }
}
