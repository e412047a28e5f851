// CALC expressions of SHAPE commands: VB operators with their precedence and Null rules, the
// VB/Jet functions, literals and field names.
#include "platform/db/dberror.h"
#include "platform/db/shape_calc.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QHash>

#include <gtest/gtest.h>

using db::shape::CalcExpression;

namespace {

// Parses the text and evaluates it over one fixed row, returning the result as text with a decimal
// comma, or <null>. Parsing happens in the constructor and field names are looked up only during
// evaluation, so the two can fail separately.
QString eval(const QString &text)
{
    const QHash<QString, vb::Variant> fields = {
        {"ZNESEK", vb::Variant(vb::Currency::fromRaw(1234500))}, // 123,45
        {"KONTO", vb::Variant("4100")},
        {"OPIS", vb::Variant("Čistila")},
        {"PRAZNO", vb::Variant::null()},
        {"DUR", vb::Variant(vb::DateSerial(2012, 3, 5))},
        {"N", vb::Variant(7)},
    };
    const CalcExpression e(text);
    const vb::Variant v = e.evaluate([&](const QString &name) {
        QString n = name.toUpper();
        // Only the part after the last dot is looked up, so rsp.n finds N.
        if (n.contains('.'))
            n = n.section('.', -1);
        // QHash::value would return a default Variant for a missing key, and a misspelt name would
        // pass unnoticed.
        if (!fields.contains(n))
            throw vb::Error(3265, "test", "unknown " + name);
        return fields.value(n);
    });
    if (v.isNull())
        return "<null>";
    return vb::CStr(v);
}

} // namespace

TEST(ShapeCalc, OperatorsFunctionsAndNulls)
{
    // Powers group from the left, (2 ^ 3) ^ 2 = 64, and bind tighter than the minus, so -2 ^ 2 is
    // -4. Mod comes before +: 3 + 3 = 6. The 1 / 0 in iif must not be evaluated when the other
    // branch is chosen. Date literals put the month first, so #3/1/2012# is 1 March, 4 days before
    // dur.
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"2 ^ 3 ^ 2", "64"},
        {"-2 ^ 2", "-4"},
        {"7 \\ 2 + 7 Mod 4", "6"},
        {"10 / 4", "2,5"},
        {"znesek * 2", "246,9"},
        {"[ZNESEK] - 0.45", "123"},
        {"\"a\" & 1 & prazno", "a1"},
        {"'x' + 'y'", "xy"},
        {"n > 5 And konto = \"4100\"", "True"},
        {"Not n > 5 Or False", "False"},
        {"prazno + 1", "<null>"},
        {"prazno = prazno", "<null>"},
        {"False And prazno", "False"},
        {"True Or prazno", "True"},
        {"iif(prazno > 0, 1, 2)", "2"},
        {"IIF(n > 0, 'da', 1 / 0)", "da"},
        {"Nz(prazno, 'nič')", "nič"},
        {"IsNull(prazno) And Not IsNull(n)", "True"},
        {"Mid(opis, 2, 3) & Left(konto, 2) & Right(konto, 1)", "ist410"},
        {"Len(Trim('  ab  ')) & UCase(opis)", "2ČISTILA"},
        {"Year(dur) * 100 + Month(dur)", "201203"},
        {"Format(dur, 'dd.mm.yyyy')", "05.03.2012"},
        {"DateAdd('m', 1, dur)", "5.4.2012"},
        {"DateDiff('d', #3/1/2012#, dur)", "4"},
        {"Format(znesek, '#,##0.00')", "123,45"},
        {"CCur(1.23456) * 1", "1,2346"},
        {"Int(-1.5) & Fix(-1.5) & Abs(-3)", "-2-13"},
        {"konto Like '41*'", "True"},
        {"InStr(opis, 'st')", "3"},
        {"Val('12abc') + CDbl('1,5')", "13,5"},
        {"rsp.n + 1", "8"},
        {"konto <> '4100' Or n >= 7", "True"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
}

TEST(ShapeCalc, SyntaxErrorsAndUnknownNames)
{
    // Each text must already fail in the constructor, without any row. The empty text counts as an
    // error too.
    for (const char *bad : {"1 +", "(1 + 2", "iif(1, 2", "'abc", "#1/2/2012", "1 2", "a $$ b", ""}) {
        try {
            CalcExpression e(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::SyntaxError) << bad;
        }
    }
    // These go through eval and check only the error's type, so they do not fix whether parsing or
    // evaluation reports it.
    EXPECT_THROW(eval("neznana(1)"), vb::Error);
    EXPECT_THROW(eval("Left(konto)"), vb::Error);
    EXPECT_THROW(eval("nipolja + 1"), vb::Error);
    EXPECT_THROW(eval("1 / 0"), vb::Error);
}
