#pragma once
// What every report request window shares apart from its widgets: the request it hands to the
// report printer, the report dates, the texts put into SQL fragments and the "filled" test.
#include "core/ledgersums.h"
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace ledger_reports {

// A report request: the report name, the parameter array (element 0 the header) and the
// printer's flags. `pageEachGroup` is set only by windows that have the check box for it.
struct Request {
    QString name;
    std::vector<vb::Variant> params;
    bool withoutItems = false;
    std::optional<bool> pageEachGroup;
    std::shared_ptr<db::Recordset> rs0;
    // The report dates this request sets (reportDateFrom, reportDateTo).
    std::optional<vb::Date> dateFrom;
    std::optional<vb::Date> dateTo;
    // The dates from or up to which the report reads ledger figures (the zero date: none).
    std::vector<vb::Date> ledgerDates;
    // The dates that bound the invoices by their first posting (the zero date: none). An invoice
    // of an earlier year still open is carried into the working year's ledger by the opening
    // entry, under the first day of that year.
    std::vector<vb::Date> invoiceDates;
    // Words why the request may not be printed (nothing is handed over then); "" when it may.
    QString refusal;
    // The elements that select the refused figures, when the family also holds definitions that
    // read none of them: the request is handed over and the report printer refuses only a
    // definition that reads one of these (the stock lists, not the price list beside them).
    std::vector<int> figureElements;
    // The report sums the ledger's postings: their amounts must all be summable first
    // (core::requireLedgerSums), with `sumsForeign` those in foreign currency too.
    bool sumsLedger = false;
    bool sumsForeign = false;
    // The amounts of the stock and sales file, and of the own database, the report sums: each
    // must be summable first.
    std::vector<core::SummedAmount> stockSums;
    std::vector<core::SummedAmount> ownSums;
};

// Figures that belong to no cost centre (stock, open items, partners' balances): for a user
// limited to some cost centres who has typed none of theirs, the request is refused in words,
// since summed over the rows of their cost centres alone the figures would look whole.
void refuseUnassignedFigures(Request &request, const QString &typedCentre);

// The words for a request whose ledger figures lie in the years the firm keeps in a ledger
// archive of its own: a ledger date before the working year, which the ledger printouts, reading
// the working year's ledger, would show as nothing, or an invoice date before it, which no
// invoice of that ledger bears (the open ones of earlier years are carried in under the first day
// of the working year); a ledger or invoice date after the working year, in a month no ledger file
// holds (core::LedgerFilesOfPeriod), is refused naming the months; empty when every date can be
// read there.
QString archivedDatesError(const Request &request);

// The dates the last "V redu" read from its from- and to-date fields.
struct ReportDates {
    vb::Date from;
    vb::Date to;
};
ReportDates &reportDates();

// The text with every single quote doubled, for a value put between single quotes in SQL, a
// filter or a find criterion.
QString sqlText(const QString &s);

// Whether a field counts as entered: its text sorts after a single blank by character codes.
bool filled(const QString &s);

// The cost-centre terms of a report's SQL on `column`: " and <column> like '<typed>%' " when a
// cost centre is typed, and always the user's cost centres (core::costCentreRestriction), so
// that a blank field means the user's cost centres, never the whole company.
QString costCentreTerms(const QString &column, const QString &typed);

// The date as the regional short date ("1.3.2012"), the form dates take inside fragments.
QString shortDate(vb::Date d);

// The date value of a field's text when it is entered and is a date, else the zero date.
vb::Date fieldDate(const QString &text);
inline bool isZeroDate(vb::Date d) { return d.serial == 0; }

// The line break of the header: CR LF when the header so far sorts after a single blank.
void headerBreak(QString &header);

// The element 3 of a minimum amount: the text as a currency amount, passed as a Double with its
// fraction.
double minimumAmount(const QString &text);

// The refusal signal of a date field (a beep). Tests install a spy; nullptr gives the bell back.
void setBeepHandler(std::function<void()> handler);
void beep();

// Hands a request to the report printer (report::frmOTISK::handOver): the report name, the
// parameters and the flags, the recordset Rs0, and the report dates; shows the printer with its
// FAX button hidden. False, with nothing handed over, while another report waits in the printer,
// or when the stored amounts the report sums cannot all be added (told in the plain box by the
// column and the rows).
bool handOver(const Request &request);

} // namespace ledger_reports
