// The translator's rewrites for speed never change what a statement matches: every statement of
// a generated table (the forms a definition can take × the kinds of columns × prefixes of digits
// near the boundaries of the values) gives the same rows with the rewrites and without them, and
// where the rule is plain (texts and whole numbers) the rows Jet's LIKE gives, worked out here.
// Date arithmetic has its own table against days counted by hand.
#include "shape_fixture.h"

#include "platform/db/jetsql.h"
#include "platform/vb/datetime.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// The values of the table D: each row's text, whole number, double, currency and date.
struct Row {
    int id;
    const char *t;   // nullptr: Null
    const char *n;   // as SQL, "NULL" for Null
    const char *x;
    const char *c;
    const char *d;
};
const Row kRows[] = {
    {1, "12", "12", "12", "12", "'2012-03-01'"},
    {10, "120", "120", "120.5", "120.25", "'2012-12-31'"},
    {11, "1234", "1234", "1234", "1234", "'1912-01-01'"},
    {12, "129", "129", "129.9", "129", "'2019-09-09'"},
    {19, "1299", "1299", "12.5", "1299.5", "'1999-12-31'"},
    {120, "12a", "-12", "-12.5", "-12", "'2120-01-01'"},
    {129, "13", "13", "13", "13", "'2013-01-01'"},
    {2, "1", "1", "1.2", "1", "'2001-02-03'"},
    {3, "11", "11", "0.12", "11", "'2011-11-11'"},
    {4, "119", "119", "119", "119", "'2019-12-31'"},
    {5, " 12", "0", "0", "0", "'1899-12-30'"},
    {6, "-12", "9", "9.99", "9.5", "'2009-09-09'"},
    {7, nullptr, "NULL", "NULL", "NULL", "NULL"},
    {8, "2", "2", "2", "2", "'2002-02-02'"},
    {9, "9", "99", "99", "99", "'1990-01-01'"},
    {1234, "012", "19", "19.0", "19", "'2019-01-01 12:00:00'"},
    {1299, "19", "199", "199", "199", "'1919-01-01'"},
    {99, "19z", "1900", "1.9e3", "1900", "'2019-12-31'"},
};

QString fixtureSql()
{
    QString sql = QStringLiteral(
        "CREATE TABLE D (id INTEGER PRIMARY KEY, t VARCHAR(20) COLLATE NOCASE, n INTEGER, x DOUBLE, c CURRENCY,"
        " d DATETIME, z VARCHAR(10) COLLATE NOCASE, w INTEGER);"
        "CREATE INDEX D__t ON D (t); CREATE INDEX D__n ON D (n); CREATE INDEX D__x ON D (x);"
        "CREATE INDEX D__c ON D (c); CREATE INDEX D__d ON D (d); CREATE INDEX D__z ON D (z);"
        "CREATE TABLE E (eid INTEGER PRIMARY KEY, ref INTEGER, label VARCHAR(10) COLLATE NOCASE);"
        "CREATE TABLE R (id INTEGER);");
    for (const Row &r : kRows) {
        const QString text = r.t ? QStringLiteral("'%1'").arg(QString::fromLatin1(r.t)) : QStringLiteral("NULL");
        sql += QStringLiteral("INSERT INTO D VALUES (%1, %2, %3, %4, %5, %6, NULL, 1);")
                   .arg(r.id)
                   .arg(text, QString::fromLatin1(r.n), QString::fromLatin1(r.x), QString::fromLatin1(r.c),
                        QString::fromLatin1(r.d));
        sql += QStringLiteral("INSERT INTO E VALUES (%1, %1, 'e');").arg(r.id);
    }
    return sql + QStringLiteral("CREATE TABLE D0 AS SELECT * FROM D;");
}

