#pragma once
// The ledger queries of the business indicators, as texts apart from running them: the signed
// ledger sum, the overdue balances of customers and suppliers, and the monthly queries of the
// indicator graph. Codes and prefixes put between quotes have their quotes doubled.
#include "platform/vb/variant.h"

#include <QString>

namespace indicators {

// The ledger sum of an account prefix over a period. `datumod` is the from-date field's own
// text (or Null: everything up to the to-date); the to-date is written in the regional short
// date. `stran`: "B" debits, "D" credits, otherwise the balance; "Z" always sums from the start.
QString gkSumQuery(const QString &konto, const QString &strm, const QString &stran, const vb::Variant &datumod,
                   vb::Date datumdo);

// The days a label "KUPZ30" / "DOBZ 30" counts overdue (0: every overdue amount).
int overdueDays(const QString &oznaka);

// The overdue balance of customers (or suppliers) at a date, for a label with its day count.
QString overdueQuery(bool customers, const QString &konto, const QString &strm, const QString &oznaka,
                     vb::Date datumdo);

// The monthly graph's queries: `which` 1 for the period, 2 for the comparison period; the
// dates are the fields' texts. Result mode sums classes 4 and 7 as credit minus debit.
QString graphMonthQuery(int which, bool resultMode, const QString &konto, const QString &strm, const QString &stran,
                        const QString &pm, const QString &od, const QString &do_);
// The balance of every posting before a date (the opening of a running balance).
QString graphOpeningQuery(const QString &konto, const QString &strm, const QString &before);

// The text of a date field read as a date, by the one reader of typed dates; raises error 13
// when it is none.
vb::Date fieldDate(const QString &text);
// The text of a date field in its full form as that reader reads it ("1.3.12" is "01.03.2012"),
// for the queries that write a date as text; a text it does not take comes back as it is.
QString fieldText(const QString &text);

// A text compared as VB does with a single blank: true for anything but "" and " ".
bool aboveBlank(const QString &s);
// A yes/no column's value: Null, Empty and what does not read as a yes/no value are False.
bool flagOf(const vb::Variant &v);

} // namespace indicators
