#pragma once
// Small routines shared by the graphs, the indicators and the OBOL windows: the larger of two
// values, the OBOL kind of a ledger account (its own or its group's), whether that kind is
// selected for a graph, whether a table exists in the own database, and a long name split into
// two printed lines.
#include "platform/vb/variant.h"

#include <QString>

namespace db {
class Recordset;
}

namespace core {

// a when a > b, otherwise b (also when they are equal or the comparison is Null): so
// MaxOf(5, 5) is the second argument and MaxOf(3, Null) is Null.
vb::Variant MaxOf(const vb::Variant &a, const vb::Variant &b);

// The OBOL kind (column `obol`) of the account in the chart of accounts `accounts` (opened with
// its index on the account number), else of its 3-, 2- and 1-character group in that order;
// "" when none has a kind that is not blank. A blank account number gives "" without a lookup.
QString ObolGroupForAccount(db::Recordset &accounts, const QString &konto);

// True when the account's OBOL kind is not blank, is found in `kinds` (the kinds table of the
// active OBOL variant, opened with its index on the kind code) and its `izbran` is "1+".
bool IsAccountInSelectedGroup(db::Recordset &accounts, db::Recordset &kinds, const QString &konto);

// True when the own database (cnZev) holds a table, linked table or view whose name equals
// `name` exactly, letter case included. The catalogue is read anew on every call.
bool MainTableExists(const QString &name);

// Cuts `text` to its first 40 characters, trimmed, and splits it into two printed lines at the
// last blank at or before position 20 (the blank dropped); a text shorter than 20 characters is
// all on the first line; without such a blank the first line takes 19 characters.
void SplitNameInTwo(QString &text, QString &line1, QString &line2);

} // namespace core
