/*
 * Puts one code list into a window: a toolbar, an optional menu, an editable grid, and a data
 * control over a client-side recordset. The rows flow from openList through the data control to
 * the grid, while the recordset reports its moves back so that the caption follows. Cell edits,
 * row writes, deletes and typed keys reach the window as grid events, where the list's own checks
 * run and a code used elsewhere is held back. The names of databases that could not be searched
 * gather in notChecked_ during a check and are cleared once told. The find and filter dialogs are
 * shared instances, so their targets are set just before they are shown.
 */
#include "codelists/codelistwindow.h"

#include "codelists/codeuse.h"

#include "core/export.h"
#include "core/formmemory.h"
#include "core/gonerow.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/targets.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/placement.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace codelists {

namespace {
// Image numbers count from 1 in the order buildBar adds the icons, so 8 is the "No" icon and 9 the
// "Yes" icon.
constexpr int kPictureReadOnly = 8;
constexpr int kPictureEditable = 9;

// Null, Empty and a zero-length string count as nothing here; a string of blanks does not.
bool isNullOrEmpty(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().isEmpty());
}
} // namespace

// Doubles the quotes inside the value and adds none around it: O'Hara becomes O''Hara, and the
// caller still writes the enclosing quotes.
QString sqlQuote(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

QString CodeListWindow::recordCaption(long absolutePosition)
{
    return grid::DataControl::recordCaption(absolutePosition);
}

QString CodeListWindow::gridErrorText(int number, const QString &gridText)
{
    return QStringLiteral("Napaka pri vnosu!  ") + QString::number(number) + QStringLiteral("\r\n") + gridText;
}

CodeListWindow::CodeListWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    Gumbi = new grid::Toolbar(this);
    Gumbi->setObjectName(QStringLiteral("Gumbi"));
    Tabela = new grid::DataGrid(this);
    Tabela->setObjectName(QStringLiteral("Tabela"));
    Adoc1 = new grid::DataControl(this);
    Adoc1->setObjectName(QStringLiteral("Adoc1"));
    layout_->addWidget(Gumbi);
    layout_->addWidget(Tabela, 1);
    layout_->addWidget(Adoc1);

    // The grid starts out editable, which is the state the first Citapise picture and the checked
    // mnuvnos item stand for.
    Tabela->setAllowAddNew(true);
    Tabela->setAllowUpdate(true);
    Tabela->setAllowDelete(true);
    connect(Tabela, &grid::DataGrid::BeforeColUpdate, this, [this](int col, const vb::Variant &old, int &cancel) {
        // Column 0 must be the code column. The use check is passed over when the list names no
        // codeTable, or when codeChangeCarried says a change is carried into the referring rows.
        if (col == 0 && !codeTable.isEmpty() && !codeChangeCarried) {
            const vb::Variant now = Tabela->Columns(0).Value();
            const QString oldCode = old.isNull() || old.isEmpty() ? QString() : old.toString();
            const QString newCode = now.isNull() || now.isEmpty() ? QString() : now.toString();
            // The code's own rows (a partner's phones and contract data) name it as well: the list
            // does not carry a change into them, so they refuse it as any other use does.
            QList<CodeUse> own;
            // A new row has no stored code, so its first code is not looked up. The comparison is
            // exact: 'a1' to 'A1', or an added blank, is a change and is checked.
            if (!oldCode.trimmed().isEmpty() && newCode != oldCode) {
                const bool refused = refuseCodeInUse(oldCode, false, &own);
                // Uses by other rows are told inside refuseCodeInUse; when it finds just the
                // code's own rows it returns false, and they are told here, so the user does not
                // get both refusals.
                if (!refused && !own.isEmpty())
                    tellCodeInUse(oldCode, own, false);
                if (refused || !own.isEmpty()) {
                    // The old code goes back into the cell before the update is cancelled, and the
                    // list's own columnCheck is not reached.
                    keepStoredCode(old);
                    cancel = 1;
                    return;
                }
            }
        }
        // The list's own rule comes last, so it sees a code change only after the use check has
        // let it through.
        columnCheck(col, old, cancel);
    });
    connect(Tabela, &grid::DataGrid::BeforeUpdate, this, [this](int &cancel) { rowCheck(cancel); });
    // A selected row deleted with the Delete key is held to the rules of the delete command: the
    // list's own checks, then a code rows elsewhere carry is refused and the user told where.
    connect(Tabela, &grid::DataGrid::BeforeDelete, this, [this](int &cancel) {
        // The list's own veto comes first, which spares the search through the databases when the
        // delete is refused anyway.
        deleteCheck(cancel);
        if (cancel != 0)
            return;
        // An empty result means there is no stored code to look up, and the grid's delete then
        // goes ahead.
        const QString code = storedCode();
        QList<CodeUse> own;
        if (code.isEmpty())
            return;
        if (refuseCodeInUse(code, true, &own)) {
            cancel = 1;
            return;
        }
        if (own.isEmpty())
            return;
        // The code's own rows (a partner's phones) go with it only at the user's word: the list's
        // delete command asks, and deletes them with it.
        cancel = 1;
        // The grid's own delete is already cancelled at this point, so the button's command is the
        // one that removes the row. A list whose bar lacks the button gets the refusal text
        // instead.
        if (grid::ToolbarButton *brisanje = Gumbi->buttonByDescription(QStringLiteral("Brisanje")))
            Gumbi->click(*brisanje);
        else
            tellCodeInUse(code, own, true);
    });
    connect(Tabela, &grid::DataGrid::Error, this, [this](int n, int &response) { onGridError(n, response); });
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &k) { onKeyPress(k); });
    connect(Tabela, &grid::DataGrid::HeadClick, this, [this](int col) { onHeadClick(col); });
}

