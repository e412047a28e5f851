/*
 * Keeps a list window whose rows carry a cost centre: a box above the grid filters the rows by
 * centre, and pickers fill the cost-centre and kind cells. Opening the list fixes the user's row
 * limit first and then loads the lookup lists, the rows and the seek recordsets. From there
 * control runs both ways: a move in the recordset writes the row's centre into the box, and the
 * focus leaving the box checks its text and sets the filter. The flag validating_ keeps that check
 * from starting while focus moves made by the code itself are under way. A derived window names
 * its columns by position, and the lookups, typing rules and validation compare against those
 * positions.
 */
#include "oboledit/obollist.h"

#include "core/globals.h"
#include "core/keys.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "dialogs/adofind.h"
#include "dialogs/targets.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace oboledit {

namespace {
// The picture numbers match the places in the list of buildCommands counted from 1: 7 is the trash
// can of "Brisanje", 12 the reload arrow of "posodobi". Inserting a picture in the middle of that
// list shifts this number too.
constexpr int kPictureEditable = 9;
} // namespace

PickerCombo::PickerCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // A typed code stays text in the edit line; Qt would otherwise add it to the combo's own items
    // on Enter.
    setInsertPolicy(QComboBox::NoInsert);
}

// The base showPopup is deliberately not called, so Qt's own item list stays closed and the
// callback opens a picker in its place. Without a callback the arrow does nothing.
void PickerCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
}

ObolListWindow::ObolListWindow(QWidget *parent) : codelists::CodeListWindow(parent)
{
    setDesignSize(7965, 5925);
    upperCaseTyping = true;
    freeTextColumns = {1};
    filterSlot = 6;

    Frame1 = new QGroupBox(QStringLiteral("Stroškovno mesto"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *fl = new QHBoxLayout(Frame1);
    fl->setContentsMargins(6, 2, 6, 4);
    Strm = new PickerCombo(Frame1);
    Strm->setObjectName(QStringLiteral("Strm"));
    Strm->setMinimumWidth(grid::toPixels(1500));
    strmopis = new QLabel(Frame1);
    strmopis->setObjectName(QStringLiteral("strmopis"));
    strmopis->setFrameShape(QFrame::Box);
    strmopis->setMinimumWidth(grid::toPixels(3600));
    fl->addWidget(Strm);
    fl->addWidget(strmopis);
    fl->addStretch(1);
    // The position is looked up from the toolbar, so the box lands directly under it whatever else
    // the layout holds.
    layout_->insertWidget(layout_->indexOf(Gumbi) + 1, Frame1);
    // The grid leaves a margin on the window's right (placeExtras).
    const int at = layout_->indexOf(Tabela);
    // The grid's place was read before it is taken out, because indexOf no longer finds a removed
    // widget; the new row then goes in at the same place with the same job of taking the spare
    // height.
    layout_->removeWidget(Tabela);
    gridRow_ = new QHBoxLayout;
    gridRow_->setContentsMargins(0, 0, 0, 0);
    gridRow_->addWidget(Tabela, 1);
    // This spacing must stay the second item of the row: placeExtras finds it with itemAt(1).
    gridRow_->addSpacing(grid::toPixels(gridMarginTwips_));
    layout_->insertLayout(at, gridRow_, 1);

    Strm->onDropDown = [this] { Strm_DropDown(); };
    // The box holds the focus for its line (the line is only its focus proxy), so its keys and
    // the focus leaving it arrive at the box itself; keys given to the line directly count too.
    Strm->installEventFilter(this);
    Strm->lineEdit()->installEventFilter(this);

    preview_ = std::make_unique<grid::KeyPreview>(this);
    // Key code 45 is Insert. It is zeroed before Novi runs, the Visual Basic way of marking a key
    // as used up.
    preview_->KeyDown = [this](int &keyCode, int) {
        if (keyCode == 45) {
            keyCode = 0;
            Novi();
        }
    };
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &k, int shift) { onGridKeyDown(k, shift); });
    connect(Tabela, &grid::DataGrid::ButtonClick, this, [this](int col) { lookupColumn(col); });
    connect(Tabela, &grid::DataGrid::OnAddNew, this, [this] { onAddNew(); });
}

ObolListWindow::~ObolListWindow() = default;

