// The Jet functions and CALC expressions at the limits of the runtime's types: counts no
// string can hold, Currency past its range, numbers past a Double, the first day with a time.
// Each gives VB's value or VB's error as an SQL error; the process never dies.
#include "sqliteext_fixture.h"

#include "platform/db/shape_calc.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include "support/vberror.h"

namespace {

using dbsqltest::MemoryDb;

QString errorText(long number)
{
    return QStringLiteral("ERROR: ") + vb::errorDescription(number);
}

TEST(SqliteExtLimits, FunctionsGiveTheRuntimesValueOrError)
{
    const struct {
        const char *sql; // an SQLite expression
        QString value;
    } cases[] = {
        {"jet_space(2147483474)", errorText(vb::err::OutOfStringSpace)},
        {"jet_string(2147483474, '*')", errorText(vb::err::OutOfStringSpace)},
        {"jet_string(2147483647, 42)", errorText(vb::err::OutOfStringSpace)},
        {"length(jet_space(3))", "3"},
        {"jet_isnumeric('9D373')", "0"},
        {"jet_isnumeric('5e+3268')", "0"},
        {"jet_isnumeric('1E-2147483648')", "-1"},
        {"jet_ccur('1E2147483647')", errorText(vb::err::Overflow)},
        {"jet_ccur('0,12345678901234567890123456789')", "0.1235"},
        {"jet_cdbl('9D373')", errorText(vb::err::Overflow)},
        // A text past a Double compares as a text, as VB compares it: no error.
        {"jet_tonum('9D373')", "9D373"},
        {"jet_tonum('9D373') > 5", "1"},
        // The first day with a time, and times carried to the next midnight before 1900.
        {"jet_datevalue('1.1.100 9:00')", "0100-01-01"},
        {"jet_cdate('1.1.100 9:00')", "0100-01-01 09:00:00"},
        {"jet_year(jet_cdate('1.1.100 23:59:59'))", "100"},
        {"jet_cdate(-1.9999999)", "1899-12-30"},
        {"jet_cdate(-657434.9999999)", "0100-01-02"},
        {"jet_cdate(-657435.5)", errorText(vb::err::Overflow)},
    };
    MemoryDb db;
    for (const auto &c : cases)
        EXPECT_EQ(db.value(QStringLiteral("SELECT ") + QString::fromUtf8(c.sql)), c.value) << c.sql;
}

TEST(SqliteExtLimits, TranslatedQueriesOverColumns)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (s TEXT, n INTEGER);"
                           "INSERT INTO t VALUES ('1.1.100 9:00', 2147483474), ('9D373', 3)"));
    const struct {
        const char *jet;
        QStringList rows;
    } cases[] = {
        {"SELECT DATEVALUE(s) FROM t WHERE n > 5", {"0100-01-01"}},
        {"SELECT DATEVALUE('1.1.100 9:00') FROM t WHERE n = 3", {"0100-01-01"}},
        {"SELECT SPACE(n) FROM t WHERE n > 5", {errorText(vb::err::OutOfStringSpace)}},
        {"SELECT s FROM t WHERE s > 5 ORDER BY s", {"1.1.100 9:00", "9D373"}},
        {"SELECT ISNUMERIC(s) FROM t ORDER BY n", {"0", "0"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db.jet(QString::fromUtf8(c.jet)), c.rows) << c.jet;
}

TEST(SqliteExtLimits, CalcExpressionsRaiseTheRuntimesError)
{
    const struct {
        const char *expr;
        long error;
    } cases[] = {
        {"SPACE(2147483474)", vb::err::OutOfStringSpace},
        {"STRING(2147483474, \"x\")", vb::err::OutOfStringSpace},
        {"INT(CCUR(-922337203685477.5))", vb::err::Overflow},
        {"INT(CCUR(\"-922337203685477,5808\"))", vb::err::Overflow},
        {"CCUR(\"1E2147483647\")", vb::err::Overflow},
        {"LEN(SPACE(3))", 0},
        {"FIX(CCUR(\"-922337203685477,5808\"))", 0},
        {"ISNUMERIC(\"9D373\")", 0},
    };
    for (const auto &c : cases) {
        const db::shape::CalcExpression e(QString::fromUtf8(c.expr));
        EXPECT_EQ(testsupport::errorOf([&] { e.evaluate([](const QString &) { return vb::Variant(); }); }), c.error)
            << c.expr;
    }
}

} // namespace
