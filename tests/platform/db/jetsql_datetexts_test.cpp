// A text compared with a date in a user's own statement is read as a date by the regional rule
// (as CDate and the program's Filter read it), wherever the date column stands: its table, a
// view, a query standing as a table (its items listed or "*"), a view joining queries by UNION.
// A column keeps its declared type through "*" and views: a text shaped like a stored date
// stays the text it is for LIKE and the text functions. Each function of the language takes a
// date as it declares.
#include "platform/db/fixture.h"

#include "platform/db/jetsql.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace datetexts {

class JetDateTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // opis holds texts shaped like stored dates, which are texts all the same.
        fx.create(QStringLiteral("t.mdb"),
                  QStringLiteral(
                      "CREATE TABLE p (id INTEGER PRIMARY KEY, dur DATETIME, opis VARCHAR(20));"
                      "INSERT INTO p VALUES (1, '2025-12-30', '2026-02-07'), (2, '2026-01-01', 'x'),"
                      " (3, '2026-01-02', 'y'), (4, '2026-01-15', 'z'), (5, '2026-02-10', '2026-02-10'),"
                      " (6, '2026-10-01', 'w');"
                      "CREATE VIEW pv AS SELECT id, dur, opis FROM p;"
                      "CREATE VIEW pu AS SELECT id, dur, opis FROM p WHERE id < 4 UNION ALL "
                      "SELECT id, dur, opis FROM p WHERE id >= 4;"
                      "CREATE TABLE d (id INTEGER PRIMARY KEY, dur DATETIME);"
                      "INSERT INTO d VALUES (1, '2012-02-28');"));
        cn = fx.open(QStringLiteral("t.mdb"));
    }

    // The ids a statement gives (its first column), in order, or the error's text.
    QString ids(const QString &sql)
    {
        try {
            auto rs = dbtest::openQuery(cn, sql);
            QStringList out;
            for (; !rs->EOF(); rs->MoveNext())
                out << vb::CStr(rs->Fields(0).Value());
            return out.join(QLatin1Char(','));
        } catch (const vb::Error &e) {
            return QStringLiteral("ERROR: ") + e.description();
        }
    }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
};

// Where the date column stands: %1 is the condition, written over dur and opis.
const char *const kPlaces[] = {
    "SELECT id FROM p WHERE %1 ORDER BY id",
    "SELECT x.id FROM p AS x WHERE %1 ORDER BY x.id",
    "SELECT id FROM pv WHERE %1 ORDER BY id",
    "SELECT id FROM pu WHERE %1 ORDER BY id",
    "SELECT id FROM (SELECT id, dur, opis FROM p) AS d WHERE %1 ORDER BY id",
    "SELECT id FROM (SELECT * FROM p) AS d WHERE %1 ORDER BY id",
    "SELECT id FROM (SELECT * FROM pu) AS d WHERE %1 ORDER BY id",
    ("SELECT id FROM (SELECT id, dur, opis FROM p WHERE id < 4 UNION ALL SELECT * FROM p WHERE id >= 4) AS d "
     "WHERE %1 ORDER BY id"),
};

