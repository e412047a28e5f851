// The request of the invoice book, built from the window's fields.
#include "sales_reports/fkn.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/qstringprint.h"

using namespace sales_reports;

namespace {
// Captions as the window lists them. The code in the brackets goes into the condition, and the
// order here is the order of the OR terms.
const QStringList kAtLoad = {"Računi (RAC)", "Dobropisi (DBR)", "Bremepisi (BRE)", "Storni (STR)",
                             "Izvozni računi (IFA)"};
// Element 0 is the heading, 1 the condition and 2 the sort order. The index is not checked, so it
// must lie within the request's parameters.
QString el(const ledger_reports::Request &r, int i) { return r.params[size_t(i)].toString(); }
} // namespace

TEST(Fkn, KindsFromCaptions)
{
    FknInput in;
    in.kinds = {"Računi (RAC)"};
    EXPECT_EQ(el(buildFkn(in), 1), "& STATUS<>'S'  and ( vrstadok='RAC'  ) ");
    in.kinds = kAtLoad;
    EXPECT_EQ(el(buildFkn(in), 1), "& STATUS<>'S'  and ( vrstadok='RAC'  OR vrstadok='DBR'  OR vrstadok='BRE'  OR "
                                   "vrstadok='STR'  OR vrstadok='IFA'  ) ");
    in.kinds.clear();
    // With no kind chosen the whole bracket is left out, as an empty "( )" would not be a valid
    // condition.
    EXPECT_EQ(el(buildFkn(in), 1), "& STATUS<>'S' ");
    // This kind is not among kAtLoad, so the code must come from the caption itself and not from a
    // fixed list.
    EXPECT_EQ(kindCode("Avansni računi (AVA)"), "AVA");
}

TEST(Fkn, Cases)
{
    // The setter is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char *what;
        void (*set)(FknInput &);
        int element;
        QString expected;
    };
    // The upper date is inclusive: 29.02.2012 becomes dur<1.3.2012, which also takes in a time of
    // day on the 29th. A side left blank adds no term.
    const Case cases[] = {
        {"dispatch dates only",
         [](FknInput &i) { i.datumood = "01.02.2012"; i.datumodo = "29.02.2012"; }, 0,
         "Odprema od: 01.02.2012   do: 29.02.2012   \r\nUreditev po: datumu odpreme\r\n"},
        {"dispatch bound is before the next day",
         [](FknInput &i) { i.datumood = "01.02.2012"; i.datumodo = "29.02.2012"; }, 1,
         "& STATUS<>'S'  and  dur>= datevalue('1.2.2012')  and  dur<datevalue('1.3.2012') "},
        {"issue and dispatch dates",
         [](FknInput &i) { i.datumod = "01.01.2012"; i.datumood = "05.01.2012"; }, 0,
         "Izdani od: 01.01.2012  Odprema od: 05.01.2012  \r\nUreditev po: datumu odpreme\r\n"},
        {"customer descending",
         [](FknInput &i) { i.order = 3; i.descending = true; }, 2, "& kupec DESC,dur DESC"},
        {"cost centre",
         [](FknInput &i) { i.order = 4; }, 2, "& NALOG,dur"},
        {"numbers compare as text, quotes doubled",
         [](FknInput &i) { i.stevod = "1"; i.stevdo = "O'N"; }, 1,
         "& STATUS<>'S'  and  strac>='1'  and  strac<='O''N' "},
        {"customer, cost centre, referent, untaxed",
         [](FknInput &i) {
             // The cost centre is matched as a prefix with its quote doubled, the customer and
             // referent exactly. The two names do not enter the condition; they are for the
             // heading.
             i.idepa = "K1"; i.nazivP = "Kupec"; i.nalog = "O'Neil"; i.referent = "R1"; i.nazivr = "Ref";
             i.taxStatus = 2;
         }, 1,
         "& STATUS<>'S'  and kupec='K1'  and racuni.nalog like 'O''Neil%'  and referent='R1'  and zavezanec=false "},
        {"header of customer, cost centre, referent",
         [](FknInput &i) {
             // The same fields seen in the heading, where the names do appear, each beside its
             // code.
             i.idepa = "K1"; i.nazivP = "Kupec"; i.nalog = "100"; i.referent = "R1"; i.nazivr = "Ref";
             i.taxStatus = 1;
         }, 0,
         " Kupec K1 Kupec\r\nStroškovno mesto 100\r\nReferent R1 Ref\r\nZa davčne zavezance \r\nUreditev po: "
         "datumu odpreme\r\n"},
        {"nothing", [](FknInput &) {}, 0, " Ureditev po: datumu odpreme\r\n"},
        {"issue dates and a customer",
         [](FknInput &i) { i.datumod = "01.01.2012"; i.datumdo = "31.01.2012"; i.idepa = "K1"; i.nazivP = "Kupec";
                           // Order 1 changes the closing line to the date of issue; with the order
                           // untouched it names the date of dispatch.
                           i.order = 1; }, 0,
         "Izdani od: 01.01.2012   do: 31.01.2012   \r\nKupec K1 Kupec\r\nUreditev po: datumu izdaje računa\r\n"},
    };
    for (const Case &c : cases) {
        // A fresh input for each case, so no field carries over from the one before.
        FknInput in;
        c.set(in);
        EXPECT_EQ(el(buildFkn(in), c.element), c.expected) << c.what;
    }
}
