#pragma once
// The checks of the analytic plan's line grids: what a typed cell value is refused with, what a
// found code copies into the line, how a typed date is converted, how the code lookups filter
// their lists, and how typed characters are changed. The window applies the results.
#include "planning/analytic.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace planning {

// The outcome of the check of one cell before it is taken into the line.
struct CellCheck {
    bool cancel = false;
    QString message;       // shown titled "Napaka" with OK, when not empty
    int icon = 0;          // 0 or ui::vbInformation
    // The date column: the converted date the cell takes in place of the typed text.
    std::optional<vb::Variant> date;
    // Line fields to set from the found code's row (texts; a Null gives the empty text).
    std::vector<std::pair<QString, QString>> copies;
};

// The check of column `col` of a grid of `kind` for the typed value `value`. `dateText` is the
// text of the row's date cell (the typed text when the date itself is checked). The keyed list
// of the kind is positioned on a found code.
CellCheck checkLineCell(const LineKind &kind, int col, const vb::Variant &value, const QString &dateText,
                        const AnalyticLookups &lookups);

// The filter and sort a code lookup sets on its list for the cell's text ("#" searches by
// code, "?" by description, a leading digit by code, else by description); an empty or blank
// text gives neither. Quotes in the text are doubled.
struct LookupFilter {
    QString filter, sort;
};
LookupFilter codeLookupFilter(const LineKind &kind, const QString &cellText);

// A character typed into column `col` of a grid of `kind` as the grid takes it: upper-cased,
// "." turned into ",", or 0 (dropped) when a modified cell is already as long as its field.
// definedSize < 0: the field's size is unknown (no length rule).
int filterTypedCharacter(const LineKind &kind, int col, int ascii, bool cellModified, int textLength,
                         long definedSize);

} // namespace planning
