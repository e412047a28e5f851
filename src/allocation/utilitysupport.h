#pragma once
// The database side shared by the key-table and utility runs: statements and snapshots on the
// own database (translated when it is on SQL Server), sums that may be empty, and the key
// table read in the order of its index.
#include "allocation/keytable.h"
#include "allocation/utility.h"
#include "platform/vb/variant.h"

#include <QString>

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

// Delitev on the code-list database, in the order of its index "Rstrm" (or of the query
// "SELECT * FROM Delitev ORDER BY RSTRM,PSTRM" where the database offers no index seek).
KeyIndex readKeyTable();

// The rows a run may change, copied aside before it begins and put back as they were when it
// does not end (an error, a stop, a kind missing half way). For the runs that have the
// statement built anew between their stages: each build commits on its own and reopens the
// connection, so one transaction cannot hold such a run. The copies are tables of the own
// database named after the process, dropped when the object goes.
class RunBackup {
public:
    // `obolWhere` selects the rows of obol, `kumWhere` those of OBOL_KUMULATIVNI (Jet SQL).
    RunBackup(QString obolWhere, QString kumWhere);
    ~RunBackup();
    RunBackup(const RunBackup &) = delete;
    RunBackup &operator=(const RunBackup &) = delete;
    // Puts the copied rows back in place of what is there now, in one transaction.
    void restore();

private:
    QString obolWhere_, kumWhere_, obolCopy_, kumCopy_;
};

} // namespace allocation
