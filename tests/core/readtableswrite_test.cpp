// Long work that declared the tables it reads: a write to one of them from inside the work's
// yields is refused by the database layer before anything is written, whatever the path (SQL
// statements, a recordset's Update, AddNew and Delete), in words naming the work and the table.
// The work's own writes, other tables, another database's table of the same name and writes after
// the work has ended pass.
#include "core/longwork.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Raises the yield depth for as long as it lives, so that a write made meanwhile looks like one
// from a user's handler run inside the work's yield. The destructor lowers it again even when the
// write throws; a depth left raised would spoil the checks that follow.
struct UserHandlerInsideYield {
    UserHandlerInsideYield() { ++vb::doEventsDepth; }
    ~UserHandlerInsideYield() { --vb::doEventsDepth; }
};

// Builds the file with plain SQLite, so the rows do not depend on the database layer under test.
// It returns void because ASSERT_EQ leaves the function with a bare return. The second table,
// Zapisnik, is one the work does not declare.
void makeStockFile(const QString &path)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Sklad (skl TEXT, ident TEXT PRIMARY KEY, kolicina DOUBLE, Cena CURRENCY);"
                           "INSERT INTO Sklad VALUES ('01', 'A', 2, 10), ('01', 'B', 3, 20);"
                           "CREATE TABLE Zapisnik (ident TEXT, opis TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// The file is a SQLite one, yet it is opened through the Jet connection string the program uses.
std::shared_ptr<db::Connection> opened(const QString &path)
{
    auto cn = db::Connection::create();
    cn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    return cn;
}

// Gives the stock as one text, "A=2 B=3" for the fresh file, so that an added, deleted or changed
// row shows up in a single comparison.
QString stockRows(db::Connection &cn)
{
    auto rs = cn.ExecuteRecordset(QStringLiteral("SELECT ident, kolicina FROM Sklad ORDER BY ident"));
    QStringList out;
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Fields(0).Value().toString() + QLatin1Char('=') + rs->Fields(1).Value().toString();
    return out.join(QLatin1Char(' '));
}

struct WritePath {
    const char *what;
    std::function<void(const std::shared_ptr<db::Connection> &)> write;
};

// Every path changes ident or kolicina, the two columns stockRows reads; a path changing another
// column would pass unnoticed. The first entry is also used alone at the end of the test, so it
// must stay a plain write that can be repeated.
const std::vector<WritePath> &writePaths()
{
    static const std::vector<WritePath> all{
        {"UPDATE statement", [](const auto &cn) { cn->Execute(QStringLiteral("UPDATE Sklad SET kolicina = 9 WHERE ident = 'A'")); }},
        {"DELETE statement", [](const auto &cn) { cn->Execute(QStringLiteral("DELETE * FROM Sklad WHERE ident = 'B'")); }},
        {"INSERT statement",
         [](const auto &cn) { cn->Execute(QStringLiteral("INSERT INTO Sklad (skl, ident, kolicina) VALUES ('01', 'C', 1)")); }},
        {"recordset Update",
         [](const auto &cn) {
             auto rs = std::make_shared<db::Recordset>();
             rs->Open(QStringLiteral("SELECT * FROM Sklad ORDER BY ident"), cn, db::adOpenKeyset, db::adLockOptimistic);
             // No move is needed: the recordset stands on its first row after opening, which is A
             // by the ORDER BY, and its quantity goes from 2 to 9.
             rs->Fields(QStringLiteral("kolicina")).setValue(vb::Variant(9.0));
             rs->Update();
         }},
        {"recordset AddNew",
         [](const auto &cn) {
             auto rs = std::make_shared<db::Recordset>();
             // Opened by table name instead of a SELECT, so the table must be recognised without
             // any SQL text to read it from.
             rs->Open(QStringLiteral("Sklad"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTable);
             rs->AddNew();
             rs->Fields(QStringLiteral("ident")).setValue(vb::Variant(QStringLiteral("C")));
             rs->Fields(QStringLiteral("kolicina")).setValue(vb::Variant(1.0));
             rs->Update();
         }},
        {"recordset Delete",
         [](const auto &cn) {
             auto rs = std::make_shared<db::Recordset>();
             rs->Open(QStringLiteral("SELECT * FROM Sklad ORDER BY ident"), cn, db::adOpenKeyset, db::adLockOptimistic);
             // Deletes the current row, A, with no Update to follow.
             rs->Delete();
         }},
    };
    return all;
}

} // namespace

