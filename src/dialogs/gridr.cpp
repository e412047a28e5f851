/*
 * Runs the combo box picker as one shared window: the caller fills its public members, then calls
 * Show. Show places the window, starts listening to the recordset and writes the current row;
 * later moves arrive in MoveComplete and take the same path through writeBack. When the grid loses
 * the focus the window unloads, which clears the targets, the limits and rs, so they have to be
 * set again before the next Show.
 */
#include "dialogs/gridr.h"

#include "core/keys.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/convert.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace dialogs {

namespace {
GridR *g_instance = nullptr;
} // namespace

void setControlText(QWidget *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // An editable combo takes any text; a fixed one changes only when one of its items
        // matches.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    } else if (control)
        control->setProperty("text", text);
}

GridR &GridR::instance()
{
    if (!g_instance) {
        g_instance = new GridR;
        // A widget must be gone before the application object is, hence a post routine.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    g_instance->load();
    return *g_instance;
}

GridR::GridR() : PickerWindow(QStringLiteral("GridR"), 5745, 4245)
{
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &ascii) { onKeyPress(ascii); });
    connect(Tabela, &grid::DataGrid::DblClick, this, [this] {
        core::SendKeysSafe(QStringLiteral("{tab}"));
        focusControl(xcombo);
    });
    connect(Tabela, &grid::DataGrid::LostFocus, this, [this] {
        // Keeps a focus loss that arrives when the window is already hidden from unloading it
        // again.
        if (isLoaded() && isVisible())
            Unload();
    });
}

void GridR::Show()
{
    const PickerGeometry g = comboPickerGeometry(pickerInput(Left(), Top(), Levo, maxw, maxh));
    showAt(g);
    attach();
    // The row current at opening made no move that MoveComplete could report, so it is written
    // here.
    writeBack();
    Tabela->setFocus();
}

void GridR::Unload()
{
    Levo = false;
    maxw = 0;
    maxh = 0;
    xcombo = nullptr;
    xtext = nullptr;
    // Comes last: the targets are already null while the base class detaches and hides.
    PickerWindow::Unload();
}

void GridR::writeBack()
{
    if (!rs || rs->State() != db::adStateOpen || rs->BOF() || rs->EOF())
        return;
    // Errors are passed over: a Null or a missing field leaves the control as it was.
    try {
        const vb::Variant code = rs->Fields(Xfield).Value();
        if (!code.isNull() && xcombo)
            setControlText(xcombo, vb::CStr(code));
    } catch (const vb::Error &) {
    }
    if (QString::compare(Tfield, QStringLiteral(" ")) > 0 && xtext) {
        try {
            const vb::Variant text = rs->Fields(Tfield).Value();
            if (!text.isNull())
                setControlText(xtext, vb::CStr(text));
        } catch (const vb::Error &) {
        }
    }
}

void GridR::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    writeBack();
}

void GridR::onKeyPress(int &ascii)
{
    if (ascii == 13) {
        ui::yieldToUser();
        core::SendKeysSafe(QStringLiteral("{tab}"));
        focusControl(xcombo);
        return;
    }
    if (ascii == 27) {
        Unload();
        return;
    }
    // Enter and Esc are dealt with above; Backspace (8), for one, drops the whole prefix, not just
    // its last letter.
    if (ascii < 32) {
        typeAhead_.clear();
        return;
    }
    typeAheadKey(ascii);
}

} // namespace dialogs
