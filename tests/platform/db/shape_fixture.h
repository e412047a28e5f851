/*
 * Builds three small databases for each data-shaping test and turns recordsets into text that can
 * be compared. ShapeTest creates the files from the SQL scripts below, opens a connection to each,
 * and on the way out removes the shape provider and closes them. A test runs a command through
 * openQuery, reads the parent with rows(), and opens a group's child recordset with chapter(),
 * which can be read with rows() in turn. The expected sums in the tests are worked out from these
 * rows, so a changed or added row can shift several of them.
 */
#pragma once
// A small ledger, stock and own database for the data-shaping tests: postings, accounts,
// kinds, cost centres, partners, a period OBOL table, project plans and stock movements.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/convert.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace shapetest {

// Each exclusion has its own amount, so a wrong sum shows which filter let a row in: 999 for the
// journal Z4X, 77 for status 'S', 5 for the blank cost centre. Accounts 1200 and 2200 have no
// OBOL, which keeps them out of joins on the kind. The due date in 2099 keeps R2 not yet due, and
// P9 has no PARTNER row, so a look-up of its name finds nothing. The NOCASE columns compare
// without regard to case.
inline const char *kLedgerSql =
    "CREATE TABLE PROMET (TEMELJNICA VARCHAR(10) COLLATE NOCASE, KONTO VARCHAR(8) COLLATE NOCASE,"
    " STRM VARCHAR(15) COLLATE NOCASE, SITDEBET CURRENCY, SITKREDIT CURRENCY, DUR DATETIME, VALUTA DATETIME,"
    " STATUS VARCHAR(1) COLLATE NOCASE, IDEPA VARCHAR(10) COLLATE NOCASE, STEVDOK VARCHAR(15) COLLATE NOCASE,"
    " STEVRAC VARCHAR(15) COLLATE NOCASE);"
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(50) COLLATE NOCASE,"
    " OBOL VARCHAR(8) COLLATE NOCASE, IZBRAN VARCHAR(2) COLLATE NOCASE);"
    "CREATE TABLE OBOLVSP (VSP VARCHAR(8) PRIMARY KEY COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE,"
    " PO VARCHAR(1) COLLATE NOCASE, TIP VARCHAR(1) COLLATE NOCASE);"
    "CREATE TABLE NALOGI (NALOG VARCHAR(15) PRIMARY KEY COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE,"
    " PSTROSKI CURRENCY, PPRIHODKI CURRENCY, PLANDATUM DATETIME, ODPRT DATETIME, IZBRAN VARCHAR(2) COLLATE NOCASE,"
    " STATUS VARCHAR(1) COLLATE NOCASE, UPORABNIK VARCHAR(20) COLLATE NOCASE);"
    "CREATE TABLE PARTNER (IDEPA VARCHAR(10) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(50) COLLATE NOCASE);"
    "INSERT INTO KONTI VALUES ('4100', 'Material', 'S1', '1+'), ('7600', 'Prihodki', 'P1', NULL),"
    " ('1200', 'Kupci', NULL, NULL), ('2200', 'Dobavitelji', NULL, NULL);"
    "INSERT INTO OBOLVSP VALUES ('S1', 'Stroški materiala', 'O', 'A'), ('P1', 'Prihodki prodaje', 'P', 'B');"
    "INSERT INTO NALOGI VALUES ('10', 'Gradbišče Kranj', 200, 1000, '2012-12-31', '2012-01-01', '1+', 'A', 'janez'),"
    " ('2A', 'Projekt Šentvid', NULL, NULL, NULL, NULL, NULL, 'A', 'miha'),"
    " ('30', 'Brez prometa', 50, NULL, NULL, NULL, NULL, 'Z', NULL);"
    "INSERT INTO PARTNER VALUES ('P1', 'Zidar d.o.o.'), ('P2', 'O''Brien d.o.o.'), ('P3', 'Čevljar s.p.');"
    // March 2012: costs on 10 and 2A, a revenue on 10; rows excluded by journal, status and blank cost centre.
    "INSERT INTO PROMET VALUES ('T1', '4100', '10', 100.1, 0, '2012-03-05', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T1', '4100', '10', 0.2, 0, '2012-03-06', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T2', '7600', '10', 0, 500, '2012-03-10', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T3', '4100', '2A', 50, 0, '2012-03-15', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('Z4X', '4100', '10', 999, 0, '2012-03-15', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T4', '4100', '10', 77, 0, '2012-03-20', NULL, 'S', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T5', '4100', '', 5, 0, '2012-03-20', NULL, '', NULL, NULL, NULL);"
    // Autumn 2012: months 9 and 10 (numeric order of the month groups).
    "INSERT INTO PROMET VALUES ('T6', '4100', '10', 10, 0, '2012-10-02', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T7', '4100', '10', 20, 0, '2012-09-12', NULL, '', NULL, NULL, NULL);"
    "INSERT INTO PROMET VALUES ('T7', '7600', '2A', 0, 40, '2012-09-13', NULL, '', NULL, NULL, NULL);"
    // Receivables: P1 paid R1 in full, R2 not yet due; P2 pays 0.1 + 0.2 with 0.3 (exactly nothing open).
    "INSERT INTO PROMET VALUES ('I1', '1200', '10', 100.1, 0, '2012-02-01', '2012-02-15', '', 'P1', 'R1', 'R1');"
    "INSERT INTO PROMET VALUES ('B1', '1200', '10', 0, 100.1, '2012-02-20', NULL, '', 'P1', 'R1', 'R1');"
    "INSERT INTO PROMET VALUES ('I2', '1200', '10', 30.3, 0, '2012-03-01', '2099-01-01', '', 'P1', 'R2', 'R2');"
    "INSERT INTO PROMET VALUES ('I3', '1200', '2A', 0.1, 0, '2012-02-02', '2012-02-10', '', 'P2', 'R3', 'R3');"
    "INSERT INTO PROMET VALUES ('I3', '1200', '2A', 0.2, 0, '2012-02-03', '2012-02-10', '', 'P2', 'R3', 'R3');"
    "INSERT INTO PROMET VALUES ('B2', '1200', '2A', 0, 0.3, '2012-02-25', NULL, '', 'P2', 'R3', 'R3');"
    "INSERT INTO PROMET VALUES ('I4', '1200', '10', 12.5, 0, '2012-01-10', '2012-01-20', '', 'P9', 'R4', 'R4');"
    "INSERT INTO PROMET VALUES ('I5', '2200', '10', 0, 80, '2012-02-10', '2012-02-28', '', 'P3', 'D1', 'D1');";

