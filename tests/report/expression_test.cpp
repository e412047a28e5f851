/*
 * Checks how report texts are evaluated: single expressions, texts with placeholders between #
 * signs, and the rounding and number tests they lean on. The fixture fills recordset slots 0 and
 * 1, the group recordset, the parameters and the report variables before each of its tests, and
 * the cases read those through st. Most tests walk a table of text and expected result.
 * Expressions and placeholder texts can be handled in one call or compiled once and used again,
 * and the main tables run both ways and want the same answer. Rounding and number recognition need
 * no report state, so they are tested without the fixture.
 */
#include "report/expression.h"
#include "report/rounding.h"
#include "reportfixture.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <QDateTime>
#include <QElapsedTimer>

using reporttest::memoryRecordset;
using reporttest::ReportTest;

namespace {

// Test amounts pass through Currency, which keeps four decimals, so 1234.5678 is held exactly and
// can be compared without a tolerance.
vb::Variant cur(double d)
{
    return vb::Variant(vb::Currency::fromDouble(d));
}

vb::Variant date(int y, int m, int d)
{
    return vb::Variant(vb::DateSerial(y, m, d));
}

// "Type value" for readable comparisons.
QString describe(const vb::Variant &v)
{
    // The keys are the Variant type codes. A type that is not listed gets no name, and its
    // description is then the bare value.
    static const QHash<int, QString> names = {{0, "Empty"},  {1, "Null"},     {2, "Integer"}, {3, "Long"},
                                              {5, "Double"}, {6, "Currency"}, {7, "Date"},    {8, "String"},
                                              {9, "Object"}, {11, "Boolean"}};
    QString text;
    // Empty, Null and objects have no text to convert, so they are described by type alone. Any
    // other value that CStr refuses ends the same way, since the error leaves the text empty.
    try {
        text = v.isEmpty() || v.isNull() || v.isObject() ? QString() : vb::CStr(v);
    } catch (const vb::Error &) {
    }
    // Trimming drops the separating space when there is no value, so an empty string reads
    // "String". Blanks at the end of a value therefore do not count in a comparison.
    return (names.value(int(v.type())) + QLatin1Char(' ') + text).trimmed();
}

class ExpressionTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, so that nothing it does to st can undo the recordsets
        // placed below.
        ReportTest::SetUp();
        // One row with a value for every kind of case: N is negative, Q is Null, P is a Boolean,
        // SELF holds text that itself looks like a placeholder, and Z has an apostrophe for the
        // SQL test.
        st.recordsets[1] = memoryRecordset(
            {{"A", db::adCurrency},
             {"B", db::adCurrency},
             {"C", db::adCurrency},
             {"F", db::adCurrency},
             {"N", db::adCurrency},
             {"ZNESEK", db::adCurrency},
             {"DEC", db::adDouble},
             {"DATUM", db::adDate},
             {"NAZIV", db::adVarWChar},
             {"Q", db::adCurrency},
             {"P", db::adBoolean},
             {"SELF", db::adVarWChar},
             {"Z", db::adVarWChar}},
            {{cur(10), cur(3), cur(2), cur(5), cur(-1), cur(1234.5678), 2.0, date(2024, 1, 17),
              QStringLiteral("Kupec"), vb::Variant::null(), true, QStringLiteral("#RS1.SELF#"),
              QStringLiteral("O'Brien")}});
        // This recordset becomes the value of the chapter field in slot 0, which is what
        // RS0.kupec.ZNESEK steps through to reach 7.5.
        auto child = memoryRecordset({{"ZNESEK", db::adCurrency}}, {{cur(7.5)}});
        st.recordsets[0] = memoryRecordset({{"kupec", db::adChapter}, {"KOL", db::adInteger}},
                                           {{vb::Variant(std::shared_ptr<vb::Object>(child)), 1}});
        // KOL is 42 here and 1 in slot 0, so the result shows which of the two recordsets RSG was
        // read from.
        st.groupRecordset = memoryRecordset({{"KOL", db::adInteger}}, {{42}});
        // Parameters count from 0: PAR(0) is the title text and PAR(2) the leap day, from which
        // DAA must arrive at 1 March.
        params({QStringLiteral("Naslov"), QStringLiteral("A"), date(2024, 2, 29)});
        vars(3);
        report::handover().ReportVars[1] = cur(3);
    }
};

