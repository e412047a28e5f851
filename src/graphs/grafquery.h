#pragma once
// The graph queries of the graphs window: the SHAPE texts over the ledger postings, the group
// key, the ranking sorts and the ledger connection, from the window's choices.
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
class Recordset;
}

namespace graphs {

enum class GraphKind { VS, STRM, KONTI, MES };

// What the window's controls say; the texts as typed.
struct GraphChoice {
    QChar mode = QLatin1Char('R'); // "O" costs, "P" revenues, "R" both
    QString datumod;               // "dd.mm.yyyy"
    QString datumdo;
    int stm = 1;                   // Opstm1..Opstm4
    QString strmMEST = QStringLiteral("4");
    int konto = 0;                 // OpKONTO(0..3)
    QString KONTOMEST = QStringLiteral("3");
};

// The kind that `graftip` names: "MES", "STRM", "KONTI", anything else by kind.
GraphKind kindOf(const QString &graftip);

// The query texts. Both dates must be dates and a digit combo that takes part must hold a
// whole number 1 to 15 in digits; otherwise vb::Error 13 is raised and nothing is composed.
QString monthlyQuery(const GraphChoice &c);
QString rankedQuery(GraphKind kind, const GraphChoice &c);

// The result's group key column: "SKONTO" by kind and by account, "Stm" by cost centre.
QString keyColumn(GraphKind kind);
// The sort of a ranked result in a pass (1 or 2).
QString rankSort(GraphKind kind, QChar mode, int pass);
// Passes of a ranked build: two in mode "R" by kind and by account.
int passCount(GraphKind kind, QChar mode);

// A ledger file a graph query runs on.
struct LedgerChoice {
    std::shared_ptr<db::Connection> connection;
    bool sqlServer = false;
    bool archive = false;
};
// The files that hold the days of a period, by the firm's working year: the archive for the days
// before it, the working year's ledger for the rest, the archive's first. One file when the
// firm has no archive of its own (its archive connection is the ledger's). Taken by
// core::LedgerFilesOfPeriod: a period reaching months after the working year raises an error
// naming them.
std::vector<LedgerChoice> periodLedgers(vb::Date od, vb::Date dd);
// The first line of the refusal of such a period: "Grafa ni mogoče narisati za obdobje od … do …."
QString periodRefusalHead(vb::Date od, vb::Date dd);

// Opens a graph query on a ledger (translated for SQL Server when the ledger is there):
// client-side, static, optimistic. Errors of the database reach the caller.
std::shared_ptr<db::Recordset> openGraphQuery(const LedgerChoice &ledger, const QString &query);
// The same query on each file of a period, as one recordset of groups: the groups of the same key
// (`keyColumn`, or year, month and account for the monthly graph) read from both files are added,
// in the order read. One file gives its own recordset.
std::shared_ptr<db::Recordset> openGraphQuery(const std::vector<LedgerChoice> &ledgers, const QString &query,
                                              GraphKind kind);

// The descriptions of a ranked graph's keys: opens the lookup of the kinds (selected variant),
// the cost centres or the accounts, and gives the description of a key ("" when not found).
std::function<QString(const QString &key)> keyDescriptions(GraphKind kind);

} // namespace graphs
