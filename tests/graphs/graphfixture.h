#pragma once
// A small ledger for the graph builders: postings, accounts, cost centres and kinds in one
// SQLite file opened as the current ledger (cnGK, cnGKShape) and the code lists (cnTol), and
// an archive ledger of its own (cnGKArh).
#include "graphs/io.h"
#include "graphs/modruk.h"

#include "core/globals.h"
#include "platform/db/fixture.h"
#include "platform/db/shape.h"

#include <QStringList>

namespace graphtest {

inline const char *kSchema =
    "CREATE TABLE PROMET (konto VARCHAR(15) COLLATE NOCASE, strm VARCHAR(15) COLLATE NOCASE, dur DATETIME,"
    " temeljnica VARCHAR(15) COLLATE NOCASE, sitdebet CURRENCY, sitkredit CURRENCY,"
    " status VARCHAR(1) COLLATE NOCASE DEFAULT '');"
    "CREATE INDEX PROMET__dur ON PROMET (dur);"
    "CREATE TABLE KONTI (konto VARCHAR(15) COLLATE NOCASE, naziv VARCHAR(50) COLLATE NOCASE,"
    " OBOL VARCHAR(15) COLLATE NOCASE, izbran VARCHAR(15) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (konto);"
    "CREATE TABLE NALOGI (nalog VARCHAR(15) COLLATE NOCASE, Opis VARCHAR(50) COLLATE NOCASE,"
    " izbran VARCHAR(15) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX NALOGI__NALOGI ON NALOGI (nalog);"
    "CREATE TABLE OBOLVSP (vsp VARCHAR(15) COLLATE NOCASE, Opis VARCHAR(50) COLLATE NOCASE,"
    " PO VARCHAR(1) COLLATE NOCASE, TIP VARCHAR(15) COLLATE NOCASE, izbran VARCHAR(15) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX OBOLVSP__PrimaryKey ON OBOLVSP (vsp);";

// One posting as SQL: a NULL amount is written as "NULL".
inline QString posting(const QString &konto, const QString &strm, const QString &dur, const QString &journal,
                       const QString &debit, const QString &credit)
{
    auto text = [](const QString &s) { return s == QLatin1String("NULL") ? s : QLatin1Char('\'') + s + QLatin1Char('\''); };
    return QStringLiteral("INSERT INTO PROMET (konto, strm, dur, temeljnica, sitdebet, sitkredit) VALUES (%1, %2, '%3', %4, %5, %6);")
        .arg(text(konto), text(strm), dur, text(journal), debit, credit);
}

class Ledger {
public:
    Ledger()
    {
        db::registerDataShaping();
        core::resetGlobals();
        graphs::clearGraphDefinition();
        graphs::clearLegend();
        core::settings().eurSit = true;
        core::settings().obolVspTable = QStringLiteral("OBOLVSP");
    }
    ~Ledger() { core::resetGlobals(); }

    // Creates the current ledger from the schema and `sql`, and opens the connections on it.
    void current(const QString &sql)
    {
        fx.create(QStringLiteral("GK.MDB"), QString::fromUtf8(kSchema) + sql);
        auto &c = core::connections();
        c.cnGKShape = fx.open(QStringLiteral("GK.MDB"), true);
        c.cnGK = c.cnGKShape;
        c.cnTol = c.cnGKShape;
        if (!c.cnGKArh)
            c.cnGKArh = c.cnGKShape;
    }
    void archive(const QString &sql)
    {
        fx.create(QStringLiteral("GKARH.MDB"), QString::fromUtf8(kSchema) + sql);
        core::connections().cnGKArh = fx.open(QStringLiteral("GKARH.MDB"), true);
    }

    dbtest::Fixture fx;
};

// The legend table as lines "label|amount[|amount2]".
inline QStringList legendRows()
{
    const graphs::LegendTable &L = graphs::legend();
    QStringList out;
    for (int r = 1; r <= L.legendRowCount; ++r) {
        QString line = L.legendLabels[static_cast<size_t>(r)] + QLatin1Char('|')
                       + QString::number(L.legendAmounts[static_cast<size_t>(r)].toDouble());
        if (L.legendColumnCount == 2)
            line += QLatin1Char('|') + QString::number(L.legendAmounts2[static_cast<size_t>(r)].toDouble());
        out << line;
    }
    return out;
}

} // namespace graphtest
