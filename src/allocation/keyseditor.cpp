/*
 * Edits the allocation keys: an overhead cost centre, the productive centre or general key it is
 * charged to, and the factor. The constructor opens the cost-centre list for the pickers, a lookup
 * recordset for the checks, and then the key list itself. The box above the grid and the grid
 * drive each other: validating a code in the box filters the rows, while moving between rows
 * writes the row's centre and its factor sum back into the box. Cell checks go through findNalog,
 * which leaves the lookup recordset on the matching row, so description and overhead flag must be
 * read before the next search. Typed rows are saved before the filter changes.
 */
#include "allocation/keyseditor.h"

#include "allocation/runsupport.h"
#include "codelists/dropdowncombo.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace allocation {

namespace {

const QString kNapaka = QStringLiteral("Napaka");
// These indexes must follow the order of the column table in the constructor, where the columns
// are added one after another from 0.
constexpr int kColRstrm = 0;
constexpr int kColPstrm = 1;
constexpr int kColFaktor = 2;
constexpr int kBoxLength = 12;

// Null, empty and all-space values count alike as nothing typed, so the checks need one test only.
bool blank(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || v.toString().trimmed().isEmpty();
}

// The list is opened with a client cursor because the pickers sort, filter and search it
// afterwards, and ADO sorts only on the client side. Errors are left to the caller to catch.
std::shared_ptr<db::Recordset> nalogiListOf(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnTol, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

} // namespace

// The comparison is ">=", so the list starts at the typed text instead of being limited to
// matches. "12" gives nalog >='12' sorted by nalog, "?12" gives Opis >='12' sorted by Opis, and a
// lone "#" gives no filter. The first character is judged before trimming, so " 12" with a leading
// space searches descriptions.
KeysPickerFilter keysPickerFilter(const QString &cellText)
{
    QString t = cellText;
    bool byCode;
    if (t.startsWith(QLatin1Char('#'))) {
        byCode = true;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1Char('?'))) {
        byCode = false;
        t = t.mid(1);
    } else {
        byCode = !t.isEmpty() && t.at(0).isDigit();
    }
    if (t.trimmed().isEmpty())
        return {};
    const QString v = codelists::sqlQuote(t.trimmed());
    if (byCode)
        return {QStringLiteral("nalog >='") + v + QStringLiteral("' "), QStringLiteral("nalog")};
    return {QStringLiteral("Opis >='") + v + QStringLiteral("' "), QStringLiteral("Opis")};
}

QString keysRowLimit()
{
    // The restriction text brings its own leading "and", which is why "true" stands before the
    // second one. AND binds tighter than OR, so the bracket reads: a general key, or a pstrm
    // within the user's centres.
    if (!core::costCentresRestricted())
        return {};
    // Both ends of a key are the user's cost centres; a general key (*1, *2, *3) names none.
    return core::costCentreRestriction(QStringLiteral("rstrm")) + QStringLiteral(" and (pstrm in ('*1','*2','*3') or true")
         + core::costCentreRestriction(QStringLiteral("pstrm")) + QStringLiteral(")");
}

// Serves both as the recordset filter of the grid and as the WHERE condition of the factor sum, so
// the text must stay valid in both places.
QString keysCentreFilter(const QString &code)
{
    return QStringLiteral("RSTRM='") + codelists::sqlQuote(code.trimmed()) + QStringLiteral("' ");
}

