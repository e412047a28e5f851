// The rules that depend on what a column holds see every form that gives it: a view joining
// queries by UNION under a column declared for texts, a text in the form of a date, an amount
// computed by one of the queries a UNION joins, and a table of another file.
#include "platform/db/fixture.h"

#include "platform/db/columnsums.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace valuetypes {

QStringList column(const std::shared_ptr<db::Recordset> &rs, const char *name)
{
    QStringList out;
    while (!rs->EOF()) {
        out << vb::CStr(rs->Fields(QString::fromLatin1(name)).Value());
        rs->MoveNext();
    }
    out.sort();
    return out;
}

// A view whose UNION puts numbers under a column the first query declares for texts: matched
// against a prefix of digits, the numbers are matched by their digits as the texts are.
TEST(JetValueTypes, AUnionViewsNumbersUnderATextColumnAreMatchedByTheirDigits)
{
    dbtest::Fixture fx;
    fx.create(QStringLiteral("v.mdb"),
              QStringLiteral("CREATE TABLE a (k TEXT(10)); CREATE INDEX a_k ON a (k);"
                             "INSERT INTO a VALUES ('120'), ('1255'), ('12'), ('130'), ('2');"
                             "CREATE TABLE b (n INTEGER); INSERT INTO b VALUES (123), (1299), (13), (212);"
                             "CREATE VIEW v AS SELECT k FROM a UNION ALL SELECT n FROM b;"
                             "CREATE VIEW w AS SELECT k FROM a;"));
    auto cn = fx.open(QStringLiteral("v.mdb"));
    EXPECT_EQ(column(dbtest::openQuery(cn, QStringLiteral("SELECT k FROM v WHERE k LIKE '12%'")), "k"),
              QStringList({"12", "120", "123", "1255", "1299"}));
    EXPECT_EQ(column(dbtest::openQuery(cn, QStringLiteral("SELECT x.k FROM v AS x WHERE x.k LIKE '12*'")), "k"),
              QStringList({"12", "120", "123", "1255", "1299"}));
    // A view of one query keeps its column's texts.
    EXPECT_EQ(column(dbtest::openQuery(cn, QStringLiteral("SELECT k FROM w WHERE k LIKE '12%'")), "k"),
              QStringList({"12", "120", "1255"}));
}

// LIKE matches a text as the text it is, one in the form of a stored date too; a date matches
// as its regional text.
TEST(JetValueTypes, LikeMatchesTextsAsTextsAndDatesAsTheirRegionalText)
{
    dbtest::Fixture fx;
    fx.create(QStringLiteral("l.mdb"),
              QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT(20), d DATETIME);"
                             "INSERT INTO t VALUES (1, '2026-02-07', '2026-02-07'), (2, 'x', '2025-03-01');"));
    auto cn = fx.open(QStringLiteral("l.mdb"));
    const struct {
        const char *where;
        QStringList ids;
    } cases[] = {
        {"s LIKE '2026-02*'", {"1"}},
        {"s LIKE '7.2.*'", {}},
        {"s NOT LIKE '2026-*'", {"2"}},
        {"d LIKE '7.2.*'", {"1"}},
        {"d LIKE '2026-*'", {}},
        {"d NOT LIKE '7.2.*'", {"2"}},
        {"Max(d) LIKE '7.2.*'", {"1"}},
        {"IIf(id > 0, d, Null) LIKE '*.3.2025'", {"2"}},
        {"Mid(s, 1, 4) & '-02-07' LIKE '2026-02-07'", {"1"}},
        {"'a' & s LIKE 'a2026*'", {"1"}},
        {"s + 'x' = '2026-02-07x'", {"1"}},
        {"CStr(s) = '2026-02-07'", {"1"}},
        {"CStr(d) = '7.2.2026'", {"1"}},
        {"Left(d, 4) = '7.2.'", {"1"}},
        {"d & '' = '7.2.2026'", {"1"}},
    };
    for (const auto &c : cases) {
        const QString where = QString::fromLatin1(c.where);
        const QString sql = where.startsWith(QLatin1String("Max"))
                                ? QStringLiteral("SELECT id FROM t GROUP BY id HAVING ") + where
                                : QStringLiteral("SELECT id FROM t WHERE ") + where;
        EXPECT_EQ(column(dbtest::openQuery(cn, sql), "id"), c.ids) << sql.toStdString();
        // The same through a query standing as a table, whose columns are known by their query.
        const QString derived = QString(sql).replace(QLatin1String("FROM t"), QLatin1String("FROM (SELECT id, s, d FROM t) AS q"));
        EXPECT_EQ(column(dbtest::openQuery(cn, derived), "id"), c.ids) << derived.toStdString();
    }
}

