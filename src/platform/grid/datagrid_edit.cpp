// Editing in the grid: the cell editor, a cell's text and value written with their checks, the
// added row, leaving a row, deleting one, and the data errors shown.
#include "platform/grid/datagrid.h"

#include "platform/db/ado.h"
#include "platform/db/dberror.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/recordsetmodel.h"
#include "platform/ui/pasteguard.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace grid {

void DataGrid::setAllowUpdate(bool allow)
{
    allowUpdate_ = allow;
    // Typing already under way in an existing record is written, with its checks, as the cell may
    // not be edited further. The empty last row is left alone because AllowAddNew governs it.
    if (!allow && editorOpen_ && !model_->isAddRow(currentIndex().row()))
        commitCell();
}

void DataGrid::setAllowAddNew(bool allow)
{
    allowAddNew_ = allow;
    // Read before the model adds or drops its last row, so the cursor can be put back in the same
    // column, or in column 0 when there was none.
    const int col = Col();
    model_->setAddRowShown(allow);
    if (currentIndex().isValid() || model_->currentRow() >= 0)
        setCurrentGuarded(model_->currentRow(), col >= 0 ? col : 0);
}

int DataGrid::AddNewMode() const
{
    if (!model_->bound())
        return dbgNoAddNew;
    const int row = currentIndex().row();
    // The mode goes from dbgAddNewCurrent to dbgAddNewPending when typing makes beginAddNew start
    // a record: the cursor then stands on a real row and the recordset is in its add mode.
    if (model_->isAddRow(row))
        return dbgAddNewCurrent;
    if (Recordset()->EditMode() == db::adEditAdd)
        return dbgAddNewPending;
    return dbgNoAddNew;
}

bool DataGrid::EditActive() const
{
    return editorOpen_;
}

void DataGrid::setEditActive(bool active)
{
    if (active) {
        // Opens with the shown text and the caret at its end. Nothing is marked as changed until
        // something is typed, so closing it again writes nothing.
        if (!editorOpen_ && currentIndex().isValid() && editable(currentIndex().row(), currentIndex().column()))
            openEditor(Text(), false);
    } else if (editorOpen_) {
        commitCell();
    }
}

bool DataGrid::commitEdit()
{
    // The cell goes first because its value has to be in the field before leaveRow writes the
    // record.
    if (cellModified_ && !commitCell())
        return false;
    // Closes a cell that was opened but never typed in, which commitCell was not asked to handle.
    closeOpenEditor();
    return leaveRow();
}

bool DataGrid::commitOpenCell()
{
    if (!cellModified_)
        return true;
    if (!commitCell())
        return false;
    closeOpenEditor();
    return true;
}

void DataGrid::setCurrentCellModified(bool modified)
{
    if (!modified) {
        cancelCell();
        return;
    }
    // Takes the shown text as if it had been typed, so the next commitCell runs BeforeColUpdate
    // and writes the field even though the text is the same.
    if (!cellModified_ && Col() >= 0) {
        pendingText_ = Text();
        pendingCol_ = Col();
        cellModified_ = true;
        updateRecordSelector();
    }
}

// Returns true when the caller may go on: nothing was pending, it was written, or the user agreed
// to drop it. False means the user stays on the cell.
bool DataGrid::settlePending(const QString &question)
{
    if (!AllowUpdate() && !AllowAddNew())
        return true;
    const auto &rs = Recordset();
    // The recordset may also be in edit because of code outside the grid; ownRowEdit_ keeps such
    // an edit from causing a write or a question here.
    const bool rowEdit = ownRowEdit_ && model_->bound() && rs->EditMode() != db::adEditNone;
    if (!cellModified_ && !rowEdit)
        return true;
    if (commitEdit())
        return true;
    const QString title = window() ? window()->windowTitle() : QString();
    // No is the default button, so a hasty Enter keeps the typed data.
    if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, title) != ui::vbYes) {
        stayOnRefusedCell();
        return false;
    }
    setDataChanged(false);
    return true;
}

bool DataGrid::settleBeforeClose()
{
    return settlePending(QStringLiteral("Sprememba ni shranjena. Zaprem okno brez nje?"));
}

