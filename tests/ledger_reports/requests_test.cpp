// The request of the open-items report, built from the window's entries.
#include "ledger_reports/odprte.h"
#include "ledger_reports/pickerqueries.h"
#include "ledger_reports/salodprte.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "report/sqlsource.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace ledger_reports;

namespace {

// Unwraps an element through report::paramValue before reading it as text. The index is not
// checked, so params must hold more than i elements.
QString paramText(const Request &r, int i)
{
    return report::paramValue(r.params[size_t(i)]).toString(); // a typed value is handed over as one
}

// The smallest input the tests vary: an as-of date and an account. An unfilled date is the bare
// mask, dots and blanks, which the builder takes as no date.
OdprteInput base()
{
    OdprteInput in;
    in.datumdo = "31.03.2012";
    in.primerjavado = "  .  .    ";
    in.mindur = in.maxdur = in.minval = "  .  .    ";
    in.konto = "1200";
    in.kontoLabel = "Kupci v državi";
    return in;
}

class OdprteTest : public ::testing::Test {
protected:
    // The cutoff counts from today when no as-of date is given, so today is fixed at 12.5.2025.
    // The null time in TearDown withdraws it, or later tests would inherit that day.
    void SetUp() override { vb::setClockForTesting(QDateTime(QDate(2025, 5, 12), QTime(10, 0))); }
    void TearDown() override { vb::setClockForTesting(QDateTime()); }
};

} // namespace

// Goes through the elements by position. The assertion on the size stops the test before an index
// could run past the end.
TEST_F(OdprteTest, AsOfAccountAndOrderByDate)
{
    const Request r = buildOdprte(base());
    EXPECT_EQ(r.name, "POR_odprte");
    ASSERT_EQ(r.params.size(), 17u);
    EXPECT_EQ(paramText(r, 0), QString::fromUtf8(" Stanje na dan: 31.03.2012   \r\n Konto: 1200 Kupci v državi\r\n Ureditev po: datumu\r\n"));
    // The header keeps the date as typed, 31.03.2012, while the conditions write it without
    // leading zeros, 31.3.2012. The account is matched by its beginning, so 1200 also takes in
    // 120001.
    EXPECT_EQ(paramText(r, 1), "& promet.STATUS<>'S' and  promet.dur<=datevalue('31.3.2012')  and promet.konto like '1200%' ");
    EXPECT_EQ(paramText(r, 9), "& promet.status<>'S' and  promet.dur<=datevalue('31.3.2012')  and promet.konto like '1200%' ");
    // This condition belongs to the comparison date. None is given, so it has no date limit at all
    // and does not fall back on the as-of date.
    EXPECT_EQ(paramText(r, 14), "& promet.STATUS<>'S' and promet.konto like '1200%' ");
    EXPECT_EQ(paramText(r, 2), "& sdur");
    // Without a minimum balance the element is an Integer 0; a typed amount arrives as a Double,
    // even when it is "0".
    EXPECT_EQ(r.params[3].type(), vb::VarType::Integer);
    EXPECT_EQ(r.params[3].toString(), "0");
    EXPECT_EQ(paramText(r, 4), "& PARTNER.idepa='' ");
    // Element 5 is a tail that brings its own " and" when a partner is named, so without one
    // nothing follows the "& ". Elements 6, 10 and 12 start from TRUE instead, to which further
    // conditions can be joined.
    EXPECT_EQ(paramText(r, 5), "& ");
    EXPECT_EQ(paramText(r, 6), "& TRUE ");
    // Empty means no overdue cutoff, which differs from a cutoff of zero days.
    EXPECT_TRUE(r.params[7].isEmpty());
    EXPECT_EQ(paramText(r, 8), "& idepa");
    EXPECT_EQ(paramText(r, 10), "& TRUE ");
    EXPECT_EQ(paramText(r, 11), "& nalog");
    EXPECT_EQ(paramText(r, 12), "& TRUE ");
    EXPECT_EQ(paramText(r, 13), " ");
    EXPECT_EQ(paramText(r, 15), "& datevalue('31.3.2012')");
    EXPECT_EQ(paramText(r, 16), "& FALSE ");
    EXPECT_FALSE(r.withoutItems);
    ASSERT_TRUE(r.dateTo.has_value());
    EXPECT_EQ(vb::toQDate(*r.dateTo), QDate(2012, 3, 31));
}

