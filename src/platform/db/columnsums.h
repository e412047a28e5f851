#pragma once
// Sums of a stored amount column that the program can hold.
//
// Every sum the program makes of a column's amounts (a kind over its cost centres, a statement's
// totals, a report's sums) adds some of its rows; each such sum lies between the column's
// negative amounts added together and its positive amounts added together. So the column is safe
// to sum exactly when both of these can be held: a currency column within the range of an amount
// of money, a floating column within the finite doubles. A typed value that would break this is
// refused where it is typed; stored rows that already break it (written by another program) are
// named by `requireSumsHeld` before anything is summed, never shown as a cut or wrapped figure.
#include "platform/vb/error.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace db {

class Connection;
class Recordset;

// The column's positive and negative amounts, each added apart (in long double, so that the
// totals themselves never overflow while they are read).
struct ColumnSums {
    long double positive = 0;
    long double negative = 0;
};

// Whether `adoType` is an amount type whose sums this rule guards (currency, double, single).
bool guardsSums(int adoType);
// The largest magnitude a sum of `adoType` holds.
long double sumLimit(int adoType);
// Whether both sums are held by `adoType`.
bool sumsHeld(const ColumnSums &s, int adoType);
// Whether the sums stay held once one row's amount `before` becomes `after`. A change that does
// not make a side larger is always taken, so that a row of data already out of range may be
// mended.
bool sumsHeldAfter(ColumnSums s, double before, double after, int adoType);

// Reads every amount of `column` in `table` on `cn`.
ColumnSums readColumnSums(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column);

// Several columns of one table (each with its caption), the database asked once for all their sums.
void requireSumsHeld(const std::shared_ptr<Connection> &cn, const QString &table,
                     const std::vector<std::pair<QString, QString>> &columns, const QStringList &keyColumns,
                     int adoType);

// The same check made on rows already read (a recordset read whole, on the client): the rows a
// reader sums are checked in the pass that reads them, without asking the database again.
void requireSumsHeldInRows(const Recordset &rs, const QString &column, const QStringList &keyColumns, int adoType,
                           const QString &caption = {});

// A sum of stored amounts the program cannot hold. The description names the column and the
// rows whose amounts together pass the limit.
class SumNotHeld : public vb::Error {
public:
    SumNotHeld(const QString &column, const QStringList &rows);
};

// An amount a statement of the program would store that its column cannot hold: named by the
// column and the row (its first texts).
class AmountNotHeld : public vb::Error {
public:
    AmountNotHeld(const QString &column, const QString &row);
};

// A `column` of the functions below is a column's name, or an amount computed of the table's
// columns written in parentheses ("(KOLICINA*VPCENA)"): each row's value is then what is summed.

// Throws SumNotHeld when the amounts of `column` in `table` cannot all be summed as `adoType`
// (see above); the column is named by `caption` (its name when empty), the rows by the values of
// `keyColumns` joined by "/", largest amounts first, as many as pass the limit together.
void requireSumsHeld(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column,
                     const QStringList &keyColumns, int adoType, const QString &caption = {});

// As requireSumsHeld, for a reckoning that also subtracts the column's amounts from one another
// (costs less revenues of the same column): the positive amounts and the magnitudes of the
// negative ones must be held added together. The rows named are the largest amounts of either
// sign that pass the limit together.
void requireDifferencesHeld(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column,
                            const QStringList &keyColumns, int adoType, const QString &caption = {});

} // namespace db
