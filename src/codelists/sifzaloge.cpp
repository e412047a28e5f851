/*
 * Lists stock rows with their articles and lets the user narrow them by warehouse or quantity,
 * find a row by typing, delete one and open the totals. The constructor takes the stock connection
 * first; the list, the warehouse picker and the warehouse check use it until closeEvent gives it
 * up. A warehouse choice runs through Skl_DropDown, Skl_Validate and Skl_LostFocus, and the last
 * calls reload, which builds the query and opens the list again. The quantity filter, the
 * type-ahead, the delete and the totals all work on rs, the list's own recordset.
 */
#include "codelists/sifzaloge.h"

#include "codelists/dropdowncombo.h"
#include "codelists/frmskzal.h"
#include "codelists/stocklist.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "dialogs/gridr.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace codelists {

namespace {
// Keeps the fraction: 00:01:30.500 gives 90.5. The count starts again from 0 at midnight.
double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}
} // namespace

sifzaloge::sifzaloge(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifzaloge"));
    setWindowTitle(QStringLiteral("Zaloge"));
    setDesignSize(10300, 6500);
    idleAtEnds = true;
    filterSlot = 13;

    // The connection first: without it there is no list.
    hold_ = std::make_unique<core::StockConnectionHold>();
    const auto cn = hold_->connection();

    buildBar(QStringLiteral("Novi dokunet"), false);
    Gumbi->addButton(QStringLiteral("SESTEJ"), QStringLiteral("Vrednost zalog"), 1);
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { DeleteStockRow(); });
    Gumbi->onDescription(QStringLiteral("SESTEJ"), [this] { Sestej(); });
    // The expanding empty widget takes up the free width and pushes the check box to the far end
    // of the bar.
    auto *spacer = new QWidget(Gumbi);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Gumbi->addWidget(spacer);
    Chkzal = new QCheckBox(QStringLiteral("Samo artikli na zalogi"), Gumbi);
    Chkzal->setObjectName(QStringLiteral("Chkzal"));
    Gumbi->addWidget(Chkzal);
    // clicked is emitted for the user's click and not for setChecked(), so a change made in code
    // does not run the filter.
    connect(Chkzal, &QCheckBox::clicked, this, [this] { Chkzal_Click(); });

    buildMenu();
    // The base class declares this pointer, so it is set to null after the delete and does not
    // dangle.
    mnu->removeAction(mnustorno);
    delete mnustorno;
    mnustorno = nullptr;
    mnupromet = new QAction(QStringLiteral("Promet"), mnu);
    mnupromet->setObjectName(QStringLiteral("mnupromet"));
    // mnuvnos marks the place for the new action and must still be in the menu here; it is hidden
    // only afterwards.
    mnu->insertAction(mnuvnos, mnupromet);
    mnuvnos->setVisible(false);
    mnuvnos->setEnabled(false);

    Frame1 = new QGroupBox(QStringLiteral("Skladišče"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *fl = new QHBoxLayout(Frame1);
    fl->setContentsMargins(6, 2, 6, 4);
    Skl = new DropDownCombo(Frame1);
    Skl->setObjectName(QStringLiteral("Skl"));
    Skl->setFixedWidth(grid::toPixels(1100));
    sklnaz = new QLabel(Frame1);
    sklnaz->setObjectName(QStringLiteral("sklnaz"));
    sklnaz->setFrameShape(QFrame::Box);
    sklnaz->setMinimumWidth(grid::toPixels(3500));
    fl->addWidget(Skl);
    fl->addWidget(sklnaz);
    fl->addStretch(1);
    layout_->insertWidget(0, Frame1);
    // pickerOpen ties these handlers together. Opening the picker sets it, so the focus lost to
    // the picker does not reload the list; the focus coming back clears it, and the next time the
    // user leaves the box the list is read.
    Skl->onDropDown = [this] { Skl_DropDown(); };
    Skl->onGotFocus = [this] { pickerOpen = false; };
    Skl->onValidate = [this] { return Skl_Validate(); };
    Skl->onLostFocus = [this] { Skl_LostFocus(); };

    const struct {
        const char *caption, *field, *format;
        int width;
    } cols[] = {{"Skl", "skl", "", 600},
                {"Šifra", "ident", "", 1300},
                {"Naziv", "NAZIV", "", 3200},
                {"Količina", "Kolicina", "###0.###", 1000},
                {"Cena", "Cena", "###,##0.00", 1100},
                {"Vp cena", "Vpcena", "###,##0.00", 1100},
                {"Mp cena", "Mpcena", "##,##0.00", 1100}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setWidth(c.width);
        // Quantity and the three prices, columns 3 to 6, are aligned right.
        if (i >= 3)
            col.setAlignment(grid::dbgRight);
        ++i;
    }
    Tabela->setAllowAddNew(false);
    // Besides protecting the rows, this switches the type-ahead on: typing() leaves at once when
    // the grid allows updates.
    Tabela->setAllowUpdate(false);
    Tabela->setAllowDelete(false);

    sortField = QStringLiteral("SKl");
    // An empty warehouse gives the stock of all warehouses.
    listQuery = stockListQuery(QString());
    openList(cn);

    pickerRs = std::make_shared<db::Recordset>();
    // ADO sorts only recordsets with a client-side cursor, and Skl_DropDown sets a sort on this
    // one.
    pickerRs->setCursorLocation(db::adUseClient);
    pickerRs->Open(QStringLiteral("Select Skl ,  Opis  FROM sifsklad "), cn, db::adOpenStatic, db::adLockReadOnly,
                   db::adCmdText);
    keyCheckRs = std::make_shared<db::Recordset>();
    // Opened directly as a table so that the index can be set; Skl_Validate seeks the exact code
    // through it.
    keyCheckRs->Open(QStringLiteral("sifsklad"), cn, db::adOpenKeyset, db::adLockPessimistic, db::adCmdTableDirect);
    keyCheckRs->setIndex(QStringLiteral("skl"));
}

sifzaloge::~sifzaloge() = default;

void sifzaloge::closeEvent(QCloseEvent *e)
{
    // The base class may refuse to close; then everything is kept and the window goes on working.
    CodeListWindow::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The picker is one window shared by the program. It is unloaded only while it serves this
    // combo box, since another window may be using it.
    if (dialogs::GridR::instance().xcombo == Skl && dialogs::GridR::instance().isVisible())
        dialogs::GridR::instance().Unload();
    // The recordsets go before the hold on the connection they were opened on. An empty hold_ is
    // also how reload() knows that the window is closed.
    pickerRs.reset();
    keyCheckRs.reset();
    hold_.reset();
}

void sifzaloge::Skl_DropDown()
{
    try {
        pickerRs->setSort(QStringLiteral("Skl"));
        if (pickerRs->RecordCount() > 0) {
            pickerRs->MoveFirst();
            // The rows are sorted, so this stops at the typed code or the next one after it. With
            // warehouses 01, 03 and 05, "02" stops at 03, and "09" runs past the end and goes back
            // to 01. An error here is passed over, since only the starting row depends on it.
            pickerRs->Find(QStringLiteral("Skl >='") + sqlQuote(Skl->currentText().trimmed()) + QStringLiteral("' "), 0,
                           db::adSearchForward);
            if (pickerRs->EOF())
                pickerRs->MoveFirst();
        }
    } catch (const vb::Error &) {
    }
    // The shared picker may still carry another combo box's settings, so each one used here is set
    // again and the old columns are cleared before the new recordset goes in.
    auto &p = dialogs::GridR::instance();
    p.rs = pickerRs;
    p.xcombo = Skl;
    p.Xfield = QStringLiteral("skl");
    p.xtext = sklnaz;
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(pickerRs);
    // Window, bar, frame and combo add up to the place under the combo box (twips).
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint combo = grid::toTwips(Skl->pos());
    const QPoint frame = grid::toTwips(Frame1->pos());
    const QPoint bar = grid::toTwips(Gumbi->pos());
    p.setTop(bar.y() + form.y() + combo.y() + grid::toTwips(Skl->height()) + frame.y() + 600);
    p.setLeft(bar.x() + form.x() + combo.x() + 50 + frame.x());
    // The lower edge of this window less 300 twips, in the same screen measure as the top set
    // above.
    p.maxh = form.y() + grid::toTwips(frameGeometry().height()) - 300;
    p.Levo = false;
    // Set before Show(): the picker takes the focus, and Skl_LostFocus would otherwise read the
    // list again in the middle of the choice.
    pickerOpen = true;
    p.Show();
}

bool sifzaloge::Skl_Validate()
{
    const QString code = Skl->currentText();
    // Blank means sorting no later than one space: "" and " " do, "01" does not. A blank is valid
    // and stands for all warehouses; its label is cleared in reload().
    if (!(code > QStringLiteral(" ")))
        return true;
    try {
        // A match also fills in the warehouse name. A failed search ends like an unknown code,
        // with false.
        if (core::SeekEqual(*keyCheckRs, core::SeekKey(code))) {
            sklnaz->setText(core::NzString(keyCheckRs->Fields(QStringLiteral("Opis")).Value()));
            return true;
        }
    } catch (const vb::Error &) {
    }
    return false;
}

void sifzaloge::Skl_LostFocus()
{
    if (pickerOpen)
        return;
    reload();
}

void sifzaloge::reload()
{
    if (!hold_)
        return; // closed
    const QString code = Skl->currentText();
    if (!(code > QStringLiteral(" ")))
        sklnaz->clear();
    // The query has to be renewed before openList; filterBaseText() builds on the same text.
    listQuery = stockListQuery(code);
    try {
        openList(hold_->connection());
        // A ticked box holds for the new rows too.
        if (Chkzal->isChecked())
            applyStockFilter();
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + e.description());
    }
}