TEST_F(JetDateTexts, ATextComparedWithADateIsReadAsADateInEveryPlace)
{
    const struct {
        const char *condition, *ids;
    } cases[] = {
        {"dur >= '2.1.2026'", "3,4,5,6"},
        {"dur = '10.2.2026'", "5"},
        {"dur = '10.02.26'", "5"},
        {"dur < '1.1.2026'", "1"},
        {"'2.1.2026' <= dur", "3,4,5,6"},
        {"dur <> '1.1.2026'", "1,3,4,5,6"},
        {"dur >= '2026-01-02'", "3,4,5,6"},
        {"dur BETWEEN '1.1.2026' AND '31.1.2026'", "2,3,4"},
        {"dur NOT BETWEEN '1.1.2026' AND '31.1.2026'", "1,5,6"},
        {"dur IN ('10.2.2026', '1.10.2026')", "5,6"},
        {"dur NOT IN ('10.2.2026', '1.10.2026')", "1,2,3,4"},
        {"dur >= '2.1.' & '2026'", "3,4,5,6"},
        {"dur > #1/2/2026# AND dur < '10.2.2026'", "4"},
        // Texts stay texts: compared with texts, matched by LIKE, taken by the text functions.
        {"opis = '2026-02-07'", "1"},
        {"opis LIKE '2026*'", "1,5"},
        {"Left(opis, 4) = '2026'", "1,5"},
        {"Len(opis) = 10", "1,5"},
        {"dur LIKE '*.2.2026'", "5"},
    };
    QStringList wrong;
    for (const char *place : kPlaces) {
        for (const auto &c : cases) {
            const QString sql = QString::fromLatin1(place).arg(QString::fromUtf8(c.condition));
            const QString got = ids(sql);
            if (got != QLatin1String(c.ids))
                wrong << QStringLiteral("%1: %2 instead of %3").arg(sql, got, QLatin1String(c.ids));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST_F(JetDateTexts, AnAggregateOfDatesIsComparedWithATextAsADate)
{
    EXPECT_EQ(ids("SELECT Count(*) FROM p HAVING Max(dur) = '1.10.2026'"), "6");
    EXPECT_EQ(ids("SELECT Count(*) FROM p HAVING Min(dur) >= '2.1.2026'"), "");
}

TEST_F(JetDateTexts, AQuotedTextThatIsNoDateIsRefusedInWords)
{
    for (const char *condition : {"dur = 'abc'", "dur >= '31.2.2026'", "dur IN ('1.1.2026', 'jutri')",
                                  "dur BETWEEN '1.1.2026' AND 'konec'"}) {
        const QString got = ids(QStringLiteral("SELECT id FROM p WHERE ") + QString::fromLatin1(condition));
        EXPECT_TRUE(got.startsWith(QLatin1String("ERROR: ")) && got.contains(QLatin1String("ni datum")))
            << condition << ": " << got.toStdString();
    }
}

// Every function of the language, given a date: a text function takes its regional text, a
// function of numbers its serial number (28.2.2012 is day 40967), the date functions the date.
TEST_F(JetDateTexts, EveryFunctionTakesADateAsItDeclares)
{
    // Function → (a call on dur, what it gives as VB writes it). A function of several values
    // takes the date in its first place.
    const std::map<QString, std::pair<const char *, const char *>> cases = {
        {"LEFT", {"Left(dur, 5)", "28.2."}},
        {"RIGHT", {"Right(dur, 4)", "2012"}},
        {"MID", {"Mid(dur, 4, 1)", "2"}},
        {"LEN", {"Len(dur)", "9"}},
        {"UCASE", {"UCase(dur)", "28.2.2012"}},
        {"LCASE", {"LCase(dur)", "28.2.2012"}},
        {"TRIM", {"Trim(dur)", "28.2.2012"}},
        {"LTRIM", {"LTrim(dur)", "28.2.2012"}},
        {"RTRIM", {"RTrim(dur)", "28.2.2012"}},
        {"SPACE", {"Len(Space(dur - dur + 3))", "3"}},
        {"STRING", {"Len(String(dur - dur + 2, 'a'))", "2"}},
        {"STR", {"Str(dur)", " 40967"}},
        {"INSTR", {"InStr(dur, '2012')", "6"}},
        {"REPLACE", {"Replace(dur, '.', '/')", "28/2/2012"}},
        {"STRCOMP", {"StrComp(dur, '28.2.2012')", "0"}},
        {"ASC", {"Asc(dur)", "50"}},
        {"CHR", {"Chr(dur - dur + 65)", "A"}},
        {"VAL", {"Val(dur)", "40967"}},
        {"FORMAT", {"Format(dur, 'yyyy')", "2012"}},
        {"CSTR", {"CStr(dur)", "28.2.2012"}},
        {"CDBL", {"CDbl(dur)", "40967"}},
        {"CSNG", {"CSng(dur)", "40967"}},
        {"CCUR", {"CCur(dur)", "40967"}},
        {"CINT", {"CInt(dur - 40000)", "967"}},
        {"CLNG", {"CLng(dur)", "40967"}},
        {"CBOOL", {"CBool(dur)", "-1"}},
        {"CDATE", {"CDate(dur)", "28.2.2012"}},
        {"CVDATE", {"CVDate(dur)", "28.2.2012"}},
        {"TIMEVALUE", {"TimeValue(dur)", "0:00:00"}},
        {"INT", {"Int(dur)", "28.2.2012"}},
        {"FIX", {"Fix(dur)", "28.2.2012"}},
        {"ABS", {"Abs(dur)", "40967"}},
        {"SGN", {"Sgn(dur)", "1"}},
        {"SQR", {"Sqr(dur) * Sqr(dur)", "40967"}},
        {"ROUND", {"Round(dur)", "40967"}},
        {"ISNUMERIC", {"IsNumeric(dur)", "0"}},
        {"ISDATE", {"IsDate(dur)", "-1"}},
        {"YEAR", {"Year(dur)", "2012"}},
        {"MONTH", {"Month(dur)", "2"}},
        {"DAY", {"Day(dur)", "28"}},
        {"HOUR", {"Hour(dur)", "0"}},
        {"MINUTE", {"Minute(dur)", "0"}},
        {"SECOND", {"Second(dur)", "0"}},
        {"WEEKDAY", {"Weekday(dur)", "3"}},
        {"DATEPART", {"DatePart('m', dur)", "2"}},
        {"DATEDIFF", {"DateDiff('d', dur, #3/1/2012#)", "2"}},
        {"DATEADD", {"DateAdd('d', 1, dur)", "29.2.2012"}},
        {"DATESERIAL", {"DateSerial(Year(dur), 3, 0)", "29.2.2012"}},
        {"TIMESERIAL", {"TimeSerial(Day(dur), 0, 0) * 1", "1,16666666666667"}},
        {"DATE", {"Date() - Date() + dur", "28.2.2012"}},
        {"NOW", {"Int(Now()) - Date()", "0"}},
        {"TIME", {"Time() * 0", "0"}},
        {"MONTHNAME", {"MonthName(Month(dur))", "februar"}},
        {"FIRST", {"First(dur)", "28.2.2012"}},
        {"LAST", {"Last(dur)", "28.2.2012"}},
        {"STDEV", {"StDev(dur)", "<null>"}},
        {"STDEVP", {"StDevP(dur)", "0"}},
        {"VAR", {"Var(dur)", "<null>"}},
        {"VARP", {"VarP(dur)", "0"}},
        {"SUM", {"Sum(dur)", "40967"}},
        {"AVG", {"Avg(dur)", "40967"}},
        {"MIN", {"Min(dur)", "28.2.2012"}},
        {"MAX", {"Max(dur)", "28.2.2012"}},
        {"COUNT", {"Count(dur)", "1"}},
    };
    QStringList wrong;
    for (const QString &name : db::jetSqlFunctionNames()) {
        const auto it = cases.find(name);
        if (it == cases.end()) {
            wrong << QStringLiteral("%1: a function of the language without a case here").arg(name);
            continue;
        }
        const QString call = QString::fromLatin1(it->second.first);
        for (const char *place : {"SELECT %1 FROM d", "SELECT %1 FROM (SELECT * FROM d) AS x"}) {
            const QString sql = QString::fromLatin1(place).arg(call);
            QString got;
            try {
                auto rs = dbtest::openQuery(cn, sql);
                const vb::Variant v = rs->Fields(0).Value();
                got = v.isNull() ? QStringLiteral("<null>") : vb::CStr(v);
            } catch (const vb::Error &e) {
                got = QStringLiteral("ERROR: ") + e.description();
            }
            if (got != QString::fromUtf8(it->second.second))
                wrong << QStringLiteral("%1: %2 instead of %3").arg(sql, got, QString::fromUtf8(it->second.second));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

} // namespace datetexts