// The positions must fit the grid's columns as they stand, since the two code columns get their
// buttons here at once. A press on such a button arrives in lookupColumn, which ignores columns
// other than these two.
void ObolListWindow::setColumnsOf(int strmCol, int kindCol, int opisCol, int amountCol)
{
    strmCol_ = strmCol;
    kindCol_ = kindCol;
    opisCol_ = opisCol;
    amountCol_ = amountCol;
    for (int c : {strmCol, kindCol})
        Tabela->Columns(c).setButton(true);
}

void ObolListWindow::buildCommands()
{
    pictures_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,          QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,         QStyle::SP_DialogResetButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DialogNoButton,    QStyle::SP_DialogYesButton,
        QStyle::SP_DirIcon,                QStyle::SP_DriveHDIcon,       QStyle::SP_BrowserReload,
        QStyle::SP_FileDialogInfoView};
    for (auto p : pics)
        pictures_->add(st->standardIcon(p));
    // The toolbar gets a plain pointer while the window keeps the ownership, so pictures_ has to
    // stay alive as long as the toolbar draws from it.
    Gumbi->setImageList(pictures_.get());
    Gumbi->setIconSize(QSize(16, 16));
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Novi"), QStringLiteral("Novi konto"), 2);
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 10);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 11);
    Gumbi->addButton(QStringLiteral("posodobi"), QStringLiteral("Posodobi"), 12);
    Gumbi->addSeparatorButton();
    Gumbi->addSeparatorButton(); // the placeholder before the edit-mode switch
    Gumbi->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), kPictureEditable);

    // The handlers are tied to the button's key, the first text given to addButton, so renaming a
    // key there means renaming it here.
    Gumbi->onDescription(QStringLiteral("Tiskanje"), [this] { Tiskaj(); });
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    Gumbi->onDescription(QStringLiteral("Iskanje"), [this] { Najdi(); });
    Gumbi->onDescription(QStringLiteral("Sortiranje"), [this] { Sortiraj(); });
    Gumbi->onDescription(QStringLiteral("Filtriranje"), [this] { Filtrira(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { DeleteCurrentRow(); });
    Gumbi->onDescription(QStringLiteral("Word"), [this] { exportToWord(); });
    Gumbi->onDescription(QStringLiteral("Excel"), [this] { exportToExcel(); });
    Gumbi->onDescription(QStringLiteral("Citapise"), [this] { Citapise(); });

    // The menu has to be built before its find entry is rewired. The disconnect drops whatever
    // that entry already calls on this window; otherwise one click could start two searches.
    buildMenu();
    // The find entry with the window's own rule (nothing without a current column).
    disconnect(mnuisci, &QAction::triggered, this, nullptr);
    connect(mnuisci, &QAction::triggered, this, [this] { Najdi(); });
}

void ObolListWindow::load()
{
    const auto &s = core::settings();
    const auto &c = core::connections();
    auto openList = [](const QString &sql, const std::shared_ptr<db::Connection> &cn) {
        auto r = std::make_shared<db::Recordset>();
        r->setCursorLocation(db::adUseClient);
        r->Open(sql, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        return r;
    };
    // A limited user lists, picks, prints and changes the rows of their own cost centres only.
    const bool limited = core::costCentresRestricted();
    // Set before any list is opened, because openWindowedList builds its condition from it.
    rowLimit = core::costCentreRestriction(QStringLiteral("strm"));
    // The "where true" gives the appended condition something to join on to; an unrestricted user
    // gets the plain statement without it.
    rsNalogiList = openList(QStringLiteral("SELECT  nalog,opis,status from nalogi")
                                + (limited ? QStringLiteral(" where true") + core::nalogiCondition() : QString()),
                            c.cnTol);
    rsVspList = openList(QStringLiteral("SELECT  PO, vsp,left(opis,20) as opis from ") + s.obolVspTable, c.cnGK);
    // A recordset apart from rsNalogiList: looking up one description through it leaves the picker
    // list's position, filter and order alone.
    rsNalogSeek = std::make_shared<db::Recordset>();
    if (c.sqlTol || s.mdbIndex) {
        rsNalogSeek->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset, db::adLockOptimistic,
                          db::adCmdText);
    } else {
        // An index can be chosen only on a table opened directly, so setIndex belongs to this
        // branch; the other one opens an ordinary query and sets none.
        rsNalogSeek->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockOptimistic,
                          db::adCmdTableDirect);
        rsNalogSeek->setIndex(QStringLiteral("nalogi"));
    }
    // A window that names a windowed table gets its rows through openWindowedList, the others
    // through the opening of the base class.
    if (windowedTable_.isEmpty())
        CodeListWindow::openList(c.cnZev, true);
    else
        openWindowedList(c.cnZev);
    openKindsSeek();
    // The list starts on its first row, its cost centre shown above it.
    if (!rs->EOF() || !rs->BOF())
        rs->MoveFirst();
    // Takes back one override cursor; Qt ignores the call when none is set.
    QApplication::restoreOverrideCursor();
}

