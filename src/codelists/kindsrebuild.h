#pragma once
// The kinds of revenue and expense made anew from the chart of accounts: every account of
// class 4 or 7 with `digits` characters becomes a kind, and every longer account of those
// classes is pointed to the kind of its first `digits` characters. All of it runs in one
// transaction on the ledger connection: a failure leaves the kinds and the chart as they were.
#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace codelists {

struct KindsRebuild {
    std::shared_ptr<db::Connection> ledger;  // cnGK: the kinds table and the linked chart
    std::shared_ptr<db::Connection> chart;   // cnTol: the chart read
    bool sqlServer = false;                  // sqlGK
    QString kindsTable;                      // obolVspTable
    QString variant;                         // obolIzbrani
};

// The digit count typed: the number the text reads as (0 when it reads as none).
int digitCountOf(const QString &text);
// Runs the rebuild; throws vb::Error after rolling back.
void rebuildKinds(const KindsRebuild &in, const QString &digits);

} // namespace codelists
