// Values that came from data written into queries, filters and searches: each finds exactly the
// rows that hold it (or begin with it, for a LIKE prefix), whatever characters it has.
#include "platform/db/sqlliteral.h"
#include "fixture.h"
#include "support/hostilevalues.h"

#include <QSet>

namespace {

QStringList hostileValues()
{
    return testsupport::hostileTexts();
}

QStringList decoys()
{
    return testsupport::hostileDecoys();
}

class SqlLiteralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString sql = QStringLiteral("CREATE TABLE t (k VARCHAR(400) COLLATE NOCASE); CREATE INDEX t_k ON t (k);");
        for (const QString &v : hostileValues() + decoys()) {
            QString literal = QStringLiteral("'") + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + '\'';
            literal.replace(QChar(0), QStringLiteral("'||char(0)||'"));
            sql += QStringLiteral("INSERT INTO t VALUES (%1);").arg(literal);
        }
        fixture.create(QStringLiteral("T.MDB"), sql);
        cn = fixture.open(QStringLiteral("T.MDB"));
    }

    static QSet<QString> values(db::Recordset &rs)
    {
        QSet<QString> out;
        if (rs.RecordCount() == 0)
            return out;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
            out << rs.Fields(QStringLiteral("k")).Value().toString();
        return out;
    }

    // The codes of the table that equal `v` or, with `prefix`, begin with it (case aside).
    static QSet<QString> expected(const QString &v, bool prefix)
    {
        QSet<QString> out;
        for (const QString &k : hostileValues() + decoys())
            if (prefix ? k.startsWith(v, Qt::CaseInsensitive) : k.compare(v, Qt::CaseInsensitive) == 0)
                out << k;
        return out;
    }

    dbtest::Fixture fixture;
    std::shared_ptr<db::Connection> cn;
};

} // namespace

TEST_F(SqlLiteralTest, AValueFindsItsOwnRowsInQueriesFiltersAndSearches)
{
    for (const QString &v : hostileValues()) {
        SCOPED_TRACE(testsupport::shown(v));
        const QString equal = QStringLiteral("k = ") + db::sqlQuoted(v);
        const QString like = QStringLiteral("k LIKE '") + db::likeText(v) + QStringLiteral("%'");
        const QString likeStar = QStringLiteral("k LIKE '") + db::likeText(v) + QStringLiteral("*'");

        auto byQuery = dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t WHERE ") + equal);
        EXPECT_EQ(values(*byQuery), expected(v, false));
        byQuery = dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t WHERE ") + like);
        EXPECT_EQ(values(*byQuery), expected(v, true));
        byQuery = dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t WHERE ") + likeStar);
        EXPECT_EQ(values(*byQuery), expected(v, true));

        auto all = dbtest::openQuery(cn, QStringLiteral("SELECT k FROM t"));
        all->setFilter(equal);
        EXPECT_EQ(values(*all), expected(v, false));
        all->setFilter(like);
        EXPECT_EQ(values(*all), expected(v, true));
        all->setFilter(QString());

        // A search lands on the value itself, not on a row a wildcard would take.
        all->setSort(QStringLiteral("k"));
        all->MoveFirst();
        all->Find(likeStar);
        ASSERT_FALSE(all->EOF());
        EXPECT_TRUE(expected(v, true).contains(all->Fields(QStringLiteral("k")).Value().toString()));
        all->MoveFirst();
        all->Find(equal);
        ASSERT_FALSE(all->EOF());
        EXPECT_EQ(all->Fields(QStringLiteral("k")).Value().toString(), v);
    }
}
