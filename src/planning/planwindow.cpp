/*
 * Carries out the steps of a plan window as free functions on the toolbar, grid, recordset and
 * bound boxes that the caller passes in. The find, filter and picker functions fill shared dialog
 * instances and dialogs::targets() before they show the dialog. Edits are tracked by
 * grid::BoundFields and by the recordset's pending row: savePlanHeader writes them, cancelPlanEdit
 * and dropUnsavedEdit discard them, and confirmPlanDelete refuses to go on over them. A delete
 * runs in three calls, confirmPlanDelete, deletePlanRow and showListAfterDelete, each resting on
 * the success of the one before.
 */
#include "planning/planwindow.h"

#include "codelists/codelistwindow.h"
#include "codelists/dropdowncombo.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/frmtisk.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/gridr.h"
#include "dialogs/targets.h"
#include "planning/planheader.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace planning {

namespace form {

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, bool bold)
{
    auto *l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    grid::place(l, left, top, width, 255);
    return l;
}

} // namespace form

bool hasCurrentRow(const db::Recordset &rs)
{
    try {
        // ADO raises an error for EOF and BOF on a closed recordset, so the state is tested first.
        // An empty list has both set and counts as having no row, as does a recordset that fails
        // to answer.
        return rs.State() != db::adStateClosed && !rs.EOF() && !rs.BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

void fillPlanImages(grid::ImageList &images, QStyle *style, bool withReload)
{
    // The order is fixed, because setUpPlanToolbar and toggleListEditing name the pictures by
    // number: one inserted in the middle would shift the pictures of the buttons after it. The
    // reload picture goes last, so the other numbers are the same with and without it.
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,       QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,      QStyle::SP_DialogResetButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DialogNoButton, QStyle::SP_DialogYesButton,
        QStyle::SP_DirIcon,                QStyle::SP_DriveHDIcon,    QStyle::SP_FileDialogInfoView};
    for (auto p : pics)
        images.add(style->standardIcon(p));
    if (withReload)
        images.add(style->standardIcon(QStyle::SP_BrowserReload));
}

void setUpPlanToolbar(grid::Toolbar *bar, grid::DataGrid *listGrid, const QString &title, const PlanToolbarCommands &run)
{
    // The export commands dereference this pointer at a click, so the grid has to live as long as
    // the toolbar can be clicked. The assertion works in debug builds only.
    Q_ASSERT(listGrid);
    bar->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    bar->addButton(QStringLiteral("Novi"), QStringLiteral("Novi "), 2);
    bar->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    bar->addSeparatorButton();
    bar->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    bar->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    bar->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    bar->addSeparatorButton();
    bar->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    bar->addSeparatorButton();
    bar->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 10);
    bar->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 11);
    bar->addButton(QStringLiteral("Izpis"), QStringLiteral("Izpis podatkov"), 12);
    bar->addSeparatorButton();
    bar->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), 9);
    // The first text given to addButton is the key used here and by buttonByDescription in
    // toggleListEditing. A renamed key has to change in all these places, or the button loses its
    // command or its picture change.
    bar->onDescription(QStringLiteral("Tiskanje"), run.print);
    bar->onDescription(QStringLiteral("Novi"), run.add);
    bar->onDescription(QStringLiteral("Iskanje"), run.find);
    bar->onDescription(QStringLiteral("Sortiranje"), run.sort);
    bar->onDescription(QStringLiteral("Filtriranje"), run.filter);
    bar->onDescription(QStringLiteral("Brisanje"), run.remove);
    // `run` is a reference to the caller's struct, a local in PlanListWindow::buildList that is
    // gone by the time of a click. The lambdas therefore capture a copy of `list`; when it returns
    // null, the click does nothing.
    auto list = run.list;
    bar->onDescription(QStringLiteral("Word"), [list, listGrid, title] {
        if (auto rs = list())
            core::ExportToWord(rs, title, core::exportColumnsOf(*listGrid), core::cellTextOf(*listGrid), core::ListCentres::UsersOnly);
    });
    bar->onDescription(QStringLiteral("Excel"), [list, listGrid, title] {
        if (auto rs = list())
            core::ExportToExcel(rs, title, core::exportColumnsOf(*listGrid), core::ListCentres::UsersOnly);
    });
    bar->onDescription(QStringLiteral("Izpis"), run.report);
    bar->onDescription(QStringLiteral("Citapise"), run.readWrite);
}