// Filters the rows already read, without a new query. Rows with a negative quantity stay visible,
// as the condition is "not 0", though StockTotals leaves them out.
void sifzaloge::applyStockFilter()
{
    if (!rs)
        return;
    if (Chkzal->isChecked()) {
        rs->setFilter(QStringLiteral("kolicina<>0"));
    } else {
        rs->setFilter(QString());
        // With the filter lifted, the grid is attached to its data source again before it is
        // redrawn.
        Tabela->setDataSource(Adoc1);
    }
    Tabela->Refresh();
}

void sifzaloge::Chkzal_Click()
{
    applyStockFilter();
}

void sifzaloge::typing(int col, int &keyAscii)
{
    // Only the warehouse, code and name columns can be searched.
    if (col < 0 || col > 2 || Tabela->AllowUpdate() || !rs)
        return;
    // Control keys such as Backspace (8) or Esc (27) end the word; the single space marks that the
    // next letter begins a new one.
    if (keyAscii < 32) {
        typeAheadText = QStringLiteral(" ");
        return;
    }
    const double now = secondsSinceMidnight();
    const QString ch(QChar(static_cast<char16_t>(keyAscii)));
    // Letters at most a second apart join up: "k" at 100.0 and "a" at 100.6 search for "ka", while
    // "b" at 101.8 begins again as "b".
    if (now - typeAheadTime > 1.0 || typeAheadText == QStringLiteral(" "))
        typeAheadText = ch;
    else
        typeAheadText += ch;
    vb::Variant here;
    try {
        here = rs->Bookmark();
        // Searching from the top finds the first match in the list's order, not the next one below
        // the cursor. Without a match the cursor returns to its row, and the letters typed so far
        // are kept.
        rs->MoveFirst();
        rs->Find(stockTypeAheadCriterion(Tabela->Columns(col).DataField(), typeAheadText), 0, db::adSearchForward);
        if (rs->EOF())
            rs->setBookmark(here);
    } catch (const vb::Error &) {
        try {
            // Going back can fail as well, for instance when the list is empty and no bookmark was
            // taken; the key is then simply without effect.
            rs->setBookmark(here);
        } catch (const vb::Error &) {
        }
    }
    typeAheadTime = now;
}

