#pragma once
// The comparison, plan and index grid of one cost centre: the period amount of every kind
// beside the comparison period's amount and the annual plan prorated to the period, each with
// its index, and the revenue, expense, result and added-value rows.
#include "obol/obolsql.h"
#include "obol/statementgrid.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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

// The rows of the plan a comparison reads: those of the cost centre shown, or of the cost centres
// whose codes start with the code of the group shown (empty: every cost centre), and of the
// kinds shown (none given: every kind; an empty list: no row).
struct PlanRows {
    QString centres;
    std::optional<QStringList> kinds;
};

// The plan as the comparisons read it, in the order of its index by kind ("strm"): `rows` of it,
// and for a user limited to some cost centres only the rows of theirs, found through the plan's
// index by cost centre. Refused (db::SumNotHeld, naming the column "Znesek" and the rows
// kind/cost centre) when the amounts of the rows read cannot all be added: the check passes over
// the rows as they are read. Without any limit the whole table, its sums checked whole.
std::shared_ptr<db::Recordset> openPlan(const PlanRows &rows);
std::shared_ptr<db::Recordset> openPlan(const QString &centres = {});
// The same check of the same rows without keeping them: what the comparison of `rows` refuses,
// and nothing else, is refused (the printout of a comparison shown asks it again).
void requirePlanSums(const PlanRows &rows);

// The distinct codes of `kindField` in the rows of `rs` (those whose `centreField` is `centre`,
// when given), in the order of the rows, read without moving the recordset.
QStringList kindsOf(const db::Recordset &rs, const QString &kindField, const QString &centreField = {},
                    const QString &centre = {});

// The share of the annual plan for the period: 1 from 1 January to 31 December, else days/365.
double planShare(const QString &datumod, const QString &datumdo);

// The annual plan of a kind for a cost centre (Analitično) or a group of them.
vb::Currency planznesek(db::Recordset &rsTplan, const QString &tvs, const QString &Tstrm, Level level, int n);

// The next kind of rsSeznamVS ("EOF" after the last); with samoAktivneVS kinds without any
// figure are skipped.
QString nextVSP(const ComparisonInput &in, const QString &oldvs);

FillEnd polniTabp(grid::FlexGrid &g, const ComparisonInput &in);

} // namespace obol
