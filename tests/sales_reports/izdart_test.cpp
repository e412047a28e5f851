// The request of the sales by article.
#include "sales_reports/izdart.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/qstringprint.h"

using namespace sales_reports;

namespace {
// Gives one parameter as text; the index is the element number used in the cases.
QString el(const ledger_reports::Request &r, int i) { return r.params[size_t(i)].toString(); }
// The filter with no criteria: lines with normpoz of zero or more, from documents IZD or with a
// code that begins with B. Criteria are appended to it, so a change of the base text shows up in
// many cases at once.
const QString kBase = "& promet.STATUS<>'S' and promet.normpoz>=0  and ((promet.sifradok='IZD') or "
                      "left(promet.sifradok,1)='B')";
} // namespace

TEST(Izdart, Acceptance)
{
    IzdartInput only;
    // A number bound without a lower one. It is wrapped in an "or" with sifradok<>'IZD', so it
    // limits IZD documents and lets the other kinds through; "true" fills the place before the
    // first "and".
    only.stevdo = "120";
    const auto a = buildIzdart(only);
    EXPECT_EQ(a.name, "POR_IZDPOST");
    EXPECT_EQ(el(a, 1), kBase + " and (promet.sifradok<>'IZD' or (  true  and  promet.stevdok<=120 )) ");
    EXPECT_EQ(el(a, 2), "& gDATUMDOK,id");

    IzdartInput agg;
    // Aggregation changes the request's name and also the order: the input leaves the order at its
    // default, which sorts by date in the request above, but here the result is sorted by name.
    agg.aggregated = true;
    agg.descending = true;
    // The builder writes the order it settled on back into its argument, so the input has to be a
    // variable that can be read after the call.
    const auto b = buildIzdart(agg);
    EXPECT_EQ(b.name, "POR_IZDART");
    EXPECT_EQ(el(b, 2), "& snaziv DESC");
    EXPECT_EQ(agg.order, 2) << "the window then shows the order by name";
    EXPECT_EQ(el(b, 0), " Ureditev po: nazivih\r\n");
}

TEST(Izdart, Cases)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(IzdartInput &);
        int element;
        QString expected;
    };
    // Norm lines replace the base condition instead of extending it, so that row spells out the
    // whole text. Order 4 sorts by klas for item lines but by sklas when aggregated, and
    // descending puts DESC on each sort column, not just the first.
    const Case cases[] = {
        {"norm lines carry no status condition", [](IzdartInput &i) { i.norms = true; }, 1,
         "& promet.normpoz<=0  and ((promet.sifradok='IZD') or left(promet.sifradok,1)='B')"},
        {"register in the header", [](IzdartInput &i) { i.blagajna = "B03"; }, 0,
         " Številka blagajneB03\r\n\r\nUreditev po: datumu\r\n"},
        {"warehouse unqualified", [](IzdartInput &i) { i.skl[0] = "01"; }, 8, "&  and  skl='01' "},
        {"warehouse on promet", [](IzdartInput &i) { i.skl[0] = "01"; i.skl[1] = "02"; }, 7,
         "&  and  promet.skl>='01' and  promet.skl<='02' "},
        {"kind one code", [](IzdartInput &i) { i.poraba[0] = "01"; }, 1, kBase + " and  Poraba='01'   "},
        {"tariff range", [](IzdartInput &i) { i.tarife[0] = "A"; i.tarife[1] = "B"; }, 1,
         kBase + " and  katalog.DDVtar>='A' and  katalog.ddvtar<='B' "},
        {"cost centre header line", [](IzdartInput &i) { i.nalog = "O'N"; i.nalopis = "X"; }, 6,
         " Stroškovno mesto: O'N X"},
        {"cost centre on the header", [](IzdartInput &i) { i.nalog = "O'N"; }, 4, "& and GLADOK.nalog like 'O''N%' "},
        {"class descending, item lines", [](IzdartInput &i) { i.order = 4; i.descending = true; }, 2,
         "& klas DESC,id DESC,gdatumdok DESC"},
        {"class descending, aggregated",
         [](IzdartInput &i) { i.order = 4; i.descending = true; i.aggregated = true; }, 2, "& sklas DESC,id DESC"},
        {"date descending", [](IzdartInput &i) { i.descending = true; }, 2, "& gdatumdok DESC,id DESC"},
        {"LIFO", [](IzdartInput &i) { i.priceType = 1; }, 3, "& Promet.Cena "},
        {"customer", [](IzdartInput &i) { i.idepa = "K1"; i.nazivP = "N"; }, 1, kBase + " and gladok.idepa='K1' "},
    };
    for (const Case &c : cases) {
        // The builder may change its input, so a new one is made for each case.
        IzdartInput in;
        c.set(in);
        EXPECT_EQ(el(buildIzdart(in), c.element), c.expected) << c.what;
    }
}
