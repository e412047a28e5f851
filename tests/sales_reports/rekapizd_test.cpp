// The request of the sales recapitulation, built from the window's fields.
#include "sales_reports/rekapizd.h"

#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/qstringprint.h"

using namespace sales_reports;

namespace {
// Shortens the comparisons below, which check each parameter by its text.
QString text(const vb::Variant &v) { return v.toString(); }
// The selection when no field is filled. The expected values below append to it, because each
// criterion adds its own condition behind this one.
const QString kBase = QStringLiteral("& STATUS<>'S' and ((sifradok='IZD') or left(sifradok,1)='B')");
} // namespace

// Pins what each parameter slot holds for a default input: 0 the heading, 1 the selection of
// documents, 2 the sort, 3 the price field, 4 the warehouse condition, 5 an empty value.
TEST(Rekap, NothingFilled)
{
    const auto r = buildRekap(RekapInput{});
    EXPECT_EQ(r.name, "POR_IZDREKAP");
    // Fatal on failure, because the checks below index the slots up to 5.
    ASSERT_EQ(r.params.size(), 6u);
    EXPECT_EQ(text(r.params[0]), " Ureditev po: datumu\r\n");
    EXPECT_EQ(text(r.params[1]), kBase);
    EXPECT_EQ(text(r.params[2]), "& DATUMDOK");
    EXPECT_EQ(text(r.params[3]), "& Popcena ");
    EXPECT_EQ(text(r.params[4]), "& ");
    EXPECT_TRUE(r.params[5].isEmpty());
    EXPECT_FALSE(r.withoutItems);
    EXPECT_EQ(r.pageEachGroup, false);
}

// Fills many criteria together, to show that their conditions join with "and" in one selection,
// while the warehouse goes to a slot of its own.
TEST(Rekap, EveryCriterion)
{
    RekapInput in;
    in.datumod = "01.01.2012";
    in.datumdo = "31.01.2012";
    in.stevod = "100";
    in.stevdo = "200";
    in.blagajna = "B03";
    in.idepa = "K001";
    in.nazivP = "Kupec d.o.o.";
    in.skl[0] = "01";
    in.nalog = "100";
    in.order = 2;
    in.descending = true;
    in.priceType = 2;
    in.withoutItems = true;
    in.pageEachWarehouse = true;
    const auto r = buildRekap(in);
    EXPECT_EQ(text(r.params[0]), "Obdobje od: 01.01.2012   do: 31.01.2012   Številke dokumentov od: 100 do: "
                                 "200Številka blagajne\r\nKupec: K001 Kupec d.o.o.\r\nSkladišče: 01   Stroškovno "
                                 "mesto: 100\r\nUreditev po: kupcih\r\n");
    // The end day becomes an exclusive bound on the next day: 31.01.2012 turns into
    // datumdok<datevalue('1.2.2012'), so a document with a time on the 31st still counts. The
    // number range is tied to IZD and the register to kinds beginning with B; the "or" in each
    // bracket lets the other documents through.
    EXPECT_EQ(text(r.params[1]),
              kBase + " and  datumdok>= datevalue('1.1.2012')  and  datumdok<datevalue('1.2.2012')  and "
                      "(sifradok<>'IZD' or (  stevdok>=100  and  stevdok<=200 ))  and (left(sifradok,1)<>'B' or "
                      "sifradok='B03' )  and idepa='K001'  and nalog like '100%' ");
    EXPECT_EQ(text(r.params[2]), "& NAZIV DESC");
    EXPECT_EQ(text(r.params[3]), "& Fifocena ");
    EXPECT_EQ(text(r.params[4]), "&  and  skl='01' ");
    EXPECT_TRUE(r.withoutItems);
    EXPECT_EQ(r.pageEachGroup, true);
    // dateTo keeps the day as typed, not the following day that the selection uses.
    EXPECT_EQ(r.dateTo->serial, vb::DateSerial(2012, 1, 31).serial);
}

