// The demo firm's code lists and partners in files of an earlier version (text columns declared
// with SQLite's NOCASE, indexes in the program's order), into which another program (plain SQLite)
// wrote accounts and partners: its rows stand in the indexes by SQLite's own order. Held by that
// program's write when the firm is opened, the files cannot be converted and are read past their
// text indexes. The ledger's links to them (KONTI, Partner) read them the same way: every key the
// file holds is found through the link as it is found reading the file directly, and as a scan of
// the rows finds it.
#include "demorename.h"

#include "platform/db/connection.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/strings.h"
#include "support/otherprogram.h"

#include <memory>

namespace {

// The file's schema as an earlier version wrote it: the program's order under SQLite's name.
void asEarlierVersion(const QString &file)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    db::registerFormerTextOrder(h);
    const int version = testsupport::sqliteRows(h, QStringLiteral("PRAGMA schema_version")).value(0).toInt();
    const QString sql = QStringLiteral("PRAGMA writable_schema=ON;"
                                       "UPDATE sqlite_master SET sql=replace(sql, 'SLNOCASE', 'NOCASE') "
                                       "WHERE sql LIKE '%SLNOCASE%';"
                                       "PRAGMA schema_version=%1;"
                                       "PRAGMA writable_schema=RESET;")
                            .arg(version + 1);
    EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    EXPECT_EQ(testsupport::sqliteRows(h, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    sqlite3_close(h);
}

// Rows written by another program: plain SQLite, whose NOCASE is its own.
void writtenByAnotherProgram(const QString &file, const QString &sql)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// The file's rows as stored, read past every index: the key column of `table`.
QStringList scanned(const QString &file, const QString &table, const QString &column)
{
    sqlite3 *h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QStringList out = testsupport::sqliteRows(h, QStringLiteral("SELECT \"%2\" FROM \"%1\" NOT INDEXED").arg(table, column));
    sqlite3_close(h);
    return out;
}

QStringList read(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    QStringList out;
    auto rs = cn->ExecuteRecordset(sql);
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Fields(0).Value().toString();
    out.sort();
    return out;
}

struct EarlierVersionLinks : codelisttest::DemoFirmTest {
    EarlierVersionLinks()
    {
        postings = 300;
        archive = false;
    }
};

TEST_F(EarlierVersionLinks, ALinkFindsEveryKeyAsTheFileReadDirectlyDoes)
{
    asEarlierVersion(path("TOLSIF.MDB"));
    asEarlierVersion(path("PARTNER.MDB"));
    writtenByAnotherProgram(path("TOLSIF.MDB"), QStringLiteral("INSERT INTO KONTI (Konto, Naziv) VALUES ('120:', 'Kupci "
                                                               "v tujini'), ('čB1', 'Čez mejo');"));
    writtenByAnotherProgram(path("PARTNER.MDB"), QStringLiteral("INSERT INTO PARTNER (Idepa, naziv) VALUES ('Č1', "
                                                                "'Čebelarstvo Čuk'), ('z4', 'zidarstvo'), ('s7', "
                                                                "'Šola Sava');"));
    const struct {
        const char *file, *table, *column, *connection;
    } lists[] = {{"TOLSIF.MDB", "KONTI", "Konto", "cnTol"}, {"PARTNER.MDB", "PARTNER", "Idepa", "cnPart"}};

    // The other program still writes in both when the firm is opened.
    testsupport::OtherWriter holdingLists(path("TOLSIF.MDB"));
    testsupport::OtherWriter holdingPartners(path("PARTNER.MDB"));
    ASSERT_TRUE(holdingLists.holding() && holdingPartners.holding());
    QStringList told;
    db::Connection::setNoticeHandler([&](const QString &text) { told << text; });
    const std::shared_ptr<void> noHandlerAfter(nullptr, [](void *) { db::Connection::setNoticeHandler({}); });
    load();
    auto &c = core::connections();
    auto expectEveryKeyFound = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const auto &l : lists) {
            SCOPED_TRACE(l.table);
            const auto direct = QLatin1String(l.connection) == QLatin1String("cnTol") ? c.cnTol : c.cnPart;
            const QStringList keys = scanned(path(l.file), QString::fromLatin1(l.table), QString::fromLatin1(l.column));
            ASSERT_GT(keys.size(), 3);
            QStringList probes = keys;
            probes << QStringLiteral("č") << QStringLiteral("Z") << QStringLiteral("S") << QStringLiteral("12");
            for (const QString &key : probes) {
                const QString quoted = QString(key).replace(QLatin1Char('\''), QStringLiteral("''"));
                // Equal keys, and keys that begin with the probe, as the file's rows hold them.
                QStringList equal, prefixed;
                for (const QString &k : keys) {
                    if (vb::textCompare(k, key) == 0)
                        equal << k;
                    if (vb::textCompare(k.left(key.size()), key) == 0)
                        prefixed << k;
                }
                equal.sort();
                prefixed.sort();
                for (const auto &[what, sql, want] :
                     {std::tuple{"=", QStringLiteral("SELECT %2 FROM %1 WHERE %2 = '%3'"), equal},
                      std::tuple{"LIKE", QStringLiteral("SELECT %2 FROM %1 WHERE %2 LIKE '%3*'"), prefixed}}) {
                    const QString text = sql.arg(QString::fromLatin1(l.table), QString::fromLatin1(l.column), quoted);
                    EXPECT_EQ(read(direct, text), want) << what << " " << key.toStdString() << " read directly";
                    EXPECT_EQ(read(c.cnGK, text), want) << what << " " << key.toStdString() << " through GK.MDB's link";
                }
            }
        }
        EXPECT_EQ(read(c.cnGK, QStringLiteral("SELECT naziv FROM Partner WHERE Idepa IN ('č1', 'Z4', 'S7')")),
                  (QStringList{"zidarstvo", "Čebelarstvo Čuk", "Šola Sava"})); // sorted by character codes
        EXPECT_EQ(read(c.cnGK, QStringLiteral("SELECT Naziv FROM KONTI WHERE Konto = '120:'")), QStringList{"Kupci v tujini"});
    };
    expectEveryKeyFound("held by the other program");
    const QString linkViews = QStringLiteral("SELECT sql FROM temp.sqlite_master WHERE type='view' AND name IN ('KONTI', 'Partner')");
    EXPECT_EQ(read(c.cnGK, linkViews).filter(QStringLiteral("NOT INDEXED")).size(), 2) << read(c.cnGK, linkViews).join('\n').toStdString();

    EXPECT_FALSE(told.isEmpty()); // the user is told the files are read without their indexes
    holdingLists.release();
    holdingPartners.release();
    // The other program has let go: the next command through the links converts both files, and
    // the links then read them through their indexes, finding the same.
    expectEveryKeyFound("converted");
    EXPECT_TRUE(read(c.cnGK, linkViews).filter(QStringLiteral("NOT INDEXED")).isEmpty()) << read(c.cnGK, linkViews).join('\n').toStdString();
    for (const auto &l : lists)
        EXPECT_EQ(testsupport::SqliteReader(path(l.file))
                      .rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%'"))
                      .value(0),
                  "0")
            << l.file;
}

} // namespace