// Jet's LIKE of a prefix of digits, worked out for a column of texts or of whole numbers: the
// value as a text begins with the prefix.
QStringList likeIds(const QString &column, const QString &prefix)
{
    QStringList ids;
    for (const Row &r : kRows) {
        QString value;
        if (column == QLatin1String("t"))
            value = r.t ? QString::fromLatin1(r.t) : QString();
        else if (column == QLatin1String("n"))
            value = QString::fromLatin1(r.n) == QLatin1String("NULL") ? QString() : QString::fromLatin1(r.n);
        else if (column == QLatin1String("id"))
            value = QString::number(r.id);
        if (!value.isNull() && value.startsWith(prefix))
            ids << QString::number(r.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// How a form's outcome is read: the rows of a query, the rows a write leaves in D, or the rows
// a write puts in a table.
enum class Read { Query, Shape, WrittenD, IntoR, IntoR2 };

// What the rows are where the rule is worked out here: none, the ids of D whose column matches,
// every id of D with w 2 where it matches and 1 elsewhere, the ids that are not matched (Null
// too), or the ids whose value does not match (a Null is neither).
enum class Rule { None, Matched, Updated, Left, Unmatched };

struct Form {
    const char *name;
    const char *sql;    // {c} the column, {p} the prefix
    const char *fields; // the fields of the rows compared, joined by ','
    Read read;
    Rule rule;
};

const Form kForms[] = {
    {"one table", "SELECT id FROM D WHERE {c} LIKE '{p}%'", "id", Read::Query, Rule::Matched},
    {"one table, order", "SELECT id FROM D WHERE {c} LIKE '{p}%' AND w = 1 ORDER BY id", "id", Read::Query, Rule::Matched},
    {"not", "SELECT id FROM D WHERE NOT {c} LIKE '{p}%'", "id", Read::Query, Rule::Unmatched},
    {"alias with AS", "SELECT q.id FROM D AS q WHERE q.{c} LIKE '{p}%'", "id", Read::Query, Rule::Matched},
    {"alias without AS", "SELECT q.id FROM D q WHERE {c} LIKE '{p}%'", "id", Read::Query, Rule::Matched},
    {"join", "SELECT D.id FROM D INNER JOIN E ON E.ref = D.id WHERE D.{c} LIKE '{p}%' AND E.label > ' '", "id",
     Read::Query, Rule::Matched},
    {"join, bare name", "SELECT eid FROM E INNER JOIN D ON E.ref = D.id WHERE {c} LIKE '{p}%'", "eid", Read::Query,
     Rule::Matched},
    {"join condition", "SELECT eid FROM E INNER JOIN D ON (E.ref = D.id AND D.{c} LIKE '{p}%')", "eid", Read::Query,
     Rule::Matched},
    {"joins in parentheses",
     "SELECT E.eid FROM (D AS a INNER JOIN E ON E.ref = a.id) INNER JOIN D AS b ON b.id = a.id WHERE a.{c} LIKE '{p}%'",
     "eid", Read::Query, Rule::Matched},
    {"comma join", "SELECT D.id FROM D, E WHERE E.ref = D.id AND D.{c} LIKE '{p}%'", "id", Read::Query, Rule::Matched},
    {"derived table", "SELECT s.id FROM (SELECT * FROM D) AS s WHERE s.{c} LIKE '{p}%'", "id", Read::Query, Rule::Matched},
    {"derived table, bare name", "SELECT id FROM (SELECT * FROM D WHERE w = 1) WHERE {c} LIKE '{p}%'", "id",
     Read::Query, Rule::Matched},
    {"select list", "SELECT id, ({c} LIKE '{p}%') AS m FROM D", "id,m", Read::Query, Rule::None},
    {"having", "SELECT {c}, count(*) AS k FROM D GROUP BY {c} HAVING {c} LIKE '{p}%'", "{c},k", Read::Query, Rule::None},
    {"correlated subquery", "SELECT eid FROM E WHERE EXISTS (SELECT 1 FROM D WHERE D.id = E.ref AND {c} LIKE '{p}%')",
     "eid", Read::Query, Rule::Matched},
    {"correlated, outer column", "SELECT id FROM D AS o WHERE EXISTS (SELECT 1 FROM E WHERE E.ref = o.id AND o.{c} LIKE '{p}%')",
     "id", Read::Query, Rule::Matched},
    {"IN subquery", "SELECT eid FROM E WHERE ref IN (SELECT id FROM D WHERE {c} LIKE '{p}%')", "eid", Read::Query, Rule::Matched},
    {"COMPUTE", "SHAPE {SELECT id, w FROM D WHERE {c} LIKE '{p}%'} AS r COMPUTE r, sum(r.id) AS k BY w", "w,k",
     Read::Shape, Rule::None},
    {"INSERT … SELECT", "INSERT INTO R (id) SELECT id FROM D WHERE {c} LIKE '{p}%'", "id", Read::IntoR, Rule::Matched},
    {"INSERT … SELECT, alias", "INSERT INTO R (id) SELECT q.id FROM D AS q WHERE q.{c} LIKE '{p}%'", "id", Read::IntoR,
     Rule::Matched},
    {"SELECT … INTO", "SELECT id INTO R2 FROM D WHERE {c} LIKE '{p}%'", "id", Read::IntoR2, Rule::Matched},
    {"UPDATE", "UPDATE D SET w = 2 WHERE {c} LIKE '{p}%'", "id,w", Read::WrittenD, Rule::Updated},
    {"UPDATE through a join", "UPDATE D INNER JOIN E ON E.ref = D.id SET D.w = 2 WHERE D.{c} LIKE '{p}%'", "id,w",
     Read::WrittenD, Rule::Updated},
    {"DELETE", "DELETE FROM D WHERE {c} LIKE '{p}%'", "id", Read::WrittenD, Rule::Left},
    {"DELETE through a join", "DELETE D.* FROM D INNER JOIN E ON E.ref = D.id WHERE D.{c} LIKE '{p}%'", "id",
     Read::WrittenD, Rule::Left},
    // The row identity ordered against a number, as it stands.
    {"ordered against a number", "SELECT id FROM D WHERE {c} >= {p} AND {c} < {p}5", "id", Read::Query, Rule::None},
    {"ordered, alias", "SELECT q.id FROM D AS q INNER JOIN E ON E.ref = q.id WHERE {p} <= q.{c}", "id", Read::Query,
     Rule::None},
    {"ordered, DELETE", "DELETE FROM D WHERE {c} > {p}", "id", Read::WrittenD, Rule::None},
    // A condition that always holds left out.
    {"always true", "SELECT eid FROM E WHERE ref IN (SELECT id FROM D WHERE {p}) AND eid > 0", "eid", Read::Query,
     Rule::None},
    // A query standing as a table twice, read once.
    {"repeated derived table",
     "SELECT a.id FROM (SELECT id, {c} FROM D WHERE {c} LIKE '{p}%') AS a INNER JOIN"
     " (SELECT id, {c} FROM D WHERE {c} LIKE '{p}%') AS b ON a.id = b.id",
     "id", Read::Query, Rule::Matched},
};

// The rows a form gives by Jet's rule, worked out here.
QStringList byRule(Rule rule, const QString &column, const QString &prefix)
{
    const QStringList matched = likeIds(column, prefix);
    if (rule == Rule::Matched)
        return matched;
    QStringList out;
    for (const Row &r : kRows) {
        const QString id = QString::number(r.id);
        const bool isNull = (column == QLatin1String("t") && !r.t) || (column == QLatin1String("n") && !qstrcmp(r.n, "NULL"));
        if (rule == Rule::Updated)
            out << id + (matched.contains(id) ? QStringLiteral("|2") : QStringLiteral("|1"));
        else if (!matched.contains(id) && (rule == Rule::Left || !isNull))
            out << id;
    }
    std::sort(out.begin(), out.end());
    return out;
}

const char *const kColumns[] = {"t", "n", "x", "c", "d", "id", "z"};
// Prefixes on either side of the values: a nine at the end raises an earlier digit.
const char *const kPrefixes[] = {"1", "12", "129", "19", "9", "0", "2"};

void exec(const std::shared_ptr<db::Connection> &cn, const char *sql)
{
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

QStringList sorted(QStringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs the statement and gives the rows it leaves, then puts the tables back as they were.
QStringList outcome(const std::shared_ptr<db::Connection> &cn, const Form &form, const QString &sql,
                    const QStringList &fields)
{
    QStringList out;
    switch (form.read) {
    case Read::Query:
    case Read::Shape:
        out = shapetest::rows(*dbtest::openQuery(cn, sql), fields);
        break;
    case Read::WrittenD:
        cn->Execute(sql);
        out = shapetest::rows(*dbtest::openQuery(cn, QStringLiteral("SELECT id, w FROM D")), fields);
        break;
    case Read::IntoR:
        cn->Execute(sql);
        out = shapetest::rows(*dbtest::openQuery(cn, QStringLiteral("SELECT id FROM R")), fields);
        break;
    case Read::IntoR2:
        cn->Execute(sql);
        out = shapetest::rows(*dbtest::openQuery(cn, QStringLiteral("SELECT id FROM R2")), fields);
        cn->Execute(QStringLiteral("DROP TABLE R2"));
        break;
    }
    if (form.read != Read::Query && form.read != Read::Shape)
        exec(cn, "DELETE FROM D; INSERT INTO D SELECT * FROM D0; DELETE FROM R;");
    return sorted(out);
}

struct RewritesOn {
    ~RewritesOn() { db::setSpeedRewritesForTests(true); }
};

} // namespace

TEST(JetRewrites, EveryFormAndKindOfColumnMatchesAsWithoutTheRewrites)
{
    db::registerDataShaping();
    // The tests after this one start without the data shaping provider, whatever their order.
    struct Unregister {
        ~Unregister() { db::Connection::setShapeProvider({}); }
    } unregister;
    dbtest::Fixture fx;
    fx.create("D.MDB", fixtureSql());
    auto cn = fx.open("D.MDB", true);
    exec(cn, "PRAGMA synchronous = OFF"); // a scratch file: many small writes
    RewritesOn restore;
    int compared = 0;
    for (const Form &form : kForms) {
        for (const char *column : kColumns) {
            for (const char *prefix : kPrefixes) {
                const QString c = QString::fromLatin1(column), p = QString::fromLatin1(prefix);
                const QString sql = QString::fromUtf8(form.sql).replace(QStringLiteral("{c}"), c).replace(QStringLiteral("{p}"), p);
                const QStringList fields = QString::fromLatin1(form.fields).replace(QStringLiteral("{c}"), c).split(QLatin1Char(','));
                const std::string what = sql.toStdString();
                db::setSpeedRewritesForTests(true);
                const QStringList with = outcome(cn, form, sql, fields);
                db::setSpeedRewritesForTests(false);
                const QStringList without = outcome(cn, form, sql, fields);
                db::setSpeedRewritesForTests(true);
                EXPECT_EQ(with, without) << what;
                if (form.rule != Rule::None && (c == QLatin1String("t") || c == QLatin1String("n") || c == QLatin1String("id"))) {
                    EXPECT_EQ(with, byRule(form.rule, c, p)) << what;
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// The rewrites that are made stay made where the translator can tell the column holds texts: the
// program's own prefixes of accounts keep their range, in one table and with an alias or a join.
TEST(JetRewrites, APrefixOnAColumnOfTextsKeepsItsRange)
{
    dbtest::Fixture fx;
    fx.create("D.MDB", fixtureSql());
    auto cn = fx.open("D.MDB");
    const auto kind = [](const QString &, const QString &table, const QString &column) {
        if (table.compare(QLatin1String("D"), Qt::CaseInsensitive) != 0)
            return column.compare(QLatin1String("eid"), Qt::CaseInsensitive) == 0 ? db::ColumnKind::RowIdentity
                   : column.compare(QLatin1String("label"), Qt::CaseInsensitive) == 0 ? db::ColumnKind::Text
                   : column.compare(QLatin1String("ref"), Qt::CaseInsensitive) == 0 ? db::ColumnKind::Other
                                                                                      : db::ColumnKind::Unknown;
        const QString l = column.toLower();
        return l == QLatin1String("t") || l == QLatin1String("z") ? db::ColumnKind::Text
               : l == QLatin1String("id")                         ? db::ColumnKind::RowIdentity
               : l == QLatin1String("d")                          ? db::ColumnKind::Date
               : l == QLatin1String("n") || l == QLatin1String("x") || l == QLatin1String("c") || l == QLatin1String("w")
                   ? db::ColumnKind::Other
                   : db::ColumnKind::Unknown;
    };
    const struct {
        const char *sql;
        bool range;
    } cases[] = {
        {"SELECT id FROM D WHERE t LIKE '12%'", true},
        {"SELECT q.id FROM D AS q WHERE q.t LIKE '12%'", true},
        {"SELECT q.id FROM D q WHERE t LIKE '12%'", true},
        {"SELECT D.id FROM D INNER JOIN E ON E.ref = D.id WHERE D.t LIKE '12%'", true},
        {"SELECT eid FROM E INNER JOIN D ON E.ref = D.id WHERE t LIKE '12%'", true},
        {"UPDATE D SET w = 2 WHERE t LIKE '12%'", true},
        {"DELETE FROM D WHERE t LIKE '12%'", true},
        {"INSERT INTO R (id) SELECT id FROM D WHERE t LIKE '12%'", true},
        // Not a column of texts, or not one the translator can place.
        {"SELECT id FROM D WHERE n LIKE '12%'", false},
        {"SELECT id FROM D WHERE d LIKE '12%'", false},
        {"SELECT s.id FROM (SELECT * FROM D) AS s WHERE s.t LIKE '12%'", false},
        {"SELECT id FROM D AS o WHERE EXISTS (SELECT 1 FROM E WHERE E.ref = o.id AND o.t LIKE '12%')", false},
        {"SELECT eid FROM E INNER JOIN D ON E.ref = D.id WHERE label LIKE '12%' AND x LIKE '1%'", true},
    };
    for (const auto &c : cases) {
        const QString sql = db::translateJetSql(QString::fromUtf8(c.sql), kind).sql;
        EXPECT_EQ(sql.contains(QStringLiteral(" >= '12'")), c.range) << c.sql << "\n" << sql.toStdString();
        db::setSpeedRewritesForTests(false);
        EXPECT_FALSE(db::translateJetSql(QString::fromUtf8(c.sql), kind).sql.contains(QStringLiteral(">= '")));
        db::setSpeedRewritesForTests(true);
    }
    // The connection tells the same of its own tables: the index of the texts serves the prefix.
    const QString joined = QStringLiteral("SELECT q.id FROM D AS q INNER JOIN E ON E.ref = q.id WHERE q.t LIKE '12%'");
    EXPECT_EQ(sorted(shapetest::rows(*dbtest::openQuery(cn, joined), {QStringLiteral("id")})), likeIds("t", "12"));
    EXPECT_TRUE(dbtest::sqliteTextRun(cn, joined, QStringLiteral("q.t")).contains(QStringLiteral("q.t >= '12'")));
    const QString alias = QStringLiteral("SELECT q.id FROM D AS q WHERE q.t LIKE '12%'");
    const QStringList steps = dbtest::queryPlan(cn->sqliteHandle(), dbtest::sqliteTextRun(cn, alias, QStringLiteral("q.t")));
    EXPECT_EQ(steps.filter(QStringLiteral("D__t")).size(), 1) << steps.join('\n').toStdString();
}

// "+" and "-" with a date: a date less a date is a number of days, a date and a number a date,
// whatever stands on either side; the days here are counted by hand.
TEST(JetRewrites, DateArithmeticCountsDaysAsJetDoes)
{
    dbtest::Fixture fx;
    fx.create("P.MDB",
              "CREATE TABLE P (id INTEGER PRIMARY KEY, dur DATETIME, valuta DATETIME, dni INTEGER, t VARCHAR(10),"
              " r DOUBLE);"
              "INSERT INTO P VALUES (1, '2012-03-01', '2012-04-07', 37, 'a', NULL),"
              " (2, '2012-02-28', '2012-03-01', 2, 'b', NULL),"   // over the leap day
              " (3, '2011-12-31', '2012-01-01', 1, 'c', NULL),"
              " (4, '2012-05-10', '2012-05-10', 0, 'd', NULL),"
              " (5, '2012-05-10', '2012-04-10', -30, 'e', NULL),"
              " (6, '1899-12-01', '1900-03-01', 90, 'f', NULL),"
              " (7, '2012-01-01', NULL, NULL, 'g', NULL),"
              " (8, '2011-01-01', '2012-01-01', 365, 'h', NULL);");
    auto cn = fx.open("P.MDB");
    struct Day {
        int id;
        QDate dur, valuta; // valuta invalid: Null
        int days;
    };
    const Day days[] = {
        {1, {2012, 3, 1}, {2012, 4, 7}, 37},       {2, {2012, 2, 28}, {2012, 3, 1}, 2},
        {3, {2011, 12, 31}, {2012, 1, 1}, 1},      {4, {2012, 5, 10}, {2012, 5, 10}, 0},
        {5, {2012, 5, 10}, {2012, 4, 10}, -30},    {6, {1899, 12, 1}, {1900, 3, 1}, 90},
        {7, {2012, 1, 1}, {}, 0},                  {8, {2011, 1, 1}, {2012, 1, 1}, 365},
    };
    auto value = [&](const QString &sql, int id) {
        auto rs = dbtest::openQuery(cn, sql + QStringLiteral(" ORDER BY P.id"));
        while (!rs->EOF() && rs->Fields(0).Value().toDouble() != id)
            rs->MoveNext();
        EXPECT_FALSE(rs->EOF()) << sql.toStdString();
        return rs->EOF() ? vb::Variant::null() : rs->Fields(1).Value();
    };
    auto isDate = [](const vb::Variant &v, QDate d) {
        return v.type() == vb::VarType::Date && vb::toIsoText(v.dateValue()).startsWith(d.toString(Qt::ISODate));
    };
    const QDate today = QDate::currentDate();
    for (const Day &d : days) {
        const std::string at = "row " + std::to_string(d.id);
        const bool null = !d.valuta.isValid();
        // A date less a date: the days, in every form of the operands.
        for (const char *sql : {"SELECT id, valuta - dur AS r FROM P", "SELECT id, (valuta) - (dur) AS r FROM P",
                                "SELECT P.id, P.valuta - q.dur AS r FROM P INNER JOIN P AS q ON q.id = P.id",
                                "SELECT id, CDate(valuta) - dur AS r FROM P", "SELECT id, valuta - CDate(dur) AS r FROM P",
                                "SELECT id, DateAdd('d', 0, valuta) - DateValue(dur) AS r FROM P",
                                "SELECT id, (valuta - dur) * 1 AS r FROM P"}) {
            const vb::Variant v = value(QString::fromLatin1(sql), d.id);
            if (null) {
                EXPECT_TRUE(v.isNull()) << at << " " << sql;
            } else {
                EXPECT_EQ(v.toDouble(), d.days) << at << " " << sql;
            }
        }
        // A date and a number: a date.
        EXPECT_TRUE(isDate(value(QStringLiteral("SELECT id, CDate(dur) + 30 AS r FROM P"), d.id), d.dur.addDays(30))) << at;
        EXPECT_TRUE(isDate(value(QStringLiteral("SELECT id, dur + 30 AS r FROM P"), d.id), d.dur.addDays(30))) << at;
        EXPECT_TRUE(isDate(value(QStringLiteral("SELECT id, dur - 1 AS r FROM P"), d.id), d.dur.addDays(-1))) << at;
        EXPECT_TRUE(isDate(value(QStringLiteral("SELECT id, (dur + 1) - 1 AS r FROM P"), d.id), d.dur)) << at;
        if (!null) {
            EXPECT_TRUE(isDate(value(QStringLiteral("SELECT id, dur + dni AS r FROM P"), d.id), d.valuta)) << at;
            // Today less a date.
            EXPECT_EQ(value(QStringLiteral("SELECT id, Date() - valuta AS r FROM P"), d.id).toDouble(),
                      d.valuta.daysTo(today)) << at;
        }
    }
    // Conditions on days give the rows that DateDiff gives, and the days written are the days.
    auto ids = [&](const QString &where) {
        return sorted(shapetest::rows(*dbtest::openQuery(cn, QStringLiteral("SELECT id FROM P WHERE ") + where),
                                      {QStringLiteral("id")}));
    };
    EXPECT_EQ(ids(QStringLiteral("valuta - dur > 30")), QStringList({"1", "6", "8"}));
    EXPECT_EQ(ids(QStringLiteral("valuta - dur > 30")), ids(QStringLiteral("DateDiff('d', dur, valuta) > 30")));
    EXPECT_EQ(ids(QStringLiteral("dur + 30 < valuta")), QStringList({"1", "6", "8"}));
    EXPECT_EQ(ids(QStringLiteral("Date() - valuta > 0 AND valuta - dur < 2")), QStringList({"3", "4", "5"}));
    cn->Execute(QStringLiteral("UPDATE P SET r = valuta - dur"));
    EXPECT_EQ(ids(QStringLiteral("r = dni")), QStringList({"1", "2", "3", "4", "5", "6", "8"}));
    EXPECT_EQ(value(QStringLiteral("SELECT 1 AS id, SUM(valuta - dur) AS s FROM P"), 1).toDouble(), 37 + 2 + 1 + 0 - 30 + 90 + 365);
}
