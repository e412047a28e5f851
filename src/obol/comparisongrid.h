#pragma once
// The comparison, plan and index grid of one cost centre: the period amount of every kind
// beside the comparison period's amount and the annual plan prorated to the period, each with
// its index, and the revenue, expense, result and added-value rows.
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

struct ComparisonInput {
    std::shared_ptr<db::Recordset> rsObol, rsObolP, rsVsp, rsSeznamVS, rsPlan;
    QString nalog;          // the current cost centre of the list (empty: none)
    bool hasNalog = false;  // the list stands on a record
    bool primerjava = false; // Check3
    bool plan = false;       // ChKPLAN
    bool stalenOpis = true;  // Check2
    bool samoAktivneVS = true; // ChkAVS
    bool komunala = false;
    Level level = Level::Enomestno;
    int n = 4;               // Val(nzbir)
    QString datumod, datumdo;
    QPixmap sigma;
    int unitTwips = 120;
    std::function<bool()> yieldStop;
};

// The plan table as the fill opens it: "Plan" on cnZev, its index "strm". Given `centres` (the
// cost centre shown, or the start of the codes of the group shown) only the rows of those cost
// centres; for a user limited to some cost centres only the rows of theirs; both in the index's
// order. Refused (db::SumNotHeld) when its amounts cannot all be added.
std::shared_ptr<db::Recordset> openPlan(const QString &centres = {});
// Throws db::SumNotHeld, naming the column "Znesek" and the rows (kind/cost centre), when the
// plan's amounts cannot all be added.
void requirePlanSums();

// The share of the annual plan for the period: 1 from 1 January to 31 December, else days/365.
double planShare(const QString &datumod, const QString &datumdo);

// The annual plan of a kind for a cost centre (Analitično) or a group of them.
vb::Currency planznesek(db::Recordset &rsTplan, const QString &tvs, const QString &Tstrm, Level level, int n);

// The next kind of rsSeznamVS ("EOF" after the last); with samoAktivneVS kinds without any
// figure are skipped.
QString nextVSP(const ComparisonInput &in, const QString &oldvs);

FillEnd polniTabp(grid::FlexGrid &g, const ComparisonInput &in);

} // namespace obol
