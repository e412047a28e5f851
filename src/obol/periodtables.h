#pragma once
// The period tables Obol_<ddmmyyyy>_<ddmmyyyy> of the own database as the period window's
// statement request replaces them.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vb {
class RecordLock;
}

namespace obol {

// The period a table name stands for: characters 6 to 13 and 15 to 22 as ddmmyyyy; nothing
// when they are not valid dates.
struct TablePeriod {
    vb::Date od, dd;
};
std::optional<TablePeriod> periodOfTableName(const QString &name);

// The table of the requested period and every other table whose name begins with "Obol_" (this
// letter case) and whose period encloses the one in the date fields `datumod` and `datumdo`: the
// build that replaces them drops them inside its own transaction. A name that holds no valid
// dates or a date field without a date ends the list.
QStringList periodTablesToReplace(const QString &table, const QString &datumod, const QString &datumdo);

// Held while this user builds a period table, in a lock file beside the own database that the
// processes of every user see; a second user asking to build the same period is refused while
// it is held, and a holder that ended (killed, its computer gone) holds it no more. Without a
// database file (SQL Server) it is always taken.
class PeriodBuildLock {
public:
    explicit PeriodBuildLock(const QString &table);
    ~PeriodBuildLock();
    PeriodBuildLock(const PeriodBuildLock &) = delete;
    PeriodBuildLock &operator=(const PeriodBuildLock &) = delete;
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<vb::RecordLock> lock_;
    bool acquired_ = true;
};

// "Podatke za obdobje <od> - <do> pravkar kreira drug uporabnik. ..." for the refused build.
QString periodBeingBuiltMessage(vb::Date od, vb::Date dd);

} // namespace obol