bool DataGrid::settleBeforeNewRow()
{
    return settlePending(QStringLiteral("Sprememba ni shranjena. Začnem novo vrstico brez nje?"));
}

// Counts any pending edit of the recordset, also one begun outside the grid, unlike settlePending.
bool DataGrid::DataChanged() const
{
    if (cellModified_)
        return true;
    const auto &rs = Recordset();
    return model_->bound() && rs->EditMode() != db::adEditNone;
}

void DataGrid::setDataChanged(bool changed)
{
    // Only False has an effect: a change cannot be declared from outside, just dropped.
    if (changed)
        return;
    // The typed text goes first, then the fields already changed in the record are undone by
    // CancelUpdate.
    cancelCell();
    ownRowEdit_ = false;
    const auto &rs = Recordset();
    if (model_->bound() && rs->EditMode() != db::adEditNone) {
        try {
            rs->CancelUpdate();
        } catch (const vb::Error &e) {
            dataError(e);
        }
    }
}

int DataGrid::SelLength() const
{
    if (QLineEdit *e = openEditorWidget())
        return static_cast<int>(e->selectedText().size());
    return 0;
}

QString DataGrid::Text() const
{
    const int c = Col();
    return c >= 0 ? column(c).Text() : QString();
}

void DataGrid::setText(const QString &text)
{
    const int c = Col();
    if (c >= 0)
        column(c).setText(text);
}

bool DataGrid::editable(int row, int col) const
{
    if (!model_->bound() || col < 0 || col >= columnCountOf() || row < 0)
        return false;
    const Column &c = column(col);
    if (c.Locked() || c.fieldIndex() < 0 || Recordset()->LockType() == db::adLockReadOnly)
        return false;
    // The empty last row follows AllowAddNew alone, whatever AllowUpdate says.
    if (model_->isAddRow(row))
        return allowAddNew_;
    // A record being added stays open for typing until it is written, even in a grid that does not
    // allow updates of existing rows.
    if (Recordset()->EditMode() == db::adEditAdd && row == model_->currentRow())
        return true;
    return allowUpdate_;
}

bool DataGrid::beginAddNew()
{
    // True also means there was nothing to begin, so callers can read false as a refused AddNew
    // and stop.
    if (!model_->bound() || !model_->isAddRow(currentIndex().row()))
        return true;
    const int col = Col();
    // Marks the recordset's move during AddNew as the grid's own. Each way out must lower the
    // count again, and the error path does so before dataError, which runs the window's handler.
    ++guard_;
    try {
        Recordset()->AddNew();
    } catch (const vb::Error &e) {
        --guard_;
        dataError(e);
        return false;
    }
    --guard_;
    ownRowEdit_ = true;
    // The empty row became the new record; a fresh empty row stands below it.
    const int row = model_->currentRow();
    setCurrentGuarded(row, col);
    lastRow_ = row;
    lastCol_ = col;
    // Raised last, with the cursor already on the new record, so a handler can fill other columns
    // and they land in that record.
    Q_EMIT OnAddNew();
    return true;
}

QLineEdit *DataGrid::openEditorWidget() const
{
    return editorOpen_ ? editor_.data() : nullptr;
}