void holdRowWhileChanged(grid::DataGrid *listGrid)
{
    QObject::connect(listGrid, &grid::DataGrid::BeforeUpdate, listGrid, [listGrid](int &cancel) {
        // A click that brought the focus into the list was answered by the warning about the
        // change, and the focus went elsewhere: the click's move is refused with it.
        const QWidget *f = QApplication::focusWidget();
        const bool inList = f && (f == listGrid || listGrid->isAncestorOf(f));
        // A read-only list refuses the update wherever the focus is. An editable list refuses it
        // while the focus is in a box outside the grid, and lets it through when the focus is in
        // the grid or in a cell editor inside it.
        if (!listGrid->AllowUpdate() || !inList)
            cancel = 1;
    });
}

void printPlanGrid(grid::DataGrid *grid, const std::shared_ptr<db::Recordset> &rs, const QString &title)
{
    dialogs::frmTISK *w = dialogs::printList(grid, rs, title, true);
    const QString limited = core::userCentresCaption();
    // The cost centres' caption goes on a line of its own under the title already set. An empty
    // caption leaves the title as it is.
    if (w && !limited.isEmpty())
        w->setNaslov(w->naslov() + QStringLiteral("\r\n") + limited);
}

void addPlanListColumns(grid::DataGrid *listGrid, const int (&widths)[6])
{
    // The rows pair by position with `widths`, so a new or moved column also changes the array
    // size in the signatures, the widths of each caller and the column index used below the loop.
    const struct {
        const char *caption, *field, *format;
    } cols[] = {{"Projekt", "projekt", ""},
                {"Naziv", "naziv", ""},
                {"Akt.", "aktiven", ""},
                {"Rok", "rok", "d.M.yy"},
                {"Pogodbena vrednost", "vrednostpog", "###,##0.00"},
                {"Odgovorni vodja", "vodja", ""}};
    int c = 0;
    for (const auto &col : cols) {
        auto &k = listGrid->Columns().Add(c);
        k.setCaption(QString::fromUtf8(col.caption));
        k.setDataField(QString::fromLatin1(col.field));
        k.setWidth(widths[c]);
        if (*col.format)
            k.setNumberFormat(QString::fromLatin1(col.format));
        // The first character of the format picks the numeric column: "###,##0.00" is aligned to
        // the right, while "d.M.yy" and an empty format keep the default alignment.
        if (col.format[0] == '#')
            k.setAlignment(grid::dbgRight);
        ++c;
    }
    // Index 2 is the "aktiven" column of the table above, which shows D or N in place of a
    // boolean.
    listGrid->Columns(2).setBooleanTexts(QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("N"));
    listGrid->setAllowAddNew(false);
    listGrid->setAllowUpdate(false);
    listGrid->setAllowDelete(false);
}

void rebindList(grid::DataGrid *listGrid)
{
    listGrid->ReBind();
    listGrid->Refresh();
}

void toggleListEditing(grid::Toolbar *bar, grid::DataGrid *listGrid, db::Recordset &rs)
{
    auto *b = bar->buttonByDescription(QStringLiteral("Citapise"));
    // The grid's own AllowUpdate is the mode; no separate flag is kept. holdRowWhileChanged reads
    // the same property, so this switch also decides whether a change made in the list may be
    // written.
    if (listGrid->AllowUpdate()) {
        if (b)
            b->setImage(8);
        listGrid->setAllowAddNew(false);
        listGrid->setAllowUpdate(false);
        rs.MoveFirst();
    } else {
        if (b)
            b->setImage(9);
        listGrid->setAllowDelete(true);
        listGrid->setAllowUpdate(true);
        listGrid->setAllowAddNew(true);
    }
    rebindList(listGrid);
}

void openListFind(grid::DataGrid *listGrid, grid::DataControl *source)
{
    // The targets are shared by the whole program, so they are set again at each opening; the last
    // list to open the dialog replaces the earlier one.
    dialogs::targets().findGrid = listGrid;
    dialogs::targets().findRecordset = source->Recordset();
    auto &d = dialogs::ADOFind::instance();
    d.IsciText->setCurrentText(QStringLiteral(" "));
    d.Show();
}