// The recordset is shared and may outlive the window; left registered, it would call MoveComplete
// on a destroyed object.
CodeListWindow::~CodeListWindow()
{
    if (rs)
        rs->removeListener(this);
}

void CodeListWindow::setDesignSize(int widthTwips, int heightTwips)
{
    resize(grid::toPixels(widthTwips), grid::toPixels(heightTwips));
}

// Writes the stored value back over the text typed in the code column; the update check calls it
// before cancelling.
void CodeListWindow::keepStoredCode(const vb::Variant &stored) { Tabela->Columns(0).setValue(stored); }

void CodeListWindow::buildBar(const QString &noviToolTip, bool withCitapise)
{
    // The window owns the images and the toolbar gets a plain pointer, so the list has to live as
    // long as the bar uses it.
    slike_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    // The order is the numbering: the buttons below name their picture by its place here, counted
    // from 1, so an icon inserted in the middle shifts the pictures after it.
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,          QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,         QStyle::SP_DialogResetButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DialogNoButton,    QStyle::SP_DialogYesButton,
        QStyle::SP_DirIcon,                QStyle::SP_DriveHDIcon,       QStyle::SP_BrowserReload};
    for (auto p : pics)
        slike_->add(st->standardIcon(p));
    Gumbi->setImageList(slike_.get());
    Gumbi->setIconSize(QSize(16, 16));
    // The first text is the key by which onDescription and buttonByDescription find the button,
    // the second is what the user reads. Changing a key here means changing it at its lookups too.
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    // An empty tooltip leaves the button out, for a list that takes no new rows from the bar.
    if (!noviToolTip.isEmpty())
        Gumbi->addButton(QStringLiteral("Novi"), noviToolTip, 2);
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 10);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 11);
    Gumbi->addButton(QStringLiteral("posodobi"), QStringLiteral("Posodobi"), 12);
    if (withCitapise) {
        Gumbi->addSeparatorButton();
        Gumbi->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), kPictureEditable);
    }

    // Novi, Postavke, Brisanje and posodobi get no handler here; what they do is left to the
    // particular list.
    Gumbi->onDescription(QStringLiteral("Tiskanje"), [this] { Tiskaj(); });
    Gumbi->onDescription(QStringLiteral("Iskanje"), [this] { Najdi(); });
    Gumbi->onDescription(QStringLiteral("Sortiranje"), [this] { Sortiraj(Tabela->Col()); });
    Gumbi->onDescription(QStringLiteral("Filtriranje"), [this] { Filtrira(); });
    Gumbi->onDescription(QStringLiteral("Word"), [this] { exportToWord(); });
    Gumbi->onDescription(QStringLiteral("Excel"), [this] { exportToExcel(); });
    Gumbi->onDescription(QStringLiteral("Citapise"), [this] { Citapise(); });
}

