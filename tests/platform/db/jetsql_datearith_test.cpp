// "+" and "-" with a date compute as Jet does, whatever form gives the date: a date less a date
// is a number of days, a date and a number a date. Generated over the forms an operand takes
// (a column, in parentheses, aggregates, IIf, Switch, Nz, Choose, arithmetic, date functions)
// and the places it stands (its table, a query standing as a table, a view, a scalar or
// correlated query, HAVING), each checked against days counted here from the stored values.
#include "platform/db/fixture.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace datearith {

// The stored values of the row read (id 1): a second row keeps the aggregates honest.
const QDate kDur(2025, 1, 10);
// The distances between these dates give the expected numbers: from kDur to kValuta is 424 days,
// to kRok 348 and to kLiteral 735. As serial numbers kDur is 45667 and kValuta 46091.
const QDate kValuta(2026, 3, 10);
const QDate kRok(2025, 12, 24);
// This date is in no row of the table. It reaches the statements only as a literal written into
// their text.
const QDate kLiteral(2027, 1, 15);

// A date's serial number: days counted from 30.12.1899.
double serial(QDate d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// The month comes first whatever the regional setting, so kLiteral becomes #1/15/2027#. Day and
// month swapped would name another date, or none.
QString jetLiteral(QDate d) { return QStringLiteral("#%1/%2/%3#").arg(d.month()).arg(d.day()).arg(d.year()); }

// How an operand is formed from a date value x; grouped forms are aggregates.
struct Form {
    const char *name;
    const char *pattern; // %1 the value
    // Must be true exactly when the pattern holds an aggregate, since group() adds the GROUP BY
    // clause by this flag alone.
    bool grouped;
};
// In the row read n is 1, so "n > 0" takes its branch and "n > 5" does not, and the stored dates
// are not Null. Each form therefore gives back the very date put into it, and the expected results
// need not know which form was used. The other values, Null and #1/1/2000#, are there to give the
// expression a second branch; were one picked, the result would be wrong by years or Null. A new
// form must keep this rule.
const std::vector<Form> kForms = {
    {"column", "%1", false},
    {"parentheses", "(%1)", false},
    {"Max", "Max(%1)", true},
    {"Min", "Min(%1)", true},
    {"First", "First(%1)", true},
    {"Last", "Last(%1)", true},
    {"IIf", "IIf(n > 0, %1, Null)", false},
    {"IIf of two dates", "IIf(n > 5, #1/1/2000#, %1)", false},
    {"Switch", "Switch(n > 5, Null, n > 0, %1)", false},
    {"Nz", "Nz(%1, #1/1/2000#)", false},
    {"Choose", "Choose(1, %1)", false},
    {"plus nought", "(%1 + 0)", false},
    {"DateAdd", "DateAdd('d', 0, %1)", false},
    {"CDate", "CDate(%1)", false},
    {"Max of IIf", "Max(IIf(n > 0, %1, Null))", true},
};

// Where the operands stand: a statement built from the two operands' forms of dur and of
// valuta (or rok_plačila) joined by the operation.
struct Place {
    const char *name;
    // (form, the operation with %1 = the first date's operand and %2 = the second's) -> statement
    std::function<QString(const Form &, const QString &op, const QString &first, const QString &second)> build;
};

// The operation with its operands put in (each may stand alone in it).
QString apply(const QString &op, const QString &first, const QString &second)
{
    // arg() would not do here, because it fills the lowest marker present: in "%2 - 30" the first
    // operand would land in the place of the second. Replacing by name leaves an operand out when
    // the operation does not mention it.
    QString out = op;
    // The first marker is parked as the character \x01 while the second operand goes in, so
    // nothing inside one operand's text can be taken for the other's marker.
    out.replace(QLatin1String("%1"), QStringLiteral("\x01")).replace(QLatin1String("%2"), second);
    return out.replace(QStringLiteral("\x01"), first);
}

// Only the pattern is read as Latin-1. The value is already a QString, so a column name such as
// rok_plačila passes through whole.
QString formed(const Form &f, const QString &value) { return QString::fromLatin1(f.pattern).arg(value); }

// The place passes the name that id has in its own scope (id, x.id or d.id). Grouping by it lets
// id be selected beside an aggregate, and a WHERE that matches nothing then gives no row instead
// of one row holding Null.
QString group(const Form &f, const QString &by) { return f.grouped ? QStringLiteral(" GROUP BY ") + by : QString(); }

const std::vector<Place> &places()
{
    // Built once, at the first call. Each builder fills its outer statement with a single arg() of
    // several values, which does not search the inserted operands for further markers.
    static const std::vector<Place> list = {
        {"its table",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             return QStringLiteral("SELECT %1 AS r FROM t WHERE id = 1%2")
                 .arg(apply(op, formed(f, a), formed(f, b)), group(f, QStringLiteral("id")));
         }},
        {"its table by alias",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // Operands and grouping are qualified with the alias, while n inside the forms stays
             // bare and has to be found through it.
             return QStringLiteral("SELECT %1 AS r FROM t AS x WHERE x.id = 1%2")
                 .arg(apply(op, formed(f, QStringLiteral("x.") + a), formed(f, QStringLiteral("x.") + b)),
                      group(f, QStringLiteral("x.id")));
         }},
        {"without a name",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The result has no alias and id stands before it, which is why the test reads the
             // last field and not the first or one called r.
             return QStringLiteral("SELECT id, %1 FROM t WHERE id = 1%2")
                 .arg(apply(op, formed(f, a), formed(f, b)), group(f, QStringLiteral("id")));
         }},
        {"in a query standing as a table",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The operation is worked out inside and the outer query only names a1, so the result
             // has to keep its type, date or number, on the way out.
             return QStringLiteral("SELECT d.a1 AS r FROM (SELECT %1 AS a1 FROM t WHERE id = 1%2) AS d")
                 .arg(apply(op, formed(f, a), formed(f, b)), group(f, QStringLiteral("id")));
         }},
        {"over a query standing as a table",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The inner query must pass on id for the grouping and n for the IIf and Switch
             // forms, besides the two dates.
             return QStringLiteral("SELECT %1 AS r FROM (SELECT id, n, %2, %3 FROM t WHERE id = 1) AS d%4")
                 .arg(apply(op, formed(f, QStringLiteral("d.") + a), formed(f, QStringLiteral("d.") + b)), a, b,
                      group(f, QStringLiteral("d.id")));
         }},
        {"over a query standing as a table, bare names",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             return QStringLiteral("SELECT %1 AS r FROM (SELECT id, n, %2, %3 FROM t WHERE id = 1) AS d%4")
                 .arg(apply(op, formed(f, a), formed(f, b)), a, b, group(f, QStringLiteral("id")));
         }},
        {"over a query of computed dates",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The two dates are computed by different routes, one by adding 0 and one by DateAdd,
             // and each keeps its column's name, so the outer operands are written as they are for
             // plain columns.
             return QStringLiteral("SELECT %1 AS r FROM (SELECT id, n, %2 + 0 AS %2, DateAdd('d', 0, %3) AS %3 "
                                   "FROM t WHERE id = 1) AS d%4")
                 .arg(apply(op, formed(f, QStringLiteral("d.") + a), formed(f, QStringLiteral("d.") + b)), a, b,
                      group(f, QStringLiteral("d.id")));
         }},
        {"over a union standing as a table",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // No row has id 99, so the second branch adds nothing and one row comes out, yet the
             // columns now come from a union of two queries.
             return QStringLiteral("SELECT %1 AS r FROM (SELECT id, n, %2, %3 FROM t WHERE id = 1 UNION ALL "
                                   "SELECT id, n, %2, %3 FROM t WHERE id = 99) AS d%4")
                 .arg(apply(op, formed(f, QStringLiteral("d.") + a), formed(f, QStringLiteral("d.") + b)), a, b,
                      group(f, QStringLiteral("d.id")));
         }},
        {"over a query within a query",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The dates pass through a "*", so their type has to be found two levels down and not
             // from a listed column.
             return QStringLiteral("SELECT %1 AS r FROM (SELECT * FROM (SELECT id, n, %2, %3 FROM t WHERE id = 1) AS e) "
                                   "AS d%4")
                 .arg(apply(op, formed(f, QStringLiteral("d.") + a), formed(f, QStringLiteral("d.") + b)), a, b,
                      group(f, QStringLiteral("d.id")));
         }},
        {"a view",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             return QStringLiteral("SELECT %1 AS r FROM v WHERE id = 1%2")
                 .arg(apply(op, formed(f, a), formed(f, b)), group(f, QStringLiteral("id")));
         }},
        {"a view of computed dates",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             // The dates in vx are results of jet_add in the view's own text, not bare columns as
             // in v.
             return QStringLiteral("SELECT %1 AS r FROM vx WHERE id = 1%2")
                 .arg(apply(op, formed(f, a), formed(f, b)), group(f, QStringLiteral("id")));
         }},
        {"a scalar query",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             const QString g = group(f, QStringLiteral("id"));
             // The outer row is deliberately id 2 while both operands read id 1. Were an operand
             // taken from the outer row, dur and valuta would be 29 days apart (1.6.2020 to
             // 30.6.2020) and not 424.
             return QStringLiteral("SELECT %1 AS r FROM t WHERE id = 2")
                 .arg(apply(op, QStringLiteral("(SELECT %1 FROM t WHERE id = 1%2)").arg(formed(f, a), g),
                             QStringLiteral("(SELECT %1 FROM t WHERE id = 1%2)").arg(formed(f, b), g)));
         }},
        {"a correlated query",
         [](const Form &f, const QString &op, const QString &a, const QString &b) {
             const QString g = group(f, QStringLiteral("x.id"));
             // Here the inner row is tied to the outer one by x.id = t.id, so x must stay distinct
             // from the outer t.
             return QStringLiteral("SELECT %1 AS r FROM t WHERE id = 1")
                 .arg(apply(op, 
                     QStringLiteral("(SELECT %1 FROM t AS x WHERE x.id = t.id%2)").arg(formed(f, QStringLiteral("x.") + a), g),
                     QStringLiteral("(SELECT %1 FROM t AS x WHERE x.id = t.id%2)").arg(formed(f, QStringLiteral("x.") + b), g)));
         }},
    };
    return list;
}