// Can run again on an open list: the window first stops listening to the old recordset, so late
// moves there no longer change the box or the caption.
void ObolListWindow::openWindowedList(const std::shared_ptr<db::Connection> &cn)
{
    // As the code lists open theirs, the rows read as they are shown: the user's limit is the
    // list's condition, the order the database's.
    if (rs)
        rs->removeListener(this);
    rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // The limit begins with its own "and", hence the leading "true". An empty limit must give an
    // empty condition.
    const QString condition = rowLimit.isEmpty() ? QString() : QStringLiteral("true") + rowLimit;
    if (!sortField.isEmpty())
        rs->setSort(sortField);
    // The sort is set before this call so that the rows are already read in that order.
    rs->OpenWindowed(windowedTable_, condition, cn, db::adLockOptimistic);
    rs->addListener(this);
    Adoc1->setRecordset(rs);
    Tabela->setDataSource(Adoc1);
    Adoc1->setCaption(recordCaption(rs->AbsolutePosition()));
}

QString ObolListWindow::strmFilter(const QString &code) const
{
    return QStringLiteral("strm='") + codelists::sqlQuote(code) + QStringLiteral("' ");
}

// Gives an empty text when there is no current row; rowStrmIsNull tells a null field from a blank
// one.
QString ObolListWindow::rowStrm() const
{
    if (!rs || rs->EOF() || rs->BOF())
        return {};
    return core::NzString(rs->Fields(QStringLiteral("Strm")).Value());
}

// No list or no current row counts as null, so a caller needs no check of its own before asking.
bool ObolListWindow::rowStrmIsNull() const
{
    if (!rs || rs->EOF() || rs->BOF())
        return true;
    return rs->Fields(QStringLiteral("Strm")).Value().isNull();
}

void ObolListWindow::setRowField(const QString &field, const vb::Variant &value)
{
    // A field shown in the grid is set through its column, so the grid shows it at once.
    if (grid::Column *c = Tabela->Columns().byField(field); c && c->ColIndex() != Tabela->Col()) {
        Tabela->writeCellOfOtherColumn(c->ColIndex(), value);
        return;
    }
    // Reached for fields the grid does not show and for the column the cursor stands in, which is
    // left out of the cell write above.
    rs->Fields(field).setValue(value);
}

// Setting cancel to 1 refuses the row. For an unrestricted user, or a row without pending changes,
// cancel stays as it came.
void ObolListWindow::rowCheck(int &cancel)
{
    // Every row written is of the user's cost centres: a limited user writes no row of another
    // centre and none without a centre (it would count for the whole firm).
    if (!core::costCentresRestricted() || !rs || rs->EditMode() == db::adEditNone)
        return;
    const QString code = core::NzString(rs->Fields(QStringLiteral("Strm")).Value());
    // Trimmed, so a code made of blanks counts as missing.
    if (code.trimmed().isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("Vrstica nima stroškovnega mesta. Vnesete lahko le vrstice svojih "
                                             "stroškovnih mest."), ui::vbExclamation, QStringLiteral("Opozorilo"));
        cancel = 1;
    } else if (!core::acceptCostCentre(code)) {
        cancel = 1;
    }
}

// Returns false when the code is not found or the seek recordset is not open yet; the old
// description then stays on show, and the caller decides whether to clear it.
bool ObolListWindow::showCostCentre(const QString &code)
{
    if (!rsNalogSeek || !core::FindNalog(*rsNalogSeek, code))
        return false;
    strmopis->setText(core::NzString(rsNalogSeek->Fields(QStringLiteral("Opis")).Value()));
    return true;
}

