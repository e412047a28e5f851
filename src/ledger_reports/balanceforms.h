#pragma once
// The balance-sheet forms: every row of a form computed from its formula lines (constants,
// account totals of the ledger, other rows of the form), stored into the form's rows, and the
// print recordset built from the stored rows.
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace ledger_reports {

struct BalanceFormInput {
    QString form;                 // the form code
    vb::Date to;                  // postings up to this day
    std::optional<vb::Date> from; // and from this day, when given
    QString costCentre;           // postings whose cost centre begins with it (blank: all)
    bool thousands = false;       // the print recordset in thousands
    bool printZeroRows = false;   // the form's znes_nic "D"
    bool negativeAllowed = false; // the form's neg_znes "D"
    // Whether the computed rows are stored into the form's rows (shared by every user), with the
    // period and the cost centre they were computed for; otherwise they are kept in memory only.
    bool store = true;
    QString costCentreName; // the cost centre's description, stored with the period
    // A user limited to some cost centres who named none: a form whose accounts hold postings of
    // no cost centre in the period (bank, receivables, payables) is refused (UnassignedFigures),
    // not summed over the user's rows alone.
    bool wholeOnly = false;
};

// A form refused to a limited user: its accounts hold postings of no cost centre. The
// description says so in words, naming the accounts.
class UnassignedFigures : public vb::Error {
public:
    explicit UnassignedFigures(const QStringList &accounts);
};

// The period and the cost centre of the form's rows as the last stored computation left them.
struct StoredComputation {
    std::optional<vb::Date> from;
    vb::Date to;
    QString costCentre, costCentreName;
};

// The stored computation of `form`, or nothing when the stored rows say no period (never
// computed by this program, or computed before it kept the period).
std::optional<StoredComputation> storedComputation(const std::shared_ptr<db::Connection> &cnGK, const QString &form);

// One formula line of a row.
struct FormLine {
    int nivo = 0;
    QString polje;
    QString plusMinus;
    QString dk;
};

// Test seams: called at the start of every pass and before every row of a pass is computed
// (either may throw to stand for a failure).
struct BalanceFormHooks {
    std::function<void(int pass)> onPass;
    std::function<void(int pass, const QString &aop)> onRow;
    // The working rows, before the preparation walk goes through them (the progress window
    // follows them).
    std::function<void(const std::shared_ptr<db::Recordset> &rows)> onRowsOpened;
};

class BalanceFormEvaluation {
public:
    explicit BalanceFormEvaluation(std::shared_ptr<db::Connection> cnGK);

    // Computes every row of the form and stores ZNESEK1, defZNES1 and zeizracunan, all in one
    // transaction: an error rolls every row back and reaches the caller. Returns the number of
    // passes.
    int pripravi_podatke(const BalanceFormInput &in, const BalanceFormHooks &hooks = {});

    // Evaluates one line into the row's accumulators; false when it must wait for a later pass.
    bool izracunaj_vrstico(const FormLine &line);

    // The print recordset (aop, Opis, Znesek1, Znesek2, oblika) from the stored rows, or, after
    // a computation that was not stored, from the rows it computed (the comparison column, which
    // this program never computes, is then left at zero).
    std::shared_ptr<db::Recordset> sestaviRS(const BalanceFormInput &in);

    // The row accumulators (raw currency: ten-thousandths).
    long long rowAmount = 0;
    long long rowThousands = 0;

private:
    struct RowState {
        long long amount = 0;
        double thousands = 0;
        bool computed = false;
    };
    struct AccountTotal {
        QString konto;
        long long debit = 0;
        long long credit = 0;
    };
    void loadAccountTotals();
    std::pair<long long, long long> accountTotals(const QString &prefix);

    std::shared_ptr<db::Connection> cn_;
    BalanceFormInput in_;
    QHash<QString, std::pair<long long, long long>> constants_; // code (upper case) -> values
    QHash<QString, RowState> rows_;                            // aop (upper case) -> state
    QHash<QString, std::pair<long long, long long>> totals_;   // prefix -> debit, credit
    std::vector<AccountTotal> accounts_;                      // totals of every account
    bool accountsLoaded_ = false;
    bool inMemory_ = false; // the last computation was not stored: its rows are in rows_
};

// Thousands of an amount (raw currency), rounded half to even: 1500 -> 2, 2500 -> 2.
long long thousandsOf(long long rawAmount);

} // namespace ledger_reports