// An operation on two dates' operands and what it gives from the two stored dates.
struct Operation {
    const char *pattern;
    // Tells which of the two functions below is set. The other is left empty, and calling an empty
    // std::function throws.
    bool givesDate;
    std::function<double(QDate, QDate)> days;  // the number of days, where a number
    std::function<QDate(QDate, QDate)> date;   // the date, where a date
};

std::vector<Operation> operations()
{
    const QString literal = jetLiteral(kLiteral);
    // A number less a date, or a number plus a date, is again a date. With dur and valuta, "%1 * 2
    // - %2" is 91334 - 46091 = 45243, the date 424 days before dur, and "-%1 + %2" is serial
    // number 424, which is 27.2.1901. "%2 - 30 - %1" is a date less a date, so the number 394. "%1
    // / 2" gives 22833.5, which a double holds exactly.
    return {
        {"%2 - %1", false, [](QDate a, QDate b) { return double(a.daysTo(b)); }, {}},
        {"%1 - %2", false, [](QDate a, QDate b) { return double(b.daysTo(a)); }, {}},
        {"%1 + 30", true, {}, [](QDate a, QDate) { return a.addDays(30); }},
        {"30 + %1", true, {}, [](QDate a, QDate) { return a.addDays(30); }},
        {"%2 - 30", true, {}, [](QDate, QDate b) { return b.addDays(-30); }},
        {"%2 - 30 - %1", false, [](QDate a, QDate b) { return double(a.daysTo(b) - 30); }, {}},
        {"LIT - %1", false, [](QDate a, QDate) { return double(a.daysTo(kLiteral)); }, {}},
        {"%2 - LIT", false, [](QDate, QDate b) { return double(kLiteral.daysTo(b)); }, {}},
        // The other operators and the numeric functions take a date as its serial number.
        {"%1 * 1", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"%1 * 2 - %2", true, {}, [](QDate a, QDate b) { return a.addDays(-a.daysTo(b)); }},
        {"%1 / 2", false, [](QDate a, QDate) { return serial(a) / 2; }, {}},
        {"-%1", false, [](QDate a, QDate) { return -serial(a); }, {}},
        {"-%1 + %2", true, {}, [](QDate a, QDate b) { return QDate(1899, 12, 30).addDays(a.daysTo(b)); }},
        {"%1 \\ 1", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"%1 Mod 7", false, [](QDate a, QDate) { return double(int(serial(a)) % 7); }, {}},
        {"Val(%1)", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"CDbl(%1)", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"Int(%1) * 1", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"Abs(%1)", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"Sgn(%1)", false, [](QDate, QDate) { return 1.0; }, {}},
        {"Round(%1)", false, [](QDate a, QDate) { return serial(a); }, {}},
        {"%1 ^ 1", false, [](QDate a, QDate) { return serial(a); }, {}},
    };
}