void ObolListWindow::MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &r)
{
    // The base class handles the move first; the box follows afterwards. Past either end of the
    // list the box keeps its last code.
    CodeListWindow::MoveComplete(reason, error, status, r);
    if (r.BOF() || r.EOF())
        return;
    try {
        const QString code = core::NzString(r.Fields(QStringLiteral("Strm")).Value());
        // A row without a code leaves the box as it is. The box text alone changes here: the
        // filter is set in Strm_Validate, so walking through the rows does not narrow the list.
        if (code > QStringLiteral(" ")) {
            Strm->setEditText(code);
            showCostCentre(code);
        }
    } catch (const vb::Error &) {
    }
}

// Applies the margin again, as gridMarginTwips_ may differ from its value when the row was built.
// A changed spacer takes effect only after the layout is invalidated.
void ObolListWindow::placeExtras()
{
    if (auto *gap = gridRow_->itemAt(1); gap && gap->spacerItem()) {
        gap->spacerItem()->changeSize(grid::toPixels(gridMarginTwips_), 0);
        gridRow_->invalidate();
    }
}

void ObolListWindow::typing(int col, int &keyAscii)
{
    // In the amount column a point becomes the decimal comma: typing 12.5 enters 12,5. Other
    // columns keep the point.
    if (keyAscii == '.' && col == amountCol_)
        keyAscii = ',';
}

// The order matters: settle the typed row, drop the sort, go to the empty row, then open the first
// visible cell for typing.
void ObolListWindow::Novi()
{
    if (!rs)
        return;
    try {
        Tabela->setFocus();
        // The row being typed is written first; one a check refuses is kept or dropped as the
        // user chooses, never taken on as the new row.
        if (!Tabela->settleBeforeNewRow())
            return;
        // Leave a row edited outside the grid, so that it is written.
        if (rs->EditMode() != db::adEditNone) {
            // Moving the current cell one row up makes the grid leave the edited row. The first
            // row has none above it, so there only the pending events are run.
            const int row = Tabela->currentIndex().row();
            if (row > 0)
                Tabela->setCurrentIndex(Tabela->model()->index(row - 1, std::max(0, Tabela->Col())));
            ui::settle();
        }
        // Skipped when the grid already stands on its empty row, so a second call adds no further
        // move.
        if (Tabela->AddNewMode() == grid::dbgNoAddNew) {
            if (rs->Sort() > QStringLiteral(" ")) {
                // While the grid is disabled the focus passes through the cost-centre box; that
                // is no leaving of the box by the user, so the box is not checked.
                const bool wasValidating = validating_;
                // The earlier value is kept and put back, not simply cleared, so a call made
                // during a validation does not end that validation's guard.
                validating_ = true;
                Tabela->setEnabled(false);
                rs->setSort(QString());
                rs->Requery();
                Tabela->Refresh();
                Tabela->setEnabled(true);
                Tabela->setFocus();
                validating_ = wasValidating;
            }
            if (!rs->EOF())
                rs->MoveLast();
            // Down from the last row: the empty row for a new record.
            Tabela->setCurrentIndex(Tabela->model()->index(Tabela->recordRows(), std::max(0, Tabela->Col())));
            Tabela->setFocus();
            ui::settle();
        }
        // Hidden columns are passed over: with the list filtered to one centre the cost-centre
        // column is hidden and typing starts further right. The loop stops at the last column even
        // if that is hidden too.
        int first = 0;
        while (first < Tabela->columnCountOf() - 1 && !Tabela->Columns(first).Visible())
            ++first;
        Tabela->setCol(first);
        ui::settle();
        Tabela->setEditActive(true);
    } catch (const vb::Error &) {
        // A derived window chooses by this flag whether a database error ends the command quietly
        // or goes on to the caller.
        if (!novipIgnoresErrors_)
            throw;
    }
}

void ObolListWindow::Najdi()
{
    if (!rs || Tabela->Col() < 0)
        return;
    CodeListWindow::Najdi();
}

void ObolListWindow::Sortiraj()
{
    CodeListWindow::Sortiraj(Tabela->Col());
}

