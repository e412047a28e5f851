// The registered VB/Jet functions and aggregates: VB's results, Null passing through every
// function, VB's errors as SQL errors, cent-exact sums and Jet's LIKE.
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

namespace {

struct ValueCase {
    const char *sql; // an SQLite expression over the registered functions
    const char *value;
};

class SqliteExtFunctions : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SqliteExtFunctions, GiveTheRuntimesValue)
{
    MemoryDb db;
    const ValueCase &c = GetParam();
    EXPECT_EQ(db.value(QStringLiteral("SELECT ") + QString::fromUtf8(c.sql)).toStdString(), std::string(c.value)) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(Values, SqliteExtFunctions, ::testing::Values(
    // Null gives Null in every function (and & of Nulls only is Null).
    ValueCase{"jet_left(NULL, 2)", "<null>"}, ValueCase{"jet_right(NULL, 2)", "<null>"},
    ValueCase{"jet_mid(NULL, 2)", "<null>"}, ValueCase{"jet_len(NULL)", "<null>"},
    ValueCase{"jet_trim(NULL)", "<null>"}, ValueCase{"jet_ucase(NULL)", "<null>"},
    ValueCase{"jet_val(NULL)", "<null>"}, ValueCase{"jet_cdbl(NULL)", "<null>"},
    ValueCase{"jet_ccur(NULL)", "<null>"}, ValueCase{"jet_year(NULL)", "<null>"},
    ValueCase{"jet_datevalue(NULL)", "<null>"}, ValueCase{"jet_datediff('d', NULL, '2012-01-01')", "<null>"},
    ValueCase{"jet_dateadd('d', 1, NULL)", "<null>"}, ValueCase{"jet_instr('abc', NULL)", "<null>"},
    ValueCase{"jet_concat(NULL, NULL)", "<null>"}, ValueCase{"jet_concat(NULL, 'a', NULL, 1)", "a1"},
    ValueCase{"jet_tonum(NULL)", "<null>"}, ValueCase{"jet_round(NULL, 2)", "<null>"},
    ValueCase{"NULL LIKE 'a*'", "<null>"}, ValueCase{"'a' LIKE NULL", "<null>"},
    ValueCase{"jet_format(NULL, '0.00')", ""},
    // VB's conversions and rounding.
    ValueCase{"jet_cstr(1.5)", "1,5"}, ValueCase{"jet_cdbl('1.234,5')", "1234.5"},
    ValueCase{"jet_ccur(1.23455)", "1.2346"}, ValueCase{"jet_cint(2.5)", "2"}, ValueCase{"jet_cint(3.5)", "4"},
    ValueCase{"jet_ccur(-922337203685477)", "-922337203685477"}, ValueCase{"jet_ccur(7)", "7"},
    ValueCase{"jet_ccur('1,5')", "1.5"}, ValueCase{"jet_cdate('2012-03-01')", "2012-03-01"},
    ValueCase{"jet_cdate('0100-01-01')", "0100-01-01"}, ValueCase{"jet_cdate('2012-03-01 00:00:00')", "2012-03-01"},
    ValueCase{"jet_cdate('1.3.2012')", "2012-03-01"}, ValueCase{"typeof(jet_cdate('2012-03-01'))", "text"},
    ValueCase{"jet_clng('12')", "12"}, ValueCase{"jet_int(-1.5)", "-2.0"}, ValueCase{"jet_fix(-1.5)", "-1.0"},
    ValueCase{"jet_round(0.125, 2)", "0.12"}, ValueCase{"jet_abs(-3)", "3"}, ValueCase{"jet_sgn(-0.5)", "-1"},
    ValueCase{"jet_val('  12.5 kg')", "12.5"}, ValueCase{"jet_val('abc')", "0"}, ValueCase{"jet_str(-0.5)", "-.5"},
    ValueCase{"jet_isnumeric('1,5')", "-1"}, ValueCase{"jet_isnumeric('x')", "0"},
    ValueCase{"jet_format(1234.5, '#,##0.00')", "1.234,50"}, ValueCase{"jet_format('2012-03-01', 'dd.mm.yyyy')", "01.03.2012"},
    // Texts: VB's positions, Slovenian letters counted as one character each.
    ValueCase{"jet_left('čšž', 2)", "čš"}, ValueCase{"jet_right('čšž', 5)", "čšž"}, ValueCase{"jet_mid('čšžx', 3)", "žx"},
    ValueCase{"jet_mid('abc', 4)", ""}, ValueCase{"jet_len('čšž')", "3"}, ValueCase{"jet_len(123)", "3"},
    ValueCase{"jet_ucase('čšž abc')", "ČŠŽ ABC"}, ValueCase{"jet_lcase('ABC')", "abc"},
    ValueCase{"'[' || jet_ltrim('  a  ') || ']'", "[a  ]"}, ValueCase{"jet_instr(3, 'abcabc', 'B')", "5"},
    ValueCase{"jet_replace('aXbx', 'x', '-')", "a-b-"}, ValueCase{"jet_string(3, '*')", "***"},
    // Dates: stored ISO texts in and out; regional texts are read as VB reads them.
    ValueCase{"jet_year('2012-03-01 10:20:30')", "2012"}, ValueCase{"jet_hour('2012-03-01 10:20:30')", "10"},
    ValueCase{"jet_month('1.3.2012')", "3"}, ValueCase{"jet_datevalue('31.12.2011')", "2011-12-31"},
    ValueCase{"jet_dateadd('m', 1, '2012-01-31')", "2012-02-29"}, ValueCase{"jet_dateadd('d', 1, '2012-02-28')", "2012-02-29"},
    ValueCase{"jet_datediff('d', '2012-01-01', '2012-03-01')", "60"}, ValueCase{"jet_datediff('m', '2011-12-31', '2012-01-01')", "1"},
    ValueCase{"jet_add('2012-02-28', 2)", "2012-03-01"}, ValueCase{"jet_sub('2012-03-01', '2012-02-01')", "29.0"},
    // A date given to a text is its regional text (the translation writes jet_datetext where the
    // value is a date); a text in the form of a date is the text it is.
    ValueCase{"jet_concat('Datum: ', jet_datetext('2012-03-01'))", "Datum: 1.3.2012"},
    ValueCase{"jet_left(jet_datetext('2012-03-01'), 2)", "1."},
    ValueCase{"jet_datetext('2012-03-01') LIKE '*.3.2012'", "1"}, ValueCase{"jet_len('2012-13-01')", "10"},
    ValueCase{"jet_concat('Datum: ', '2012-03-01')", "Datum: 2012-03-01"}, ValueCase{"jet_left('2012-03-01', 2)", "20"},
    ValueCase{"'2012-03-01' LIKE '*.3.2012'", "0"}, ValueCase{"'2012-03-01' LIKE '2012-03*'", "1"},
    ValueCase{"jet_datetext('x')", "x"}, ValueCase{"jet_datetext(12)", "12"},
    ValueCase{"jet_dateserial(2010, 13, 1)", "2011-01-01"}, ValueCase{"jet_weekday('2012-03-01')", "5"},
    // A text compared with a number reads as the number when it is one.
    ValueCase{"jet_tonum(' 30 ') = 30", "1"}, ValueCase{"jet_tonum('1,5') = 1.5", "1"},
    ValueCase{"jet_tonum('30a') = 30", "0"}, ValueCase{"jet_tonum('abc') > 5", "1"},
    // Jet's LIKE.
    ValueCase{"'Z4A12' LIKE 'Z4_%'", "1"}, ValueCase{"'Z4' LIKE 'Z4_%'", "0"}, ValueCase{"'ČEBULA' LIKE 'č*'", "1"},
    ValueCase{"'cebula' LIKE 'č*'", "0"}, ValueCase{"'a1b' LIKE 'a#b'", "1"}, ValueCase{"'axb' LIKE 'a#b'", "0"},
    ValueCase{"'b' LIKE '[!a]'", "1"}, ValueCase{"'a*' LIKE 'a[*]'", "1"}, ValueCase{"'ab' LIKE 'a[*]'", "0"},
    ValueCase{"'' LIKE ''", "1"}, ValueCase{"'' LIKE '*'", "1"}, ValueCase{"'abcabd' LIKE '*ab?'", "1"},
    ValueCase{"'50%' LIKE '50\\%' ESCAPE '\\'", "1"}, ValueCase{"'501' LIKE '50\\%' ESCAPE '\\'", "0"},
    ValueCase{"15 LIKE '1#'", "1"}, ValueCase{"1.5 LIKE '1,5'", "1"}, ValueCase{"'čaj' LIKE '[c-d]aj'", "1"}
));

struct ErrorCase {
    const char *sql;
};

class SqliteExtFunctionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SqliteExtFunctionErrors, FailTheStatementWithVbsMessage)
{
    MemoryDb db;
    QString result = db.value(QStringLiteral("SELECT ") + QString::fromUtf8(GetParam().sql));
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR: "))) << GetParam().sql << " gave " << result.toStdString();
    EXPECT_GT(result.size(), 8);
}

