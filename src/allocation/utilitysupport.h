#pragma once
// The database side shared by the key-table and utility runs: statements and snapshots on the
// own database (translated when it is on SQL Server), sums that may be empty, and the key
// table read in the order of its index.
#include "allocation/keytable.h"
#include "allocation/utility.h"
#include "allocation/writers.h"
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Recordset;
}

namespace allocation {

// Runs a statement on the own database (within the run's transaction when one is open).
void zevExecute(QString sql);
// A read-only snapshot of a query on the own database.
std::shared_ptr<db::Recordset> zevQuery(QString sql);
// A field of the query's first row; nothing when there is no row or the value is Null.
std::optional<vb::Currency> zevSum(const QString &sql, const QString &field);
// The same with an empty sum counted as 0.
vb::Currency zevSumOr0(const QString &sql, const QString &field);
// The rows of a query as pairs of a text field and a currency field.
std::vector<Basis> zevBases(const QString &sql, const QString &codeField, const QString &amountField);

// A centre (or group) with its summed revenue and cost: the fields "prihodki" and "stroski"
// beside the code field of each row of a query.
struct CentreNet {
    QString strm;
    vb::Currency prihodki, stroski;
};
std::vector<CentreNet> centreSums(const QString &sql, const QString &codeField);

// Every centre of NALOGI in the order of its index.
std::vector<CentreInfo> readCentres();
// The centres looked up by code without regard to case (the first of equal codes).
std::function<std::optional<CentreInfo>(const QString &)> centreLookup(const std::vector<CentreInfo> &centres);

// Delitev on the code-list database, in the order of its index "Rstrm" (or of the query
// "SELECT * FROM Delitev ORDER BY RSTRM,PSTRM" where the database offers no index seek).
KeyIndex readKeyTable();

// An amount a utility stage would close (or take back) and spread over a basis that is empty:
// the stage's label ("interna režija 510", "sektor 30 (3000)") and the amount.
struct Unshared {
    QString label;
    vb::Currency amount;
};
// The refusal of a run whose stage has amounts and an empty basis: closing them with no shares
// would take them out of the statement. The message (shown when the run's transaction has rolled
// back) names each amount and the basis that is missing.
void refuseUnshared(UtilityBasis basis, const std::vector<Unshared> &amounts);

// The internal stage of the monthly and year-to-date runs: every internal overhead centre whose
// net (costs less revenues) is not 0 is closed with it and its net spread over the basis, the
// shares booked to the centre's Konto. With amounts to close and an empty basis nothing is
// written: the run is refused (refuseUnshared) and false returned.
bool closeInternalCentres(db::Recordset &out, vb::Date datum, const std::vector<CentreNet> &centres,
                          vb::Currency total, const std::vector<Basis> &bases, const Kinds &kinds, UtilityBasis basis);

// The key stage's groups checked as the key-table run checks its keys, before anything is
// written: the groups with costs, each with its net, against the key table and the centres;
// the problems asked about (askAboutKeys).
void askAboutGroupKeys(const std::vector<CentreNet> &groups, const KeyIndex &keys);

// The key stage of the monthly and year-to-date runs, asked about first (askAboutGroupKeys):
// every group with costs and key rows is closed with what its key rows hand on to cost centres,
// each share booked by pisiKstrosek. A share whose receiver is no cost centre (a general key
// "*1".."*3", which these runs do not know, an empty or unknown code) is not booked: it is what
// the question called unallocated, and it stays on the group.
void spreadGroupsByKeys(db::Recordset &out, const Host &host, vb::Date datum, const std::vector<CentreNet> &groups,
                        const KeyIndex &keys, const Kinds &kinds);

} // namespace allocation