void ObolListWindow::onGridKeyDown(int &keyCode, int)
{
    // Key code 40 is Down. It opens the picker only while the row is being edited and the cursor
    // is in a code column; otherwise it moves down as usual.
    if (keyCode == 40 && rs && rs->EditMode() != db::adEditNone &&
        (Tabela->Col() == strmCol_ || Tabela->Col() == kindCol_)) {
        keyCode = 0;
        // Pending events run first, since the lookup reads the text of the cell.
        ui::settle();
        lookupColumn(Tabela->Col());
    }
}

void ObolListWindow::lookupColumn(int col)
{
    if (col != strmCol_ && col != kindCol_)
        return;
    const bool costCentre = col == strmCol_;
    const QString cell = Tabela->Columns(col).Text();
    QString t = cell;
    // A leading digit means a search by code, other text a search by description. A prefix
    // overrides this: "#A12" looks for the code A12, "?3 abc" for the description "3 abc".
    bool byCode = !cell.isEmpty() && cell.at(0).isDigit();
    if (cell.startsWith(QLatin1Char('#'))) {
        t = cell.mid(1);
        byCode = true;
    } else if (cell.startsWith(QLatin1Char('?'))) {
        t = cell.mid(1);
        byCode = false;
    }
    QString filter, sort;
    if (t > QStringLiteral(" ")) {
        const QString v = codelists::sqlQuote(t.trimmed());
        if (costCentre) {
            // The comparison is "from here on", not equality: "4000" lists code 4000 and all that
            // sort after it. A blank cell leaves filter and sort empty and shows the whole list.
            filter = byCode ? QStringLiteral("nalog >='") + v + QStringLiteral("' ")
                            : QStringLiteral("Opis >='") + v + QStringLiteral("' ");
            sort = byCode ? QStringLiteral("nalog") : QStringLiteral("Opis");
        } else {
            filter = byCode ? QStringLiteral("vsp >= '") + v + QStringLiteral("' ")
                            : QStringLiteral("Opis >= '") + v + QStringLiteral("' ");
            sort = byCode ? QStringLiteral("vsp") : QStringLiteral("Opis");
        }
    }
    // The picker is one shared instance, so its target grid, column and fields are set anew before
    // each showing.
    auto &g = dialogs::Gridt::instance();
    g.tgrid = Tabela;
    g.tgridcol = col;
    g.Xfield = costCentre ? QStringLiteral("nalog") : QStringLiteral("vsp");
    if (!costCentre) {
        // Choosing a kind also fills the description column; a cost centre fills its code alone.
        g.Tgridcol1 = opisCol_;
        g.Tfield = QStringLiteral("Opis");
    }
    g.Tabela->ClearFields();
    const auto &list = costCentre ? rsNalogiList : rsVspList;
    list->setFilter(filter);
    list->setSort(sort);
    g.rs = list;
    g.Tabela->setRecordset(list);
    // Without a current row the picker is placed by the first one.
    const int row = std::max(0, Tabela->Row());
    try {
        g.setTop(grid::toTwips(Tabela->y()) + Tabela->RowTop(row) + grid::toTwips(y()) + 850);
        g.setLeft(Tabela->Columns(col).Left() + grid::toTwips(x()) + 70);
        g.maxw = grid::toTwips(x() + width());
        g.Show();
    } catch (const vb::Error &) {
        // An error while placing or showing the picker is passed on for kinds and dropped for cost
        // centres.
        if (!costCentre)
            throw;
    }
}

void ObolListWindow::Strm_DropDown()
{
    rsNalogiList->setSort(QStringLiteral("nalog"));
    if (rsNalogiList->RecordCount() > 0) {
        // Find searches from the current row onward, so it has to start at the top. With "12" in
        // the box the picker opens on the first code not below 12; past the last code it goes back
        // to the first row.
        rsNalogiList->MoveFirst();
        rsNalogiList->Find(QStringLiteral("nalog >='") + codelists::sqlQuote(Strm->currentText().trimmed()) +
                           QStringLiteral("' "));
        if (rsNalogiList->EOF())
            rsNalogiList->MoveFirst();
    }
    auto &p = dialogs::GridR::instance();
    p.rs = rsNalogiList;
    p.xcombo = Strm;
    p.Xfield = QStringLiteral("nalog");
    p.xtext = strmopis;
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(p.rs);
    const int top = grid::toTwips(Frame1->y() + y() + Strm->y() + Strm->height()) + 600;
    const int left = grid::toTwips(Frame1->x() + x() + Strm->x()) + 50;
    p.setTop(top);
    p.setLeft(left);
    // The window's lower edge, handed over as the limit for the picker's height.
    p.maxh = grid::toTwips(height() + y());
    p.Show();
}