void sortListByColumn(grid::DataGrid *listGrid, db::Recordset &rs, QString &sortField)
{
    try {
        sortField = listGrid->Columns(listGrid->Col()).DataField();
        // A bare field name sorts ascending, as in ADO. The column index comes from Col(), so the
        // caller first makes sure that a column is current.
        rs.setSort(sortField);
        rebindList(listGrid);
    } catch (const vb::Error &) {
    }
}

void openListFilter(grid::DataGrid *listGrid, grid::DataControl *source, const QString &sortField, bool skipEmptyText)
{
    const int col = listGrid->Col();
    auto &f = dialogs::ADORfilt::instance();
    for (int i = 0; i < listGrid->columnCountOf(); ++i)
        f.ImePolja->addItem(listGrid->Columns(i).DataField());
    vb::Variant v;
    // A cell whose value cannot be read does not stop the filter: v stays as it was made and the
    // dialog still opens.
    try {
        v = listGrid->Columns(col).Value();
    } catch (const vb::Error &) {
    }
    // Null and Empty start nothing. For an empty string the flag decides: with skipEmptyText the
    // dialog gets no starting field or value, without it the column's field is chosen and the
    // empty text is set as the value.
    if (!v.isNull() && !v.isEmpty() && !(skipEmptyText && v.toString().isEmpty())) {
        f.ImePolja->setCurrentText(listGrid->Columns(col).DataField());
        f.Isci->setCurrentText(skipEmptyText ? v.toString() : core::NzString(v));
    }
    dialogs::targets().filterDataControl = source;
    dialogs::targets().filterGrid = listGrid;
    f.Label1->setText(QStringLiteral("WHERE "));
    f.ast = 11;
    f.SortFilter->setText(sortField);
    f.Show();
}

