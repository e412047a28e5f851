#pragma once
// The searches the sales windows' pickers run on their lists, from the text of the field.
#include "ledger_reports/pickerqueries.h"

namespace sales_reports {

// Articles: "#" searches the bar code, "?" the name, a leading digit the code, any other text
// the name; each from the text on. An empty text clears the search.
ledger_reports::PickerQuery articlePickerQuery(const QString &typed);
// The same, with "!" searching the rest as an article code whatever it begins with.
ledger_reports::PickerQuery issueArticlePickerQuery(const QString &typed);
// Cost centres: a number searches the code from the text on, other text the description.
ledger_reports::PickerQuery costCentrePickerQuery(const QString &typed);

} // namespace sales_reports