// Optional: without this call there is no mnuvnos, which is why Citapise tests the pointer before
// it sets the check mark.
void CodeListWindow::buildMenu()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout_->setMenuBar(menuBar);
    mnu = menuBar->addMenu(QStringLiteral("Šifrant"));
    mnu->setObjectName(QStringLiteral("mnu"));
    auto add = [this](const char *name, const QString &text) {
        QAction *a = mnu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnutiskaj = add("mnutiskaj", QStringLiteral("Tiskanje"));
    mnuisci = add("mnuisci", QStringLiteral("Iskanje"));
    mnusort = add("mnusort", QStringLiteral("Sortiraj"));
    mnufilter = add("mnufilter", QStringLiteral("Filter"));
    mnustorno = add("mnustorno", QStringLiteral("Storniraj"));
    mnustorno->setVisible(false);
    mnustorno->setEnabled(false);
    mnuvnos = add("mnuvnos", QStringLiteral("Vnos v tabelo"));
    mnuvnos->setCheckable(true);
    mnuvnos->setChecked(true);
    crta = mnu->addSeparator();
    crta->setObjectName(QStringLiteral("crta"));
    mnuzapri = add("mnuzapri", QStringLiteral("Zapri"));
    connect(mnutiskaj, &QAction::triggered, this, [this] { Tiskaj(); });
    connect(mnuisci, &QAction::triggered, this, [this] { Najdi(); });
    connect(mnusort, &QAction::triggered, this, [this] { Sortiraj(Tabela->Col()); });
    connect(mnufilter, &QAction::triggered, this, [this] { Filtrira(); });
    // The toggle keeps the check mark itself.
    connect(mnuvnos, &QAction::triggered, this, [this] {
        // Qt flips a checkable action before it emits triggered. The mark is put back to the
        // grid's real state first, so it stays right when Citapise returns early on an empty list.
        mnuvnos->setChecked(Tabela->AllowUpdate());
        Citapise();
    });
    connect(mnuzapri, &QAction::triggered, this, [this] { close(); });
}

