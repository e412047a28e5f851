#pragma once
// Inside the OBOL row builder: one build's state, shared by the frame and the source stages.
#include "obol/kreirajobol.h"
#include "obol/monthrecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace obol::detail {

// How a stage sets SPO and TIP of a row it creates.
enum class KindRule { Dos, Direct, Material, SmallRevenue, SmallExpense };

// A client-side static recordset on a query text.
std::shared_ptr<db::Recordset> openQuery(const QString &sql, const std::shared_ptr<db::Connection> &cn,
                                         int lockType);
// The rows of month `month` ("yyyymm") of cumulative table `table` as they stand, each as one text
// of its values with their types, sorted: equal lists, equal rows.
QStringList monthContent(const QString &table, const QString &month);
// The cost centre of a source row: Null becomes "0000-0000", other values are trimmed.
QString costCentre(const vb::Variant &value);
// The date of a cut-off setting; false when the setting is blank.
bool cutOffDate(const QString &text, vb::Date &date);

class Builder {
public:
    Builder(ObolWindowState &state, const BuildRequest &request, BuildProgress &progress, QStringList *notices);
    void run();

private:
    // Frame and ledger stage.
    void openCentres();
    LedgerPass ledgerQuery();
    void prepareTable();
    void openWriteRecordset();
    void writeLedgerRows(db::Recordset &ledger);
    // Further stages.
    void dosStage();
    void directStage();
    void materialStage();
    void smallInventoryStage();
    // Adds `amount` for kind `kind` and cost centre `centre` to the build's rows.
    void addAmount(const QString &kind, const QString &centre, const vb::Variant &amount, KindRule rule);
    bool findKind(const QString &kind);
    // Walks a stage's rows with progress and stop.
    void walk(db::Recordset &rs, const QString &caption, const std::function<void(db::Recordset &)> &each);
    void checkStop();
    void notice(const QString &text);

    ObolWindowState &state_;
    const BuildRequest &r_;
    BuildProgress &progress_;
    QStringList *notices_;
    bool cumulative_;
    vb::Date s_;           // the stage start S
    bool ledgerGated_ = false;
    std::shared_ptr<db::Recordset> centres_; // KOMUNALA: the cost centres for FindNalog
};

} // namespace obol::detail