QString operationText(const Operation &o)
{
    // LIT is filled in before apply() runs. The literal holds no percent sign, so apply() leaves
    // it as it is: "LIT - %1" becomes "#1/15/2027# - %1" first.
    return QString::fromLatin1(o.pattern).replace(QLatin1String("LIT"), jetLiteral(kLiteral));
}

class JetDateArithmetic : public ::testing::Test {
protected:
    // GoogleTest makes a new object and calls this for each test, so no test sees rows changed by
    // another.
    void SetUp() override
    {
        fx.create(QStringLiteral("d.mdb"),
                  QStringLiteral(
                      "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, dur DATETIME, valuta DATETIME, "
                      "[rok_plačila] DATETIME);"
                      "INSERT INTO t VALUES (1, 1, '%1', '%2', '%3');"
                      "INSERT INTO t VALUES (2, 2, '2020-06-01', '2020-06-30', '2020-07-15');"
                      "CREATE VIEW v AS SELECT id, n, dur, valuta, [rok_plačila] FROM t;"
                      "CREATE VIEW vx AS SELECT id, n, jet_add(dur, 0) AS dur, jet_add(valuta, 0) AS valuta, "
                      "jet_add([rok_plačila], 0) AS [rok_plačila] FROM t;")
                      .arg(kDur.toString(Qt::ISODate), kValuta.toString(Qt::ISODate), kRok.toString(Qt::ISODate)));
        cn = fx.open(QStringLiteral("d.mdb"));
    }
    // Declared before cn so that it is destroyed after it: members go in reverse order, and the
    // connection is let go while the fixture still stands.
    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
};

