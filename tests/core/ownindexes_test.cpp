// The own database of an earlier version, which lacks indexes its readers now find their rows
// through, gets them when the firm is opened and when the own database is opened again.
#include "core/compaction.h"
#include "core/globals.h"
#include "core/ownindexes.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "shell/firmfixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using shelltest::Firm;

struct NoHost : core::RegistryHost {
    bool firmMenuVisible() const override { return false; }
    void checkFirm(int) override {}
    void setBigLabel(const QString &, double) override {}
    void setTitle(const QString &) override {}
    void runUpgrade(const QString &) override {}
    void hideTasks() override {}
    void showTasks(std::shared_ptr<db::Recordset>) override {}
};

QString ownSchema()
{
    QFile f(QDir(testsupport::sourceDir()).filePath(QStringLiteral("data/schema/zev.sql")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The indexes (not unique) the shipped schema gives the own database: table, name, columns.
const QRegularExpression &indexStatement()
{
    static const QRegularExpression re(
        QStringLiteral("^CREATE INDEX \"([A-Za-z0-9_]+)__([A-Za-z0-9_]+)\" ON ([A-Za-z0-9_]+) \\(([^)]*)\\);\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return re;
}

std::vector<core::OwnIndex> schemaIndexes()
{
    std::vector<core::OwnIndex> out;
    auto it = indexStatement().globalMatch(ownSchema());
    while (it.hasNext()) {
        const auto m = it.next();
        QStringList columns;
        for (const QString &c : m.captured(4).split(QLatin1Char(',')))
            columns << c.trimmed();
        out.push_back({m.captured(3), m.captured(2), columns});
    }
    return out;
}

// "table(col,col)" of every index of the file, read with plain SQLite.
QStringList indexesOfFile(const QString &file)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT m.tbl_name, group_concat(i.name, ',') FROM sqlite_master m, pragma_index_info(m.name) i "
                       "WHERE m.type = 'index' GROUP BY m.name ORDER BY m.tbl_name, m.name",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QStringLiteral("%1(%2)").arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))))
                   .toLower();
    sqlite3_finalize(st);
    sqlite3_close(db);
    out.sort();
    return out;
}

QString key(const core::OwnIndex &i) { return QStringLiteral("%1(%2)").arg(i.table, i.columns.join(QLatin1Char(','))).toLower(); }

// An installation whose own database is the shipped schema without its indexes (not unique),
// as a file of an earlier version, with a plan of a few rows.
struct EarlierOwnDatabase {
    EarlierOwnDatabase()
    {
        f.ini(QStringLiteral("ZEV.ini"),
              QStringLiteral("[PROGRAM]\nfirma=Glavna\n\n") + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X")));
        QFile::remove(f.dir.file(QStringLiteral("ZEV.MDB")));
        const QString earlier = ownSchema().remove(indexStatement());
        f.sql(QStringLiteral("ZEV.MDB"), (earlier + QStringLiteral("INSERT INTO plan (Strm, vsp, znesek) VALUES "
                                                                  "('12', 'P1', 20), ('120', 'O1', 5), ('2', 'O1', 7);"))
                                             .toUtf8()
                                             .constData());
    }
    QString file() const { return f.dir.file(QStringLiteral("ZEV.MDB")); }
    Firm f;
};

// How SQLite finds the plan of one cost centre group on the program's connection.
QString planQueryPlan()
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(core::connections().cnZev->sqliteHandle(),
                       "EXPLAIN QUERY PLAN SELECT * FROM plan WHERE Strm >= '12' AND Strm < '13' ORDER BY vsp, Strm",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// The list of indexes an opening adds is the shipped schema's: an index added to the schema and
// not to the list would be missing from every database made before it.
TEST(OwnIndexes, TheListHoldsEveryIndexOfTheShippedSchema)
{
    const auto shipped = schemaIndexes();
    ASSERT_GE(shipped.size(), 3u);
    QStringList listed;
    for (const auto &i : core::ownIndexes())
        listed << key(i);
    for (const auto &i : shipped)
        EXPECT_TRUE(listed.contains(key(i))) << key(i).toStdString() << " is not added to earlier databases";
    EXPECT_EQ(listed.size(), int(shipped.size()));
}

// Opening the firm gives an earlier own database every index of the schema, once however often
// it is opened, and the plan of a cost-centre group is then found through its index.
TEST(OwnIndexes, AnEarlierOwnDatabaseGetsTheIndexesWhenTheFirmIsOpened)
{
    EarlierOwnDatabase e;
    QStringList wanted = indexesOfFile(e.file()); // the unique ones, which the earlier version had
    for (const auto &i : schemaIndexes()) {
        ASSERT_FALSE(wanted.contains(key(i))) << key(i).toStdString();
        wanted << key(i);
    }
    wanted.sort();
    NoHost host;
    core::odpribaze(host);
    EXPECT_TRUE(planQueryPlan().contains(QLatin1String("USING INDEX plan__StrmVsp (Strm>? AND Strm<?)")))
        << planQueryPlan().toStdString();
    EXPECT_EQ(indexesOfFile(e.file()), wanted);
    // The firm opened again, and the own database reopened as after a compaction: nothing more.
    for (const auto &cn : {core::connections().cnPart, core::connections().cnTol, core::connections().cnGK,
                           core::connections().cnGKShape, core::connections().cnZev, core::connections().cnZevShape})
        core::closeQuietly(cn);
    core::odpribaze(host);
    core::reopenOwnConnections(false);
    EXPECT_EQ(indexesOfFile(e.file()), wanted);
    auto rs = core::connections().cnZev->ExecuteRecordset(QStringLiteral("SELECT * FROM plan WHERE Strm LIKE '12*'"));
    EXPECT_EQ(rs->RecordCount(), 2);
}

// A database reopened after a compaction or an upgrade (whose new file may be of the earlier
// schema) gets them too.
TEST(OwnIndexes, AnOwnDatabaseReopenedGetsThem)
{
    EarlierOwnDatabase e;
    NoHost host;
    core::odpribaze(host);
    // The file replaced under the open program by one without the index, then reopened.
    for (const auto &cn : {core::connections().cnZev, core::connections().cnZevShape})
        core::closeQuietly(cn);
    e.f.sql(QStringLiteral("ZEV.MDB"), "DROP INDEX plan__StrmVsp;");
    ASSERT_FALSE(indexesOfFile(e.file()).contains(QStringLiteral("plan(strm,vsp)")));
    core::reopenOwnConnections(false);
    EXPECT_TRUE(indexesOfFile(e.file()).contains(QStringLiteral("plan(strm,vsp)")))
        << indexesOfFile(e.file()).join(' ').toStdString();
    EXPECT_TRUE(planQueryPlan().contains(QLatin1String("USING INDEX plan__StrmVsp"))) << planQueryPlan().toStdString();
}
