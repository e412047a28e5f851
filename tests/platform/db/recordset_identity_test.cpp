// The row identity of a query's rows: a recordset opened on the rows of one table finds a row it
// writes by its rowid, still only while the row holds the values it was read with; any other
// query, and a table whose "rowid" is not its rowid, finds it by those values alone.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "support/vberror.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace db;

using testsupport::errorOf;

namespace {

// "t" has two rows equal in all but the long text, and a third row, as have "r" (with a column
// named rowid) and "o.t" (a table of another file); "w" has no rowid, "p" a primary key; "v" is
// a view of "t".
const char *kTable = "CREATE TABLE t (k VARCHAR(8) COLLATE NOCASE, n VARCHAR(20) COLLATE NOCASE, memo LONGTEXT);"
                     "INSERT INTO t VALUES ('A', 'x', 'first'), ('A', 'x', 'second'), ('B', 'y', 'third');";
const char *kOthers = "CREATE TABLE w (k VARCHAR(8) COLLATE NOCASE PRIMARY KEY, n VARCHAR(20), memo LONGTEXT) WITHOUT ROWID;"
                      "INSERT INTO w VALUES ('A', 'x', 'first'), ('B', 'y', 'third');"
                      "CREATE TABLE r (rowid VARCHAR(8), k VARCHAR(8) COLLATE NOCASE, n VARCHAR(20), memo LONGTEXT);"
                      "INSERT INTO r VALUES ('9', 'A', 'x', 'first'), ('8', 'A', 'x', 'second'), ('1', 'B', 'y', 'third');"
                      "CREATE VIEW v AS SELECT * FROM t;"
                      "CREATE TABLE p (k VARCHAR(8) COLLATE NOCASE PRIMARY KEY, n VARCHAR(20), memo LONGTEXT);"
                      "INSERT INTO p VALUES ('A', 'x', 'first'), ('B', 'y', 'third');";


class RecordsetIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.reset(); // before its connection closes
        cn.reset();
        fx.create("A.MDB", QString::fromUtf8(kTable) + QString::fromUtf8(kOthers));
        fx.create("B.MDB", QString::fromUtf8(kTable));
        cn = fx.open("A.MDB");
        const QByteArray attach = QStringLiteral("ATTACH DATABASE '%1' AS o").arg(fx.path("B.MDB")).toUtf8();
        ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        log.emplace(cn);
    }
    void TearDown() override { log.reset(); }
    std::shared_ptr<Recordset> open(const QString &sql)
    {
        auto rs = std::make_shared<Recordset>();
        rs->setCursorLocation(adUseClient);
        rs->Open(sql, cn, adOpenStatic, adLockOptimistic, adCmdText);
        return rs;
    }
    // The long texts left in a table, in the order of k.
    QString memos(const char *file, const QString &table)
    {
        return dbtest::queryText(fx.path(QString::fromUtf8(file)),
                                 QStringLiteral("SELECT group_concat(memo, '|') FROM (SELECT memo FROM %1 ORDER BY k, memo)").arg(table));
    }
    QString a(const QString &sql) { return dbtest::queryText(fx.path("A.MDB"), sql); }

    dbtest::Fixture fx;
    std::shared_ptr<Connection> cn;
    std::optional<dbtest::StatementLog> log; // the statements run on cn
};

} // namespace

TEST_F(RecordsetIdentity, TheRowsOfOneTableAreWrittenAtTheirRowid)
{
    // Of the two rows alike in all but the long text, the second one read is the one that goes.
    const struct {
        const char *sql;
        const char *file;
    } cases[] = {
        {"SELECT * FROM t ORDER BY memo", "A.MDB"},
        {"SELECT k, n AS nn, memo FROM [t] WHERE k = 'A' OR k = 'B' ORDER BY 3", "A.MDB"}, // by position: still memo
        {"SELECT TOP 2 t.* FROM t ORDER BY memo", "A.MDB"},
        {"SELECT * FROM o.t ORDER BY memo", "B.MDB"},
    };
    for (const auto &c : cases) {
        SetUp();
        auto rs = open(QString::fromUtf8(c.sql));
        EXPECT_EQ(rs->Fields().Count(), 3) << c.sql; // the rowid stays out of sight
        rs->MoveNext();
        ASSERT_EQ(rs->Fields(QStringLiteral("memo")).Value().toString(), QStringLiteral("second")) << c.sql;
        log->statements.clear();
        rs->Delete();
        ASSERT_FALSE(log->statements.isEmpty());
        EXPECT_TRUE(log->statements.last().contains(QLatin1String("WHERE rowid = 2 AND (\"k\" IS 'A' COLLATE BINARY OR \"k\" IS 'A') AND"))) << log->statements.last().toStdString();
        EXPECT_EQ(memos(c.file, QStringLiteral("t")), QStringLiteral("first|third")) << c.sql;
        rs->MoveFirst();
        rs->Fields(1).setValue(QStringLiteral("z"));
        rs->Update();
        EXPECT_EQ(dbtest::queryText(fx.path(QString::fromUtf8(c.file)), QStringLiteral("SELECT group_concat(n, '|') FROM (SELECT n FROM t ORDER BY k)")),
                  QStringLiteral("z|y"))
            << c.sql;
    }

    // A row added through the recordset is found again at the rowid it was given.
    SetUp();
    auto rs = open(QStringLiteral("SELECT * FROM t"));
    rs->AddNew();
    rs->Fields(QStringLiteral("k")).setValue(QStringLiteral("A"));
    rs->Fields(QStringLiteral("n")).setValue(QStringLiteral("x"));
    rs->Fields(QStringLiteral("memo")).setValue(QStringLiteral("fourth"));
    rs->Update();
    log->statements.clear();
    rs->Delete();
    ASSERT_FALSE(log->statements.isEmpty());
    EXPECT_TRUE(log->statements.last().contains(QLatin1String("WHERE rowid = 4 AND"))) << log->statements.last().toStdString();
    EXPECT_EQ(memos("A.MDB", QStringLiteral("t")), QStringLiteral("first|second|third"));
}