TEST_F(ExpressionTest, EvaluatesLikeTheLanguageWithoutPrecedence)
{
    // The pen height from which POZ(Y) must give 20.
    surface->y = 1152;
    // Operators group from the right, whatever their kind: 10-3-2 is 10-(3-2) = 9. Comparisons
    // give Integer 1 or 0, not a Boolean. With A = 10 and N = -1, (A>0)$(N>0) is 0 because $ wants
    // both sides, while % is content with one and gives 1. A leading minus also changes the type:
    // "5" is a Double, "-5" a Currency.
    struct Case {
        const char *expr;
        vb::Variant expected;
    } cases[] = {
        {"RS1.A-RS1.B-RS1.C", cur(9)},           // a-(b-c)
        {"(RS1.A-RS1.B)-RS1.C", cur(5)},
        {"RS1.F*2+1", 15.0},                      // f*(2+1)
        {"-RS1.A", cur(-10)},
        {"+RS1.B", cur(3)},
        {"5", 5.0},
        {"-5", cur(-5)},
        {"12.5", 12.5},                           // a decimal with "." is a number
        {"RS1.A*1.5", 15.0},
        {"RS1.ZNESEK!2", cur(1234.57)},
        {"RS1.ZNESEK!RS1.DEC", cur(1235)},       // the right part is not evaluated: 0 decimals
        {"RS1.A=RS1.B", vb::Variant::integer(0)},
        {"RS1.A=10", vb::Variant::integer(1)},
        {"RS1.A>RS1.B", vb::Variant::integer(1)},
        {"RS1.A<RS1.B", vb::Variant::integer(0)},
        {"(RS1.A>0)$(RS1.B>0)", vb::Variant::integer(1)},
        {"(RS1.A>0)$(RS1.N>0)", vb::Variant::integer(0)},
        {"(RS1.A>0)%(RS1.N>0)", vb::Variant::integer(1)},
        {"'ABC'", QStringLiteral("ABC")},
        {"''", QStringLiteral("''")},
        {"\"x\"", QStringLiteral("x")},
        {"'a' & 'b'", QStringLiteral("a' & 'b")},
        {"'Kupci od '&PAR(0)", QStringLiteral("Kupci od Naslov")},
        {"STR(RS1.A)", QStringLiteral("RS1.A")},
        {"TRIM(  a  )", QStringLiteral("a")},
        {"DAW(RS1.DATUM)", QStringLiteral("sredo")},
        {"DAA(PAR(2))", date(2024, 3, 1)},
        {"DAT('1.2.2024')", date(2024, 2, 1)},
        {"& DATEVALUE('1.2.2024')", date(2024, 2, 1)},
        {"POZ(Y)", 20.0},
        {"NAZIV", QStringLiteral("NAZIV")},
        {"ABS(RS1.A)-1", vb::Variant::integer(0)}, // the call takes the whole text
        {"1+ABS(RS1.N)", cur(2)},
        {"(ABS(RS1.N))-1", cur(0)},
        {"FN(RS1.Q)", cur(0)},
        {"LEN(RS1.NAZIV)", vb::Variant::lng(5)},
        {"CHR(138)", QStringLiteral("Š")},
        {"10/4", 2.5},
        {"'x'&RS1.Q", QStringLiteral("x")},
        {"#RS1.NAZIV#", QStringLiteral("Kupec")},
        {"rs1.naziv", QStringLiteral("Kupec")},
        {"RS1.P", true},
        {"VAR(1)", cur(3)},
        {"PAR(1)", QStringLiteral("A")},
        {"RS0.kupec.ZNESEK", cur(7.5)},
        {"RSG.KOL", vb::Variant::lng(1)},         // outside a group: slot 0
    };
    for (const Case &c : cases) {
        const vb::Variant v = report::rspolje(st, QString::fromUtf8(c.expr));
        // Comparing descriptions checks the type along with the value: "Double 9" does not pass
        // for "Currency 9".
        EXPECT_EQ(describe(v), describe(c.expected)) << c.expr;
        const report::Expression compiled(QString::fromUtf8(c.expr));
        EXPECT_EQ(describe(compiled.evaluate(st)), describe(c.expected)) << "compiled " << c.expr;
    }
}

