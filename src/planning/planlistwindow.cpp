#include "planning/planlistwindow.h"

#include "dialogs/frmtisk.h"
#include "planning/planwindow.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"

namespace planning {

PlanListWindow::PlanListWindow(const QString &name, const QString &title, int width, int height, bool skipEmptyText,
                               QWidget *parent)
    : QWidget(parent), title_(title), skipEmptyText_(skipEmptyText)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(name);
    setWindowTitle(title);
    // A fixed window: resizing it moves nothing.
    resize(grid::toPixels(width), grid::toPixels(height));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
}

void PlanListWindow::Citapise()
{
    if (!Adoc1->Recordset() || !hasCurrentRow(*Adoc1->Recordset()))
        return;
    toggleListEditing(Gumbi, Tabela, *rs);
}

void PlanListWindow::Filtrira()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    openListFilter(Tabela, Adoc1, sortField, skipEmptyText_);
}

void PlanListWindow::Najdi()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    openListFind(Tabela, Adoc1);
}

void PlanListWindow::Sortiraj()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    sortListByColumn(Tabela, *rs, sortField);
}

void PlanListWindow::printList()
{
    if (!rs)
        return;
    dialogs::printList(Tabela, rs, title_, true);
}

} // namespace planning