// Every place × form × operation: the value and its type as Jet gives them.
TEST_F(JetDateArithmetic, EveryFormGivesDaysOrADate)
{
    struct Pair {
        const char *first, *second;
        // The dates stored in the columns first and second; they must match the row with id 1, as
        // the expected values are counted from them.
        QDate a, b;
    };
    // The second pair names its column with a letter beyond ASCII, unbracketed.
    const std::vector<Pair> pairs = {{"dur", "valuta", kDur, kValuta}, {"dur", "rok_plačila", kDur, kRok}};
    // Thirteen places, fifteen forms, twenty-two operations and two pairs make 8580 statements.
    int checked = 0;
    // Failures are gathered and reported together at the end, so one bad combination does not hide
    // the rest.
    QStringList wrong;
    for (const Place &place : places()) {
        for (const Form &form : kForms) {
            for (const Operation &op : operations()) {
                for (const Pair &pair : pairs) {
                    const QString sql = place.build(form, operationText(op), QString::fromUtf8(pair.first),
                                                    QString::fromUtf8(pair.second));
                    // Counted before the statement runs, so those that raise an error or give no
                    // row are in the total too.
                    ++checked;
                    vb::Variant v;
                    try {
                        auto rs = dbtest::openQuery(cn, sql);
                        if (rs->EOF()) {
                            wrong << QStringLiteral("%1: no row").arg(sql);
                            continue;
                        }
                        v = rs->Fields(rs->Fields().Count() - 1).Value();
                    } catch (const vb::Error &e) {
                        wrong << QStringLiteral("%1: %2").arg(sql, e.description());
                        continue;
                    }
                    if (op.givesDate) {
                        const QDate expected = op.date(pair.a, pair.b);
                        // The type is checked as well as the value: a plain number equal to the
                        // right serial number still fails.
                        if (v.type() != vb::VarType::Date || vb::toQDate(v.dateValue()) != expected)
                            wrong << QStringLiteral("%1: %2 instead of the date %3")
                                         .arg(sql, vb::CStr(v), expected.toString(QStringLiteral("d.M.yyyy")));
                    } else {
                        const double expected = op.days(pair.a, pair.b);
                        // A text of the right digits, a date or Null does not count as a number.
                        // The test below relies on this order, as CDbl is called only once the
                        // type has passed.
                        const bool number = v.type() != vb::VarType::Date && v.type() != vb::VarType::String &&
                                            !v.isNull();
                        // Exact comparison is sound because the expected values are whole numbers
                        // or halves.
                        if (!number || vb::CDbl(v) != expected)
                            wrong << QStringLiteral("%1: %2 instead of %3 days").arg(sql, vb::CStr(v)).arg(expected);
                    }
                }
            }
        }
    }
    // The count covers all failures, but only the first 60 are printed.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << checked << " wrong:\n"
                                 << wrong.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}