void openProjectPicker(QWidget *window, codelists::DropDownCombo *box, const std::shared_ptr<db::Recordset> &rsNalogi,
                       const QString &title)
{
    const ProjectPickerQuery q = projectPickerQuery(box->currentText());
    try {
        // The recordset is used again for each opening. ADO lets the cursor location change only
        // while the recordset is closed, and Sort needs a client-side cursor, hence this order:
        // close, set the location, open, sort.
        rsNalogi->Close();
        rsNalogi->setCursorLocation(db::adUseClient);
        rsNalogi->Open(q.sql, core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        rsNalogi->setSort(QStringLiteral("nalog"));
        if (rsNalogi->RecordCount() > 0) {
            // Find searches onward from the current row, so it has to start at the first. Without
            // a match it ends at EOF, and the list goes back to the first row so that the picker
            // opens on a row.
            rsNalogi->MoveFirst();
            rsNalogi->Find(pickerStartCriterion(q.search));
            if (rsNalogi->EOF())
                rsNalogi->MoveFirst();
        }
    } catch (const vb::Error &e) {
        ui::showErrorBox(title, e);
        return;
    }
    // The picker is one shared instance. The fields not needed here, xtext and Tfield, are cleared
    // too, so that nothing set by an earlier use remains.
    auto &p = dialogs::GridR::instance();
    p.rs = rsNalogi;
    p.xcombo = box;
    p.Xfield = QStringLiteral("nalog");
    p.xtext = nullptr;
    p.Tfield.clear();
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(rsNalogi);
    const QPoint form = grid::toTwips(window->frameGeometry().topLeft());
    const QPoint at = grid::toTwips(box->pos());
    // All in twips. With the window's top at 1000 and a box at 480 that is 315 high, the picker's
    // top is 480 + 1000 + 315 + 350 = 2145. box->pos() is relative to the box's parent, so the sum
    // fits a box placed directly in the window.
    p.setTop(at.y() + form.y() + grid::toTwips(box->height()) + 350);
    p.setLeft(at.x() + form.x() + 50);
    // The lower edge of the window's frame: a top of 1000 and a height of 9000 give 10000.
    p.maxh = grid::toTwips(window->frameGeometry().height()) + form.y();
    p.Levo = false;
    p.Show();
}

void validateProjectBox(codelists::DropDownCombo *box, const std::function<bool()> &check, bool *refused)
{
    // The handler keeps the `refused` pointer and writes to it at each validation, so the flag
    // must live as long as the handler is set.
    box->onValidate = [check, refused] {
        // Buttons that do not cause validation leave the box unchecked.
        const QWidget *to = QApplication::focusWidget();
        // Only a control whose CausesValidation property is present and false skips the check. A
        // control without the property, or no focused control at all, has the box checked. A
        // skipped check also clears `refused`, as nothing held the focus.
        if (to && to->property("CausesValidation").isValid() && !to->property("CausesValidation").toBool()) {
            if (refused)
                *refused = false;
            return true;
        }
        const bool passed = check();
        if (refused)
            *refused = !passed;
        return passed;
    };
}

bool enterAsTab(int &ascii)
{
    if (ascii != 13)
        return false;
    // A zero code drops the key, as in a VB KeyPress handler, so the box does not handle Enter
    // itself besides the Tab sent next.
    ascii = 0;
    core::SendKeysSafe(QStringLiteral("{tab}"));
    return true;
}

void amountBoxKey(int &ascii)
{
    // 57 is the code of '9'. So 'e' (101) is dropped, '7' (55) and '-' (45) stay, '.' (46) becomes
    // ',' (44), and Enter (13) is turned into a Tab by enterAsTab. Control keys such as Backspace
    // (8) also pass.
    if (ascii > 57)
        ascii = 0;
    else if (!enterAsTab(ascii) && ascii == '.')
        ascii = ',';
}

void selectWhenFocused(QLineEdit *box)
{
    QPointer<QLineEdit> b(box);
    // A zero delay runs the lambda once control is back in the event loop, after the current click
    // or focus event. By then the focus may have moved on, so it is tested again. The selection
    // covers at most the first 20 characters.
    QTimer::singleShot(0, box, [b] {
        if (b && b->hasFocus())
            b->setSelection(0, 20);
    });
}

void showProjectInCodeList(const QString &project)
{
    QWidget *w = shell::WindowRegistry::instance().show(QStringLiteral("sifNAL"));
    // The cast gives null both when no window came back and when it is of another class, so one
    // test covers the two.
    auto *list = qobject_cast<codelists::CodeListWindow *>(w);
    if (!list || !list->Adoc1 || !list->Adoc1->Recordset())
        return;
    try {
        auto r = list->Adoc1->Recordset();
        // Find needs a current row to start from; a list at EOF, an empty one included, is left as
        // it stands.
        if (r->EOF())
            return;
        r->Find(QStringLiteral("nalog='") + sqlText(project) + QStringLiteral("' "));
        if (r->EOF())
            r->MoveLast();
    } catch (const vb::Error &) {
    }
}

void cancelPendingRow(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &rebindFields)
{
    try {
        // With no row pending, nothing is cancelled and rebindFields is not called. Otherwise the
        // row is restored first, so that the grid and the boxes then read the stored values.
        if (grid::BoundFields::rowPending(rs)) {
            rs.CancelBatch();
            listGrid->Refresh();
            rebindFields();
        }
    } catch (const vb::Error &) {
    }
}

void cancelPlanEdit(grid::BoundFields &fields, QPushButton *cancelButton, db::Recordset &rs, grid::DataGrid *listGrid,
                    const std::function<void()> &rebindFields)
{
    // The marks go first: a window that holds its plan refuses list moves while a box is marked as
    // changed, and the steps below may move the list.
    fields.clearChanged();
    cancelButton->setFocus();
    cancelPendingRow(rs, listGrid, rebindFields);
    // A refused text was never written: the boxes show the stored row again.
    fields.refresh();
    try {
        if (rs.RecordCount() == 0) {
            rs.Requery();
            rebindList(listGrid);
        }
    } catch (const vb::Error &) {
    }
    // Last, because entering the list runs the window's guard, which warns and sends the focus
    // back to the cancel button while a row is still pending.
    listGrid->setFocus();
}

void savePlanHeader(db::Recordset &rs, const std::function<bool()> &check, grid::DataGrid *listGrid, const QString &title)
{
    try {
        // The check writes the boxes into the plan's row. Another user's write may hold the
        // database longer than the lock wait: the user may try again, or cancel and keep the
        // typed plan in the window.
        bool checked = false;
        // The lambda may run several times, and `checked` then holds the result of the last
        // attempt. A failed check ends it without an error, so `written` alone does not prove that
        // the row was stored; both are tested below.
        const bool written = core::retryWhileLocked([&] {
            checked = check();
            if (checked)
                rs.UpdateBatch();
        }, title);
        if (!written || !checked)
            return;
    } catch (const vb::Error &e) {
        ui::showErrorBox(title, e);
        return;
    }
    listGrid->setFocus();
}

bool guardPendingRow(const std::shared_ptr<db::Recordset> &rs, QPushButton *cancelButton)
{
    // A null recordset has nothing pending, so the list may be entered before its data is loaded.
    if (!rs || !grid::BoundFields::rowPending(*rs))
        return false;
    warnPendingChange();
    cancelButton->setFocus();
    return true;
}

void dropUnsavedEdit(grid::BoundFields &fields, const std::shared_ptr<db::Recordset> &rs)
{
    fields.clearChanged();
    try {
        // CancelUpdate drops the edit begun on the current row. Unlike cancelPendingRow, nothing
        // is drawn or bound again, since the window is closing, and an error must not stop that.
        if (rs && rs->EditMode() != db::adEditNone)
            rs->CancelUpdate();
    } catch (const vb::Error &) {
    }
}

bool confirmPlanDelete(const std::shared_ptr<db::Recordset> &rs, grid::BoundFields &fields, grid::DataGrid *listGrid,
                       const std::function<void()> &cancelPending)
{
    // The null test stands before hasCurrentRow, which takes a reference.
    if (!core::levelAllows(QStringLiteral("02")) || !rs || !hasCurrentRow(*rs))
        return false;
    // With a change pending, the request to delete only discards the change. No question is asked,
    // and the user has to choose the delete again to remove the plan.
    if (grid::BoundFields::rowPending(*rs) || fields.anyChanged()) {
        fields.clearChanged();
        cancelPending();
        listGrid->setFocus();
        return false;
    }
    return ui::prompter().msgBox(QStringLiteral("Res želiš izbrisati plan projekta?"), ui::vbOKCancel, QStringLiteral("Pozor!"))
        == ui::vbOK;
}

bool deletePlanRow(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &remember,
                   const QString &title)
{
    try {
        remember();
    } catch (const vb::Error &) {
        // Nothing has been deleted yet, so an error here ends the delete with the list unchanged.
        return false;
    }
    // The row is deleted and the delete written (a list that keeps its changes writes it with the
    // batch). Another user's write may hold the database longer than the lock wait: the user may
    // try again, or cancel, and the plan stays in the list as in the table; a delete the database
    // refuses is told and the plan stays as well.
    bool removed = false;
    const bool done = core::deleteOrTell(
        [&] {
            // If Delete succeeds and UpdateBatch then meets a lock, the next attempt runs this
            // lambda again. `removed` is already true, so only the write is repeated and Delete is
            // not called on a row already deleted.
            if (!removed) {
                rs.Delete();
                removed = true;
            }
            rs.UpdateBatch();
        },
        title, QStringLiteral("Plana ni bilo mogoče izbrisati."));
    if (!done) {
        try {
            // Takes back the delete that is still pending, so the row returns to the list that is
            // then drawn again.
            rs.CancelBatch();
            listGrid->Refresh();
        } catch (const vb::Error &) {
        }
        return false;
    }
    // The delete is already written at this point, so a failed requery does not change the result:
    // the function still returns true.
    try {
        if (rs.RecordCount() <= 2) {
            rs.Requery();
            rebindList(listGrid);
        }
    } catch (const vb::Error &) {
    }
    return true;
}

void showListAfterDelete(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &newEntry,
                         const std::function<void()> &backOnRow, const std::function<void()> &shown)
{
    try {
        // A list standing past its end is treated like an empty one, since there is no current row
        // to show.
        if (rs.RecordCount() == 0 || rs.EOF()) {
            listGrid->Refresh();
            newEntry();
        } else {
            // The position is set before the grid is drawn, so that it is drawn on the row chosen.
            backOnRow();
            listGrid->Refresh();
            // `shown` is empty by default. Calling an empty std::function throws
            // std::bad_function_call, which the catch below does not take.
            if (shown)
                shown();
        }
    } catch (const vb::Error &) {
    }
}

} // namespace planning
