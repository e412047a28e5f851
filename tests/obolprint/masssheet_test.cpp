// The mass printout's range query and sheet builder: the cost centres chosen by level and print
// mark, the statement lines with their subtotal, revenue, expense and result lines, and the
// municipal-utility sections.
#include "obol/obolfixture.h"

#include "obolprint/masssheet.h"

#include "platform/vb/convert.h"

#include <QMap>

using namespace oboltest;
using obolprint::Kind;
using obolprint::SheetLine;

namespace {

// Runs the query on the connection that holds NALOGI and gives back the codes in the order the
// rows arrive, so a comparison with an expected list checks the query's ordering as well as its
// choice. No row gives an empty list.
QStringList codes(const QString &sql)
{
    QStringList out;
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Fields("nalog").Value().toString();
    return out;
}

// "caption=a|b" per line (VSP before the caption when there is one).
QStringList show(const std::vector<SheetLine> &lines)
{
    QStringList out;
    for (const auto &l : lines) {
        QStringList z;
        // QString::number writes a double with six significant digits and no trailing zeros: 100
        // becomes "100", but 1234567 would become "1.23457e+06". Amounts in the expected lists
        // have to stay short enough for this.
        for (const auto &c : l.z)
            z << QString::number(vb::CDbl(vb::Variant(c)));
        // The colon appears only when the line carries its kind in vsp. A subtotal has its code
        // inside the caption, so it reads "109 Prihodki skupaj=..." while an ordinary kind reads
        // "101:Prodaja=...".
        out << (l.vsp.isEmpty() ? QString() : l.vsp + ":") + l.opis + "=" + z.join('|');
    }
    return out;
}

vb::Currency cur(double v) { return vb::Currency::fromDouble(v); }

} // namespace

// The level of a code is its length: one character, two to four, or five and more. The three level
// arguments switch these on in that order, and the last argument limits the choice to marked
// codes.
TEST(MassRange, QueryTextAndTheCodesOfEachLevelChoice)
{
    Firm f;
    // The blanket -1 must come first, since the later updates make the exceptions to it: 0 for 11
    // and 12346, NULL for 12345. A NULL mark counts as chosen, which is why 12345 stays in the
    // selected lists below and 12346 drops out.
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, izpis) VALUES ('11','Obdelava skupaj',0);"
                        "UPDATE NALOGI SET izpis = -1; UPDATE NALOGI SET izpis = 0 WHERE nalog IN ('11','12346');"
                        "UPDATE NALOGI SET izpis = NULL WHERE nalog = '12345';");
    // Blanks around the typed codes are trimmed, and with all three levels on there is no
    // condition on length.
    EXPECT_EQ(obolprint::rangeQuery(" 1", "9 ", 1, 1, 1, 0),
              "SELECT * FROM NALOGI where  Nalog >='1'  and  Nalog <='9'  order by nalog ");
    // With no level on, the two length conditions contradict each other (over 4 and under 5), so
    // the query stays valid and finds nothing.
    EXPECT_EQ(obolprint::rangeQuery("1", "9", 0, 0, 0, 1),
              "SELECT * FROM NALOGI where  Nalog >='1'  and  Nalog <='9'  and  iif(isnull(izpis),true,izpis) "
              " and len(nalog)>4  and  len(nalog)<5  order by nalog ");
    // The first and third levels are not adjacent, so they need an OR. Its brackets keep the range
    // conditions in force for both halves.
    EXPECT_EQ(obolprint::rangeQuery("1", "9", 1, 0, 1, 0),
              "SELECT * FROM NALOGI where  Nalog >='1'  and  Nalog <='9'  and ( len(nalog)=1 or len(nalog)>4 ) "
              " order by nalog ");
    // An apostrophe in a typed code stays inside its literal.
    EXPECT_EQ(obolprint::rangeQuery("O'1", "9", 0, 1, 1, 0),
              "SELECT * FROM NALOGI where  Nalog >='O''1'  and  Nalog <='9'  and len(nalog)>1  order by nalog ");

    struct Case {
        int c1, c2, c3;
        QStringList all;      // without "Samo izbrani"
        QStringList selected; // with it
    };
    const Case cases[] = {
        {1, 1, 1, {"1", "11", "1100", "12345", "12346", "2001"}, {"1", "1100", "12345", "2001"}},
        {1, 1, 0, {"1", "11", "1100", "2001"}, {"1", "1100", "2001"}},
        {1, 0, 1, {"1", "12345", "12346"}, {"1", "12345"}},
        {1, 0, 0, {"1"}, {"1"}},
        {0, 1, 1, {"11", "1100", "12345", "12346", "2001"}, {"1100", "12345", "2001"}},
        {0, 1, 0, {"11", "1100", "2001"}, {"1100", "2001"}},
        {0, 0, 1, {"12345", "12346"}, {"12345"}},
        {0, 0, 0, {}, {}},
        {2, 0, 0, {"1"}, {"1"}}, // a grey box counts as set
    };
    for (const Case &c : cases) {
        EXPECT_EQ(codes(obolprint::rangeQuery("0", "99999", c.c1, c.c2, c.c3, 0)), c.all) << c.c1 << c.c2 << c.c3;
        EXPECT_EQ(codes(obolprint::rangeQuery("0", "99999", c.c1, c.c2, c.c3, 1)), c.selected) << c.c1 << c.c2 << c.c3;
        // A grey "Samo izbrani" does not count.
        EXPECT_EQ(codes(obolprint::rangeQuery("0", "99999", c.c1, c.c2, c.c3, 2)), c.all) << c.c1 << c.c2 << c.c3;
    }
    // The limits compare as text, not as numbers: "1100" lies between "11" and "12", while "12345"
    // sorts after "12" and "1" before "11".
    EXPECT_EQ(codes(obolprint::rangeQuery("11", "12", 1, 1, 1, 0)), (QStringList{"11", "1100"}));
}