// A compiled expression keeps where its fields were found; a recordset with other fields finds
// them anew.
TEST_F(ExpressionTest, CompiledFieldsFollowTheRecordsetTheyRead)
{
    // The same three compiled objects serve the whole test. New ones would have no remembered
    // field position, and the swaps below would prove nothing.
    const report::Expression znesek(QStringLiteral("RS1.ZNESEK"));
    const report::Expression chapter(QStringLiteral("RS0.kupec.ZNESEK"));
    const report::Expression group(QStringLiteral("RSG.KOL"));
    EXPECT_EQ(describe(znesek.evaluate(st)), describe(cur(1234.5678)));
    const auto original = st.recordsets[1];
    // ZNESEK moves from the sixth column to the second, so a position remembered from the first
    // recordset no longer fits.
    st.recordsets[1] = memoryRecordset({{"X", db::adVarWChar}, {"ZNESEK", db::adCurrency}},
                                       {{QStringLiteral("x"), cur(2)}});
    EXPECT_EQ(describe(znesek.evaluate(st)), describe(cur(2)));
    // Now the field is gone altogether. The result is Empty, and the expression must still find
    // the field once the first recordset is back.
    st.recordsets[1] = memoryRecordset({{"X", db::adVarWChar}}, {{QStringLiteral("x")}});
    EXPECT_EQ(describe(znesek.evaluate(st)), "Empty");
    st.recordsets[1] = original;
    EXPECT_EQ(describe(znesek.evaluate(st)), describe(cur(1234.5678)));

    // Each row's chapter is a recordset of its own, with its fields where they happen to be.
    auto first = memoryRecordset({{"ZNESEK", db::adCurrency}}, {{cur(1)}});
    // ZNESEK is the first column in one chapter and the second in the other. After MoveNext a
    // remembered position would read "o" instead of 2.
    auto second = memoryRecordset({{"OPIS", db::adVarWChar}, {"ZNESEK", db::adCurrency}}, {{QStringLiteral("o"), cur(2)}});
    st.recordsets[0] = memoryRecordset({{"kupec", db::adChapter}, {"KOL", db::adInteger}},
                                       {{vb::Variant(std::shared_ptr<vb::Object>(first)), 1},
                                        {vb::Variant(std::shared_ptr<vb::Object>(second)), 2}});
    EXPECT_EQ(describe(chapter.evaluate(st)), describe(cur(1)));
    EXPECT_EQ(describe(group.evaluate(st)), describe(vb::Variant::lng(1)));
    st.recordsets[0]->MoveNext();
    EXPECT_EQ(describe(chapter.evaluate(st)), describe(cur(2)));
    // Where RSG reads from is decided at each evaluation, not when the text is compiled: 42 from
    // the group recordset while in a group, then 2 from the current row of slot 0.
    st.inGroup = true;
    EXPECT_EQ(describe(group.evaluate(st)), describe(vb::Variant::lng(42)));
    st.inGroup = false;
    EXPECT_EQ(describe(group.evaluate(st)), describe(vb::Variant::lng(2)));
}

TEST_F(ExpressionTest, GroupFieldsOnlyInUpperCaseWhileInAGroup)
{
    // Both spellings are read inside a group. "rsg" still goes to slot 0, although a numbered slot
    // such as rs1.naziv is found in lower case too.
    st.inGroup = true;
    EXPECT_EQ(describe(report::rspolje(st, "RSG.KOL")), "Long 42");
    EXPECT_EQ(describe(report::rspolje(st, "rsg.KOL")), "Long 1");
}