TEST(Rekap, DocumentKindsAndRanges)
{
    struct Case {
        const char *what;
        RekapInput in;
        // Index of the one parameter slot that the case compares.
        int element;
        QString expected;
    };
    // Starts from a default input and changes just the fields the given function sets, so a
    // difference from the default text comes from those fields.
    auto with = [](auto f) {
        RekapInput in;
        f(in);
        return in;
    };
    // With no lower number, "true" stands in its place so that the following "and" has a left
    // side. Text that is not a number becomes -1, and a quote is doubled to stay inside its
    // literal: O'N becomes 'O''N'. The register <VSE> adds no condition.
    const Case cases[] = {
        {"only to-number", with([](RekapInput &i) { i.stevdo = "200"; }), 1,
         kBase + " and (sifradok<>'IZD' or (  true  and  stevdok<=200 )) "},
        {"only from-number", with([](RekapInput &i) { i.stevod = "100"; }), 1,
         kBase + " and (sifradok<>'IZD' or (  stevdok>=100  ))"},
        {"neither kind", with([](RekapInput &i) { i.izd = false; i.blagajnaOn = false; }), 1,
         kBase + " and sifradok<>'IZD'  and left(sifradok,1)<>'B' "},
        {"a number that is not one never reaches the selection",
         with([](RekapInput &i) { i.stevod = "1 or 1=1"; }), 1,
         kBase + " and (sifradok<>'IZD' or (  stevdok>=-1  ))"},
        {"quote in the register and the cost centre",
         with([](RekapInput &i) { i.blagajna = "O'N"; i.nalog = "O'Neil"; }), 1,
         kBase + " and (left(sifradok,1)<>'B' or sifradok='O''N' )  and nalog like 'O''Neil%' "},
        {"kind range", with([](RekapInput &i) { i.poraba[0] = "01"; i.poraba[1] = "05"; }), 1,
         kBase + " and  Poraba>='01' and  Poraba<='05' "},
        {"one kind", with([](RekapInput &i) { i.poraba[0] = "01"; }), 1, kBase + " and  Poraba='01'   "},
        {"warehouse range", with([](RekapInput &i) { i.skl[0] = "01"; i.skl[1] = "02"; }), 4,
         "&  and  skl>='01' and  skl<='02' "},
        {"warehouse range header", with([](RekapInput &i) { i.skl[0] = "01"; i.skl[1] = "02"; }), 0,
         " Skladišče od: 01 do: 02     \r\nUreditev po: datumu\r\n"},
        {"only to-date header", with([](RekapInput &i) { i.datumdo = "31.01.2012"; }), 0,
         "Obdobje do: 31.01.2012   \r\n\r\nUreditev po: datumu\r\n"},
        {"customer without a name", with([](RekapInput &i) { i.idepa = "K1"; }), 0,
         " Kupec: K1 \r\n\r\nUreditev po: datumu\r\n"},
        {"value descending", with([](RekapInput &i) { i.order = 6; i.descending = true; }), 2, "& ssmpvr DESC"},
        {"LIFO", with([](RekapInput &i) { i.priceType = 1; }), 3, "& Cena "},
        {"all registers", with([](RekapInput &i) { i.blagajna = "<VSE>"; }), 1, kBase},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(buildRekap(c.in).params[size_t(c.element)]), c.expected) << c.what;
}

// Blank input is accepted, as are spaces around the digits; letters, a sign, a decimal point and a
// run of 13 digits are refused.
TEST(Rekap, DocumentNumbers)
{
    for (const char *ok : {"", "  ", "12", " 120 "})
        EXPECT_TRUE(acceptableDocumentNumber(ok)) << ok;
    for (const char *bad : {"12a", "1 or 1=1", "-1", "1.5", "1234567890123"})
        EXPECT_FALSE(acceptableDocumentNumber(bad)) << bad;
}
