#include "core/gonerow.h"

#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace core {

namespace {

const char *const kGoneRowPending = "zevGoneRowPending";

// Reads the grid's rows again, not inside a handler's yield to the user: the handler (a write
// after a cell, a move to the next row) is still working through the rows it had.
void rereadGoneRowGrid(QPointer<grid::DataGrid> g)
{
    if (!g)
        return;
    if (ui::detail::yieldDepth > 0) {
        QTimer::singleShot(0, g, [g] { rereadGoneRowGrid(g); });
        return;
    }
    g->setProperty(kGoneRowPending, false);
    const auto rs = g->Recordset();
    if (!rs || rs->State() != db::adStateOpen)
        return;
    // Nothing typed into the row is kept: there is no row left to write it to.
    g->setDataChanged(false);
    try {
        const long at = rs->EOF() || rs->BOF() ? 0 : rs->AbsolutePosition();
        rs->Requery();
        if (at > 0 && rs->RecordCount() > 0)
            rs->setAbsolutePosition(std::min<long>(at, rs->RecordCount()));
        g->Refresh();
    } catch (const vb::Error &) {
        // Rows that cannot be read again stay as they were shown.
    }
}

} // namespace

bool isGoneRowError(long number) { return number == db::dberr::RowNotFound; }

void tellGoneRow(grid::DataGrid &grid, const QString &title, bool deleting)
{
    const auto rs = grid.Recordset();
    if (!rs || rs->State() != db::adStateOpen || grid.property(kGoneRowPending).toBool())
        return;
    QString row;
    try {
        if (!rs->EOF() && !rs->BOF() && grid.columnCountOf() > 0) {
            const vb::Variant v = rs->Fields(grid.Columns(0).DataField()).OriginalValue();
            row = grid.Columns(0).Caption().trimmed() + QLatin1Char(' ') + v.toString().trimmed();
        }
    } catch (const vb::Error &) {
    }
    const QString which = row.trimmed().isEmpty() ? QStringLiteral("Vrstice") : QStringLiteral("Vrstice »%1«").arg(row);
    ui::prompter().msgBox(which +
                              QStringLiteral(" ni več v tabeli: medtem jo je izbrisal ali ji spremenil šifro drug "
                                             "uporabnik ali drugo okno. ") +
                              (deleting ? QStringLiteral("Brisanje ni potrebno.") : QStringLiteral("Sprememba ni shranjena.")) +
                              QStringLiteral(" Vrstice so prebrane znova."),
                          ui::vbOKOnly | ui::vbExclamation, title);
    rereadGridLater(grid);
}

void rereadGridLater(grid::DataGrid &grid)
{
    grid.setProperty(kGoneRowPending, true);
    QPointer<grid::DataGrid> g(&grid);
    QTimer::singleShot(0, g, [g] { rereadGoneRowGrid(g); });
}

} // namespace core
