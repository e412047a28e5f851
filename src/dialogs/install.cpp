/*
 * Registers with the shell a handler that fills the shared lookup list from each request and shows
 * it.
 */
#include "dialogs/install.h"

#include "dialogs/gridt.h"
#include "platform/grid/datagrid.h"
#include "shell/tasksgrid.h"

namespace dialogs {

void installDialogHooks()
{
    shell::setCellLookup([](const shell::CellLookupRequest &req) {
        // Comes first: loading resets Ventipke and the type-ahead before the members are set.
        Gridt &g = Gridt::instance();
        g.tgrid = req.tgrid;
        g.tgridcol = req.tgridcol;
        g.Xfield = req.Xfield;
        g.Tabela->ClearFields();
        g.rs = req.rs;
        g.Tabela->setRecordset(g.rs);
        g.setTop(req.Top);
        g.setLeft(req.Left);
        g.maxw = req.maxw;
        g.maxh = req.maxh;
        g.Show();
    });
}

} // namespace dialogs
