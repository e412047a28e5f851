#pragma once
// The reckoning shared by the municipal-utility ("KOMUNALA") runs, apart from the database:
// the pro-rata shares of an amount over the bases of the receiving centres, the key shares,
// and the statements of the runs with their fixed cost-centre and kind codes.
//
// A share is Round(amount × (basis ÷ total), 2), the quotient taken first, halves to the even
// cent; a centre whose basis is 0 gets no row, and what the rounding leaves over goes to the
// largest share, so that bases making up the whole total take the whole amount.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace allocation {

struct Basis {
    QString strm;
    vb::Currency basis;
};
struct Share {
    QString strm;
    vb::Currency znesek;
    friend bool operator==(const Share &, const Share &) = default;
};

// The shares of `amount` over the bases, each rounded to the cent and what the rounding leaves
// over given to the largest (nothing when the total is 0).
std::vector<Share> proRataShares(vb::Currency amount, const std::vector<Basis> &bases, vb::Currency total);

// Which basis a utility spread takes: the receivers' revenues or their costs.
enum class UtilityBasis { Revenue, Cost };

// The sector numbers of the monthly run and of the corrections ("30".."37"), and of the
// year-to-date run, which adds "40".
QStringList monthSectors();
QStringList yearSectors();

// The first seven characters of a centre, the Konto of a share row.
QString kontoOf(const QString &centre);

// --- the monthly run ---
namespace monthly {
QString clearMonth(const QString &mesec, const QString &tip);               // statements 1-3
QString internalCentres(const QString &mesec);                              // statement 8
QString internalBasisTotal(const QString &mesec, UtilityBasis b);           // 9 / 9c
QString internalBasis(const QString &mesec, UtilityBasis b);                // 10 / 10c
QString keyGroups(const QString &mesec);                                    // 11
QString sectorHeads(const QString &mesec, const QString &nn);               // 12
QString headInternalShares(const QString &expenseR, const QString &od, const QString &doText,
                           const QString &head);                            // 13
QString sectorBasisTotal(const QString &mesec, const QString &nn, UtilityBasis b); // 14 / 14c
QString sectorBasis(const QString &mesec, const QString &nn, UtilityBasis b);      // 15 / 15c
} // namespace monthly

// --- the cumulative corrections ---
namespace corrections {
QString endDateRows(const QString &doText);                                  // 1
QString sectorCancel(const QString &first, const QString &last, const QString &expenseS); // 5
QString sectorHeads(const QString &first, const QString &last, const QString &revenueS,
                    const QString &nn);                                      // 6
QString headSums(const QString &first, const QString &last, const QString &head); // 7
QString sectorBasisTotal(const QString &first, const QString &last, const QString &nn, UtilityBasis b); // 8 / 8c
QString sectorBasis(const QString &first, const QString &last, const QString &nn, UtilityBasis b);      // 9 / 9c
QString internalCancel(const QString &expenseR, const QString &od, const QString &doText); // 10
QString internalCentres(const QString &first, const QString &last, const QString &revenueR); // 11
QString internalBasisTotal(const QString &first, const QString &last, UtilityBasis b); // 12 / 12c
QString internalBasis(const QString &first, const QString &last, UtilityBasis b);      // 13 / 13c
} // namespace corrections

// --- the year-to-date run (and its one-month twin) ---
namespace yearly {
// The months a statement takes: "left(mesec,4)='<yyyy>' and  mesec<='<yyyymm>'" for the year
// to date, "mesec='<yyyymm>'" for one month.
struct Months {
    QString year, endMonth;
    bool oneMonth = false;
    QString where() const;
};
QStringList clearStatements(const Months &m);           // TIP S, K, R
QString keyGroups(const Months &m);
QString sectorHeads(const Months &m, const QString &ss);
QString sectorTotal(const Months &m, const QString &ss);
QString sectorBasis(const Months &m, const QString &ss);
QString internalCentres(const Months &m);
QString internalTotal(const Months &m);
QString internalBasis(const Months &m);
} // namespace yearly

} // namespace allocation