// The row with 's1' is the one that tests grouping without regard to case, and S0 with 999 checks
// that the order follows the kind before the cost centre. In the cumulative table 201105 lies
// outside the months asked for. Plan 77 has no match in NALOGI, and 2A has Null amounts.
// porabamateriala names its columns on insert because SQLite fills in the integer key itself.
inline const char *kOwnSql =
    "CREATE TABLE Obol_01032012_31032012 (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE,"
    " SKONTO VARCHAR(8) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE, TIP VARCHAR(1) COLLATE NOCASE);"
    "INSERT INTO Obol_01032012_31032012 VALUES (100, 'S', 'S1', '101', 'A'), (50, 'S', 'S1', '102', 'A'),"
    " (20.25, 'S', 's1', '105', 'A'), (7, 'S', 'S1', '201', 'A'), (500, 'P', 'P1', '101', 'B'),"
    " (3, 'S', 'S0', '999', 'A');"
    "CREATE TABLE OBOL_KUMULATIVNI (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE, SKONTO VARCHAR(8) COLLATE NOCASE,"
    " STRM VARCHAR(15) COLLATE NOCASE, TIP VARCHAR(1) COLLATE NOCASE, MESEC VARCHAR(6) COLLATE NOCASE);"
    "INSERT INTO OBOL_KUMULATIVNI VALUES (10, 'S', 'S1', '101', 'A', '201103'), (5, 'S', 'S1', '102', 'A', '201104'),"
    " (7, 'S', 'S1', '101', 'A', '201105'), (1, 'P', 'P1', '101', 'B', '201103');"
    "CREATE TABLE stroskovniplan (projekt VARCHAR(15) PRIMARY KEY COLLATE NOCASE, naziv VARCHAR(50) COLLATE NOCASE,"
    " aktiven BIT, prihodki CURRENCY, material1 CURRENCY, faktor DOUBLE);"
    "INSERT INTO stroskovniplan VALUES ('10', 'Plan Kranj', -1, 900, 300, 1.1), ('2A', 'Plan Šentvid', 0, NULL, NULL, NULL),"
    " ('77', 'Plan brez projekta', -1, 1, 1, 1);"
    "CREATE TABLE porabamateriala (id INTEGER PRIMARY KEY, nalog VARCHAR(15) COLLATE NOCASE,"
    " opis VARCHAR(50) COLLATE NOCASE, vrednost CURRENCY);"
    "INSERT INTO porabamateriala (nalog, opis, vrednost) VALUES ('10', 'Beton', 120.5), ('10', 'Opeka', 79.5),"
    " ('2A', 'Les', 10);";

