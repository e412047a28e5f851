/*
 * Turns postings and indicator rows into SQL text, writes that text behind the table schemas into
 * database files, and puts the opened connections into the program's globals, where the evaluation
 * under test finds them. A test makes a Firm, fills it with ledger() and own(), takes the rows
 * from indicators() and hands them to the evaluation with a CountingLedger. Connections and
 * settings are global state, so two Firms alive at once would disturb each other.
 */
#pragma once
// A small ledger and an own database with KAZALNIKI for the indicator tests, opened as the
// program's connections; a ledger that counts the queries it runs and can fail one of them.
#include "core/globals.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "indicators/ledger.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/error.h"

#include <QStringList>

namespace indtest {

// The closing semicolon matters: the callers' INSERT statements are appended straight after it.
inline const char *kLedgerSchema =
    "CREATE TABLE PROMET (konto VARCHAR(15) COLLATE NOCASE, strm VARCHAR(15) COLLATE NOCASE, dur DATETIME,"
    " temeljnica VARCHAR(15) COLLATE NOCASE, status VARCHAR(1) COLLATE NOCASE, valuta DATETIME,"
    " stevdok VARCHAR(20) COLLATE NOCASE, sitdebet CURRENCY, sitkredit CURRENCY);"
    "CREATE INDEX PROMET__dur ON PROMET (dur);"
    "CREATE TABLE KONTI (Konto VARCHAR(15) COLLATE NOCASE, Naziv VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (Konto);"
    "CREATE TABLE NALOGI (nalog VARCHAR(15) COLLATE NOCASE, opis VARCHAR(50) COLLATE NOCASE,"
    " status VARCHAR(1) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX NALOGI__nalogi ON NALOGI (nalog);";

// INDEX is an SQL keyword, so the column name has to stay quoted.
inline const char *kOwnSchema =
    "CREATE TABLE KAZALNIKI (AOP VARCHAR(15) COLLATE NOCASE, IZVOR VARCHAR(15) COLLATE NOCASE,"
    " OZNAKA VARCHAR(15) COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE,"
    " KONTO VARCHAR(15) COLLATE NOCASE, STRAN VARCHAR(1) COLLATE NOCASE, PM VARCHAR(1) COLLATE NOCASE,"
    " AKTIVEN BIT, NADAN CURRENCY, KUMULATIVNO CURRENCY, PRIMERJAVA CURRENCY, \"INDEX\" DOUBLE,"
    " DATUMOD DATETIME, DATUMDO DATETIME, DATUMODP DATETIME, DATUMDOP DATETIME, AKTUALEN BIT);";

// One posting: konto, strm, date "yyyy-mm-dd", journal, status, due date (or NULL), document, debit, credit.
inline QString posting(const char *konto, const char *strm, const char *dur, const char *journal, const char *status,
                       const char *valuta, const char *doc, double debit, double credit)
{
    // The quotes belong to the value here, because %6 below stands bare: 2012-01-20 becomes
    // '2012-01-20', while NULL stays the keyword.
    const QString due = QString::fromLatin1(valuta) == QLatin1String("NULL") ? QStringLiteral("NULL")
                                                                           : QStringLiteral("'%1'").arg(QLatin1String(valuta));
    return QStringLiteral("INSERT INTO PROMET VALUES ('%1','%2','%3','%4','%5',%6,'%7',%8,%9);")
        .arg(QLatin1String(konto), QLatin1String(strm), QLatin1String(dur), QLatin1String(journal), QLatin1String(status),
             due, QLatin1String(doc))
        .arg(debit)
        .arg(credit);
}

// An indicator row: AOP, IZVOR, OZNAKA, OPIS, STRM, KONTO, STRAN, PM, AKTIVEN ("-1", "0" or "NULL").
inline QString indicator(const char *aop, const char *izvor, const char *oznaka, const char *konto, const char *stran,
                         const char *pm, const char *aktiven, const char *strm = "")
{
    // The columns from NADAN to AKTUALEN are left out and so start as NULL, which lets a test tell
    // an untouched row from one computed as 0. Only the account has its quotes doubled: 4'0 is
    // written as '4''0' and stored as 4'0.
    return QStringLiteral("INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS, STRM, KONTO, STRAN, PM, AKTIVEN)"
                          " VALUES ('%1','%2','%3','Kazalnik %1','%4','%5','%6','%7',%8);")
        .arg(QLatin1String(aop), QLatin1String(izvor), QLatin1String(oznaka), QLatin1String(strm),
             QString::fromLatin1(konto).replace(QLatin1Char('\''), QLatin1String("''")), QLatin1String(stran),
             QLatin1String(pm), QLatin1String(aktiven));
}

// The program's ledger that counts its queries and can fail the n-th one.
class CountingLedger : public indicators::LedgerQueries {
public:
    std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date toDate) override
    {
        // Counted and recorded before the failure check, so a failing query is included: with
        // failAt 5 four queries run, the fifth throws without reaching the database, and a sixth
        // would run again.
        ++count;
        texts << sql;
        if (failAt > 0 && count == failAt)
            throw vb::Error(3704, QStringLiteral("test"), QStringLiteral("Povezava je prekinjena."));
        return indicators::LedgerQueries::open(sql, toDate);
    }
    int count = 0;
    // Counts from 1; 0 lets every query through.
    int failAt = 0;
    QStringList texts;
};

class Firm {
public:
    Firm()
    {
        db::registerDataShaping();
        core::resetGlobals();
        graphs::clearGraphDefinition();
        graphs::clearLegend();
        // Set after resetGlobals(), and it makes 2012 the current year for the tests' dates, with
        // 2011 before it.
        core::settings().workingYear = 2012;
        core::settings().eurSit = true;
    }
    // This body runs before fx is destroyed, so the globals are reset while the fixture still
    // exists.
    ~Firm() { core::resetGlobals(); }

    void ledger(const QString &sql)
    {
        fx.create(QStringLiteral("GK.MDB"), QString::fromUtf8(kLedgerSchema) + sql);
        auto &c = core::connections();
        c.cnGKShape = fx.open(QStringLiteral("GK.MDB"), true);
        c.cnGK = c.cnGKShape;
        c.cnTol = fx.open(QStringLiteral("GK.MDB"), false);
        // Until archive() is called the archive is the ledger file itself. Call archive() after
        // ledger(), or this line replaces its connection.
        c.cnGKArh = c.cnGKShape;
    }
    void archive(const QString &sql)
    {
        fx.create(QStringLiteral("GKARH.MDB"), QString::fromUtf8(kLedgerSchema) + sql);
        core::connections().cnGKArh = fx.open(QStringLiteral("GKARH.MDB"), true);
    }
    void own(const QString &sql)
    {
        fx.create(QStringLiteral("ZEV.MDB"), QString::fromUtf8(kOwnSchema) + sql);
        core::connections().cnZev = fx.open(QStringLiteral("ZEV.MDB"), false);
    }
    // The window's recordset of every indicator row.
    std::shared_ptr<db::Recordset> indicators()
    {
        // Within one AOP -1 sorts before 0, so the visible row precedes its hidden terms, but a
        // NULL flag sorts ahead of both. Each call opens a recordset of its own, with its own
        // filter and position.
        return dbtest::openQuery(core::connections().cnZev, QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  "));
    }

    dbtest::Fixture fx;
};

} // namespace indtest