TEST(MassSheet, CumulativeStandardOrderOnTheStatementTable)
{
    Firm f;
    // Kind 109 is a subtotal through TIP V, and the signs in izbran mark what enters DODANA
    // VREDNOST.
    f.sql("GK.MDB", "DELETE FROM OBOLVSP;"
                    "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES"
                    " ('101','Prodaja','P',NULL,'+'), ('102','Storitve','P','1',NULL), ('109','Prihodki skupaj','P','V',NULL),"
                    " ('701','INTERNI PRIHODKI','P',NULL,NULL), ('201','Material','O',NULL,'-'), ('202','Energija','O',NULL,'1+');");
    // The last two rows must stay off the sheet: 999 belongs to another month and 7 to a cost
    // centre outside 11. Kind 202 is then zero in both columns and gets no line.
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, MESEC) VALUES"
                     " (100,'P','101','11001','202503'), (20,'P','102','11001','202503'), (50,'P','701','11001','202503'),"
                     " (30,'S','201','11001','202503'), (999,'S','202','11001','202502'), (7,'S','202','12001','202503');");
    const auto kinds = obolprint::loadKinds(false);
    QStringList order;
    for (const Kind &k : kinds)
        order << k.vsp;
    // Revenue kinds come before expense kinds even where the code is higher: 701 stands ahead of
    // 201.
    EXPECT_EQ(order, (QStringList{"101", "102", "109", "701", "201", "202"}));

    const obolprint::AmountReader amount("OBOL_KUMULATIVNI", true, "202503", "202503");
    const auto lines = obolprint::buildSheet(kinds, {"11", "11001"}, amount, {true, false});
    // The subtotal 120 is 100+20 and is not added again to the totals. Revenue is 120 without the
    // internal 50 and 170 with it; the profit is 170-30=140. DODANA VREDNOST takes only the marked
    // kinds with amounts, 100-30=70.
    EXPECT_EQ(show(lines), (QStringList{
                               "101:Prodaja=100|100",
                               "102:Storitve=20|20",
                               "109 Prihodki skupaj=120|120",
                               "701:INTERNI PRIHODKI=50|50",
                               "PRIHODKI BREZ INTERNIH PRIHODKOV=120|120",
                               "PRIHODKI SKUPAJ=170|170",
                               "201:Material=30|30",
                               "ODHODKI BREZ INTERNIH ODHODKOV=30|30",
                               "ODHODKI SKUPAJ=30|30",
                               "DOBIČEK=140|140",
                               "DODANA VREDNOST=70|70",
                           }));
    auto rs = obolprint::sheetRecordset(lines, 2);
    EXPECT_EQ(rs->fieldCount(), 4);
    EXPECT_EQ(rs->RecordCount(), 11);
    EXPECT_EQ(rs->Fields("Opis").Value().toString(), "Prodaja");
    EXPECT_EQ(vb::CDbl(rs->Fields("Z2").Value()), 100);

    // The months of a period; a code of five characters sums its own rows only.
    EXPECT_EQ(vb::CDbl(vb::Variant(obolprint::AmountReader("OBOL_KUMULATIVNI", true, "202502", "202503")("202", "11001"))), 999);
    // A shorter code sums every cost centre that begins with it: 999 of 11001 and 7 of 12001 make
    // 1006.
    EXPECT_EQ(vb::CDbl(vb::Variant(obolprint::AmountReader("OBOL_KUMULATIVNI", true, "202502", "202503")("202", "1"))), 1006);
    EXPECT_EQ(obolprint::amountQuery("OBOL_KUMULATIVNI", "101", "11", true, "202503", "202505"),
              "select sum(ZNESEK) as sznesek  FROM OBOL_KUMULATIVNI where mesec>='202503' and mesec<='202505'  "
              "and skonto='101'  and left(strm,2 ) = '11' ");
    // A period's own table has no month column, so the query carries no month condition.
    EXPECT_EQ(obolprint::amountQuery("Obol_01032025_31032025", "101", "11001", false, "", ""),
              "select sum(ZNESEK) as sznesek  FROM Obol_01032025_31032025 where skonto='101'  and strm = '11001' ");
}

