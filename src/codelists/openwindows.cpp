/*
 * Finds the recordsets behind the grids and data controls of the other visible windows and queries
 * again those whose source names a changed table. tablesWrittenFor() gives the tables,
 * sourceReads() tests a source against them, and rereadOpenWindows() does the work and reports the
 * windows it had to leave.
 */
#include "codelists/openwindows.h"

#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

namespace codelists {

QStringList tablesWrittenFor(const CatalogueList &list)
{
    QStringList out{list.table};
    for (const CatalogueColumn &c : list.columns)
        if (!out.contains(c.table, Qt::CaseInsensitive))
            out << c.table;
    return out;
}

bool sourceReads(const QString &source, const QStringList &tables)
{
    // Whole identifiers are compared, so KONTI is not found inside a longer word; a column or
    // alias with a table's name does match.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(source); it.hasNext();) {
        const QString name = it.next().captured();
        for (const QString &t : tables)
            if (catalogueTableMatches(t, name))
                return true;
    }
    return false;
}

QStringList rereadOpenWindows(const QWidget *changer, const QStringList &tables)
{
    QStringList left;
    QSet<const db::Recordset *> done;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == changer || !top->isVisible())
            continue;
        std::vector<std::shared_ptr<db::Recordset>> held;
        for (grid::DataGrid *g : top->findChildren<grid::DataGrid *>())
            held.push_back(g->Recordset());
        for (grid::DataControl *c : top->findChildren<grid::DataControl *>())
            held.push_back(c->Recordset());
        for (const auto &rs : held) {
            if (!rs || done.contains(rs.get()) || rs->State() != db::adStateOpen || !sourceReads(rs->Source(), tables))
                continue;
            // Marked before the edit test, so a recordset shared by several grids or windows is
            // handled, or reported, once.
            done.insert(rs.get());
            if (rs->EditMode() != db::adEditNone) {
                if (!left.contains(top->windowTitle()))
                    left << top->windowTitle();
                continue;
            }
            try {
                // Positions count from 1, and 0 means no current row. If row 7 was current and
                // only 5 rows come back, the old place is not restored.
                const long at = rs->EOF() || rs->BOF() ? 0 : rs->AbsolutePosition();
                rs->Requery();
                if (at > 0 && at <= rs->RecordCount())
                    rs->setAbsolutePosition(at);
            } catch (const vb::Error &) {
                // A recordset that cannot be read again keeps what it shows.
            }
        }
    }
    return left;
}

} // namespace codelists
