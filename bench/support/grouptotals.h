// What a grouped sum over the ledger comes to, in a form both sides of a benchmark can produce:
// every group's key and its debit and credit sums in cents (each group's sum rounded to cents, so
// that the order in which a side adds its postings does not matter). Two sides' groups are the
// same when every group of one is a group of the other: the sides order their groups each in a
// way of their own (by their keys, or by a sum with ties), so the groups are compared in order of
// their keys.
#pragma once

#include <algorithm>
#include <QString>

#include <cmath>
#include <tuple>
#include <ostream>
#include <utility>
#include <vector>

namespace benchsupport {

struct GroupTotals {
    std::vector<std::tuple<QString, long long, long long>> groups;

    void add(const QString &key, double debit, double credit)
    {
        groups.emplace_back(key, std::llround(debit * 100.0), std::llround(credit * 100.0));
    }
    bool operator==(const GroupTotals &o) const
    {
        auto a = groups, b = o.groups;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }
};

inline std::ostream &operator<<(std::ostream &o, const GroupTotals &t)
{
    long long debit = 0, credit = 0;
    for (const auto &[key, d, c] : t.groups) {
        debit += d;
        credit += c;
    }
    return o << t.groups.size() << " groups, debit " << debit << " c, credit " << credit << " c";
}

} // namespace benchsupport