// This PROMET has other columns than the ledger's table of the same name, so a command must go to
// the right connection. The rows meant to be left out differ from the kept ones in one respect
// each: SKL 02 has no kind, I5 has status 'S', A2 has another KLAS, and D2 another PORABA. Their
// quantities of 9, -5 and -7 would visibly change the sums.
inline const char *kStockSql =
    "CREATE TABLE PROMET (SKL VARCHAR(3) COLLATE NOCASE, SIFRADOK VARCHAR(3) COLLATE NOCASE,"
    " STEVDOK VARCHAR(10) COLLATE NOCASE, IDENT VARCHAR(10) COLLATE NOCASE, NALOG VARCHAR(15) COLLATE NOCASE,"
    " KOLICINA DOUBLE, POPCENA CURRENCY, DATUMDOK DATETIME, STATUS VARCHAR(1) COLLATE NOCASE);"
    "CREATE TABLE SIFSKLAD (SKL VARCHAR(3) PRIMARY KEY COLLATE NOCASE, OBOLVSP VARCHAR(8) COLLATE NOCASE);"
    "CREATE TABLE KATALOG (IDENT VARCHAR(10) PRIMARY KEY COLLATE NOCASE, KLAS VARCHAR(8) COLLATE NOCASE,"
    " VPCENA CURRENCY, MPCENA CURRENCY);"
    "CREATE TABLE GLADOK (SIFRADOK VARCHAR(3) COLLATE NOCASE, STEVDOK VARCHAR(10) COLLATE NOCASE,"
    " PORABA VARCHAR(2) COLLATE NOCASE);"
    "INSERT INTO SIFSKLAD VALUES ('01', 'S1'), ('02', NULL);"
    "INSERT INTO KATALOG VALUES ('A1', 'OBOL', 2, 3), ('A2', 'DRUGO', 1, 1);"
    "INSERT INTO GLADOK VALUES ('DOB', 'D1', 'RE'), ('DOB', 'D2', 'XX');"
    "INSERT INTO PROMET VALUES ('01', 'IZD', 'I1', 'A1', '10', 2, 1.5, '2012-03-02', ''),"
    " ('01', 'IZD', 'I2', 'A1', '10', 1, 0.25, '2012-03-03', ''), ('01', 'IZD', 'I3', 'A1', '2A', 4, 1, '2012-03-04', ''),"
    " ('02', 'IZD', 'I4', 'A1', '10', 9, 9, '2012-03-04', ''), ('01', 'IZD', 'I5', 'A1', '10', 9, 9, '2012-03-04', 'S'),"
    " ('01', 'DOB', 'D1', 'A1', '10', -2, 0, '2012-03-05', ''), ('01', 'DOB', 'D1', 'A1', 'REZ', 3, 0, '2012-03-05', ''),"
    " ('01', 'DOB', 'D1', 'A2', '10', -5, 0, '2012-03-05', ''), ('01', 'DOB', 'D2', 'A1', '10', -7, 0, '2012-03-05', '');";

// Opens a recordset on a shaping connection the way the windows do.
using dbtest::openQuery;

// A field's value as text for comparisons: CStr with a Slovenian decimal comma, Null as "<null>".
inline QString cell(db::Recordset &rs, const QString &field)
{
    const vb::Variant v = rs.Fields(field).Value();
    // Null gets a text of its own so that it can't be mistaken for an empty string: a blank cost
    // centre gives "" and a missing partner name "<null>".
    if (v.isNull())
        return QStringLiteral("<null>");
    return vb::CStr(v);
}

// Every row from the current position on, the fields joined by "|".
inline QStringList rows(db::Recordset &rs, const QStringList &fields)
{
    QStringList out;
    // The rewind makes the result independent of where the caller stood. It is skipped when BOF
    // and EOF are both set, because ADO's MoveFirst fails on an empty recordset; the loop then
    // adds nothing and the list comes back empty.
    if (!(rs.BOF() && rs.EOF()))
        rs.MoveFirst();
    while (!rs.EOF()) {
        QStringList cells;
        for (const QString &f : fields)
            cells << cell(rs, f);
        out << cells.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    // The recordset is now at EOF, so a caller must move to a row again before it reads a field or
    // a chapter.
    return out;
}

// The child recordset of a chapter field of the current row.
inline std::shared_ptr<db::Recordset> chapter(db::Recordset &rs, const QString &field)
{
    const vb::Variant v = rs.Fields(field).Value();
    // EXPECT records the failure but does not stop the helper, so a caller may still get a result
    // after it.
    EXPECT_TRUE(v.isObject()) << field.toStdString();
    // The cast gives a null pointer if the object is not a recordset; a test that goes on to use
    // the child should check it first.
    return std::dynamic_pointer_cast<db::Recordset>(v.objectValue());
}

// GoogleTest builds a new object of this class for each test and runs SetUp and TearDown around
// it, so rows inserted by one test do not reach the next.
class ShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shaping is registered before the connections are opened, and each file is created before
        // it is opened.
        db::registerDataShaping();
        fx.create("GK.MDB", kLedgerSql);
        fx.create("ZEV.MDB", kOwnSql);
        fx.create("GAX.MDB", kStockSql);
        gk = fx.open("GK.MDB", true);
        zev = fx.open("ZEV.MDB", true);
        gax = fx.open("GAX.MDB", true);
    }
    void TearDown() override
    {
        // The provider is set through a static call, so it would outlast this test; emptying it
        // keeps later tests in the same process from starting with shaping in place.
        db::Connection::setShapeProvider({});
        gk->Close();
        zev->Close();
        gax->Close();
    }

    // Declared before the connections, because members are destroyed in reverse order: the
    // connection pointers are released first and the fixture that made the files goes last.
    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> gk, zev, gax;
};

} // namespace shapetest
