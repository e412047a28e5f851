// A file of an earlier version (its text columns declared with SQLite's NOCASE, its indexes in the
// program's order) that cannot be converted when it is opened, because another user's write holds
// it: the connection reads it as it was written but changes nothing in it (a row written into its
// indexes would be in an order other programs do not share, and a unique code could be stored
// twice). Every change is refused in words, at once; the first command after the other user's
// write converts the file, and the same connection then writes.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/error.h"
#include "support/otherprogram.h"

#include <functional>

#include <sqlite3.h>

namespace {

QString makeFileOfAnEarlierVersion(const QString &file)
{
    sqlite3 *h = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    db::registerFormerTextOrder(h);
    EXPECT_EQ(sqlite3_exec(h,
                           "CREATE TABLE P (SIFRA VARCHAR(10) COLLATE NOCASE PRIMARY KEY, NAZIV VARCHAR(40) COLLATE NOCASE);"
                           "CREATE INDEX NAZIV ON P (NAZIV);"
                           "INSERT INTO P VALUES ('A1', 'čebela'); INSERT INTO P VALUES ('B2', 'Cesta');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
    return file;
}

} // namespace

TEST(UnconvertedFile, AFileThatCouldNotBeConvertedIsReadButNotChanged)
{
    dbtest::Fixture fx;
    const QString file = makeFileOfAnEarlierVersion(fx.path("P.MDB"));
    testsupport::OtherWriter other(file);
    ASSERT_TRUE(other.holding());
    auto cn = dbtest::openJet(file);
    cn->setCommandTimeout(1);
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT count(*) FROM P"))->Fields(0).Value().toLong(), 2);
    const struct {
        const char *name;
        std::function<void()> write;
    } writes[] = {
        {"insert", [&] { cn->Execute(QStringLiteral("INSERT INTO P (SIFRA, NAZIV) VALUES ('a1', 'Dom')")); }},
        {"update", [&] { cn->Execute(QStringLiteral("UPDATE P SET NAZIV = 'Šola' WHERE SIFRA = 'B2'")); }},
        {"delete", [&] { cn->Execute(QStringLiteral("DELETE FROM P")); }},
        {"new table", [&] { cn->Execute(QStringLiteral("CREATE TABLE Q (K VARCHAR(5))")); }},
        {"recordset", [&] {
             auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT * FROM P"));
             rs->AddNew(QStringList{"SIFRA", "NAZIV"}, {vb::Variant(QStringLiteral("C3")), vb::Variant(QStringLiteral("x"))});
         }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        try {
            w.write();
            ADD_FAILURE() << "written into a file not converted";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::ReadOnly);
            EXPECT_TRUE(e.description().contains(QStringLiteral("starejše različice"))) << e.description().toStdString();
        }
    }
    other.release();
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(SIFRA || '=' || NAZIV) FROM (SELECT * FROM P ORDER BY rowid)"),
              "A1=čebela,B2=Cesta");
    // Nobody else writes now: the next command converts the file, and the change is written.
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT count(*) FROM P"))->Fields(0).Value().toLong(), 2);
    EXPECT_TRUE(dbtest::queryText(file, "SELECT sql FROM sqlite_master WHERE name = 'P'").contains(QStringLiteral("SLNOCASE")));
    EXPECT_NO_THROW(cn->Execute(QStringLiteral("INSERT INTO P (SIFRA, NAZIV) VALUES ('C3', 'Dom')")));
    EXPECT_THROW(cn->Execute(QStringLiteral("INSERT INTO P (SIFRA, NAZIV) VALUES ('c3', 'Dom')")), vb::Error);
    EXPECT_EQ(dbtest::queryText(file, "SELECT count(*) FROM P"), "3");
    cn->Close();
}
