// The request of the count, price and stock lists.
#include "sales_reports/invliste.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/qstringprint.h"

using namespace sales_reports;

namespace {
// Reads parameter i of the request as text, counted from zero like the element numbers in the
// table of cases, so that expected values can be plain strings.
QString el(const ledger_reports::Request &r, int i) { return r.params[size_t(i)].toString(); }
} // namespace

// An untouched input already sorts by name, which is why the case "no order" further down has to
// switch byName off.
TEST(Invliste, NoEntrySortedByName)
{
    const auto r = buildInvliste(InvlisteInput{});
    EXPECT_EQ(r.name, "POR_invlista");
    EXPECT_EQ(el(r, 0), " Ureditev po: nazivih artiklov\r\n");
    // The comparison is exact, blanks included: elements 1 and 5 keep three blanks after the
    // ampersand even with no condition to join.
    EXPECT_EQ(el(r, 1), "&   ");
    EXPECT_EQ(el(r, 5), "&   ");
    // Elements 3 and 4 hold the same status condition but differ in the trailing blank, and a day
    // entered later extends element 4 while element 3 stays as it is.
    EXPECT_EQ(el(r, 3), "& Status<>'S' ");
    EXPECT_EQ(el(r, 4), "& Status<>'S'");
    EXPECT_EQ(el(r, 7), "& ");
    EXPECT_EQ(el(r, 2), "& snaziv");
    EXPECT_TRUE(r.params[6].isEmpty());
    EXPECT_TRUE(r.params[8].isEmpty());
    EXPECT_EQ(r.pageEachGroup, false);
}

TEST(Invliste, Cases)
{
    // A case changes an empty input through set and compares one element of the resulting request,
    // so a row shows just the text that its fields affect.
    struct Case {
        const char *what;
        void (*set)(InvlisteInput &);
        int element;
        QString expected;
    };
    // The day is turned into a bound below the following day: 31.12.2011 gives datumdok<1.1.2012,
    // so a document with a time of day on 31.12. still counts. A single code gives an equality,
    // two codes give a range.
    const Case cases[] = {
        {"day bound", [](InvlisteInput &i) { i.dan = "31.12.2011"; }, 4,
         "& Status<>'S' and  promet.datumdok<datevalue('1.1.2012') "},
        {"day bound for every status", [](InvlisteInput &i) { i.dan = "31.12.2011"; }, 5,
         "&    and  promet.datumdok<datevalue('1.1.2012') "},
        {"no day bound in element 3", [](InvlisteInput &i) { i.dan = "31.12.2011"; }, 3, "& Status<>'S' "},
        {"a day only leaves an empty line", [](InvlisteInput &i) { i.dan = "31.12.2011"; }, 0,
         " Na dan: 31.12.2011   \r\n\r\nUreditev po: nazivih artiklov\r\n"},
        {"day, warehouse, cost centre",
         [](InvlisteInput &i) { i.dan = "31.12.2011"; i.skl[0] = "01"; i.nalog = "100"; }, 0,
         " Na dan: 31.12.2011   \r\nSkladišče: 01   Stroškovno mesto: 100\r\nUreditev po: nazivih artiklov\r\n"},
        {"warehouse range", [](InvlisteInput &i) { i.skl[0] = "01"; i.skl[1] = "02"; }, 7,
         "&  and  skl>='01' and skl<='02' "},
        {"cost centre with a quote", [](InvlisteInput &i) { i.nalog = "O'Neil"; }, 3,
         "& Status<>'S'  and promet.nalog like 'O''Neil%' "},
        {"article, tariff range, group", [](InvlisteInput &i) {
             // One article gives ident='A1', while the two tariffs give a lower and an upper
             // bound. The conditions are appended in the order article, tariff, class.
             i.artikli[0] = "A1"; i.tarife[0] = "A"; i.tarife[1] = "B"; i.klas[0] = "BLA"; }, 1,
         "&    and  katalog.ident='A1'  and  DDVtar>='A' and  katalog.ddvtar<='B'  and  klas='BLA' "},
        {"class descending", [](InvlisteInput &i) { i.byName = false; i.byClass = true; i.descending = true; }, 2,
         "& klas DESC,sident DESC"},
        {"no order", [](InvlisteInput &i) { i.byName = false; }, 0, " Ureditev po: \r\n"},
    };
    for (const Case &c : cases) {
        // A fresh input per case keeps the fields of one row out of the next.
        InvlisteInput in;
        c.set(in);
        EXPECT_EQ(el(buildInvliste(in), c.element), c.expected) << c.what;
    }
}
