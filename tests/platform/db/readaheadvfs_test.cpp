// The connections' file system that reads ahead: the same rows as SQLite reading page by page,
// and never a page another connection has written since.
#include "platform/db/readaheadvfs.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

class ReadAheadVfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = (dir.path() + QStringLiteral("/L.MDB")).toUtf8();
        QFile::remove(QString::fromUtf8(file));
        sqlite3 *w = open(nullptr);
        // About 5 MB: rows of 150 bytes, an index in another order than the table's.
        exec(w, "CREATE TABLE t (k INTEGER PRIMARY KEY, g INTEGER, v TEXT);"
                "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 30000)"
                " INSERT INTO t SELECT k, (k * 7919) % 1000, printf('%0150d', k) FROM n;"
                "CREATE INDEX t_g ON t (g);");
        sqlite3_close(w);
    }

    // A connection to the file; `vfs` null for SQLite's own file system. Its page cache holds 5
    // pages, so that every page is read from the file again; `mapped` asks for the memory map, as
    // the program's connections do.
    sqlite3 *open(const char *vfs, bool mapped = false)
    {
        sqlite3 *h = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
        exec(h, "PRAGMA cache_size = 5");
        if (mapped)
            exec(h, ("PRAGMA mmap_size = " + std::to_string(db::kMappedBytes)).c_str());
        return h;
    }

    // Whether the process maps the file.
    bool mapsFile() const
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file);
    }

    static void exec(sqlite3 *h, const char *sql)
    {
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }

    // The rows of a query, as a digest of their texts.
    static QByteArray rows(sqlite3 *h, const char *sql)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        int n = 0, rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++n;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                hash.addData(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                hash.addData("|");
            }
        }
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(h);
        sqlite3_finalize(st);
        return hash.result().toHex() + ' ' + QByteArray::number(n);
    }

    QByteArray everything(sqlite3 *h) { return rows(h, "SELECT k, g, v FROM t ORDER BY k"); }
    // The last rows, first of all after a change: their pages are the ones a reading of the whole
    // table leaves read ahead.
    QByteArray last(sqlite3 *h) { return rows(h, "SELECT k, v FROM t WHERE k > (SELECT MAX(k) FROM t) - 1000 ORDER BY k"); }
    QByteArray byIndex(sqlite3 *h) { return rows(h, "SELECT k, v FROM t INDEXED BY t_g WHERE g BETWEEN 100 AND 300"); }

    QTemporaryDir dir;
    QByteArray file;
};

TEST_F(ReadAheadVfsTest, ReadsTheRowsSqliteReadsOnItsOwn)
{
    ASSERT_NE(db::readAheadVfsName(), nullptr);
    sqlite3 *plain = open(nullptr);
    sqlite3 *ahead = open(db::readAheadVfsName());
    // Forward through the table to its last (short) block, through an index with the table's
    // pages here and there, and backward.
    EXPECT_EQ(everything(ahead), everything(plain));
    EXPECT_EQ(byIndex(ahead), byIndex(plain));
    EXPECT_EQ(rows(ahead, "SELECT k, v FROM t ORDER BY k DESC"), rows(plain, "SELECT k, v FROM t ORDER BY k DESC"));
    sqlite3_close(ahead);
    sqlite3_close(plain);
}

