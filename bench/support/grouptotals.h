// What a grouped sum over the ledger comes to, in a form both sides of a benchmark can produce:
// the number of groups and the debit and credit sums in cents (each group's sum rounded to cents,
// so that the order in which a side adds its postings does not matter).
#pragma once

#include <cmath>
#include <ostream>

namespace benchsupport {

struct GroupTotals {
    long long rows = 0;
    long long debitCents = 0;
    long long creditCents = 0;

    void add(double debit, double credit)
    {
        ++rows;
        debitCents += std::llround(debit * 100.0);
        creditCents += std::llround(credit * 100.0);
    }
    bool operator==(const GroupTotals &) const = default;
};

inline std::ostream &operator<<(std::ostream &o, const GroupTotals &t)
{
    return o << t.rows << " groups, debit " << t.debitCents << " c, credit " << t.creditCents << " c";
}

} // namespace benchsupport
