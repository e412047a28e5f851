#pragma once
// The reckoning of the key-table allocation ("KVT"), apart from the database: which overhead
// centres are closed, what each key row charges directly, what goes into the general keys
// KLJUČ 1..3, and how those are spread over the productive centres by their factors.
//
// An overhead centre (rezija true) whose costs are above 0 is closed with a revenue row of its
// costs less its revenues; its key rows charge Faktor × that amount (currency, four decimals,
// halves to even) to their productive centre, or add it to a general key ("*1", "*2", "*3");
// a centre without key rows puts the whole amount into KLJUČ 1. When the three key sums
// together are above 0, every productive centre takes its factor (faktor, faktor2, faktor3) of
// each key whose sum is above 0. Nothing is rounded to cents; what the rounding to four
// decimals leaves over goes to the largest part, so that a key whose factors add up to 1 hands
// on exactly what it received. An empty factor counts 0. checkKeys lists the keys that would
// create or lose money, before anything is written.
#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace allocation {

struct ShareSource;

// A cost centre's sums in the statement.
struct CentreSums {
    QString strm;
    vb::Currency prihodki, stroski;
};

// What NALOGI says of a cost centre.
struct CentreInfo {
    QString nalog;
    bool rezija = false;                     // Null counts as false
    std::array<double, 3> faktor{0, 0, 0};   // faktor, faktor2, faktor3 (Null counts 0)
};

// One key row of Delitev.
struct KeyRow {
    QString rstrm, pstrm;
    std::optional<double> faktor; // Null
};

// A row the run writes: a revenue row closing an overhead centre, or a cost row through
// pisistrosek (Opis "REŽIJA (<rstrm>)").
struct PlannedRow {
    enum Kind { Revenue, Cost } kind = Revenue;
    QString strm;
    vb::Currency znesek;
    QString rstrm; // cost rows: the overhead centre or "KLJUČ 1".."KLJUČ 3"
    friend bool operator==(const PlannedRow &, const PlannedRow &) = default;
};

struct KeyTableInput {
    // The statement's sums per cost centre, in the order the query gives them.
    std::vector<CentreSums> sums;
    // NALOGI looked up by code (nothing when the centre is not there).
    std::function<std::optional<CentreInfo>(const QString &code)> centre;
    // The key rows of an overhead centre, in the order of the key table's index.
    std::function<std::vector<KeyRow>(const QString &code)> keysOf;
    // Every centre of NALOGI in the order of its index, for the general keys.
    std::vector<CentreInfo> nalogi;
    // The period window's sums of `obol` rows of origin "X" by Opis ("REŽIJA (<code>)",
    // "REŽIJA (KLJUČ n)"); nothing for the cumulative window or when there are none.
    std::function<std::optional<vb::Currency>(const QString &opis)> xSum;
};

// The key rows of Delitev by overhead centre, in the order of the table's index on rstrm
// (codes compared without regard to case, as the database compares them).
class KeyIndex {
public:
    explicit KeyIndex(std::vector<KeyRow> rows = {});
    std::vector<KeyRow> rowsOf(const QString &code) const;

private:
    std::vector<KeyRow> rows_;
};

// The rows of one run, in the order they are written.
std::vector<PlannedRow> planKeyTable(const KeyTableInput &in);

// A key that would not hand on exactly what it receives, and why.
struct KeyProblem {
    QString key;         // the overhead centre, or "KLJUČ n"
    QString reason;      // in the user's words
    vb::Currency amount; // distributed less received: above 0 created, below 0 left unallocated
    friend bool operator==(const KeyProblem &, const KeyProblem &) = default;
};

// Every key the run would use, checked: factors over the receivers adding up to 1 (within
// 0,0001), receivers that exist, are productive and not the centre itself, factors that are
// there and not negative, a receiver named at all; for a general key the factors of the
// productive centres adding up to 1, and a general key that is not spread at all (the three
// together, or the key itself, not above 0) with what it keeps.
std::vector<KeyProblem> checkKeys(const KeyTableInput &in);

// The keys of the utility runs' key stage checked as checkKeys checks them: each group (its code
// and the amount it closes) that has key rows. These runs know no general keys, so a row "*1",
// "*2" or "*3" is a problem.
std::vector<KeyProblem> checkGroupKeys(const std::vector<std::pair<QString, vb::Currency>> &groups,
                                       const KeyIndex &keys,
                                       const std::function<std::optional<CentreInfo>(const QString &)> &centre);

// The question of a run whose keys do not add up: the keys with their reasons and amounts.
QString keyProblemsText(const std::vector<KeyProblem> &problems);
// Inside a run that reads keys: the question of keyProblemsText asked before anything is written
// (see askBeforeWriting) when there are problems.
void askAboutKeys(const std::vector<KeyProblem> &problems);

// The amounts of a plan: closed (revenue rows) and distributed (cost rows).
struct PlanTotals {
    vb::Currency closed, distributed;
};
PlanTotals planTotals(const std::vector<PlannedRow> &rows);
// "Zaprto na režijskih mestih: …" and "Razdeljeno: …" beside each other.
QString totalsText(vb::Currency closed, vb::Currency distributed);

// Faktor × amount as currency (four decimals, halves to even); an empty factor gives 0.
vb::Currency keyShare(std::optional<double> faktor, vb::Currency amount);

// Faktor × amount for each key row, what the rounding leaves over given to the largest, so
// that rows whose factors add up to 1 hand on the whole amount.
std::vector<vb::Currency> keyShares(const std::vector<KeyRow> &rows, vb::Currency amount);

// Who a key row's share goes to and its factor ("Faktor pokrivanja" of the key of rstrm): the
// words that refuse a share money cannot hold.
ShareSource keyRowSource(const KeyRow &k);

// The name of general key n (1..3): "KLJUČ n".
QString generalKeyName(int n);

} // namespace allocation