TEST_F(RecordsetIdentity, WithoutARowidTheRowIsFoundByItsValues)
{
    // No rowid to read (a view, a table without one or with a column of that name, an
    // expression among the columns, a read-only recordset): the row is found by its values.
    const struct {
        const char *sql;
        const char *table;
        const char *left;
    } cases[] = {
        {"SELECT * FROM v ORDER BY memo", "t", "second|third"}, // the first of the two alike goes
        {"SELECT * FROM r ORDER BY memo", "r", "first|third"},  // its rowid column tells them apart
        {"SELECT k, n, memo, n & '!' AS e FROM t ORDER BY memo", "t", "second|third"},
        {"SELECT DISTINCT k, n, memo FROM t ORDER BY memo", "t", "second|third"},
    };
    for (const auto &c : cases) {
        SetUp();
        auto rs = open(QString::fromUtf8(c.sql));
        rs->MoveNext();
        ASSERT_EQ(rs->Fields(QStringLiteral("memo")).Value().toString(), QStringLiteral("second")) << c.sql;
        log->statements.clear();
        rs->Delete();
        ASSERT_FALSE(log->statements.isEmpty());
        EXPECT_TRUE(log->statements.last().contains(QLatin1String("(SELECT rowid FROM"))) << log->statements.last().toStdString();
        EXPECT_EQ(memos("A.MDB", QString::fromUtf8(c.table)), QString::fromUtf8(c.left)) << c.sql;
    }
    SetUp();
    // A table with a primary key is written through it; one without a rowid reads as it stands.
    auto p = open(QStringLiteral("SELECT * FROM p ORDER BY k"));
    EXPECT_EQ(p->Fields().Count(), 3);
    p->MoveNext();
    log->statements.clear();
    p->Delete();
    ASSERT_FALSE(log->statements.isEmpty());
    EXPECT_TRUE(log->statements.last().contains(QLatin1String("(SELECT rowid FROM"))) << log->statements.last().toStdString();
    EXPECT_EQ(memos("A.MDB", QStringLiteral("p")), QStringLiteral("first"));
    auto w = open(QStringLiteral("SELECT * FROM w ORDER BY k"));
    EXPECT_EQ(w->Fields().Count(), 3);
    EXPECT_EQ(w->RecordCount(), 2);
    auto readOnly = std::make_shared<Recordset>();
    readOnly->setCursorLocation(adUseClient);
    readOnly->Open(QStringLiteral("SELECT * FROM t"), cn, adOpenStatic, adLockReadOnly, adCmdText);
    EXPECT_EQ(readOnly->Fields().Count(), 3);
    EXPECT_EQ(errorOf([&] { readOnly->Delete(); }), adoerr::NotSupported);
}

TEST_F(RecordsetIdentity, ARowChangedByAnotherUserIsNotFound)
{
    auto rs = open(QStringLiteral("SELECT * FROM t ORDER BY memo"));
    auto other = fx.open("A.MDB");
    other->Execute(QStringLiteral("UPDATE t SET n = 'q' WHERE memo = 'third'"));
    rs->MoveLast();
    rs->Fields(QStringLiteral("n")).setValue(QStringLiteral("z"));
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dberr::RowNotFound);
    rs->CancelUpdate();
    EXPECT_EQ(errorOf([&] { rs->Delete(); }), dberr::RowNotFound);
    EXPECT_EQ(a(QStringLiteral("SELECT group_concat(n, '|') FROM (SELECT n FROM t ORDER BY k, memo)")), QStringLiteral("x|x|q"));

    // Only the case of a letter changed: the values still compare equal, the row is found.
    other->Execute(QStringLiteral("UPDATE t SET k = 'a' WHERE memo = 'first'"));
    rs->MoveFirst();
    rs->Delete();
    EXPECT_EQ(memos("A.MDB", QStringLiteral("t")), QStringLiteral("second|third"));

    // The row deleted and written again by another user, now at another rowid: still found by
    // its values.
    other->Execute(QStringLiteral("INSERT INTO t VALUES ('C', 'c', 'c')"));
    other->Execute(QStringLiteral("DELETE FROM t WHERE memo = 'second'"));
    other->Execute(QStringLiteral("INSERT INTO t VALUES ('A', 'x', 'second')"));
    rs->MoveFirst();
    ASSERT_EQ(rs->Fields(QStringLiteral("memo")).Value().toString(), QStringLiteral("second"));
    rs->Fields(QStringLiteral("n")).setValue(QStringLiteral("z"));
    rs->Update();
    EXPECT_EQ(a(QStringLiteral("SELECT rowid || n FROM t WHERE memo = 'second'")), QStringLiteral("5z"));
}