// Can be called again to reload: the window lets go of the old recordset and binds a new one.
// listQuery, rowLimit and sortField must be set before the call.
void CodeListWindow::openList(const std::shared_ptr<db::Connection> &cn, bool sortByKey)
{
    if (gridMemory)
        core::RestoreGridLayout(*this, *Tabela);
    // Without this the old recordset, if something else still holds it, would go on changing the
    // caption.
    if (rs)
        rs->removeListener(this);
    rs = std::make_shared<db::Recordset>();
    // Sorting in place through setSort relies on a client-side cursor, as in ADO, so the location
    // is set before Open.
    rs->setCursorLocation(db::adUseClient);
    // rowLimit is glued on as it stands, so it has to begin with " and ", and listQuery may not
    // carry a WHERE or ORDER BY of its own. A limit of " and X = 1" gives "... where true and X =
    // 1".
    const QString sql = rowLimit.isEmpty() ? listQuery : listQuery + QStringLiteral(" where true") + rowLimit;
    rs->Open(sql, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    // An empty list is left unsorted. The sort also comes before addListener, so it sends no move
    // notices to this window.
    if (sortByKey && !rs->EOF())
        rs->setSort(sortField);
    rs->addListener(this);
    Adoc1->setRecordset(rs);
    // Keep the designed columns: bind through the control.
    Tabela->setDataSource(Adoc1);
    // Restored a second time after the bind, so the remembered layout has the last word over
    // anything binding did to the columns.
    if (gridMemory)
        core::RestoreGridLayout(*this, *Tabela);
    // Set by hand so that the caption is right at once, whether or not the bind reported a move.
    Adoc1->setCaption(recordCaption(rs->AbsolutePosition()));
}

void CodeListWindow::MoveComplete(int, const vb::Error *, int &, db::Recordset &r)
{
    Adoc1->setCaption(recordCaption(r.AbsolutePosition()));
}

// True when there is nothing for a command to work on. With idleAtEnds off, an empty but open list
// still counts as usable, so the print, find and filter commands go ahead on it.
bool CodeListWindow::listIdle() const
{
    return !rs || (idleAtEnds && (rs->EOF() || rs->BOF()));
}

// The defaults accept everything. A list with rules of its own sets the last argument to a nonzero
// value to stop the cell, the row or the delete.
void CodeListWindow::columnCheck(int, const vb::Variant &, int &) {}
void CodeListWindow::rowCheck(int &) {}
void CodeListWindow::deleteCheck(int &) {}

// Gives the code of the current row as the database holds it, or an empty string when there is
// nothing to check: no codeTable, no open recordset, a row still being added, or no current row.
QString CodeListWindow::storedCode() const
{
    const auto r = Adoc1->Recordset();
    if (codeTable.isEmpty() || !r || r->State() != db::adStateOpen || r->EditMode() == db::adEditAdd || r->EOF()
        || r->BOF())
        return {};
    // A code typed over and not yet written is not the one other rows carry.
    const vb::Variant v = r->Fields(Tabela->Columns(0).DataField()).OriginalValue();
    // A blank code counts as none, but any other is returned untrimmed, because the search has to
    // compare it as stored.
    return v.isNull() || v.isEmpty() || v.toString().trimmed().isEmpty() ? QString() : v.toString();
}

void CodeListWindow::Filtrira()
{
    const int col = Tabela->Col();
    if (col < 0 || listIdle())
        return;
    auto &f = dialogs::ADORfilt::instance();
    // The dialog instance is shared, so the field names left by the list that used it before must
    // go first.
    f.ImePolja->clear();
    for (int i = 0; i < Tabela->columnCountOf(); ++i)
        f.ImePolja->addItem(Tabela->Columns(i).DataField());
    vb::Variant v;
    try {
        v = Tabela->Columns(col).Value();
    } catch (const vb::Error &) {
    }
    // With nonEmptyFilterPreset off, just Null prevents the preset, so a cell holding "" still
    // preselects its column with an empty search text.
    const bool preset = nonEmptyFilterPreset ? !isNullOrEmpty(v) : !v.isNull();
    if (preset) {
        f.ImePolja->setCurrentText(Tabela->Columns(col).DataField());
        f.Isci->setCurrentText(v.toString());
    }
    // The dialog is handed its control and grid through these shared targets, so they must point
    // at this window before Show.
    dialogs::targets().filterDataControl = Adoc1;
    dialogs::targets().filterGrid = Tabela;
    f.Label1->setText(filterBaseText());
    f.ast = filterSlot;
    f.SortFilter->setText(sortField);
    f.Show();
}

void CodeListWindow::Najdi()
{
    if (listIdle())
        return;
    // Set anew at each search, since another list window may have pointed the shared targets at
    // itself in the meantime.
    dialogs::targets().findGrid = Tabela;
    dialogs::targets().findRecordset = Adoc1->Recordset();
    auto &d = dialogs::ADOFind::instance();
    d.IsciText->setCurrentText(QStringLiteral(" "));
    d.Show();
}

void CodeListWindow::Sortiraj(int stp)
{
    // Col() may be negative when no cell is current. listIdle also covers a missing recordset, so
    // rs can be used below without a test.
    if (stp < 0 || stp >= Tabela->columnCountOf() || listIdle())
        return;
    try {
        // The choice is remembered beyond this recordset: openList sorts by it when asked, and the
        // filter dialog receives it.
        sortField = Tabela->Columns(stp).DataField();
        rs->setSort(sortField);
        Tabela->Refresh();
    } catch (const vb::Error &) {
    }
}

void CodeListWindow::onHeadClick(int col)
{
    if (!fullNewRow) // the postal codes sort by a header click
        return;
    Sortiraj(col);
    // Clears the column selection left by the click on the header, then makes the clicked column
    // current, so that the next sort or filter command starts from it.
    Tabela->setSelStartCol(-1);
    Tabela->setSelEndCol(-1);
    try {
        Tabela->setCol(col);
    } catch (const vb::Error &) {
    }
}

void CodeListWindow::Tiskaj()
{
    if (listIdle())
        return;
    dialogs::printList(Tabela, rs, windowTitle());
}

void CodeListWindow::exportToWord()
{
    // Columns are taken from the grid rather than the query. Word also receives the grid's cell
    // texts, which the Excel export is not given.
    if (!listIdle())
        core::ExportToWord(rs, windowTitle(), core::exportColumnsOf(*Tabela), core::cellTextOf(*Tabela), exportedCentres());
}

void CodeListWindow::exportToExcel()
{
    if (!listIdle())
        core::ExportToExcel(rs, windowTitle(), core::exportColumnsOf(*Tabela), exportedCentres());
}

void CodeListWindow::setCitapisePicture(int image)
{
    if (auto *b = Gumbi->buttonByDescription(QStringLiteral("Citapise")))
        b->setImage(image);
}

void CodeListWindow::Citapise()
{
    // An empty list cannot be switched, so it stays open for typing its first row.
    if (!rs || rs->EOF())
        return;
    if (Tabela->AllowUpdate()) {
        setCitapisePicture(kPictureReadOnly);
        Tabela->setAllowAddNew(false);
        Tabela->setAllowUpdate(false);
        // Switching to read-only moves the user to the first record; the place in the list is not
        // kept.
        rs->MoveFirst();
        if (mnuvnos)
            mnuvnos->setChecked(false);
    } else {
        setCitapisePicture(kPictureEditable);
        Tabela->setAllowDelete(true);
        Tabela->setAllowUpdate(true);
        Tabela->setAllowAddNew(true);
        if (mnuvnos)
            mnuvnos->setChecked(true);
    }
    Tabela->Refresh();
}

// Works in two steps: a row already being added is left first, so that it is written or refused,
// and then the cursor is brought to the blank row below the last record. AddNewMode is read again
// between the steps because the first may not have succeeded.
void CodeListWindow::newRow()
{
    if (!rs)
        return;
    // A row half typed and refused is never taken on as the new row.
    if (!Tabela->settleBeforeNewRow())
        return;
    if (fullNewRow && Tabela->AddNewMode() != grid::dbgNoAddNew) {
        // Leave the add-new row (a pending new row is written or refused there).
        Tabela->setFocus();
        // With no records there is no row to step back to. Col() can be -1, hence the lower bound
        // of 0 for the target column.
        if (Tabela->recordRows() > 0) {
            Tabela->setEditActive(false);
            Tabela->setCurrentIndex(Tabela->model()->index(Tabela->recordRows() - 1, std::max(0, Tabela->Col())));
        }
        // Pending events run here, so the grid can finish leaving the row before its mode is
        // tested again.
        ui::yieldToUser();
    }
    if (Tabela->AddNewMode() == grid::dbgNoAddNew) {
        // The sort is dropped and the rows are read again, so that the new row follows the list's
        // own order. The grid is disabled meanwhile and must be enabled before it can take the
        // focus.
        if (!rs->Sort().trimmed().isEmpty()) {
            Tabela->setEnabled(false);
            rs->setSort(QString());
            rs->Requery();
            Tabela->Refresh();
            Tabela->setEnabled(true);
            Tabela->setFocus();
        }
        // Both ends being true at once means an empty recordset, where MoveLast would fail.
        if (!rs->EOF() || !rs->BOF()) {
            if (rs->RecordCount() > 0)
                rs->MoveLast();
            ui::yieldToUser();
        }
        Tabela->setFocus();
        // Grid rows count from 0, so the index equal to the record count is the blank row: with 5
        // records in rows 0 to 4, it is row 5.
        Tabela->setCurrentIndex(Tabela->model()->index(Tabela->recordRows(), 0));
        ui::yieldToUser();
    }
    try {
        Tabela->setCol(0);
        Tabela->setEditActive(true);
        if (fullNewRow)
            Tabela->scrollToCurrent();
    } catch (const vb::Error &) {
    }
}

// Returns true just when the row was really deleted; a refusal, a row already gone and a cancelled
// retry all give false after the user has been told, while a missing row gives false silently.
bool CodeListWindow::deleteCurrent()
{
    const auto r = Adoc1->Recordset();
    if (!r || r->State() != db::adStateOpen)
        return false;
    // A row being added may be deleted although the cursor stands on no stored record.
    if (r->EditMode() != db::adEditAdd && (r->EOF() || r->BOF()))
        return false; // no row to delete
    // A code that rows elsewhere carry is not deleted: where it is used is read first (asked
    // again, as the delete is, while another user holds a database).
    const QString code = storedCode();
    QList<CodeUse> uses;
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and the row stays where it was.
    bool gone = false;
    // The block may run several times while a lock is retried, so it clears notChecked_ and
    // assigns uses afresh instead of adding to them.
    const bool done = core::deleteOrTell(
        [&] {
            if (!code.isEmpty()) {
                notChecked_.clear();
                // The false leaves out the code's dependent rows. They do not stop this delete, so
                // a list that has such rows must deal with them itself.
                uses = codeUses(r->ActiveConnection(), codeTable, Tabela->Columns(0).DataField(), code, false,
                                &notChecked_);
                // Leaving here looks like success to deleteOrTell although nothing was deleted,
                // which is why uses is tested below before done is trusted.
                if (!uses.isEmpty())
                    return;
            }
            try {
                r->Delete();
            } catch (const vb::Error &e) {
                // Other errors go on to deleteOrTell, which needs to see a lock error to offer the
                // retry.
                if (!core::isGoneRowError(e.number()))
                    throw;
                gone = true;
            }
        },
        windowTitle());
    if (gone) {
        core::tellGoneRow(*Tabela, windowTitle(), true);
        return false;
    }
    if (!uses.isEmpty()) {
        tellCodeInUse(code, uses, true);
        return false;
    }
    if (!done)
        return false;
    // Told after the delete, as information: databases that could not be found do not block it.
    if (!code.isEmpty())
        tellNotChecked(code);
    try {
        // Steps to the following record, or back when the last was deleted: of 5 records, deleting
        // the fifth lands on the fourth. When none are left the cursor stays at the end.
        r->MoveNext();
        if (r->EOF() && r->RecordCount() > 0)
            r->MovePrevious();
    } catch (const vb::Error &) {
    }
    return true;
}

// Returns true when the change or delete must not go on, and the user has then been told why.
// Dependent rows are asked for just when own is given; they go into it without causing a refusal,
// so the caller has to look at own even after false.
bool CodeListWindow::refuseCodeInUse(const QString &code, bool deleting, QList<CodeUse> *own)
{
    QList<CodeUse> uses;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    notChecked_.clear();
    try {
        for (const CodeUse &u : codeUses(rs->ActiveConnection(), codeTable, Tabela->Columns(0).DataField(), code,
                                         own != nullptr, &notChecked_))
            (u.dependent ? *own : uses) << u;
    } catch (const vb::Error &e) {
        // Restored before the message, or the user would answer it under a wait cursor. A search
        // that fails counts as a refusal, since the code may well be in use.
        QApplication::restoreOverrideCursor();
        ui::prompter().msgBox(QStringLiteral("Ni mogoče preveriti, kje je šifra %1 v uporabi, zato ni bila %2.\r\n")
                                      .arg(code, deleting ? QStringLiteral("izbrisana") : QStringLiteral("spremenjena"))
                                  + e.description(),
                              ui::vbOKOnly | ui::vbExclamation, windowTitle());
        return true;
    }
    QApplication::restoreOverrideCursor();
    // Telling clears notChecked_, so a later message about the code's own rows does not repeat
    // those databases.
    if (uses.isEmpty()) {
        tellNotChecked(code);
        return false;
    }
    tellCodeInUse(code, uses, deleting);
    return true;
}

QString CodeListWindow::notCheckedText(const QString &code) const
{
    if (notChecked_.isEmpty())
        return QString();
    // Both values go in through one arg call, so a code that itself contains "%2" is not taken for
    // a placeholder.
    return QStringLiteral("Ni preverjeno, ali šifro %1 uporabljajo baze, ki jih ni mogoče najti: %2.")
        .arg(code, notChecked_.join(QStringLiteral(", ")));
}

void CodeListWindow::tellNotChecked(const QString &code)
{
    // The text is built before the names are cleared, and they are cleared before the box opens,
    // so nothing stale is left for the next check.
    const QString text = notCheckedText(code);
    notChecked_.clear();
    if (!text.isEmpty())
        ui::prompter().msgBox(text, ui::vbOKOnly | ui::vbInformation, windowTitle());
}

void CodeListWindow::tellCodeInUse(const QString &code, const QList<CodeUse> &uses, bool deleting)
{
    // One message carries both the uses and the databases not searched; the names are cleared
    // afterwards so they are not told twice.
    ui::prompter().msgBox(QStringLiteral("Šifre %1 ni mogoče %2, ker je v uporabi:\r\n")
                                  .arg(code, deleting ? QStringLiteral("brisati") : QStringLiteral("spremeniti"))
                              + usesText(uses)
                              + (notChecked_.isEmpty() ? QString() : QStringLiteral("\r\n") + notCheckedText(code)),
                          ui::vbOKOnly | ui::vbExclamation, windowTitle());
    notChecked_.clear();
}

void CodeListWindow::deleteMovingOn()
{
    if (!rs)
        return;
    // Disabled so that the user cannot move or type in the grid while the uses are searched and
    // messages are open.
    Tabela->setEnabled(false);
    deleteCurrent();
    Tabela->setEnabled(true);
}

void CodeListWindow::DeleteCurrentRow()
{
    if (!rs)
        return;
    Tabela->setEnabled(false);
    // The grid line is noted before the delete, so that the record which moves up into it becomes
    // current.
    const int line = Tabela->Row();
    deleteCurrent();
    Tabela->setEnabled(true);
    try {
        if (line >= 0 && line < Tabela->recordRows())
            Tabela->setRow(line);
    } catch (const vb::Error &) {
    }
    Tabela->Refresh();
}

void CodeListWindow::onKeyPress(int &keyAscii)
{
    // Enter moves on to the next cell as Tab does, and is not passed to the list's typing hook.
    if (keyAscii == 13) {
        core::SendKeysSafe(QStringLiteral("{tab}"));
        return;
    }
    typing(Tabela->Col(), keyAscii);
    // Control keys such as Backspace (8) pass, or a full cell could not be shortened.
    if (keyAscii < 32 || !Tabela->AllowUpdate())
        return;
    try {
        const int col = Tabela->Col();
        // 'Z' is 90, so digits and plain capitals skip this, while 'a' (97) and 'č' are raised.
        if (upperCaseTyping && keyAscii > 90 && !freeTextColumns.contains(col)) {
            const QString up = QString(QChar(keyAscii)).toUpper();
            // A letter whose capital takes two characters, such as 'ß' giving "SS", does not fit
            // one key and stays as typed.
            if (up.size() == 1)
                keyAscii = up.at(0).unicode();
        }
        // A negative guardOnlyColumn puts all columns under the length limit; otherwise just that
        // one is held to it, and unguardedColumns are exempt either way.
        if (col < 0 || (guardOnlyColumn >= 0 && col != guardOnlyColumn) || unguardedColumns.contains(col))
            return;
        const int field = Tabela->Columns(col).fieldIndex();
        if (field < 0 || !rs)
            return;
        // Only text is held to its declared length: a date or an amount is judged by its value
        // when the cell is left ("15.11.2026" is ten characters in a column of eight bytes).
        const long size = grid::textLimitOf(rs->fieldDef(field));
        // A character typed over the selected text replaces it (a refused cell's text is selected).
        if (size <= 0 || Tabela->Text().size() - Tabela->SelLength() < size)
            return;
        // The length is enforced once the cell has been edited; the first key into an untouched
        // cell passes.
        if (!Tabela->CurrentCellModified())
            return;
        // Zero swallows the key. In a column of 5 holding 5 characters, 5 - 0 < 5 fails and the
        // key is dropped; with 2 selected, 3 < 5 lets it in.
        keyAscii = 0;
    } catch (const vb::Error &) {
    }
}

void CodeListWindow::onGridError(int number, int &response)
{
    // A row that another user's write kept locked longer than the lock wait: the user may try
    // the save again or cancel; the typed row stays in the grid either way.
    if (core::isLockedError(number)) {
        // A response of 0 keeps the grid from showing its own error message beside the ones given
        // here.
        response = 0;
        if (!core::askRetryLocked(Tabela->ErrorText(), QStringLiteral("Tabela")))
            return;
        try {
            const auto rs = Tabela->Recordset();
            // The edit mode is looked at on each try, so a row no longer pending is not written
            // again.
            core::retryWhileLocked([&] {
                if (rs && rs->State() == db::adStateOpen && rs->EditMode() != db::adEditNone)
                    rs->Update();
            }, QStringLiteral("Tabela"));
        } catch (const vb::Error &e) {
            // The retry can end in a different error than the lock, for instance the row having
            // been deleted by then, so it is sorted out anew.
            tellRowNotWritten(e);
        }
        return;
    }
    if (core::isGoneRowError(number)) {
        response = 0;
        core::tellGoneRow(*Tabela, windowTitle(), false);
        return;
    }
    ui::prompter().msgBox(gridErrorText(number, Tabela->ErrorText()), ui::vbOKOnly, QStringLiteral("Tabela"));
    response = 0;
}

void CodeListWindow::tellRowNotWritten(const vb::Error &e)
{
    if (core::isGoneRowError(e.number()))
        core::tellGoneRow(*Tabela, windowTitle(), false);
    else
        ui::prompter().msgBox(gridErrorText(static_cast<int>(e.number()), e.description()), ui::vbOKOnly,
                              QStringLiteral("Tabela"));
}

void CodeListWindow::keyPressEvent(QKeyEvent *e)
{
    QWidget::keyPressEvent(e);
}

void CodeListWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Placing the frame can resize the window and bring the call back here; the flag stops that
    // recursion.
    if (centring_)
        return;
    centring_ = true;
    ui::placeFrameCentred(*this, grid::toPixels(200));
    placeExtras();
    centring_ = false;
}

void CodeListWindow::closeEvent(QCloseEvent *e)
{
    // The cell being typed and its row were written (or dropped at the user's word) by the grid
    // itself before the window got here.
    if (gridMemory)
        core::SaveGridLayout(*this, *Tabela);
    // Drops an override cursor that may still be set, since it belongs to the whole application
    // and would outlast this window. With none set, Qt does nothing.
    QApplication::restoreOverrideCursor();
    QWidget::closeEvent(e);
}

} // namespace codelists
