#pragma once
// The small ledger-like database the recordset tests share, and their fixture: the database
// created in a temporary folder and opened through the Jet connection string.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

namespace dbtest {

// KONTI (primary key KONTO; indexes "Konti" and "Naziv"), OBOL (no key, two identical rows),
// OBOLVSP1 (index "PrimaryKey" over VSP, STRM).
inline const char *kLedgerSql =
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(50) COLLATE NOCASE,"
    " OBOL VARCHAR(8) COLLATE NOCASE, ZNESEK CURRENCY, DATUM DATETIME, AKTIVEN BIT, STEVEC SMALLINT,"
    " KOLICINA DOUBLE, OPIS LONGTEXT COLLATE NOCASE, ID INTEGER);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (KONTO);"
    "CREATE INDEX KONTI__Naziv ON KONTI (NAZIV, KONTO);"
    "INSERT INTO KONTI VALUES ('1000', 'Blagajna', 'S', 100.5, '2011-03-05', -1, 1, 2.5, 'a', 1);"
    "INSERT INTO KONTI VALUES ('1100', 'Čeki', 'S', -20, '2011-01-01', 0, 2, NULL, NULL, 2);"
    "INSERT INTO KONTI VALUES ('1200', 'Banka', 'P', 0, NULL, -1, 3, 1000, 'x', 3);"
    "INSERT INTO KONTI VALUES ('2000', 'Dobavitelji', 'P', 1234.5678, '2011-12-31 10:30:00', 0, NULL, 0, '', 4);"
    "INSERT INTO KONTI VALUES ('4000', 'Stroški', 'S', NULL, '2010-02-01', -1, 5, -1, '', 5);"
    "CREATE TABLE OBOL (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE, SKONTO VARCHAR(8) COLLATE NOCASE,"
    " STRM VARCHAR(15) COLLATE NOCASE);"
    "CREATE INDEX OBOL__kljuc ON OBOL (SKONTO, STRM);"
    "INSERT INTO OBOL VALUES (10, 'S', '1000', '100'), (10, 'S', '1000', '100'), (7.25, 'P', '1200', '200'),"
    " (3, 'P', '1200', '100'), (1, 'S', '4000', '300'), (2, 'S', '4000', '300'), (4, 'S', '4000', '300');"
    "CREATE TABLE OBOLVSP1 (VSP VARCHAR(8) COLLATE NOCASE NOT NULL, STRM VARCHAR(15) COLLATE NOCASE NOT NULL,"
    " OPIS VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX OBOLVSP1__PrimaryKey ON OBOLVSP1 (VSP, STRM);"
    "INSERT INTO OBOLVSP1 VALUES ('10', '100', 'a'), ('10', '200', 'b'), ('20', '100', 'c'), ('30', '100', 'd');";

class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.create("GK.MDB", kLedgerSql);
        cn = fx.open("GK.MDB");
    }
    // A query opened with a client-side static cursor.
    std::shared_ptr<db::Recordset> open(const QString &sql, int lock = db::adLockOptimistic)
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(sql, cn, db::adOpenStatic, lock);
        return rs;
    }
    std::shared_ptr<db::Recordset> table(const QString &name, const QString &index)
    {
        return tableDirect(cn, name, index);
    }

    Fixture fx;
    std::shared_ptr<db::Connection> cn;
};

} // namespace dbtest
