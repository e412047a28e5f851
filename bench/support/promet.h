// A generated table of ledger postings PROMET for the benchmarks of the database layer and the
// grids, written once into $TMPDIR/<name>/PROMET.MDB and kept for later runs, and a connection to it.
#pragma once

#include "connstrings.h"
#include "platform/db/connection.h"
#include "platform/db/sqliteext.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace benchsupport {

struct PrometOptions {
    QString folder;        // below the temporary directory
    int rows = 0;
    bool partnerColumns = false; // IDEPA and DK besides the amount and the description
    bool kontoIndex = false;     // an index on KONTO
};

// The file of the postings, written on the first call with a fixed random sequence (the same rows
// on every run).
inline QString prometFile(const PrometOptions &o)
{
    const QString dir = QDir::tempPath() + QLatin1Char('/') + o.folder;
    QDir().mkpath(dir);
    const QString f = dir + QStringLiteral("/PROMET.MDB");
    if (QFile::exists(f))
        return f;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db::registerSqliteExtensions(db);
    const std::string create =
        std::string("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                    "CREATE TABLE PROMET (ID INTEGER PRIMARY KEY AUTOINCREMENT, KONTO VARCHAR(8) COLLATE SLNOCASE,"
                    " STRM VARCHAR(15) COLLATE SLNOCASE, DATUM DATETIME, ZNESEK CURRENCY, OPIS VARCHAR(50) COLLATE SLNOCASE")
        + (o.partnerColumns ? ", IDEPA INTEGER, DK BIT);" : ");") + "BEGIN;";
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db,
                       o.partnerColumns
                           ? "INSERT INTO PROMET (KONTO, STRM, DATUM, ZNESEK, OPIS, IDEPA, DK) VALUES (?,?,?,?,?,?,?)"
                           : "INSERT INTO PROMET (KONTO, STRM, DATUM, ZNESEK, OPIS) VALUES (?,?,?,?,?)",
                       -1, &ins, nullptr);
    unsigned seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    for (int i = 0; i < o.rows; ++i) {
        const std::string konto = std::to_string(1000 + (rnd() % 400) * 10);
        const std::string strm = std::to_string(100 + rnd() % 60);
        char date[16];
        std::snprintf(date, sizeof date, "2011-%02u-%02u", 1 + rnd() % 12, 1 + rnd() % 28);
        const double amount = static_cast<double>(static_cast<int>(rnd() % 2000000) - 500000) / 100.0;
        const std::string opis = "Knjižba št. " + std::to_string(i);
        sqlite3_bind_text(ins, 1, konto.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, strm.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, amount);
        sqlite3_bind_text(ins, 5, opis.c_str(), -1, SQLITE_TRANSIENT);
        if (o.partnerColumns) {
            sqlite3_bind_int(ins, 6, static_cast<int>(rnd() % 5000));
            sqlite3_bind_int(ins, 7, (rnd() & 1) ? -1 : 0);
        }
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, o.kontoIndex ? "COMMIT; CREATE INDEX PROMET__Konto ON PROMET (KONTO);" : "COMMIT;", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    return f;
}

inline std::shared_ptr<db::Connection> openJet(const QString &file)
{
    auto c = db::Connection::create();
    c->Open(jet(file));
    return c;
}

} // namespace benchsupport