TEST_F(ExpressionTest, WhatCannotBeEvaluatedIsEmptyOrItsOwnText)
{
    // The expected text is what describe() returns, so "Empty" is a value of type Empty and
    // "String" a string of no length. Failures such as 10/0 must come back as a value; an error
    // thrown out of rspolje would fail the test.
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"RS1.X", "Empty"},          // no such field
        {"RS9.A", "Empty"},          // slot never opened
        {"RS51.A", "Empty"},         // slot beyond 50
        {"VAR(9)", "Empty"},         // beyond ReportVars
        {"PAR(-1)", "Empty"},
        {"10/0", "Empty"},
        {"RS1.NAZIV+1", "Empty"},    // a text that is no amount
        {"ABS(", "Empty"},
        {"", "String"},
        {"(", "String ("},
        {")", "String )"},
        {"+", "String +"},
        {"-", "String -"},
        {"#", "String #"},
        {"RS.A", "String RS.A"},
        {"RS1.", "Empty"},
        {"1!-2", "Empty"},           // negative decimals
        {"'", "String '"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(report::rspolje(st, QString::fromUtf8(c.expr))), QString::fromUtf8(c.expected)) << c.expr;
}

TEST_F(ExpressionTest, HugeAndDeeplyNestedTextsEndQuickly)
{
    QElapsedTimer t;
    t.start();
    // The results are not looked at: what counts is that 100000 nested brackets, closed here and
    // left open in the next call, neither exhaust the stack nor run without end.
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("1") + QString(100000, QLatin1Char(')'));
    report::rspolje(st, deep);
    report::rspolje(st, QString(100000, QLatin1Char('(')));
    // Because operators group from the right, 1-1-1 is 1-(1-1), so this chain nests 20000 deep
    // without a single bracket.
    QString chain;
    for (int i = 0; i < 20000; ++i)
        chain += QStringLiteral("1-");
    report::rspolje(st, chain + QStringLiteral("1"));
    // Ended rather than went on and on; no measure of speed (a sanitized build is slow).
    EXPECT_LT(t.elapsed(), 30000);
}

TEST_F(ExpressionTest, PlaceholdersAreReplacedInOrder)
{
    // The clock is held still so that #DATUM# and #URA# have a known result.
    vb::setClockForTesting(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    st.pageNumber = 3;
    st.companyRecordset = memoryRecordset({{"kraj", db::adVarWChar}}, {{QStringLiteral("  Maribor ")}});
    // Eleven entries make index 10 exist: #P10# must give "deset" and not the value of P1 followed
    // by a 0.
    std::vector<vb::Variant> p(11);
    p[0] = QStringLiteral("Nič");
    p[1] = QStringLiteral("ena");
    p[2] = vb::Variant::null();
    p[10] = QStringLiteral("deset");
    params(p);
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Stran #STRAN#", "Stran 3"},
        {"#DATUM# #URA#", "05.03.2024 08:09:10"},
        {"#KRAJ#, dne", "Maribor, dne"},
        {"#P1#/#P10#/#P0#", "ena/deset/Nič"},
        {"#P2#", "#P2#"},                              // Null: the placeholder stays
        {"#VAR(1)#", "3"},
        {"Kupec: #RS1.NAZIV#, #RS1.A#", "Kupec: Kupec, 10"},
        {"Do konca: #RS1.NAZIV", "Do konca: Kupec"},
        {"#RS1.SELF# in #RS1.NAZIV#", "#RS1.SELF# in Kupec"}, // an inserted value is not evaluated again
        {"#RS1.Q#|#RS9.X#|#RS1.NI#|#RS1.A", "|||10"},          // Null, no recordset, no field, no closing #
        {"##RS1.A##", "#10#"},
        {"Stran #STRAN# #RS1.NAZIV#", "Stran 3 Kupec"},
        {"brez oznak", "brez oznak"},
    };
    for (const Case &c : cases) {
        // pretvori changes the text it is given, so each case starts from a fresh copy.
        QString s = QString::fromUtf8(c.text);
        report::pretvori(st, s);
        EXPECT_EQ(s, QString::fromUtf8(c.expected)) << c.text;
        // Taken apart once, as a section keeps its texts, it fills the same.
        EXPECT_EQ(report::FilledText(QString::fromUtf8(c.text)).fill(st), QString::fromUtf8(c.expected)) << c.text;
    }
    // A failed EXPECT does not end the test, so this line is reached after a wrong case as well.
    vb::setClockForTesting(QDateTime());
}