bool ObolListWindow::saveTypedRow()
{
    // The cell still being typed and its row are written before the list changes under them.
    // Another user's write may hold the database longer than the lock wait: the grid asks the
    // user to try again or cancel, and a cancelled row stays typed (the list stays as it is).
    if (!Tabela->DataChanged() || Tabela->commitEdit())
        return true;
    // Reached when the write did not succeed: if the user dropped the row, nothing is pending and
    // the caller may go on; if it is still typed, the caller must stop.
    return !Tabela->DataChanged();
}

// Returns false when the text or the typed row holds the change back, with the filter as it was.
// The checks run from right of access to existence to saving, and only then is the filter touched.
bool ObolListWindow::Strm_Validate()
{
    if (!rs)
        return true;
    const QString text = Strm->currentText();
    if (!text.isEmpty()) {
        // Another user's cost centre is refused by name before anything of it is shown.
        if (!core::acceptCostCentre(text)) {
            strmopis->clear();
            Strm->setFocus();
            return false;
        }
        if (!showCostCentre(text)) {
            ui::prompter().msgBox(QStringLiteral("Strm/nalog ne obstaja v šifrantu!"), ui::vbOKOnly,
                                  QStringLiteral("Napaka"));
            Strm->setFocus();
            return false;
        }
        if (!saveTypedRow())
            return false;
        // The grid lets go of its current cell while the filter takes rows away, and
        // follows the recordset again afterwards.
        Tabela->selectionModel()->clearCurrentIndex();
        rs->setFilter(strmFilter(text));
        Tabela->Refresh();
        // Filtering moves the recordset, and MoveComplete may then write another row's code into
        // the box, so the entered code and its description are put back.
        Strm->setEditText(text);
        showCostCentre(text);
        // Under the filter every row has the same centre, so the column would only repeat the box.
        Tabela->Columns(strmCol_).setVisible(false);
        return true;
    }
    if (!saveTypedRow())
        return false;
    // An empty box means all centres again: the filter goes, the column returns and the grid is
    // bound afresh and scrolled to its start. The user's own limit stays, as it is part of the
    // opened list.
    rs->setFilter(QString());
    Tabela->Columns(strmCol_).setVisible(true);
    Tabela->ReBind();
    Tabela->setLeftCol(0);
    ui::settle();
    Tabela->setFocus();
    return true;
}

void ObolListWindow::onStrmKeyPress(QKeyEvent *e, bool &drop)
{
    const int ascii = grid::vbKeyAscii(*e);
    QLineEdit *le = Strm->lineEdit();
    // Enter acts as Tab; the focus then leaves the box, and that starts the check in eventFilter.
    if (ascii == 13) {
        drop = true;
        core::SendKeysSafe(QStringLiteral("{tab}"));
        return;
    }
    // At most 12 characters. Selected text would be replaced, so typing over it is allowed, and
    // control keys such as Backspace (8) are below 32 and pass.
    if (!le->hasSelectedText() && le->text().size() >= 12 && ascii >= 32) {
        drop = true;
        return;
    }
    // Codes up to 90 cover digits and the capitals A to Z, which need no change. A typed "a" (97)
    // is inserted as "A" and the original key dropped, or both would appear.
    if (ascii > 90) {
        const QString up = e->text().toUpper();
        if (up != e->text()) {
            le->insert(up);
            drop = true;
        }
    }
}

// Returning true swallows a key already dealt with; everything else goes on to the base class.
bool ObolListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Strm || watched == Strm->lineEdit()) && event->type() == QEvent::KeyPress) {
        bool drop = false;
        onStrmKeyPress(static_cast<QKeyEvent *>(event), drop);
        if (drop)
            return true;
    }
    if (watched == Strm && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a move to another control of this window validates (not the picker's window,
        // not a message box).
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !validating_) {
            // The check may show a message or set the focus itself, which can send the box another
            // focus-out; the flag keeps that from starting a second check inside the first.
            validating_ = true;
            Strm_Validate();
            validating_ = false;
        }
    }
    return CodeListWindow::eventFilter(watched, event);
}

} // namespace oboledit
