#pragma once
// For the real-display tests that type into a grid's cell and read a database file afterwards.
#include "xdisplay/realinput.h"

#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "support/demofirm.h"

#include <QString>

#include <gtest/gtest.h>

namespace xdisplay {

// The first value `sql` reads from the database file `file`, on a connection of its own.
inline QString firstValue(const QString &file, const QString &sql)
{
    auto cn = db::Connection::create();
    cn->Open(testsupport::demoJet(file));
    auto rs = cn->ExecuteRecordset(sql);
    const QString v = rs->EOF() ? QString() : core::NzString(rs->Fields(0).Value());
    cn->Close();
    return v;
}

// The grid's column bound to `field`, or -1.
inline int columnOf(grid::DataGrid *g, const char *field)
{
    for (int c = 0; c < g->columnCountOf(); ++c)
        if (g->Columns(c).DataField().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Clicks the cell of `row` in `field` and types `text` into it with real keys, leaving it open.
inline void typeIntoCell(grid::DataGrid *g, int row, const char *field, const QString &text)
{
    const int col = columnOf(g, field);
    ASSERT_GE(col, 0);
    click(g->viewport(), g->visualRect(g->model()->index(row, col)).center());
    ASSERT_TRUE(waitUntil([g, col] { return g->Col() == col; }));
    keys("ctrl+a");
    type(text);
    ASSERT_TRUE(g->EditActive());
}

} // namespace xdisplay