// HAVING compares the difference of aggregates of date columns as days, and their sum with a
// number as a date.
TEST_F(JetDateArithmetic, HavingComparesDaysAndDates)
{
    // 424, which is why "> 424" drops the row while "> 400" keeps it.
    const int days = int(kDur.daysTo(kValuta));
    const struct {
        QString having;
        bool kept;
    } cases[] = {
        {QStringLiteral("Max(valuta) - Min(dur) = %1").arg(days), true},
        {QStringLiteral("Max(valuta) - Min(dur) > %1").arg(days), false},
        {QStringLiteral("Max(valuta) - Min(dur) > 400"), true},
        {QStringLiteral("Min(dur) + 30 = %1").arg(jetLiteral(kDur.addDays(30))), true},
        {QStringLiteral("%1 - Max(dur) = %2").arg(jetLiteral(kLiteral)).arg(kDur.daysTo(kLiteral)), true},
        {QStringLiteral("Nz(Max(valuta), #1/1/2000#) - Max(dur) = %1").arg(days), true},
        {QStringLiteral("Max(rok_plačila) - Min(dur) = %1").arg(kDur.daysTo(kRok)), true},
    };
    for (const auto &c : cases) {
        const QString sql = QStringLiteral("SELECT id FROM t WHERE id = 1 GROUP BY id HAVING ") + c.having;
        // The group holds the single row with id 1, so Max and Min give its stored dates. A
        // condition that holds leaves one row; one that fails leaves none, and the recordset
        // starts at EOF.
        EXPECT_EQ(!dbtest::openQuery(cn, sql)->EOF(), c.kept) << sql.toStdString();
    }
}

} // namespace datearith