// Another connection changes pages in the middle of the file, and then makes the file shorter,
// between two readings: the second reading has its changes. Both in SQLite's usual journal mode
// (the lock for reading is let go between readings) and in write-ahead-log mode (it is not).
// The same through the memory map of a file on a local disk.
TEST_F(ReadAheadVfsTest, AnotherConnectionsWritesAreReadAfterThem)
{
    for (const bool mapped : {false, true})
    for (const char *mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        SCOPED_TRACE(mapped ? "mapped" : "read ahead");
        sqlite3 *writer = open(nullptr);
        exec(writer, "PRAGMA cache_size = 2000"); // the writer's pages need not be read again
        exec(writer, (std::string("PRAGMA journal_mode = ") + mode).c_str());
        sqlite3 *ahead = open(db::readAheadVfsName(), mapped);
        sqlite3 *plain = open(nullptr);
        const QByteArray before = everything(ahead);
        EXPECT_EQ(byIndex(ahead), byIndex(plain));

        exec(writer, "UPDATE t SET v = printf('%0150d', -k) WHERE k % 7 = 0");
        exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_EQ(last(ahead), last(plain));
        EXPECT_NE(everything(ahead), before);
        EXPECT_EQ(everything(ahead), everything(plain));
        EXPECT_EQ(byIndex(ahead), byIndex(plain));

        // By now the mapped connection reads through its map.
        if (mapped && db::onLocalDisk(QString::fromUtf8(file)))
            EXPECT_TRUE(mapsFile());
        everything(ahead);
        exec(writer, "DELETE FROM t WHERE k > 12000; VACUUM");
        exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_EQ(last(ahead), last(plain));
        EXPECT_EQ(everything(ahead), everything(plain));
        EXPECT_EQ(byIndex(ahead), byIndex(plain));
        EXPECT_EQ(rows(ahead, "SELECT COUNT(*) FROM t"), rows(plain, "SELECT COUNT(*) FROM t"));

        everything(ahead);
        exec(writer, "UPDATE t SET v = 'x' || v WHERE k > 11000");
        exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_EQ(last(ahead), last(plain));
        EXPECT_EQ(everything(ahead), everything(plain));
        sqlite3_close(plain);
        sqlite3_close(ahead);
        exec(writer, "PRAGMA journal_mode = DELETE");
        sqlite3_close(writer);
        SetUp(); // the file as it was, for the next mode
    }
}

// A connection that asks for the memory map reads a file of a local disk through it once it
// reads the file's pages again, not while it reads each page once; a file on a file system not
// known to be local (here: the kernel's own) is never mapped.
TEST_F(ReadAheadVfsTest, OnlyPagesReadAgainOfLocalFilesAreMapped)
{
    EXPECT_FALSE(db::onLocalDisk(QStringLiteral("/proc/self/status")));
    EXPECT_FALSE(db::onLocalDisk(dir.path() + QStringLiteral("/none.MDB")));
    if (!db::onLocalDisk(QString::fromUtf8(file)))
        GTEST_SKIP() << "the temporary folder is on a file system not known to be local";
    sqlite3 *plain = open(nullptr);
    sqlite3 *mapped = open(db::readAheadVfsName(), true);
    const QByteArray all = everything(plain);
    EXPECT_EQ(everything(mapped), all);
    EXPECT_FALSE(mapsFile());
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(everything(mapped), all);
    EXPECT_TRUE(mapsFile());
    sqlite3_close(mapped);
    sqlite3_close(plain);
}

// A connection writes while a reading of its own goes on (its lock for reading stays when the
// write ends) and reads the pages it wrote.
TEST_F(ReadAheadVfsTest, ItsOwnWritesAreReadBack)
{
    for (const bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "mapped" : "read ahead");
    SetUp();
    sqlite3 *ahead = open(db::readAheadVfsName(), mapped);
    sqlite3_stmt *going = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(ahead, "SELECT k, v FROM t ORDER BY k", -1, &going, nullptr), SQLITE_OK);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(sqlite3_step(going), SQLITE_ROW);
    exec(ahead, "UPDATE t SET v = printf('%0150d', -k) WHERE k <= 2000");
    const QByteArray first = rows(ahead, "SELECT k, v FROM t WHERE k <= 2500 ORDER BY k");
    sqlite3_finalize(going);
    sqlite3 *plain = open(nullptr);
    EXPECT_EQ(first, rows(plain, "SELECT k, v FROM t WHERE k <= 2500 ORDER BY k"));
    EXPECT_EQ(everything(ahead), everything(plain));
    sqlite3_close(plain);
    sqlite3_close(ahead);
    }
}

} // namespace
