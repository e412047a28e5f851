#pragma once
// How a picker list is prepared from the text of its code field: the filter and the order the
// list gets before the picker opens, or the row it moves to.
#include <QString>

#include <memory>

namespace db {
class Recordset;
}

namespace ledger_reports {

struct PickerQuery {
    QString filter; // empty: no filter
    QString sort;   // empty: no order
};

// The partner search: "#" searches by code, "?" is dropped, "group name" narrows to the
// partner groups containing the group text, a leading digit searches by code, more than three
// characters search names containing the text, fewer names from the text on.
PickerQuery partnerSearch(const QString &fieldText);

// The cost centres: a number searches codes containing it, other text descriptions from it on.
PickerQuery costCentreSearch(const QString &fieldText);

// Lists positioned rather than filtered (accounts, currencies): sorted by `column`, on the first
// row at or after the trimmed text, or on the first row when none is.
void positionList(db::Recordset &list, const QString &column, const QString &fieldText);

// Applies a query to a list (clearing a filter left by an earlier opening).
void applyQuery(db::Recordset &list, const PickerQuery &q);

} // namespace ledger_reports