TEST_F(OdprteTest, OverdueCutoffCountsBackFromAsOfOrToday)
{
    OdprteInput in = base();
    in.samoZapadle = true;
    in.dni = "30";
    Request r = buildOdprte(in);
    EXPECT_EQ(r.name, "POR_zapadle");
    // 31.3.2012 less 30 days is 1.3.2012.
    EXPECT_EQ(paramText(r, 7), "& datevalue('1.3.2012')");
    EXPECT_TRUE(paramText(r, 0).contains(" Zapadlost nad: 30 dni  Ureditev po: datumu\r\n"));

    // No as-of date: from today; no days: the date itself.
    in.datumdo = "  .  .    ";
    in.dni.clear();
    r = buildOdprte(in);
    // With the as-of date blank the base is the fixed clock's day, and with the days blank nothing
    // is taken off it. The header then loses its "Zapadlost" part, and the condition its limit on
    // dur.
    EXPECT_EQ(paramText(r, 7), "& datevalue('12.5.2025')");
    EXPECT_FALSE(paramText(r, 0).contains("Zapadlost"));
    EXPECT_FALSE(paramText(r, 1).contains("dur"));
    EXPECT_TRUE(paramText(r, 0).startsWith(" Konto: 1200"));

    // Days are ignored while "Samo zapadle" is clear.
    in.samoZapadle = false;
    in.dni = "30";
    r = buildOdprte(in);
    EXPECT_EQ(r.name, "POR_odprte");
    EXPECT_TRUE(r.params[7].isEmpty());
}