// Each path is tried three times: inside a yield on the declared database, inside a yield on the
// other one, and at the work's own depth. Only the first may be refused.
TEST(ReadTablesWrite, AWriteToATableTheWorkReadsIsRefusedFromInsideItsYieldsOnEveryPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("GAX.MDB")), other = dir.filePath(QStringLiteral("DRUGA.MDB"));
    makeStockFile(file);
    makeStockFile(other);
    const auto cn = opened(file);
    const auto otherCn = opened(other);
    const QString asStored = stockRows(*cn);

    for (const WritePath &path : writePaths()) {
        SCOPED_TRACE(path.what);
        // The work is held until the end of the loop body, so its declaration is gone once the
        // loop is left.
        const auto work = core::LongWork::start(QStringLiteral("Vrednost zalog"));
        ASSERT_TRUE(work);
        // The declaration goes by connection and table; the second text is the wording shown in
        // brackets in the refusal.
        work->reads(*cn, {{QStringLiteral("Sklad"), QStringLiteral("zaloge artiklov")}});
        {
            // This inner block limits the raised depth, so the write after it counts as the work's
            // own.
            const UserHandlerInsideYield user;
            try {
                path.write(cn);
                ADD_FAILURE() << "the write was not refused";
            } catch (const vb::Error &e) {
                EXPECT_EQ(e.number(), db::dberr::NotPermitted);
                EXPECT_EQ(e.description(), QStringLiteral("Sprememba podatkov v tabeli Sklad (zaloge artiklov) ni mogoča, "
                                                          "dokler teče opravilo »Vrednost zalog«, ki te podatke bere. "
                                                          "Podatki niso shranjeni. Počakajte, da se opravilo konča, in "
                                                          "ukaz ponovite."));
            }
            // An error alone would not do: the write could have reached the file before it was
            // raised. The read itself is allowed while the work runs.
            EXPECT_EQ(stockRows(*cn), asStored) << "something was written";
            // Another table of the same database, and the same table of another database.
            EXPECT_NO_THROW(cn->Execute(QStringLiteral("INSERT INTO Zapisnik VALUES ('A', 'x')")));
            // The same write on the other file must pass, so the table name alone cannot be the
            // ground for a refusal.
            EXPECT_NO_THROW(path.write(otherCn));
        }
        // The work's own write, at its own depth, is not refused.
        EXPECT_NO_THROW(path.write(cn));
        // Proves that the path really changes the rows; otherwise the unchanged stock after the
        // refusal would mean nothing.
        EXPECT_NE(stockRows(*cn), asStored);
        // Both files get their two rows back. Without this the second path that adds C would clash
        // with the primary key, and later comparisons would start from other rows.
        for (const auto &c : {cn, otherCn}) {
            c->Execute(QStringLiteral("DELETE * FROM Sklad"));
            c->Execute(QStringLiteral("INSERT INTO Sklad VALUES ('01', 'A', 2, 10)"));
            c->Execute(QStringLiteral("INSERT INTO Sklad VALUES ('01', 'B', 3, 20)"));
        }
        ASSERT_EQ(stockRows(*cn), asStored);
    }
    // After the work the same write from a user's handler passes.
    const UserHandlerInsideYield user;
    // The depth is raised just as in the refused case, so the end of the work is the one thing
    // that lets this write through.
    EXPECT_NO_THROW(writePaths()[0].write(cn));
    cn->Close();
    otherCn->Close();
}
