#pragma once
// Sums of stored amounts every reader of the ledger (and of other stored tables) shows: the one
// rule before a figure is made, and the one way a refusal is told.
//
// The ledger's postings may have been written by another program, so two postings may each fit
// an amount while their sum does not. Every report, list, graph and statement that sums the
// ledger asks `requireLedgerSums` first (the whole columns, as db::requireSumsHeld reads them:
// then no sum of some of their rows can pass the limit) and tells a refusal by `tellSumNotHeld`,
// in a plain box naming the column and the postings, never a cut figure, never the error box.
#include "platform/vb/error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}
namespace ui {
class Prompter;
}

namespace core {

// Throws db::SumNotHeld naming the column ("Debet", "Kredit", "Saldo") and the postings
// (konto/stevdok) when the ledger's amounts on `cn` (the table PROMET) cannot all be added as
// amounts of money: each side, and debit less credit (a balance of some postings is their debits
// less their credits, so a debit and a negative credit that each fit may together not). With
// `foreign` the amounts in foreign currency too ("Debet v valuti", "Kredit v valuti", "Saldo v
// valuti"). A file that cannot be read so (no such table, a server's own engine) is left to the
// reader's queries to tell. Nothing is asked without a connection.
void requireLedgerSums(const std::shared_ptr<db::Connection> &cn, bool foreign = false);
// The same for every ledger file of the firm that is open: the working year's and its archive.
void requireLedgerSums();

// db::requireSumsHeld for a currency column of a stored table, `keyColumns` naming its rows: only
// the refusal (db::SumNotHeld) is thrown; a table that cannot be read so is left to the reader's
// own queries to tell.
void requireStoredSums(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &column,
                       const QStringList &keyColumns, const QString &caption);

// An amount a report sums over the rows of a stored table: a column, or an amount computed of
// its columns in parentheses as the report computes it ("(KOLICINA*VPCENA)", a sign by the kind
// of row); `caption` names it as the report does, `keyColumns` name its rows. With `rowColumns`
// the report adds and subtracts those columns within each row instead (a plan's items, its totals
// and its result): every row's amounts, their magnitudes added, must be held (`amount` is not
// read).
struct SummedAmount {
    QString table;
    QString amount;
    QString caption;
    QStringList keyColumns;
    QStringList rowColumns;
};

// Throws db::SumNotHeld for the first of `amounts` whose rows on `cn` cannot all be added as
// amounts of money; a table that cannot be read so is left to the reader's own queries.
void requireSummedAmounts(const std::shared_ptr<db::Connection> &cn, const std::vector<SummedAmount> &amounts);

// Runs `work`, whose sums are checked where they are made (the database's SUM refuses a sum past
// the range of its column, an amount added past the range of money raises Overflow), so that only
// the rows the work reads are passed over. When the work was refused so, `name` checks the whole
// tables it read (requireLedgerSums, requireStoredSums …) to name the column and the rows at
// fault, as a report's check before its figures names them; when those find nothing the work's
// own refusal is thrown. Any other error of the work is thrown as it is.
void requireSumsWhileSumming(const std::function<void()> &work, const std::function<void()> &name);

// Whether the firm's ledger files can be summed (requireLedgerSums); when not, the refusal has
// been told in the plain box.
bool ledgerSumsHeld();

// When `e` is a refused sum (db::SumNotHeld), shows its words in a plain box titled "Napaka"
// and returns true; any other error is left to the caller.
bool tellSumNotHeld(const vb::Error &e);
// The same through `prompter`.
bool tellSumNotHeld(const vb::Error &e, ui::Prompter &prompter);

// The error shown: a refused sum in the plain box, any other error in the program's error box.
void showError(const vb::Error &e);

} // namespace core