// The dot groups thousands and the comma starts the decimals, so "1.234,56" must arrive as
// 1234.56. A typed "0" still counts as a limit: the header names it as 0,00, whereas a blank field
// leaves it out.
TEST_F(OdprteTest, MinimumBalanceKeepsItsFraction)
{
    OdprteInput in = base();
    in.minsaldo = "1.234,56";
    Request r = buildOdprte(in);
    EXPECT_EQ(r.params[3].type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ(vb::CDbl(r.params[3]), 1234.56);
    EXPECT_TRUE(paramText(r, 0).contains(" Konto: 1200 Kupci v državi Saldo nad: 1.234,56\r\n"));
    in.minsaldo = "0";
    r = buildOdprte(in);
    EXPECT_TRUE(paramText(r, 0).contains(" Saldo nad: 0,00"));
    EXPECT_DOUBLE_EQ(vb::CDbl(r.params[3]), 0.0);
}

// Fills nearly every field at once, to show which element each criterion lands in and in what
// order the conditions are joined.
TEST_F(OdprteTest, EveryCriterionInItsElements)
{
    OdprteInput in = base();
    in.primerjavado = "31.12.2011";
    in.idepa = "P1";
    in.odgovorni = "ana";
    in.referent = "R7";
    in.nalog = "10";
    in.skl = "USD";
    in.mindur = "01.01.2012";
    in.maxdur = "15.02.2012";
    in.minval = "01.02.2012";
    in.itemOrder = 3;
    in.itemsDescending = true;
    in.partnersByName = true;
    in.partnersDescending = true;
    in.withoutItems = true;
    in.pageEachPartner = true;
    const Request r = buildOdprte(in);
    EXPECT_EQ(paramText(r, 0), QString::fromUtf8(" Stanje na dan: 31.03.2012    Primerjalno stanje na dan: 31.12.2011   \r\n"
                                            " Konto: 1200 Kupci v državi Stroškovno mesto: 10 Valuta: USD Računi od: "
                                            "01.01.2012   Računi do: 15.02.2012   Zapadli po: 01.02.2012  \r\n"
                                            " Ureditev po: saldu\r\n"));
    EXPECT_EQ(paramText(r, 1), "& promet.STATUS<>'S' and  promet.dur<=datevalue('31.3.2012')  and promet.konto like '1200%'  "
                          "and promet.strm like '10%'  and promet.tujavaluta like 'USD%' ");
    // Repeats the account, cost centre and currency of element 1 and differs only in the date, so
    // both balances cover the same kind of postings.
    EXPECT_EQ(paramText(r, 14), "& promet.STATUS<>'S' and  promet.dur<=datevalue('31.12.2011')  and promet.konto like "
                           "'1200%'  and promet.strm like '10%'  and promet.tujavaluta like 'USD%' ");
    EXPECT_EQ(paramText(r, 2), "& ssaldo DESC");
    EXPECT_EQ(paramText(r, 4), "& PARTNER.idepa='P1' ");
    EXPECT_EQ(paramText(r, 5), "&  and promet.idepa='P1' ");
    // The text of odgovorni is matched against the beginning of the email, not as a whole.
    EXPECT_EQ(paramText(r, 6), "& TRUE  and idepa='P1'  and email LIKE'ana%' ");
    EXPECT_EQ(paramText(r, 8), "& naziv DESC");
    // The cost centre is matched exactly here but by its beginning in elements 1 and 14: "10"
    // admits postings of 1001 there, while this element takes only '10'.
    EXPECT_EQ(paramText(r, 10), "& TRUE  and nalog = '10' ");
    EXPECT_EQ(paramText(r, 11), "& opis");
    // These limits apply to a group as a whole. Postings of 10.1.2012 and 20.2.2012 pass both
    // limits on dur, because only the earlier day, the minimum, is compared with 1.1. and
    // 15.2.2012.
    EXPECT_EQ(paramText(r, 12), "& TRUE  and  min(dur)>= datevalue('1.1.2012')  and  min(dur)<= datevalue('15.2.2012')  "
                           "and  max(valuta)>= datevalue('1.2.2012') ");
    EXPECT_EQ(paramText(r, 13), "R7");
    EXPECT_TRUE(r.withoutItems);
    // An unset option counts as false, so the check passes only if the builder set it to true.
    EXPECT_TRUE(r.pageEachGroup.value_or(false));
}

// A quote is doubled inside the literal, in equality and LIKE alike; left single, it would end the
// literal early and break the statement. In the LIKE patterns the % follows the doubled text.
TEST_F(OdprteTest, TypedQuotesAreDoubled)
{
    OdprteInput in = base();
    in.idepa = "O'B";
    in.odgovorni = "o'neil";
    in.konto = "12'";
    const Request r = buildOdprte(in);
    EXPECT_EQ(paramText(r, 4), "& PARTNER.idepa='O''B' ");
    EXPECT_EQ(paramText(r, 5), "&  and promet.idepa='O''B' ");
    EXPECT_EQ(paramText(r, 6), "& TRUE  and idepa='O''B'  and email LIKE'o''neil%' ");
    EXPECT_TRUE(paramText(r, 1).endsWith("like '12''%' "));
}

// The order is that of character codes: the empty text, a blank (32) and a minus (45) come before
// "0" (48), while "1" (49) and "A" (65) do not. So only the first character decides for " 12" and
// "-1", and letters are accepted.
TEST_F(OdprteTest, AccountMustNotSortBeforeZero)
{
    struct Case {
        const char *konto;
        bool refused;
    } cases[] = {{"", true}, {" 12", true}, {"-1", true}, {"1", false}, {"A1", false}};
    for (const auto &c : cases) {
        OdprteInput in = base();
        in.konto = c.konto;
        // An accepted input gives an empty message, so emptiness must be the opposite of refused.
        EXPECT_EQ(odprteError(in).isEmpty(), !c.refused) << c.konto;
        if (c.refused) {
            EXPECT_EQ(odprteError(in), "VNESI KONTO!");
        }
    }
}

// A leading # asks for the code and ? for names from the typed text on; otherwise digits mean the
// code. With two words the first narrows the group and the second follows the same rules, so "A1
// 12" sorts by code. A lone # or blanks give neither filter nor order.
TEST(PickerQueries, PartnerSearch)
{
    struct Case {
        const char *text, *filter, *sort;
    } cases[] = {
        {"#12", "Šifra >='12' ", "Šifra"},
        {"?kov", " NAZIV >='kov' ", "naziv"},
        {"kovin", " NAZIV LIKE '*kovin*' ", "naziv"},
        {"A1 kovin", "Skupina LIKE '*A1*' and  NAZIV LIKE '*kovin*' ", "naziv"},
        {"A1 12", "Skupina LIKE '*A1*' and Šifra >='12' ", "Šifra"},
        {"105", "Šifra >='105' ", "Šifra"},
        {"O'B", " NAZIV >='O''B' ", "naziv"},
        {"  ", "", ""},
        {"#", "", ""},
    };
    for (const auto &c : cases) {
        const PickerQuery q = partnerSearch(QString::fromUtf8(c.text));
        EXPECT_EQ(q.filter, QString::fromUtf8(c.filter)) << c.text;
        EXPECT_EQ(q.sort, QString::fromUtf8(c.sort)) << c.text;
    }
}

// Digits are looked for anywhere in the number, so "12" also finds 4120; other text starts the
// list at that description. An empty text sets no filter but keeps the order by number, unlike the
// partner search, which leaves both empty.
TEST(PickerQueries, CostCentreSearch)
{
    EXPECT_EQ(costCentreSearch("12").filter, "Nalog  LIKE '%12%' ");
    EXPECT_EQ(costCentreSearch("12").sort, "Nalog");
    EXPECT_EQ(costCentreSearch("Upr'a").filter, "Opis >='Upr''a' ");
    EXPECT_EQ(costCentreSearch("Upr'a").sort, "Opis");
    EXPECT_EQ(costCentreSearch("").filter, "");
    EXPECT_EQ(costCentreSearch("").sort, "Nalog");
}

// The text counts as filled when it sorts after a single blank. Two blanks do, being longer, and
// so does "!", whose code 33 follows the blank's 32.
TEST(RequestCommon, FilledIsCharacterCodeOrder)
{
    EXPECT_FALSE(filled(""));
    EXPECT_FALSE(filled(" "));
    EXPECT_TRUE(filled("  "));
    EXPECT_TRUE(filled("!"));
    EXPECT_TRUE(filled("a"));
}

namespace {
// Reads the element as it stands, without the unwrapping that paramText does. The index is not
// checked here either.
QString partOf(const Request &r, int i)
{
    return r.params[size_t(i)].toString();
}
} // namespace

// Covers the request first with little more than an account, then with all criteria, then with
// "only overdue" cleared again. The same input is changed step by step, so later cases inherit the
// earlier fields.
TEST_F(OdprteTest, BalanceListOfOpenItems)
{
    SalodprteInput in;
    in.datumdo = "  .  .    ";
    in.datumod = "  .  .    ";
    in.konto = "1200";
    Request r = buildSalodprte(in);
    EXPECT_EQ(r.name, "POR_salodprte");
    ASSERT_EQ(r.params.size(), 8u);
    EXPECT_EQ(partOf(r, 0), QString::fromUtf8("  Konto: 1200\r\n Ureditev po: šifri partnerja\r\n"));
    EXPECT_EQ(partOf(r, 1), "& promet.STATUS<>'S' and promet.konto like '1200%' ");
    EXPECT_EQ(partOf(r, 2), "& id");
    EXPECT_EQ(r.params[3].type(), vb::VarType::Integer);
    EXPECT_EQ(partOf(r, 4), "& idepa='' ");
    EXPECT_EQ(partOf(r, 5), "& sum(sitdebet-sitkredit)<> 0");
    // The type is checked as well as the text, since an Empty value could also read as "".
    EXPECT_TRUE(r.params[6].isString());
    EXPECT_EQ(partOf(r, 6), "");
    // A group is overdue when its latest valuta lies before the cutoff: with 1.1.2012 and 5.4.2012
    // against 1.3.2012 it is not. A missing valuta counts as 1.1.1900, so it never holds a group
    // back.
    const QString overdue = "& sum(sitdebet-sitkredit)<>0 and max( iif( isnull(promet.valuta),datevalue('01.01.1900'),"
                            "promet.valuta ) ) < datevalue('%1')";
    EXPECT_EQ(partOf(r, 7), overdue.arg("12.5.2025"));
    EXPECT_TRUE(r.params[5].isString());

    // Only overdue, a currency, 30 days, as of 31.3.2012: the conditions swap.
    in.samoZapadle = true;
    in.skl = "USD";
    in.dni = "30";
    in.datumdo = "31.03.2012";
    in.datumod = "15.03.2012";
    in.idepa = "P'1";
    in.odgovorni = "ana";
    in.minsaldo = "1.000,50";
    in.order = 2;
    in.descending = true;
    r = buildSalodprte(in);
    // The name is put together from the choices: "dev" comes with a currency, "zapadle" with only
    // overdue items.
    EXPECT_EQ(r.name, "POR_saldevzapadle");
    // The cutoff is again 31.3.2012 less 30 days. Despite its name datumod sets an upper limit, on
    // the group's earliest dur, and the header accordingly prints it as "Računi do".
    EXPECT_EQ(partOf(r, 5), overdue.arg("1.3.2012") + " and  min(dur)<=datevalue('15.3.2012') ");
    EXPECT_EQ(partOf(r, 7), "& sum(sitdebet-sitkredit)<> 0");
    EXPECT_EQ(partOf(r, 1), "& promet.STATUS<>'S' and  promet.dur<=datevalue('31.3.2012')  and promet.idepa='P''1'  "
                            "and partner.email like'ana%'  and promet.konto like '1200%'  and promet.tujavaluta like 'USD%' ");
    EXPECT_EQ(partOf(r, 0), QString::fromUtf8("  Stanje na dan: 31.03.2012   \r\n Konto: 1200 Valuta: USD Saldo nad: 1.000,50\r\n"
                                              " Zapadlost nad: 30 dni  Računi do: 15.03.2012    Ureditev po: saldu\r\n"));
    EXPECT_EQ(partOf(r, 4), "& idepa='P''1' ");
    EXPECT_DOUBLE_EQ(vb::CDbl(r.params[3]), 1000.5);
    EXPECT_EQ(partOf(r, 2), "& ssaldo DESC");

    // Days with "Samo zapadle" clear move the cutoff silently.
    in.samoZapadle = false;
    in.skl = "";
    r = buildSalodprte(in);
    EXPECT_EQ(r.name, "POR_salodprte");
    EXPECT_EQ(partOf(r, 7), overdue.arg("1.3.2012"));
    EXPECT_FALSE(partOf(r, 0).contains("Zapadlost"));
    // A single blank is not "" exactly: the currency names, though no condition is made.
    in.skl = " ";
    EXPECT_EQ(buildSalodprte(in).name, "POR_saldevodprte");
    EXPECT_FALSE(partOf(buildSalodprte(in), 1).contains("tujavaluta"));
}

// The request holds its conditions in pairs for the two accounts: 1 and 4 for the period, 14 and
// 12 for the opening before it, 10 and 11 for the comparison period. The first of each pair is the
// customers'.
TEST_F(OdprteTest, TurnoverBalanceList)
{
    SalprometaInput in;
    in.datumod = "01.01.2012";
    in.datumdo = "31.12.2012";
    in.datumodP = in.datumdoP = "  .  .    ";
    in.konto = "120";
    in.konto2 = "220";
    Request r = buildSalprometa(in);
    EXPECT_EQ(r.name, "POR_salprometa");
    ASSERT_EQ(r.params.size(), 15u);
    EXPECT_EQ(partOf(r, 13), "& FALSE "); // no comparison period: its columns stay empty
    EXPECT_EQ(partOf(r, 1), "& STATUS<>'S' and  dur>= datevalue('1.1.2012')  and  dur<=datevalue('31.12.2012')  and "
                            "promet.konto like '120%' ");
    EXPECT_EQ(partOf(r, 4), "& STATUS<>'S' and  dur>= datevalue('1.1.2012')  and  dur<=datevalue('31.12.2012') and "
                            "promet.konto like '220%' ");
    // The opening is strictly before the first day and the period starts with it, so a posting of
    // 1.1.2012 is counted once, in the turnover.
    EXPECT_EQ(partOf(r, 12), "& STATUS<>'S' and  dur< datevalue('1.1.2012')  and promet.konto like '220%' ");
    EXPECT_EQ(partOf(r, 14), "& STATUS<>'S' and  dur< datevalue('1.1.2012')  and promet.konto like '120%' ");
    // Without a comparison period these two carry no date limit; the FALSE in element 13 is what
    // tells that there is none.
    EXPECT_EQ(partOf(r, 10), "& STATUS<>'S' and promet.konto like '120%' ");
    EXPECT_EQ(partOf(r, 11), "& STATUS<>'S' and promet.konto like '220%' ");
    EXPECT_EQ(partOf(r, 0), QString::fromUtf8(" Obdobje od: 01.01.2012   do: 31.12.2012   \r\n Konto - kupci: 120 Konto - "
                                              "dobavitelji: 220\r\n Ureditev po: šifri partnerja\r\n"));
    EXPECT_EQ(partOf(r, 6), "& TRUE ");
    // These elements are Empty but keep their places, so the positions after them do not shift.
    for (int i : {5, 7, 8, 9})
        EXPECT_TRUE(r.params[size_t(i)].isEmpty()) << i;
    EXPECT_EQ(r.params[3].type(), vb::VarType::Integer);

    // No dates; mark and sector: the sector wins, the header keeps both.
    in.datumod = in.datumdo = "  .  .    ";
    in.oznaka = "A";
    in.sektor = "Trgovina";
    r = buildSalprometa(in);
    EXPECT_TRUE(partOf(r, 0).startsWith(" \r\n") == false);
    EXPECT_TRUE(partOf(r, 0).startsWith("  Oznaka: A  Sektor: Trgovina  Konto - kupci: 120"));
    // Without a first day nothing is before the period: no opening, the turnover is the balance.
    EXPECT_EQ(partOf(r, 12), "& FALSE ");
    EXPECT_EQ(partOf(r, 14), "& FALSE ");
    // The sector is searched for anywhere in the field, unlike an account, which is matched from
    // its beginning.
    EXPECT_EQ(partOf(r, 6), "& sektor LIKE '%Trgovina%' ");

    // A partner beats the mark and the sector; a comparison period names only the customers'
    // account; "Samo s saldom".
    in.idepa = "P1";
    in.datumodP = "01.01.2011";
    in.datumdoP = "31.12.2011";
    in.minsaldo = "0";
    in.order = 3;
    in.onlyWithBalance = true;
    // The mark and the sector are still set from the case above, so element 6 shows the partner
    // taking precedence over both.
    r = buildSalprometa(in);
    EXPECT_EQ(r.name, "POR_salprometa1");
    EXPECT_EQ(partOf(r, 6), "& IDEPA='P1' ");
    EXPECT_EQ(partOf(r, 0), QString::fromUtf8("  Primerjalno obdobje od: 01.01.2011   do: 31.12.2011   \r\n Konto: 120 "
                                              "Promet nad: 0,00\r\n Ureditev po: prometu dobaviteljev\r\n"));
    EXPECT_EQ(partOf(r, 10), "& STATUS<>'S' and  dur>= datevalue('1.1.2011')  and  dur<=datevalue('31.12.2011')  and "
                             "promet.idepa='P1'  and promet.konto like '120%' ");
    // The suppliers' account is still applied here, although the header names only 120.
    EXPECT_EQ(partOf(r, 11), "& STATUS<>'S' and  dur>= datevalue('1.1.2011')  and  dur<=datevalue('31.12.2011') and "
                             "promet.idepa='P1'  and promet.konto like '220%' ");
    EXPECT_EQ(r.params[3].type(), vb::VarType::Double);
    // Order 3 sorts by the credit turnover, which the header calls the suppliers' turnover.
    EXPECT_EQ(partOf(r, 2), "& dsitkredit");
}