void DataGrid::openEditor(const QString &text, bool selectAll)
{
    if (!currentIndex().isValid())
        return;
    if (!editorOpen_) {
        // Lets this one call through the grid's edit(), which turns down every other request to
        // open a cell.
        openingEditor_ = true;
        const bool ok = QTableView::edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
        openingEditor_ = false;
        if (!ok)
            return;
        editorOpen_ = true;
    }
    if (QLineEdit *e = openEditorWidget()) {
        // The typing stops where the field's check would refuse it; a longer stored text is
        // never cut by opening its cell.
        // A paste that does not fit is refused by the column's name (ui/pasteguard.h).
        const int limit = typingLimit(Col());
        // Set before the text, since a line edit cuts what exceeds its limit. With a limit of 20,
        // a stored text of 25 characters raises it to 25 and one of 8 leaves it at 20; without a
        // limit Qt's default of 32767 applies.
        e->setMaxLength(limit > 0 ? std::max(limit, static_cast<int>(text.size())) : 32767);
        const Column &c = column(Col());
        ui::setFieldCaption(e, (c.Caption().isEmpty() ? c.DataField() : c.Caption()).trimmed());
        e->setText(text);
        if (selectAll)
            e->selectAll();
        else
            e->end(false);
        e->setFocus();
    }
    updateRecordSelector();
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Cells open for editing only through the grid's own rules.
    if (!openingEditor_)
        return false;
    return QTableView::edit(index, trigger, event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint)
{
    // Cleared before the base class removes the widget, so code that runs during the removal
    // already sees no open cell.
    editorOpen_ = false;
    editor_ = nullptr;
    // The caller's hint is replaced by NoHint; otherwise Qt could move to the next cell by itself,
    // past the checks made when a cell is left.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::commitData(QWidget *)
{
    // The grid writes a cell itself (commitCell), after its checks.
}

void DataGrid::closeOpenEditor()
{
    if (!editorOpen_)
        return;
    if (QLineEdit *e = openEditorWidget())
        closeEditor(e, QAbstractItemDelegate::NoHint);
    // Needed when the widget is already gone: editor_ is then null, closeEditor is skipped, and
    // the flag would stay set.
    editorOpen_ = false;
}

void DataGrid::editorEdited(const QString &text)
{
    // Only the first keystroke marks the cell; later ones just replace the pending text.
    if (!cellModified_) {
        cellModified_ = true;
        pendingCol_ = Col();
        updateRecordSelector();
    }
    pendingText_ = text;
    // The first character typed on the empty last row starts the record. The text is stored
    // beforehand and beginAddNew keeps the column, so the typing carries over to the new record.
    if (model_->isAddRow(currentIndex().row()))
        beginAddNew();
}

void DataGrid::setCurrentCellText(const QString &text)
{
    if (Col() < 0)
        return;
    // The record is started before anything is marked as pending, so a refused AddNew leaves no
    // change behind.
    if (model_->isAddRow(currentIndex().row()) && !beginAddNew())
        return;
    cellModified_ = true;
    pendingCol_ = Col();
    pendingText_ = text;
    if (QLineEdit *e = openEditorWidget()) {
        // A text set by code is taken whole; only typing stops at the limit.
        if (e->maxLength() < text.size())
            e->setMaxLength(static_cast<int>(text.size()));
        e->setText(text);
    }
    model_->rowChanged(currentIndex().row());
}

int DataGrid::typingLimit(int col) const
{
    if (col < 0 || col >= columnCountOf())
        return 0;
    const Column &c = column(col);
    // The window's own limit comes before the field's: 10 set on a field of 50 characters stops
    // typing at 10.
    if (c.MaxLength() > 0)
        return c.MaxLength();
    // A yes/no column takes words, whose length has nothing to do with its field, so it has no
    // limit here.
    if (c.fieldIndex() < 0 || !model_->bound() || c.hasBooleanTexts())
        return 0;
    try {
        return static_cast<int>(textLimitOf(Recordset()->fieldDef(c.fieldIndex())));
    } catch (const vb::Error &) {
        return 0;
    }
}

void DataGrid::setCurrentCellValue(const vb::Variant &value)
{
    const int c = Col();
    if (c < 0)
        return;
    // The same hand-over as in Column::setValue, for a value set while the cell is being checked.
    if (committing_ && c == pendingCol_) {
        checkedValue_ = value;
        hasCheckedValue_ = true;
        return;
    }
    // The value becomes pending text in its shown form, and commitCell later converts it back. In
    // a "DA"/"NE" column True is held as "DA", which booleanOf turns into True again.
    setCurrentCellText(value.isNull() || value.isEmpty() ? QString() : column(c).formatValue(value));
}

// Writes the field directly, without BeforeColUpdate, AfterColUpdate or the checks of typed text.
// The record itself reaches the database only in leaveRow.
void DataGrid::writeCellOfOtherColumn(int col, const vb::Variant &value)
{
    if (!model_->bound() || column(col).fieldIndex() < 0 || currentIndex().row() < 0)
        return;
    if (model_->isAddRow(currentIndex().row()) && !beginAddNew())
        return;
    const auto &rs = Recordset();
    if (rs->EOF() || rs->BOF())
        return;
    try {
        vb::Variant v = value;
        // An empty text is stored as Null, as it is when a cell is typed empty.
        if (v.isString() && v.stringValue().isEmpty())
            v = vb::Variant::null();
        rs->Fields(column(col).fieldIndex()).setValue(v);
    } catch (const vb::Error &e) {
        dataError(e);
        return;
    }
    model_->rowChanged(currentIndex().row());
    updateRecordSelector();
}

// Takes the pending text through BeforeColUpdate, the conversion and the field's checks into the
// recordset's field. True means the cursor may leave the cell, also when nothing was changed;
// false means it must stay. The record is not written here.
bool DataGrid::commitCell()
{
    if (!cellModified_) {
        closeOpenEditor();
        return true;
    }
    // A handler or message box may cause another attempt to leave the cell while this one runs.
    // That attempt is refused, so the checks do not run twice.
    if (committing_)
        return false;
    committing_ = true;
    if (QLineEdit *e = openEditorWidget())
        pendingText_ = e->text();
    const int col = pendingCol_;
    const QString text = pendingText_;
    const auto &rs = Recordset();
    // Stays Null when there is no current record or the field cannot be read; the handler is
    // called all the same.
    vb::Variant old = vb::Variant::null();
    const int field = col >= 0 && col < columnCountOf() ? column(col).fieldIndex() : -1;
    if (field >= 0 && model_->bound() && !rs->EOF() && !rs->BOF()) {
        try {
            old = rs->fieldValue(field);
        } catch (const vb::Error &) {
        }
    }
    int cancel = 0;
    hasCheckedValue_ = false;
    Q_EMIT BeforeColUpdate(col, old, cancel);
    // Reads the flag and clears it in one step, so a value given for this cell cannot be taken for
    // the next one.
    const bool converted = std::exchange(hasCheckedValue_, false);
    // The single way out for a refusal: ends the commit, shows the text again for correction, sets
    // refused_ and gives false. The pending state is left as it is, so the next attempt checks the
    // cell again.
    auto keepOpen = [&] {
        committing_ = false;
        // The refused text stays in the open cell, selected, so that what is typed next replaces it.
        if (!editorOpen_ && isVisible() && editable(currentIndex().row(), col))
            openEditor(pendingText_, true);
        else
            stayOnRefusedCell();
        refused_ = true;
        return false;
    };
    // A cancel alone refuses at once. A cancel with a value supplied by the handler goes on: the
    // field takes the value, the cell closes, and the result is still false, without
    // AfterColUpdate.
    if (cancel != 0 && !converted)
        return keepOpen();
    if (field >= 0 && model_->bound()) {
        try {
            if (rs->EOF() || rs->BOF()) {
                if (!beginAddNew())
                    return keepOpen();
            }
            vb::Variant v = text.isEmpty() ? vb::Variant::null() : vb::Variant(text);
            if (converted) {
                // A value from the handler skips the yes/no words and the typed-text checks; only
                // the field itself can still refuse it.
                v = checkedValue_;
            } else if (column(col).hasBooleanTexts()) {
                v = column(col).booleanOf(text);
            } else {
                // A number or a date that its field cannot hold is a data error described by
                // the column's name (never a bare type mismatch); the typed text stays in the
                // open cell.
                // So is an amount with which the column's stored amounts could no longer be summed.
                const db::ColumnDef &def = rs->fieldDef(field);
                FieldFault fault = checkTyped(text, def);
                // Asked only when the text fits the field on its own, so the first fault found is
                // the one reported.
                if (fault == FieldFault::None)
                    fault = checkTypedSum(text, *rs, field);
                if (fault != FieldFault::None) {
                    const QString name = column(col).Caption().isEmpty() ? column(col).DataField()
                                                                         : column(col).Caption();
                    refuseTyped(faultMessage(fault, name.trimmed(), text, def));
                    return keepOpen();
                }
                v = typedValue(text, def);
            }
            rs->Fields(field).setValue(v);
            // From now on the record's pending edit is the grid's to settle when its window closes
            // or a new row is started.
            ownRowEdit_ = true;
        } catch (const vb::Error &e) {
            dataError(e);
            return keepOpen();
        }
    }
    // The pending state is cleared before AfterColUpdate, so a handler that reads the column gets
    // the field's stored value and not the typed text.
    cellModified_ = false;
    pendingCol_ = -1;
    pendingText_.clear();
    closeOpenEditor();
    model_->rowChanged(currentIndex().row());
    // Lowered before AfterColUpdate, so a value the handler sets is treated as a new change and
    // not as an answer to the check.
    committing_ = false;
    if (cancel != 0) {
        // The converted value is in the row; the update itself stays refused, so the cursor
        // stays on the cell, which shows the value.
        updateRecordSelector();
        return false;
    }
    Q_EMIT AfterColUpdate(col);
    return true;
}

void DataGrid::stayOnRefusedCell()
{
    refused_ = true;
    const QModelIndex ix = currentIndex();
    // The selection is touched only when it is something other than this one cell, and under
    // guard_, as the change is the grid's own.
    if (ix.isValid() && selectionModel()->selectedIndexes() != QModelIndexList{ix}) {
        ++guard_;
        selectionModel()->select(ix, QItemSelectionModel::ClearAndSelect);
        --guard_;
    }
    if (QLineEdit *e = openEditorWidget()) {
        e->selectAll();
        e->setFocus();
    }
}

// Drops only text that has not reached the field. Cells of the row already written to their fields
// keep their new values; setDataChanged(false) undoes those too.
void DataGrid::cancelCell()
{
    cellModified_ = false;
    pendingCol_ = -1;
    pendingText_.clear();
    closeOpenEditor();
    model_->rowChanged(currentIndex().row());
}

// Writes whatever edit is pending on the recordset, whoever began it. True with nothing to write.
// After a cancel or a failed Update the record remains the current edit and the cursor must not
// leave it.
bool DataGrid::leaveRow()
{
    if (!model_->bound())
        return true;
    const auto &rs = Recordset();
    if (rs->EditMode() == db::adEditNone)
        return true;
    int cancel = 0;
    Q_EMIT BeforeUpdate(cancel);
    if (cancel != 0)
        return false;
    ++guard_;
    try {
        rs->Update();
    } catch (const vb::Error &e) {
        // Lowered before the error is reported, because the Error handler may itself move the
        // grid.
        --guard_;
        dataError(e);
        return false;
    }
    --guard_;
    // Cleared only after a successful write, so a row that failed still counts as the grid's
    // unsaved work.
    ownRowEdit_ = false;
    Q_EMIT AfterUpdate();
    return true;
}

void DataGrid::deleteSelectedRow()
{
    const int row = currentIndex().row();
    if (!model_->bound() || row < 0 || model_->isAddRow(row))
        return;
    int cancel = 0;
    Q_EMIT BeforeDelete(cancel);
    if (cancel != 0)
        return;
    const auto &rs = Recordset();
    try {
        // Text typed into the doomed row is dropped first, so it cannot be written anywhere once
        // the cursor moves on.
        cancelCell();
        rs->Delete();
        // After Delete the recordset still stands on the deleted record until it is moved.
        // Deleting the fifth of five records runs into EOF and steps back to the fourth; with no
        // records left MoveLast is skipped, as it would raise an error.
        if (!rs->EOF())
            rs->MoveNext();
        if (rs->EOF() && rs->RecordCount() > 0)
            rs->MoveLast();
    } catch (const vb::Error &e) {
        dataError(e);
        return;
    }
    Q_EMIT AfterDelete();
}

void DataGrid::refuseTyped(const QString &words)
{
    // Kept for ErrorText even though the Error event is not raised for a refused typed value.
    errorText_ = words;
    ui::prompter().msgBox(words, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka pri vnosu"));
}

void DataGrid::dataError(const vb::Error &e)
{
    dataError(static_cast<int>(e.number()), e.description());
}

void DataGrid::dataError(int number, const QString &description)
{
    // Stored before the event, so the handler can read ErrorText while it decides on the response.
    errorText_ = description;
    // A move a listener of the recordset refused was explained by that listener: no box unless
    // the window's handler asks for one.
    int response = number == db::adoerr::OperationCancelled ? 0 : 1;
    Q_EMIT Error(number, response);
    if (response != 0)
        ui::prompter().msgBox(errorText_, ui::vbExclamation, QString());
}

} // namespace grid