TEST_F(ExpressionTest, PlaceholdersWithoutCompanyRowStay)
{
    // No company recordset is set in this test. The placeholder then stays as written, unlike
    // #RS9.X#, whose missing recordset leaves nothing behind.
    QString s = QStringLiteral("#KRAJ#");
    report::pretvori(st, s);
    EXPECT_EQ(s, "#KRAJ#");
}

TEST_F(ExpressionTest, PlaceholdersInSqlDoubleQuotesAndWriteDecimalPoints)
{
    report::handover().ReportVars[2] = cur(1.5);
    params({QStringLiteral("it's")});
    // The quotes around the text values belong to the statement itself. Filling doubles the
    // apostrophes inside a value but puts no quotes around it.
    QString s = QStringLiteral("WHERE k='#RS1.Z#' AND z=#VAR(2)# AND n='#P0#' AND a=#RS1.ZNESEK#");
    report::pretvori(st, s, true);
    EXPECT_EQ(s, "WHERE k='O''Brien' AND z=1.5 AND n='it''s' AND a=1234.5678");
    // Without the SQL flag the same values keep their single apostrophe and get a decimal comma.
    QString plain = QStringLiteral("#RS1.Z# #VAR(2)#");
    report::pretvori(st, plain);
    EXPECT_EQ(plain, "O'Brien 1,5");
}

TEST(Ozaokrozi, RoundsExactlyHalvesUpAndToHalves)
{
    // A tie goes towards the larger number: 2.5 gives 3, but -2.5 gives -2. An ndec of 50 rounds
    // to halves, where 12.2451 already becomes 12.5 and 12.7450 still does. A fractional ndec goes
    // to the even whole number: 0.5 counts as 0 decimals, 1.5 as 2.
    struct Case {
        double z;
        double ndec;
        double expected;
    } cases[] = {
        {12.2449, 50, 12},  {12.2451, 50, 12.5}, {12.7450, 50, 12.5}, {12.7451, 50, 13},
        {-2.30, 50, -2.5},  {12.0, 50, 12},      {2.345, 2, 2.35},    {1.005, 2, 1.01},
        {2.5, 0, 3},        {-2.5, 0, -2},       {1.2349, 2, 1.23},   {2.4999, 0, 2},
        {-1.005, 2, -1.0},  {1.23456, 4, 1.2346}, {7.77, 6, 7.77},    {1.25, 0.5, 1},
        {1.25, 1.5, 1.25},  {1234.5678, 0, 1235}, {-0.5, 0, 0},
    };
    for (const Case &c : cases) {
        const vb::Currency r = report::Ozaokrozi(vb::Currency::fromDouble(c.z), c.ndec);
        EXPECT_EQ(r, vb::Currency::fromDouble(c.expected)) << c.z << " ! " << c.ndec;
    }
    // A negative number of decimals raises error 5; in an expression the same request, 1!-2, ends
    // as Empty.
    EXPECT_EQ(testsupport::errorOf([] { report::Ozaokrozi(vb::Currency::fromDouble(1), -1); }), 5);
}

TEST(NumericText, PlainDecimalsAndRegionalForms)
{
    // Both the point and the comma may mark decimals, and blanks around the number are allowed. In
    // "1.234,5" the point separates thousands.
    for (const char *yes : {"5", "12.5", ".5", " 7 ", "12,5", "1.234,5"})
        EXPECT_TRUE(report::isNumericText(QString::fromUtf8(yes))) << yes;
    // Two points make "1.2.2024" a date rather than a number, and an empty text is no number
    // either.
    for (const char *no : {"", "a", "1.2.2024", "12.5x", "RS1.A"})
        EXPECT_FALSE(report::isNumericText(QString::fromUtf8(no))) << no;
}

} // namespace