sifDELITEV::sifDELITEV(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifDELITEV"));
    setWindowTitle(QStringLiteral("Delitev pokritja režijskih stroškov"));
    setDesignSize(10200, 5600);
    upperCaseTyping = true;
    freeTextColumns = {kColPstrm};
    filterSlot = 6;
    buildMenu();
    buildBar(QStringLiteral("Novi ključ"));
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { DeleteCurrentRow(); });

    Frame1 = new QGroupBox(QStringLiteral("Režijsko stroškovno mesto"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *fl = new QHBoxLayout(Frame1);
    fl->setContentsMargins(6, 2, 6, 4);
    Strm = new codelists::DropDownCombo(Frame1);
    Strm->setObjectName(QStringLiteral("Strm"));
    Strm->setFixedWidth(grid::toPixels(1500));
    strmopis = new QLabel(Frame1);
    strmopis->setObjectName(QStringLiteral("strmopis"));
    strmopis->setFrameShape(QFrame::Box);
    strmopis->setMinimumWidth(grid::toPixels(4000));
    vsotaFaktorjev = new QLabel(Frame1);
    vsotaFaktorjev->setObjectName(QStringLiteral("vsotaFaktorjev"));
    vsotaFaktorjev->setMinimumWidth(grid::toPixels(3300));
    fl->addWidget(Strm);
    fl->addWidget(strmopis);
    fl->addWidget(vsotaFaktorjev);
    fl->addStretch(1);
    layout_->insertWidget(1, Frame1);
    Strm->onDropDown = [this] { Strm_DropDown(); };
    Strm->onValidate = [this] { return Strm_Validate(); };

    // The position in this table becomes the column index; a reordered row here needs the kCol
    // constants changed with it.
    const struct {
        const char *caption, *field;
        int width;
    } cols[] = {{"Režiijsko STRM", "rstrm", 1500},
                {"Produktivno STRM      (ali *1,*2,*3)", "PSTRM", 3500},
                {"Faktor pokrivanja", "Faktor", 1600},
                {"Opis", "opis", 3000}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setWidth(c.width);
    }
    Tabela->Columns(kColRstrm).setButton(true);
    Tabela->Columns(kColPstrm).setButton(true);
    Tabela->Columns(kColFaktor).setAlignment(grid::dbgRight);

    connect(Tabela, &grid::DataGrid::ButtonClick, this, [this](int col) { cellPicker(col); });
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &keyCode, int) {
        // Down opens the picker only while a centre cell is being edited; otherwise it keeps its
        // usual meaning in the grid. Zeroing the key code stops the grid from handling the same
        // key press as well.
        if (keyCode == grid::vbkey::Down && Tabela->EditActive() &&
            (Tabela->Col() == kColRstrm || Tabela->Col() == kColPstrm)) {
            keyCode = 0;
            cellPicker(Tabela->Col());
        }
    });
    // A new row begun while the list shows one centre belongs to that centre.
    connect(Tabela, &grid::DataGrid::OnAddNew, this, [this] {
        // The visibility of the rstrm column tells whether the list is narrowed: Strm_Validate
        // hides it for one centre and shows it for the full list. If the value cannot be set here,
        // columnCheck fills it in from the box later.
        if (Tabela->Columns(kColRstrm).Visible() || !rs)
            return;
        try {
            rs->Fields(QStringLiteral("rstrm")).setValue(vb::Variant(Strm->currentText()));
        } catch (const vb::Error &) {
        }
    });
    connect(Adoc1, &grid::DataControl::Error, this, [](int, const QString &description, int &cancelDisplay) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + description);
        cancelDisplay = 1;
    });

    // Insert anywhere in the window starts a new row; the box takes codes of 12 characters.
    preview_ = std::make_unique<grid::KeyPreview>(this);
    preview_->KeyDown = [this](int &keyCode, int) {
        if (keyCode == grid::vbkey::Insert) {
            keyCode = 0;
            Novi();
        }
    };
    preview_->KeyPress = [this](int &keyAscii) { previewKeyPress(keyAscii); };

    const auto &c = core::connections();
    // The lookups and the key list are opened in separate try blocks, so a failure of the
    // cost-centre table is reported and the key list is still attempted.
    try {
        nalogiList = nalogiListOf(QStringLiteral("SELECT  nalog,opis,status from nalogi where true") + core::nalogiCondition());
        nalogiKey = std::make_shared<db::Recordset>();
        // An index can be set only on a table opened directly, so the other branch opens a plain
        // query and leaves the index name empty. findNalog looks at that name to decide whether to
        // requery.
        if (c.sqlTol || core::settings().mdbIndex) {
            nalogiKey->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset,
                            db::adLockOptimistic, db::adCmdText);
        } else {
            nalogiKey->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockOptimistic,
                            db::adCmdTableDirect);
            nalogiKey->setIndex(QStringLiteral("nalogi"));
        }
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + e.description());
    }
    // Sort field, query and row limit have to be in place before openList, which is handed only
    // the connection and a flag.
    sortField = QStringLiteral("rstrm");
    listQuery = QStringLiteral("Select * from delitev ");
    rowLimit = keysRowLimit();
    try {
        openList(c.cnTol, true);
    } catch (const vb::Error &) {
        // Without the key table the grid stays empty.
    }
    // Takes back one override cursor, such as a wait cursor set before the window was built; Qt
    // ignores the call when none is set.
    QApplication::restoreOverrideCursor();
}

// Defined here and not in the header because preview_ is a unique_ptr to a type the header only
// declares; its deletion needs the full type.
sifDELITEV::~sifDELITEV() = default;

void sifDELITEV::Sortiraj()
{
    CodeListWindow::Sortiraj(Tabela->Col());
}

