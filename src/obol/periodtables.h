#pragma once
// The period tables Obol_<ddmmyyyy>_<ddmmyyyy> of the own database as the period window's
// statement request replaces them.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace obol {

// The period a table name stands for: characters 6 to 13 and 15 to 22 as ddmmyyyy; nothing
// when they are not valid dates.
struct TablePeriod {
    vb::Date od, dd;
};
std::optional<TablePeriod> periodOfTableName(const QString &name);

// Drops the table of the requested period and every other table whose name begins with
// "Obol_" (this letter case) and whose period encloses the one in the date fields `datumod`
// and `datumdo`. A name that holds no valid dates, a date field without a date or a table that
// cannot be dropped ends the dropping; what was dropped stays dropped. Returns the names dropped.
QStringList dropPeriodTables(const QString &table, const QString &datumod, const QString &datumdo);

} // namespace obol