// A group's sheet holds the sum of its cost centres' figures as each centre's own sheet (and the
// statement at "Analitično") shows them, to the cent: amounts with fractions of a cent are rounded
// per centre, then added.
TEST(MassSheet, AGroupsFigureIsTheSumOfItsCentresFiguresAsShown)
{
    Firm f;
    // 11003 has two rows of 0.003 here and one of 0.006 in the period table. Both must show 0.01,
    // so rounding applies to a centre's sum and not to each row, which would give 0.
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, MESEC) VALUES"
                     " (0.005,'P','101','11001','202503'), (0.005,'P','101','11002','202503'),"
                     " (0.003,'P','101','11003','202503'), (0.003,'P','101','11003','202503'),"
                     " (7.005,'S','201','12001','202503'), (7.005,'S','201','12002','202503'), (-0.0049,'S','201','2','202503');"
                     "CREATE TABLE Obol_01032025_31032025 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15),"
                     " TIP VARCHAR(1));"
                     "INSERT INTO Obol_01032025_31032025 (ZNESEK, SPO, SKONTO, STRM) VALUES"
                     " (0.005,'P','101','11001'), (0.005,'P','101','11002'), (0.006,'P','101','11003'),"
                     " (7.005,'S','201','12001'), (7.005,'S','201','12002'), (-0.0049,'S','201','2');");
    const obolprint::AmountReader cumulative("OBOL_KUMULATIVNI", true, "202503", "202503");
    const obolprint::AmountReader period("Obol_01032025_31032025", false, "", "");
    // Group 11 shows 0.01 three times, 0.03, where rounding the raw 0.016 would give 0.02. Group
    // 12 shows 7.01 twice, 14.02, and not 14.01.
    const struct {
        const char *vsp, *strm;
        double shown;
    } cases[] = {
        {"101", "11001", 0.01}, {"101", "11003", 0.01}, {"101", "11", 0.03}, {"101", "1", 0.03},
        {"201", "12", 14.02},   {"201", "1", 14.02},    {"201", "2", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vb::CDbl(vb::Variant(cumulative(c.vsp, c.strm))), c.shown) << c.vsp << " " << c.strm;
        EXPECT_EQ(vb::CDbl(vb::Variant(period(c.vsp, c.strm))), c.shown) << c.vsp << " " << c.strm;
    }
}

