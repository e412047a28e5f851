/*
 * Runs the lookup list over a grid cell as one shared window. Show widens, places and focuses the
 * list, then attaches to the recordset and writes the current row; later moves come through
 * MoveComplete into the same writeTargets, which reads each field and passes its text to
 * writeCell. Enter and a double click enable tgrid, focus it and send it Ventipke, and the lost
 * focus unloads the list. An unload resets the column numbers, the limits and rs, but keeps tgrid
 * and the field names.
 */
#include "dialogs/gridt.h"

#include "core/keys.h"
#include "core/tols.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTableView>
#include <QThread>

namespace dialogs {

namespace {
Gridt *g_instance = nullptr;
int g_pauseMs = 100;

void pause()
{
    // A pause of zero or less is skipped, so a negative number never becomes a huge unsigned
    // sleep.
    if (g_pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(g_pauseMs));
}
} // namespace

void setLookupPauseForTesting(int ms)
{
    g_pauseMs = ms;
}

Gridt &Gridt::instance()
{
    if (!g_instance) {
        g_instance = new Gridt;
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    g_instance->load();
    return *g_instance;
}

Gridt::Gridt() : PickerWindow(QStringLiteral("Gridt"), 4860, 4035)
{
    setWindowTitle(QStringLiteral("katalog"));
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &ascii) { onKeyPress(ascii); });
    connect(Tabela, &grid::DataGrid::DblClick, this, [this] { onDoubleClick(); });
    connect(Tabela, &grid::DataGrid::GotFocus, this, [this] {
        // The cell of the caller's grid the list was opened from.
        if (tgrid && tgrid->currentIndex().isValid()) {
            // Kept for onDoubleClick, which makes this cell current again.
            tgridRow_ = tgrid->currentIndex().row();
            tgridCol_ = tgrid->currentIndex().column();
        }
    });
    connect(Tabela, &grid::DataGrid::LostFocus, this, [this] {
        if (tgrid)
            tgrid->setEnabled(true);
        if (isLoaded() && isVisible())
            Unload();
    });
}

void Gridt::onLoad()
{
    // Runs when instance() loads the window after an unload, so keys set by a caller last until
    // the next Unload.
    Ventipke = QStringLiteral("{tab}");
}

void Gridt::Show()
{
    // Columns narrower than their text in the current row are widened to it (never narrowed).
    const QFontMetrics fm(font());
    // Must come before pickerInput, which adds up these widths. A text of 900 twips needs 910: a
    // column of 600 grows to 910, one of 1200 stays.
    for (int i = 0; i < Tabela->Columns().Count(); ++i) {
        grid::Column &c = Tabela->Columns(i);
        const int need = grid::toTwips(fm.horizontalAdvance(c.Text())) + 10;
        if (c.Width() < need)
            c.setWidth(need);
    }
    if (maxw == 0 && tgrid)
        maxw = grid::toTwips(tgrid->x() + tgrid->width());
    // Stays 0 when tgridcol lies outside the model; a list that turns left then opens from Left
    // itself.
    int targetWidth = 0;
    if (tgrid && tgridcol >= 0 && tgridcol < tgrid->model()->columnCount())
        targetWidth = grid::toTwips(tgrid->columnWidth(tgridcol));
    const PickerGeometry g = cellLookupGeometry(pickerInput(Left(), Top(), Levo, maxw, maxh), targetWidth);
    // Remembers a turn to the left, so another Show before an Unload keeps to that side.
    Levo = g.levo;
    showAt(g);
    // The caller's grid has lost the focus to the list before anything is written into it.
    Tabela->setFocus();
    attach();
    writeTargets(true);
}

void Gridt::Unload()
{
    Levo = false;
    maxw = 0;
    maxh = 0;
    tgridcol = 0;
    Tgridcol1 = 0;
    Tgridcol2 = 0;
    Tgridcol3 = 0;
    PickerWindow::Unload();
}