// On success nalogiKey stands on the row found, and callers read its fields straight away. A
// missing lookup or a database error gives the same answer as an unknown code. With an index set,
// the recordset is requeried first so that codes added meanwhile are found.
bool sifDELITEV::findNalog(const QString &code)
{
    if (!nalogiKey)
        return false;
    try {
        if (!nalogiKey->Index().isEmpty())
            nalogiKey->Requery();
        return core::FindNalog(*nalogiKey, core::SeekKey(code));
    } catch (const vb::Error &) {
        return false;
    }
}

// Call this only right after a successful findNalog for the same code, since the description comes
// from the current row of nalogiKey.
void sifDELITEV::showCentre(const QString &code)
{
    Strm->setCurrentText(code);
    strmopis->setText(core::NzString(nalogiKey->Fields(QStringLiteral("Opis")).Value()));
    showFactorSum(code);
}

// The sum is taken from the stored table and not from the grid, so a row still being typed is not
// in it. The label is cleared first, so each early return leaves it empty and no figure of another
// centre remains.
void sifDELITEV::showFactorSum(const QString &code)
{
    vsotaFaktorjev->clear();
    if (!(code.trimmed() > QStringLiteral(" ")))
        return;
    try {
        db::Recordset sum;
        sum.setCursorLocation(db::adUseClient);
        sum.Open(QStringLiteral("SELECT SUM(Faktor) AS vsota, COUNT(*) AS vrstic FROM Delitev WHERE ") +
                     keysCentreFilter(code),
                 core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        // The row count tells a centre without keys, which shows nothing, from one whose factors
        // are all null, which shows a sum of zero.
        if (sum.EOF() || core::NzCurrency(sum.Fields(QStringLiteral("vrstic")).Value()) == vb::Currency{})
            return;
        // The factors are numbers, not amounts: their sum is read as one (through an amount of money
        // a sum past its range read as nought).
        const vb::Variant total = sum.Fields(QStringLiteral("vsota")).Value();
        const double v = core::IsNullOrEmpty(total) ? 0.0 : vb::CDbl(total);
        QString text = QStringLiteral("Vsota faktorjev: ") + vb::Format(vb::Variant(v), QStringLiteral("0.0000"));
        if (!factorsMakeOne(v))
            text += QStringLiteral(" (ne izide se)");
        vsotaFaktorjev->setText(text);
    } catch (const db::SumNotHeld &e) {
        // Factors whose sum the program cannot hold: no figure, the column and the rows in its place.
        vsotaFaktorjev->setText(e.description());
    } catch (const vb::Error &) {
        // Without the key table there is nothing to add up.
    }
}

void sifDELITEV::previewKeyPress(int &keyAscii)
{
    // The preview sees key presses for the whole window, so anything not typed into the box is
    // passed on untouched.
    QWidget *f = QApplication::focusWidget();
    if (!f || (f != Strm && f != Strm->lineEdit()))
        return;
    // Enter is turned into Tab, so the focus leaves the box and Strm_Validate runs.
    if (keyAscii == 13) {
        keyAscii = 0;
        core::SendKeysSafe(QStringLiteral("{tab}"));
        return;
    }
    // At full length a further character is dropped unless a selection is there for it to replace.
    // Codes below 32, such as Backspace, still pass, so the text can be shortened.
    if (keyAscii >= 32 && !Strm->lineEdit()->hasSelectedText() && Strm->currentText().size() >= kBoxLength) {
        keyAscii = 0;
        return;
    }
    // Capital Z is 90, so only codes above it can need changing: "a" (97) becomes "A" (65). A
    // letter whose capital form is longer than one character, such as "ß", stays as typed.
    if (keyAscii > 90) {
        const QString up = QString(QChar(keyAscii)).toUpper();
        if (up.size() == 1)
            keyAscii = up.at(0).unicode();
    }
}

void sifDELITEV::Strm_DropDown()
{
    try {
        nalogiList->setSort(QStringLiteral("nalog"));
        // The picker opens on the first code not below the typed one. With codes 10 and 30, typing
        // 20 lands on 30, while typing 40 runs past the end and goes back to 10. The count is
        // tested first because moving in an empty recordset is an error.
        if (nalogiList->RecordCount() > 0) {
            nalogiList->MoveFirst();
            nalogiList->Find(QStringLiteral("nalog >='") + codelists::sqlQuote(Strm->currentText().trimmed()) +
                                 QStringLiteral("' "),
                             0, db::adSearchForward);
            if (nalogiList->EOF())
                nalogiList->MoveFirst();
        }
    } catch (const vb::Error &) {
    }
    // The picker is one shared instance, so its target box, label, fields and list are all set
    // anew before it is shown.
    auto &p = dialogs::GridR::instance();
    p.rs = nalogiList;
    p.xcombo = Strm;
    p.Xfield = QStringLiteral("nalog");
    p.xtext = strmopis;
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(nalogiList);
    // The offsets of window, frame and box are added up in twips to place the picker below the
    // box; maxh is the bottom edge of this window.
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint box = grid::toTwips(Strm->pos());
    const QPoint frame = grid::toTwips(Frame1->pos());
    p.setTop(frame.y() + form.y() + box.y() + grid::toTwips(Strm->height()) + 600);
    p.setLeft(frame.x() + form.x() + box.x() + 50);
    p.maxh = form.y() + grid::toTwips(frameGeometry().height());
    p.Levo = false;
    p.Show();
}

bool sifDELITEV::saveTypedRow()
{
    // The cell still being typed and its row are written before the list is narrowed or
    // widened. Another user's write may hold the database longer than the lock wait: the grid
    // asks the user to try again or cancel, and a cancelled row stays typed (the list stays).
    if (!Tabela->DataChanged() || Tabela->commitEdit())
        return true;
    // A failed commit still lets the caller go on if nothing typed is left in the grid; only text
    // that remains unsaved blocks the change of filter.
    return !Tabela->DataChanged();
}

// An empty box removes the filter and shows the rstrm column again; a code must exist and be
// accepted for this user before the list is narrowed to it. The typed row is saved before either
// change, and a failure there returns false with the filter untouched.
bool sifDELITEV::Strm_Validate()
{
    const QString code = Strm->currentText();
    if (code.trimmed().isEmpty()) {
        if (!saveTypedRow())
            return false;
        if (rs) {
            try {
                rs->setFilter(QString());
            } catch (const vb::Error &) {
            }
        }
        strmopis->clear();
        Tabela->Columns(kColRstrm).setVisible(true);
        Tabela->setDataSource(Adoc1);
        Tabela->setLeftCol(0);
        Tabela->setFocus();
        return true;
    }
    if (!findNalog(code)) {
        ui::prompter().msgBox(QStringLiteral("Strm/nalog ne obstaja v šifrantu!"), ui::vbOKOnly, kNapaka);
        return false;
    }
    if (!core::acceptCostCentre(code))
        return false;
    if (!saveTypedRow())
        return false;
    strmopis->setText(core::NzString(nalogiKey->Fields(QStringLiteral("Opis")).Value()));
    if (rs) {
        try {
            rs->setFilter(keysCentreFilter(code));
        } catch (const vb::Error &) {
        }
    }
    // Hiding the column also switches on the filling of new rows with the box's centre, done in
    // the OnAddNew handler.
    Tabela->Columns(kColRstrm).setVisible(false);
    Tabela->Refresh();
    return true;
}

// The overhead column is offered only centres marked as overhead, the productive column only those
// not marked so. The text already in the cell decides where the list starts and how it is sorted.
void sifDELITEV::cellPicker(int col)
{
    if (col != kColRstrm && col != kColPstrm)
        return;
    const KeysPickerFilter f = keysPickerFilter(Tabela->Columns(col).Text());
    try {
        nalogiList = nalogiListOf(col == kColRstrm
                                      ? QStringLiteral("SELECT  nalog,opis,status from nalogi where rezija=true")
                                                + core::nalogiCondition()
                                      : QStringLiteral("SELECT  nalog,opis,status from nalogi where not rezija=true ")
                                                + core::nalogiCondition());
        if (!f.filter.isEmpty()) {
            nalogiList->setFilter(f.filter);
            nalogiList->setSort(f.sort);
        }
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + e.description());
        return;
    }
    auto &g = dialogs::Gridt::instance();
    g.tgrid = Tabela;
    g.tgridcol = col;
    g.Xfield = QStringLiteral("nalog");
    g.Tabela->ClearFields();
    g.rs = nalogiList;
    g.Tabela->setRecordset(nalogiList);
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint at = grid::toTwips(Tabela->pos());
    // Without a current row the index can be negative, so the position is then reckoned from the
    // first row.
    g.setTop(form.y() + at.y() + Tabela->RowTop(std::max(0, Tabela->Row())) + 850);
    g.setLeft(form.x() + Tabela->Columns(col).Left() + 70);
    g.maxw = form.x() + grid::toTwips(frameGeometry().width());
    g.Show();
}