// An amount that one of the queries a UNION joins computes is checked as any computed amount:
// past the range of money, the statement is refused by the column and writes nothing.
TEST(JetValueTypes, AnAmountComputedInAUnionIsCheckedBeforeItIsStored)
{
    dbtest::Fixture fx;
    fx.create(QStringLiteral("m.mdb"),
              QStringLiteral("CREATE TABLE src (c CURRENCY); INSERT INTO src VALUES (10);"
                             "CREATE TABLE m (c CURRENCY);"
                             "CREATE VIEW u AS SELECT c FROM src UNION ALL SELECT 1E+18;"
                             "CREATE VIEW plain AS SELECT c FROM src;"));
    auto cn = fx.open(QStringLiteral("m.mdb"));
    const char *statements[] = {
        "INSERT INTO m (c) SELECT c FROM src UNION ALL SELECT 1E+18 FROM src",
        "INSERT INTO m SELECT c FROM src UNION SELECT c * 1E+17 FROM src",
        "INSERT INTO m (c) SELECT c FROM u",
        "INSERT INTO m (c) SELECT q.c FROM (SELECT c FROM src UNION ALL SELECT 1E+18 FROM src) AS q",
    };
    for (const char *sql : statements) {
        bool refused = false;
        try {
            cn->Execute(QString::fromLatin1(sql));
        } catch (const db::AmountNotHeld &) {
            refused = true;
        } catch (const vb::Error &e) {
            ADD_FAILURE() << sql << ": " << e.description().toStdString();
        }
        EXPECT_TRUE(refused) << sql;
        EXPECT_EQ(dbtest::queryText(fx.path(QStringLiteral("m.mdb")), QStringLiteral("SELECT count(*) FROM m")), "0") << sql;
    }
    // A plain copy, also through a view of one query, is stored.
    cn->Execute(QStringLiteral("INSERT INTO m (c) SELECT c FROM plain"));
    EXPECT_EQ(dbtest::queryText(fx.path(QStringLiteral("m.mdb")), QStringLiteral("SELECT sum(c) FROM m")), "10");
}

// A table of another file named in the FROM clause is read.
TEST(JetValueTypes, ATableOfAnotherFileIsRead)
{
    dbtest::Fixture fx;
    fx.create(QStringLiteral("other.mdb"), QStringLiteral("CREATE TABLE t (k TEXT(5), n INTEGER); INSERT INTO t VALUES ('a', 1), ('b', 2);"));
    fx.create(QStringLiteral("main.mdb"), QStringLiteral("CREATE TABLE own (x INTEGER);"));
    auto cn = fx.open(QStringLiteral("main.mdb"));
    const QString file = fx.path(QStringLiteral("other.mdb"));
    auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT k, n FROM t IN '%1' WHERE n > 1").arg(file));
    EXPECT_EQ(column(rs, "k"), QStringList({"b"}));
    // Read again, and the connection's own tables afterwards.
    EXPECT_EQ(column(dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t IN '%1'").arg(file)), "k"), QStringList({"a", "b"}));
    EXPECT_EQ(column(dbtest::openQuery(cn, QStringLiteral("SELECT count(*) AS c FROM own")), "c"), QStringList({"0"}));
    // A file that is not there is said in words.
    try {
        dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t IN '%1'").arg(fx.path(QStringLiteral("none.mdb"))));
        ADD_FAILURE() << "a missing file was read";
    } catch (const vb::Error &e) {
        EXPECT_FALSE(e.description().contains(QLatin1String("ni odprt"))) << e.description().toStdString();
    }
}

} // namespace valuetypes