void Gridt::writeCell(int col, const QString &text)
{
    if (!tgrid || !tgrid->model())
        return;
    const QModelIndex current = tgrid->currentIndex();
    // The row is the current one of tgrid and col only picks the column: with five columns 0 to 4
    // pass, while -1 and 5 write nothing.
    if (!current.isValid() || col < 0 || col >= tgrid->model()->columnCount())
        return;
    if (auto *dg = qobject_cast<grid::DataGrid *>(tgrid.data())) {
        // On a data grid the cell is changed as typing would change it: the grid's checks run
        // when the keys sent afterwards move on.
        try {
            dg->Columns(col).setText(text);
        } catch (const vb::Error &) {
        }
        return;
    }
    tgrid->model()->setData(tgrid->model()->index(current.row(), col), text, Qt::EditRole);
}

// Each field is read on its own, so a missing one skips its cell and the others are still written.
// With activation a Null code empties the cell.
void Gridt::writeTargets(bool activation)
{
    if (!rs || rs->State() != db::adStateOpen || rs->BOF() || rs->EOF())
        return;
    // ok tells a field that could not be read (the cell is left alone) from one that holds Null.
    auto value = [&](const QString &field, bool &ok) {
        ok = false;
        try {
            const vb::Variant v = rs->Fields(field).Value();
            ok = true;
            return v;
        } catch (const vb::Error &) {
            return vb::Variant();
        }
    };
    auto text = [](const vb::Variant &v) {
        try {
            return core::IsNullOrEmpty(v) ? QString() : vb::CStr(v);
        } catch (const vb::Error &) {
            return QString();
        }
    };
    bool ok = false;
    const vb::Variant code = value(Xfield, ok);
    if (ok) {
        if (activation)
            writeCell(tgridcol, text(code));
        else if (!code.isNull())
            writeCell(tgridcol, text(code)); // after a move a Null code leaves the cell
    }
    // For these three columns 0 means unused, so only tgridcol can address the first column of the
    // grid.
    if (Tgridcol1 > 0) {
        const vb::Variant v = value(Tfield, ok);
        // On opening the text goes in as stored; after a move its outer spaces are cut, so " Bolt
        // " becomes "Bolt".
        if (ok)
            writeCell(Tgridcol1, activation ? text(v) : text(v).trimmed());
    }
    if (Tgridcol2 > 0) {
        const vb::Variant v = value(TField2, ok);
        if (ok)
            writeCell(Tgridcol2, text(v));
    }
    if (Tgridcol3 > 0) {
        const vb::Variant v = value(TField3, ok);
        if (ok)
            writeCell(Tgridcol3, text(v));
    }
}

void Gridt::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    writeTargets(false);
}

void Gridt::onKeyPress(int &ascii)
{
    if (ascii == 13) {
        ui::yieldToUser();
        core::SendKeysSafe(Ventipke);
        if (tgrid) {
            // A disabled widget cannot take the focus, so this has to precede focusControl.
            tgrid->setEnabled(true);
            focusControl(tgrid);
        }
        return;
    }
    if (ascii == 27) {
        Unload();
        return;
    }
    if (ascii < 32) {
        typeAhead_.clear();
        return;
    }
    typeAheadKey(ascii);
}

void Gridt::onDoubleClick()
{
    pause();
    activateWindow();
    ui::yieldToUser();
    pause();
    if (!tgrid)
        return;
    // Moving the focus runs other handlers: the QPointer turns null if the grid is destroyed
    // meanwhile, which is why target is tested again below.
    QPointer<QTableView> target = tgrid;
    const int row = tgridRow_, col = tgridCol_;
    target->setEnabled(true);
    focusControl(target);
    // The model may have shrunk since the list was opened: a remembered row 7 is ignored when only
    // five rows are left.
    if (target && row >= 0 && col >= 0 && row < target->model()->rowCount() && col < target->model()->columnCount())
        target->setCurrentIndex(target->model()->index(row, col));
    // Unload does not touch Ventipke, so the keys are still known if the focus change has already
    // closed the list.
    core::SendKeysSafe(Ventipke);
}

} // namespace dialogs