INSTANTIATE_TEST_SUITE_P(Errors, SqliteExtFunctionErrors, ::testing::Values(
    ErrorCase{"jet_mid('abc', 0)"}, ErrorCase{"jet_left('abc', -1)"}, ErrorCase{"jet_cint('abc')"},
    ErrorCase{"jet_cint(40000)"}, ErrorCase{"jet_dateadd('x', 1, '2012-01-01')"}, ErrorCase{"jet_intdiv(1, 0)"},
    ErrorCase{"jet_cdate('31.2.2012')"}, ErrorCase{"jet_cdate('2012-02-30')"}, ErrorCase{"jet_ccur(922337203685478)"}
));

TEST(SqliteExtAggregates, SumsMoneyToTheCent)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE p (konto VARCHAR(10) COLLATE NOCASE, znesek CURRENCY, n INTEGER, d DOUBLE)"));
    QStringList values;
    for (int i = 0; i < 10; ++i)
        values << QStringLiteral("('A', 0.1, 1, 1e-7)");
    values << QStringLiteral("('B', 1234567.89, 5, NULL)") << QStringLiteral("('B', -1234567.8, NULL, NULL)")
           << QStringLiteral("('B', -0.09, NULL, NULL)") << QStringLiteral("('C', NULL, NULL, NULL)");
    db.exec(QStringLiteral("INSERT INTO p VALUES ") + values.join(QLatin1Char(',')));
    // Ten times 0.1 is exactly 1, a balance that pays off is exactly 0 and HAVING drops it.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT konto, sum(znesek), sum(znesek) = 1, sum(n) FROM p GROUP BY konto")),
              (QStringList{QStringLiteral("A|1.0|1|10"), QStringLiteral("B|0.0|0|5"), QStringLiteral("C|<null>|<null>|<null>")}));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT konto FROM p GROUP BY konto HAVING sum(znesek) <> 0")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT avg(znesek) FROM p WHERE konto = 'A'")), QStringLiteral("0.1"));
    // Values finer than ten-thousandths are summed as plain doubles.
    EXPECT_NEAR(db.value(QStringLiteral("SELECT sum(d) FROM p")).toDouble(), 1e-6, 1e-15);
    // As a window function too.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT sum(znesek) OVER (ORDER BY rowid ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
                                     "FROM p WHERE konto = 'B'")),
              (QStringList{QStringLiteral("1234567.89"), QStringLiteral("0.09"), QStringLiteral("-1234567.89")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT sum(znesek) FROM p WHERE konto = 'none'")), QStringLiteral("<null>"));
}

// Amounts of thirteen whole digits stored as doubles are summed as the amounts they were written
// from: each to the cent, not a ten-thousandth off (three times -2408655322280,85 summed to
// -7225965966842,551 before).
TEST(SqliteExtAggregates, SumsThirteenDigitAmountsToTheCent)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE p (k INTEGER, znesek DOUBLE)"));
    db.exec(QStringLiteral("INSERT INTO p VALUES (1, -2408655322280.85), (1, -2408655322280.85), (1, -2408655322280.85), "
                           "(2, -1408655322280.85), (2, -2956766499050.87), (2, -3631701701925.03), "
                           "(3, -1234567890000.0), (3, -23.31)"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT k, sum(znesek) = -7225965966842.55, sum(znesek) = -7997123523256.75, "
                                     "sum(znesek) = -1234567890023.31 FROM p GROUP BY k")),
              (QStringList{QStringLiteral("1|1|0|0"), QStringLiteral("2|0|1|0"), QStringLiteral("3|0|0|1")}));
}

TEST(SqliteExtAggregates, FirstLastAndSpread)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (g INTEGER, v DOUBLE); INSERT INTO t VALUES (1, NULL), (1, 2), (1, 4), (2, 5);"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT g, jet_first(v), jet_last(v), jet_var(v), jet_stdevp(v) FROM t GROUP BY g")),
              (QStringList{QStringLiteral("1|<null>|4.0|2.0|1.0"), QStringLiteral("2|5.0|5.0|<null>|0.0")}));
}

} // namespace