TEST(MassSheet, LineRulesOverAnAmountTable)
{
    // +100 and -100 on one kind: not printed, counted; no expense kinds: no revenue lines.
    const std::vector<Kind> kinds{{"101", "Prodaja", "P", "", "+"}, {"102", "Odpis", "P", "", ""},
                                  {"109", "Skupina", "P", "V", ""}};
    // Kind 102 cancels out across the columns and loses its line, yet DOBIČEK still holds it:
    // 10+100=110 for A and -100 for B.
    QMap<QString, double> table{{"101|A", 10}, {"102|A", 100}, {"102|B", -100}};
    // A pair absent from the table reads as zero, which stands for a kind without rows.
    auto amount = [&](const QString &vsp, const QString &strm) { return cur(table.value(vsp + "|" + strm)); };
    // The period dialog sums a subtotal kind like any other kind (here without rows).
    EXPECT_EQ(show(obolprint::buildSheet(kinds, {"A", "B"}, amount, {false, false})),
              (QStringList{"101:Prodaja=10|0", "ODHODKI BREZ INTERNIH ODHODKOV=0|0", "ODHODKI SKUPAJ=0|0",
                           "DOBIČEK=110|-100", "DODANA VREDNOST=10|0"}));
    // No cost centre: only the closing lines, without amounts.
    EXPECT_EQ(show(obolprint::buildSheet(kinds, {}, amount, {true, false})),
              (QStringList{"ODHODKI BREZ INTERNIH ODHODKOV=", "ODHODKI SKUPAJ=", "DOBIČEK=", "DODANA VREDNOST="}));
}

// With sections on, a kind without an amount keeps its line, as 302 does with 0, and the closing
// lines are the section results instead of DOBIČEK and DODANA VREDNOST.
TEST(MassSheet, MunicipalUtilitySections)
{
    // Kinds in the order of the variant (a group code after its members), sections 1, 2 and 4.
    const std::vector<Kind> kinds{
        {"101", "Prodaja", "P", "1", ""}, {"102", "Najemnine", "P", "1", ""}, {"10", "Prihodki", "P", "V", ""},
        {"201", "Material", "O", "1", ""}, {"301", "Plače", "O", "2", ""}, {"302", "Prispevki", "O", "2", ""},
        {"401", "Obresti", "O", "4", ""}};
    QMap<QString, double> table{{"101|A", 100}, {"102|A", 20}, {"201|A", 30}, {"301|A", 40}, {"401|A", 5}};
    auto amount = [&](const QString &vsp, const QString &strm) { return cur(table.value(vsp + "|" + strm)); };
    EXPECT_EQ(show(obolprint::buildSheet(kinds, {"A"}, amount, {true, true})),
              (QStringList{"101:Prodaja=100", "102:Najemnine=20", "10 Prihodki=120",
                           "PRIHODKI BREZ INTERNIH PRIHODKOV=120", "PRIHODKI SKUPAJ=120", "201:Material=30",
                           "ODHODKI BREZ INTERNIH ODHODKOV=30", "ODHODKI SKUPAJ=30", "REZULTAT I=90", "301:Plače=40",
                           "302:Prispevki=0", "401:Obresti=5", "CELOTNI POSLOVNI IZID=45"}));
}
