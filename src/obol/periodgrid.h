#pragma once
// The grids of the period window RukObol. The statement grid: one row per kind in the order of
// the statement rows, one column per cost centre of the list and the total column "SKUPAJ", the
// revenue rows where revenue passes into expense and the expense, profit and added-value rows at
// the end. The comparison grid: one cost centre with the period's amounts, the comparison
// period's amounts walked in step with them and the annual plan prorated to the period, each
// with its index, and the same summary rows per column.
//
// Both read the recordsets and choices given to them and write the grid; the window disables
// its controls, yields and stops through `yieldStop`.
#include "obol/obolsql.h"
#include "obol/statementgrid.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Recordset;
}
namespace grid {
class FlexGrid;
}

namespace obol {

class GridFigures;

struct PeriodStatementInput {
    std::shared_ptr<db::Recordset> rsObol; // statement: ZNESEK, SPO, SKONTO, nalog (SPO, SKONTO order)
    std::shared_ptr<db::Recordset> nalogi; // the cost-centre list (the fill walks a clone)
    std::shared_ptr<db::Recordset> rsVsp;  // kinds, sought by code
    bool stalenOpis = true;                // Check2: code and description columns fixed
    QPixmap sigma;
    int unitTwips = 120;                   // width of "H" in the window's font
    std::function<bool()> yieldStop;       // lets events run once per record; true: stop
    GridFigures *figures = nullptr;        // the figures of cells the fill leaves blank (may be null)
};

// The fills' yield: lets window events run at the first call and then at most once every
// `ms` milliseconds, and tells whether the user asked to stop (core::runState().stopRequested).
// The window stays responsive without paying for an event round per record.
std::function<bool()> eventYield(int ms = 10);

// The statement grid. A closed or missing statement counts as one without records.
FillEnd polniTabPeriod(grid::FlexGrid &g, const PeriodStatementInput &in);

struct PeriodComparisonInput {
    std::shared_ptr<db::Recordset> rsObol, rsObolP, rsVsp, rsPlan;
    QString nalog;           // the current cost centre of the list
    bool hasNalog = false;   // the list stands on a record
    bool primerjava = false; // Check3
    bool plan = false;       // ChKPLAN
    bool stalenOpis = true;  // Check2
    Level level = Level::Enomestno;
    int n = 4;               // Val(nzbir)
    vb::Date od, dd;         // the period the plan is prorated over
    QPixmap sigma;
    int unitTwips = 120;
    std::function<bool()> yieldStop; // once per pass
};

// The share of the annual plan for the period: (days + 1) / 365 in every year.
double planSharePeriod(vb::Date od, vb::Date dd);

// The comparison, plan and index grid of one cost centre. The filters it puts on the statement
// recordsets are taken off again, except when the fill is stopped.
FillEnd polniTabpPeriod(grid::FlexGrid &g, const PeriodComparisonInput &in);

} // namespace obol