void sifDELITEV::Novi()
{
    if (Tabela->EditActive())
        core::SendKeysSafe(QStringLiteral("{UP}"));
    newRow();
}

void sifDELITEV::typing(int col, int &keyAscii)
{
    // The factor is typed with a decimal comma, so a point is exchanged as it is typed: "0.5"
    // enters the cell as "0,5".
    if (col == kColFaktor && keyAscii == '.')
        keyAscii = ',';
}

// Setting cancel to 1 refuses the typed value. The centre of the row is settled first, whichever
// other column is being checked, and then the column's own value is looked up.
void sifDELITEV::columnCheck(int col, const vb::Variant &, int &cancel)
{
    auto fail = [&](const QString &text) {
        ui::prompter().msgBox(text, ui::vbOKOnly, kNapaka);
        cancel = 1;
    };
    if (col != kColRstrm && blank(Tabela->Columns(kColRstrm).Value())) {
        if (Strm->currentText() > QStringLiteral(" ")) {
            Tabela->Columns(kColRstrm).setValue(vb::Variant(Strm->currentText().trimmed()));
        } else {
            cancel = 1;
            // The move to the rstrm column is queued so that it happens after this check has
            // returned to the grid. With the window as context object, Qt drops the call if the
            // window is destroyed first.
            QMetaObject::invokeMethod(
                this, [this] {
                    try {
                        // The typed text is dropped, not kept for another try.
                        Tabela->setCurrentCellModified(false);
                        Tabela->setCol(kColRstrm);
                    } catch (const vb::Error &) {
                    }
                },
                Qt::QueuedConnection);
            return;
        }
    }
    const vb::Variant value = Tabela->Columns(col).Value();
    const QString v = blank(value) ? QString() : value.toString();
    if (col == kColRstrm) {
        if (!findNalog(v)) {
            fail(QStringLiteral("Stroškovno mesto ne obstaja!"));
            return;
        }
        if (!core::acceptCostCentre(v)) {
            cancel = 1;
            return;
        }
        const vb::Variant rez = nalogiKey->Fields(QStringLiteral("rezija")).Value();
        // Only a flag stored as false refuses the centre; a null or empty flag is let through,
        // although the picker lists only centres where it is true.
        if (!rez.isNull() && !rez.isEmpty() && !core::NzBoolean(rez)) {
            fail(QStringLiteral("Stroškovno mesto ni režijsko!"));
            return;
        }
        showCentre(core::NzString(nalogiKey->Fields(QStringLiteral("nalog")).Value()));
    } else if (col == kColPstrm) {
        // General keys are accepted before any lookup, so they need no row in nalogi. The match is
        // exact: "*1" with a space added goes on to the lookup.
        if (v == QLatin1String("*1") || v == QLatin1String("*2") || v == QLatin1String("*3"))
            return;
        if (!findNalog(v)) {
            fail(QStringLiteral("Stroškovno mesto ne obstaja!"));
            return;
        }
        if (!core::acceptCostCentre(v)) {
            cancel = 1;
            return;
        }
        if (core::NzBoolean(nalogiKey->Fields(QStringLiteral("rezija")).Value()))
            fail(QStringLiteral("Stroškovno mesto je režijsko!"));
    }
}

