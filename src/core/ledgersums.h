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

#include <memory>

namespace db {
class Connection;
}

namespace core {

// Throws db::SumNotHeld naming the column ("Debet", "Kredit") and the postings (konto/stevdok)
// when the ledger's amounts on `cn` (the table PROMET) cannot all be added as amounts of money.
// A file that cannot be read so (no such table, a server's own engine) is left to the reader's
// queries to tell. Nothing is asked without a connection.
void requireLedgerSums(const std::shared_ptr<db::Connection> &cn);
// The same for every ledger file of the firm that is open: the working year's and its archive.
void requireLedgerSums();

// db::requireSumsHeld for a currency column of a stored table, `keyColumns` naming its rows: only
// the refusal (db::SumNotHeld) is thrown; a table that cannot be read so is left to the reader's
// own queries to tell.
void requireStoredSums(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &column,
                       const QStringList &keyColumns, const QString &caption);

// Whether the firm's ledger files can be summed (requireLedgerSums); when not, the refusal has
// been told in the plain box.
bool ledgerSumsHeld();

// When `e` is a refused sum (db::SumNotHeld), shows its words in a plain box titled "Napaka"
// and returns true; any other error is left to the caller.
bool tellSumNotHeld(const vb::Error &e);

// The error shown: a refused sum in the plain box, any other error in the program's error box.
void showError(const vb::Error &e);

} // namespace core