void sifzaloge::DeleteStockRow()
{
    if (!rs || rs->EOF() || rs->BOF())
        return;
    // Copied before the question is shown, so the statement deletes exactly the row the user was
    // asked about, even if the cursor moves meanwhile.
    const QString skl = core::NzString(rs->Fields(QStringLiteral("Skl")).Value());
    const QString ident = core::NzString(rs->Fields(QStringLiteral("Ident")).Value());
    const QString name = core::NzString(rs->Fields(QStringLiteral("naziv")).Value());
    // The row belongs to the sales and stock program: nothing goes without the user's word.
    if (ui::prompter().msgBox(stockDeleteQuestion(skl, ident, name), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                              windowTitle()) != ui::vbYes)
        return;
    // Taken before the delete, while the row still has a place. The grid is disabled from here on,
    // and each way out below must enable it again.
    const long position = rs->AbsolutePosition();
    Tabela->setEnabled(false);
    const auto &cn = hold_->connection();
    try {
        const QString sql = stockDeleteStatement(skl, ident, core::connections().sqlGax);
        // Another user's write may hold the database longer than the lock wait: the user may try
        // again or cancel, and the row stays where it was.
        if (!core::deleteWhileLocked([&] { cn->Execute(sql); }, windowTitle())) {
            Tabela->setEnabled(true);
            return;
        }
    } catch (const vb::Error &e) {
        Tabela->setEnabled(true);
        ui::prompter().msgBox(QStringLiteral("Zaloge ni mogoče brisati: ") + e.description(),
                              ui::vbOKOnly | ui::vbCritical, windowTitle());
        return;
    }
    // The list, and the totals read from it, show what the database holds now; the row that took
    // the deleted one's place becomes current (the last one when it was the last).
    try {
        rs->Requery();
        const long count = rs->RecordCount();
        // Deleting row 2 of 5 leaves position 2, now the former third row; deleting row 5 of 5
        // gives min(5, 4) = 4. The lower bound of 1 covers the negative values ADO returns for an
        // unknown position.
        if (count > 0)
            rs->setAbsolutePosition(std::min(std::max(position, 1L), count));
    } catch (const vb::Error &e) {
        // The row is already deleted at this point; only the rereading failed, so the grid is
        // still enabled and redrawn.
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + e.description());
    }
    Tabela->setEnabled(true);
    Tabela->ReBind();
    Tabela->Refresh();
    // Disabling the grid took the focus from it, and it can take the focus back only once it is
    // enabled.
    Tabela->setFocus();
}

void sifzaloge::Sestej()
{
    auto &t = FRmskzal::instance();
    const QString code = Skl->currentText();
    t.SKl->setText(code > QStringLiteral(" ") ? code + QStringLiteral(" ") + sklnaz->text()
                                               : QStringLiteral("Vsa skladišča"));
    // The totals window gets the list's own recordset, so the chosen warehouse and the quantity
    // filter hold there too. It is a single shared window, hence raise() and activateWindow() in
    // case it is already open behind others.
    t.rs = rs;
    t.show();
    t.raise();
    t.activateWindow();
}

} // namespace codelists