// Keeps the box in step with the current row without touching the filter, which only Strm_Validate
// changes. A row with no centre yet, such as a new one, leaves the box alone, so columnCheck can
// still take the previous centre from it.
void sifDELITEV::MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &r)
{
    CodeListWindow::MoveComplete(reason, error, status, r);
    try {
        if (r.EOF() || r.BOF())
            return;
        const QString code = core::NzString(r.Fields(QStringLiteral("rstrm")).Value());
        if (!(code > QStringLiteral(" ")))
            return;
        Strm->setCurrentText(code);
        if (findNalog(code))
            strmopis->setText(core::NzString(nalogiKey->Fields(QStringLiteral("Opis")).Value()));
        showFactorSum(code);
    } catch (const vb::Error &) {
    }
}

void sifDELITEV::closeEvent(QCloseEvent *e)
{
    CodeListWindow::closeEvent(e);
    // A refused close keeps the window, so its pickers must stay too.
    if (!e->isAccepted())
        return;
    // Both pickers are shared with other windows, so each is unloaded only if it is visible and
    // still points at this window's grid or box; otherwise a picker in use elsewhere would be
    // closed.
    if (dialogs::Gridt::instance().tgrid == Tabela && dialogs::Gridt::instance().isVisible())
        dialogs::Gridt::instance().Unload();
    if (dialogs::GridR::instance().xcombo == Strm && dialogs::GridR::instance().isVisible())
        dialogs::GridR::instance().Unload();
}

} // namespace allocation
