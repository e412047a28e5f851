/*
 * Handles the plan list around a project: filtering it, finding the plan, building the picker's
 * query and checking before a save. The filter on the recordset is the state these functions
 * share, so a search has to look past it before it reports that a project has no plan.
 */
#include "planning/planheader.h"

#include "core/userlevel.h"
#include "core/tols.h"

#include "planning/plan.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/boundfield.h"
#include "platform/ui/prompter.h"

#include <QWidget>

namespace planning {

QString planListFilter(int option)
{
    switch (option) {
    case ActivePlans:
        return QStringLiteral("aktiven = #true# ");
    case InactivePlans:
        return QStringLiteral("aktiven = #false# ");
    default:
        return {};
    }
}

void applyLoadOrder(db::Recordset &rs, const QString &sortField)
{
    // An empty list is left as it is, without the filter or the sort.
    if (rs.RecordCount() <= 0)
        return;
    rs.setFilter(planListFilter(ActivePlans));
    rs.setSort(sortField);
    rs.Requery();
}

void applyPlanListOption(db::Recordset &rs, int option)
{
    rs.setFilter(planListFilter(option));
    rs.Requery();
}

QString recordCounter(const db::Recordset &rs)
{
    // ADO reports a position before the first row, after the last or unknown as a negative number,
    // so rows count from 1.
    const long pos = rs.AbsolutePosition();
    if (pos < 1)
        return {};
    return QString::number(pos) + QLatin1Char('/') + QString::number(rs.RecordCount());
}

QString sqlText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

ProjectPickerQuery projectPickerQuery(const QString &boxText)
{
    // Open projects the user may see.
    const QString base =
        QStringLiteral("SELECT  nalog,opis,status from nalogi where status<>'Z' and status<>'N' ") + core::nalogiCondition();
    // Typing "12" restricts the query to codes containing 12 and leaves the start code empty;
    // typing "7" lists all the open codes and hands "7" on as the code to start from.
    if (boxText.trimmed().size() > 1)
        return {base + QStringLiteral("and nalog like '%") + db::likeText(boxText) + QStringLiteral("%' "), QString()};
    return {base, boxText.trimmed()};
}

QString pickerStartCriterion(const QString &search)
{
    return QStringLiteral("nalog >='") + sqlText(search) + QStringLiteral("' ");
}

namespace {

bool findInView(db::Recordset &rs, const QString &projekt)
{
    if (rs.RecordCount() <= 0)
        return false;
    // The plan shown is the one asked for: the list need not move (and may not, while its
    // change is pending).
    if (!rs.EOF() && !rs.BOF()
        && core::NzString(rs.Fields(QStringLiteral("projekt")).Value()).compare(projekt, Qt::CaseInsensitive) == 0)
        return true;
    // Find searches forward from the current row, so the search has to begin at the first one; a
    // miss leaves the list at EOF.
    rs.MoveFirst();
    rs.Find(QStringLiteral("projekt='") + sqlText(projekt) + QStringLiteral("' "));
    return !rs.EOF();
}

} // namespace

PlanLocation locatePlan(db::Recordset &rs, const QString &projekt)
{
    if (findInView(rs, projekt))
        return PlanLocation::Shown;
    const vb::Variant filter = rs.Filter();
    // Filter holds a string only when a criterion is set; without one the search above has already
    // covered the list.
    if (filter.isString() && !filter.stringValue().isEmpty()) {
        // The filter hides plans: a project has at most one, so look in the whole list before
        // a new plan is offered.
        auto all = rs.Clone();
        // The search runs on a clone, so the list keeps its filter when the plan is not there
        // either. A bookmark is valid across clones; the list's filter is cleared before the
        // bookmark is set, because the filter would hide the row it points to.
        all->setFilter(QString());
        if (findInView(*all, projekt)) {
            const vb::Variant mark = all->Bookmark();
            rs.setFilter(QString());
            rs.setBookmark(mark);
            return PlanLocation::ShownAfterClearingTheFilter;
        }
    }
    return PlanLocation::NotFound;
}

bool kontrola(const QString &projectBoxText, grid::BoundFields &fields, QWidget *projectBox)
{
    // The result of Update() is passed on, so a caller must not go on as if saved when it is
    // false.
    if (hasProject(projectBoxText))
        return fields.Update(); // a refused box keeps the plan unsaved
    ui::prompter().msgBox(QStringLiteral("Vnesi projekt!"), ui::vbOKOnly, QStringLiteral("NAPAKA PRI DODAJANJU ZAPISA"));
    if (projectBox)
        projectBox->setFocus();
    return false;
}

QString pendingChangeText()
{
    return QStringLiteral("Trenuten zapis še ni shranjen! ") + QLatin1Char('\r')
         + QStringLiteral("Izberi najprej gumb SHRANI ali OPUSTI");
}

void warnPendingChange()
{
    ui::prompter().msgBox(pendingChangeText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Opozorilo!"));
}

} // namespace planning
