/*
 * Shows open balances of customers or suppliers in a grid, in two forms of one window class. The
 * summary has a row for each partner and account; opening a row creates a second window with that
 * partner's documents. Both constructors run build() for the widgets and then load(), which opens
 * a SHAPE query and ties the recordset to the data control and grid. Searching, filtering and
 * printing use dialogs shared by the program, which learn their grid through global targets, so
 * those must be cleared before the grid goes.
 */
#include "ledger_reports/openitems.h"

#include "core/gonerow.h"
#include "ledger_reports/requestcommon.h"

#include "core/export.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/ledgersums.h"
#include "core/userlevel.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/targets.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/placement.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"

#include <QTimer>
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace ledger_reports {

namespace {
// Picture numbers in the image list filled by build(): 8 is the No icon and 9 the Yes icon.
// Reordering that list changes what these show.
constexpr int kPictureReadOnly = 8;
constexpr int kPictureEditable = 9;

// Opens the query and stops inside datevalue(', so the date and then dueAndBalance() must follow
// directly. A posting on the invoice side counts as 0 in ZAPADLO while its valuta is later than
// the date; one due that very day already counts, and so do payments whatever their date.
QString head(Side side)
{
    return side == Side::Customers
               ? QStringLiteral("SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('")
               : QStringLiteral("SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitkredit>0 and valuta>datevalue('");
}

// Closes the date begun in head() and ends with "where ", ready for a condition. The sign is
// turned for suppliers so that a debt is positive on both sides. A customer's invoice of 100 due
// yesterday and a payment of 30 give ZAPADLO and saldo of 100 - 30 = 70.
QString dueAndBalance(Side side)
{
    return side == Side::Customers
               ? QStringLiteral("'),0,SITDEBET-SITKREDIT) AS ZAPADLO, sitdebet-sitkredit as saldo from promet where ")
               : QStringLiteral("'),0,SITkredit-SITdebet) AS ZAPADLO, sitkredit-sitdebet as saldo from promet where ");
}

// Sums the invoice side alone, so payments do not lower znesek; the balance after payments is
// ssaldo.
QString amountSum(Side side)
{
    return side == Side::Customers ? QStringLiteral("sum(rs.sitdebet) as znesek") : QStringLiteral("sum(rs.sitkredit) as znesek");
}

// A limited user's open items are those of the postings of the user's cost centres, as in the
// open-items printouts; "" for a user who sees every centre.
QString userCentres() { return core::costCentreRestriction(QStringLiteral("strm")); }

// Lifts the partner's name from the related rows into the parent row, where the grid column and
// the sort can reach it. It must come last or be followed by a comma, as invoiceCount() does to
// add to the same APPEND list.
const QString kAppend = QStringLiteral(" APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, "
                                       "any(rsap.naziv) as naziv");
// The column RACUNOV of the summary: the number of the partner's documents on the account that
// are still open (their postings under one document number do not net to 0), which are the rows
// the partner's documents window lists. Counted from the same postings as the summary's sums.
QString invoiceCount(Side side)
{
    const bool customers = side == Side::Customers;
    // The inner select nets each document and the outer one counts those not at 0. Documents with
    // 100 - 100, 50 - 20 and 80 - 0 give 0, 30 and 80, so RACUNOV is 2. The result is joined on
    // partner and account together, since a partner can have rows on several accounts.
    return QStringLiteral(", ({select idepa, konto, sum(iif(odprto<>0,1,0)) as racunov from (select idepa, konto, "
                          "stevdok, sum(")
           + (customers ? QStringLiteral("sitdebet-sitkredit") : QStringLiteral("sitkredit-sitdebet"))
           + QStringLiteral(") as odprto from promet where konto like '") + (customers ? QStringLiteral("12") : QStringLiteral("22"))
           + QStringLiteral("%'") + userCentres() + QStringLiteral(" group by idepa, konto, stevdok) group by idepa, konto} relate idp to idepa, konto to "
                            "konto) as rsrac, any(rsrac.racunov) as RACUNOV");
}
} // namespace

// Groups the postings by partner and account into one row each. The grouping runs on the alias
// idp, which leaves the name idepa free for the any(rs.idepa) column that kAppend relates on and
// postavke() reads. The aliases are also the field names of the grid columns, the sort and the
// filter, so renaming one here means changing those.
QString openItemsQuery(Side side, vb::Date today)
{
    const QString accounts = side == Side::Customers ? QStringLiteral("12") : QStringLiteral("22");
    return head(side) + shortDate(today) + dueAndBalance(side) + QStringLiteral("konto like '") + accounts
           + QStringLiteral("%'") + userCentres() + QStringLiteral("} as rs")
           + QStringLiteral(" COMPUTE rs, min(rs.dur) as sdur,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, "
                            "any(rs.strm) as sstrm,")
           + QStringLiteral(" max(rs.stevrac) as sstevrac,") + amountSum(side)
           + QStringLiteral(",SUM(RS.ZAPADLO) AS SZAPADLO,sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo,")
           + QStringLiteral(" any(rs.idepa) as idepa BY idp,konto) as rscom") + kAppend + invoiceCount(side);
}

// Uses the same postings as the summary, narrowed to one partner and grouped by account and
// document number, so a document posted to two accounts gives two rows. The earliest dur becomes
// DATUM and the latest valuta becomes svaluta. The partner code goes through sqlText() because it
// stands inside a quoted literal.
QString partnerItemsQuery(Side side, vb::Date today, const QString &idepa)
{
    const QString accounts = side == Side::Customers ? QStringLiteral("12") : QStringLiteral("22");
    return head(side) + shortDate(today) + dueAndBalance(side) + QStringLiteral("IDEPA='") + sqlText(idepa)
           + QStringLiteral("' AND konto like '") + accounts + QStringLiteral("%'") + userCentres()
           + QStringLiteral("} as rs")
           + QStringLiteral(" COMPUTE rs, min(rs.dur) as DATUM,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, "
                            "any(rs.strm) as sstrm,")
           + QStringLiteral(" max(rs.stevrac) as sstevrac,ANY(RS.strm)AS STM, ") + amountSum(side)
           + QStringLiteral(",SUM(RS.ZAPADLO) AS SZAPADLO,sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo,")
           + QStringLiteral(" any(rs.idepa) as idepa BY konto,STEVDOK) as rscom") + kAppend;
}

// Opens the summary. summary_ is set before build() and load() run, as both choose their columns,
// handlers and query by it.
OpenItemsWindow::OpenItemsWindow(Side side) : QWidget(nullptr, Qt::Window), side_(side), summary_(true)
{
    setObjectName(side == Side::Customers ? QStringLiteral("sifKUPZ") : QStringLiteral("sifdobZ"));
    setWindowTitle(side == Side::Customers ? QStringLiteral("ODPRTE POSTAVKE KUPCEV ")
                                           : QStringLiteral("ODPRTE POSTAVKE DOBAVITELJI"));
    build();
    load();
}

// Opens the documents of one partner. mIDEPA has to be set before load() puts it into the query.
// The focus signal is connected in this form alone, so the summary stays open when another window
// becomes active. With this as the context, the connection ends together with the window.
OpenItemsWindow::OpenItemsWindow(Side side, const QString &idepa, const QString &caption)
    : QWidget(nullptr, Qt::Window), mIDEPA(idepa), side_(side), summary_(false)
{
    setObjectName(side == Side::Customers ? QStringLiteral("sifKUPA") : QStringLiteral("sifdobA"));
    setWindowTitle(caption);
    build();
    load();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { onFocusWindowChanged(); });
}

// Runs while the grid still exists, because child widgets are deleted later by the QWidget
// destructor; closeOwnDialogs() needs the grid's address for its comparisons. The recordset is
// shared and may outlive the window, so the window must leave its listeners. Closing the summary
// also closes the documents window it opened.
OpenItemsWindow::~OpenItemsWindow()
{
    closeOwnDialogs();
    if (rs)
        rs->removeListener(this);
    if (documents_)
        documents_->close();
}

void OpenItemsWindow::build()
{
    // The window deletes itself on close, so a pointer to it must not be used after close() has
    // taken effect.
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
    // The rows are sums of postings: nothing in the grid is written anywhere.
    Tabela->setAllowAddNew(false);
    Tabela->setAllowUpdate(false);
    Tabela->setAllowDelete(false);

    struct ColumnDesign {
        const char *caption;
        const char *field;
        const char *format;
        int width;
    };
    // Each field must match an alias of openItemsQuery(), apart from case; the order here is the
    // order on screen.
    static const ColumnDesign summaryColumns[] = {{"ŠIFRA", "IDEPA", "", 900},
                                                  {"KONTO", "KONTO", "", 800},
                                                  {"NAZIV", "NAZIV", "", 3000},
                                                  {"ZNESEK", "ZNESEK", " #,##0.00", 1300},
                                                  {"ODPRTO", "ssaldo", " #,##0.00", 1300},
                                                  {"ZAPADLO", "SZAPADLO", "##,##0.00", 1300},
                                                  {"RAČUNOV", "RACUNOV", "0", 900}};
    // Fields of partnerItemsQuery(): STM and DATUM exist only there, as any(RS.strm) and
    // min(rs.dur).
    static const ColumnDesign documentColumns[] = {{"KONTO", "KONTO", "", 800},
                                                   {"STM", "STM", "", 800},
                                                   {"ŠT. RAČUNA", "STEVDOK", "", 1300},
                                                   {"DATUM", "DATUM", "", 1200},
                                                   {"VALUTA", "SVALUTA", "", 1200},
                                                   {"ZNESEK", "ZNESEK", "###,##0.00", 1300},
                                                   {"ODPRTO", "SSALDO", "###,##0.00", 1300},
                                                   {"ZAPADLO", "SZAPADLO", "###,##0.00", 1300}};
    int i = 0;
    const auto add = [&](const ColumnDesign &d) {
        auto &c = Tabela->Columns().Add(i++);
        c.setCaption(QString::fromUtf8(d.caption));
        c.setDataField(QString::fromUtf8(d.field));
        c.setWidth(d.width);
        // An empty format leaves the column with the grid's own number format.
        if (*d.format)
            c.setNumberFormat(QString::fromUtf8(d.format));
    };
    if (summary_) {
        for (const auto &d : summaryColumns)
            add(d);
    } else {
        for (const auto &d : documentColumns)
            add(d);
    }

    slike_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    // The toolbar numbers below count from 1 into this list of eleven: 7 is the trash icon and 11
    // the last one. A new icon belongs at the end, or the later buttons change their pictures.
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,       QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,      QStyle::SP_DialogResetButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DialogNoButton, QStyle::SP_DialogYesButton,
        QStyle::SP_DirIcon,                QStyle::SP_DriveHDIcon};
    for (auto p : pics)
        slike_->add(st->standardIcon(p));
    // The toolbar receives a plain pointer while slike_ keeps ownership, so the list has to live
    // as long as the toolbar uses it.
    Gumbi->setImageList(slike_.get());
    Gumbi->setIconSize(QSize(16, 16));
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    Gumbi->addButton(QStringLiteral("Novi"), QStringLiteral("Novi konto"), 2);
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 10);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 11);
    Gumbi->addButton(QStringLiteral("Citapise"), QString::fromUtf8("Čitanje-pisanje"), kPictureEditable);
    Gumbi->onDescription(QStringLiteral("Tiskanje"), [this] { Tiskaj(); });
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    // The button is present in both forms but acts only in the summary, since a document row has
    // no further window below it.
    Gumbi->onDescription(QStringLiteral("Postavke"), [this] {
        if (summary_)
            postavke();
    });
    Gumbi->onDescription(QStringLiteral("Iskanje"), [this] { Najdi(); });
    Gumbi->onDescription(QStringLiteral("Sortiranje"), [this] { Sortiraj(); });
    Gumbi->onDescription(QStringLiteral("Filtriranje"), [this] { Filtrira(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { Brisanje(); });
    Gumbi->onDescription(QStringLiteral("Word"), [this] { exportToWord(); });
    Gumbi->onDescription(QStringLiteral("Excel"), [this] { exportToExcel(); });
    Gumbi->onDescription(QStringLiteral("Citapise"), [this] { Citapise(); });

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout_->setMenuBar(menuBar);
    mnu = menuBar->addMenu(QString::fromUtf8("Šifrant"));
    mnu->setObjectName(QStringLiteral("mnu"));
    const auto item = [this](const char *name, const char *text) {
        QAction *a = mnu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnutiskaj = item("mnutiskaj", "Tiskanje");
    mnuisci = item("mnuisci", "Iskanje");
    mnusort = item("mnusort", "Sortiraj");
    mnufilter = item("mnufilter", "Filter");
    mnuvnos = item("mnuvnos", "Vnos v tabelo");
    mnuvnos->setCheckable(true);
    mnuvnos->setChecked(true);
    mnu->addSeparator()->setObjectName(QStringLiteral("crta"));
    mnuzapri = item("mnuzapri", "Zapri");
    connect(mnutiskaj, &QAction::triggered, this, [this] { Tiskaj(); });
    connect(mnuisci, &QAction::triggered, this, [this] { Najdi(); });
    connect(mnusort, &QAction::triggered, this, [this] { Sortiraj(); });
    connect(mnufilter, &QAction::triggered, this, [this] { Filtrira(); });
    connect(mnuvnos, &QAction::triggered, this, [this] {
        // Qt has already flipped the tick when triggered arrives. It is put back first because
        // Citapise() may return without switching, and the tick would then disagree with editing.
        // setChecked() does not emit triggered, so this handler is not entered again.
        mnuvnos->setChecked(editing);
        Citapise();
    });
    connect(mnuzapri, &QAction::triggered, this, [this] { close(); });

    connect(Tabela, &grid::DataGrid::Error, this, [this](int number, int &response) {
        // A row that has gone gets its own message and must be tested first; other errors are
        // shown with number and text. Both paths set response to 0.
        if (core::isGoneRowError(number)) {
            response = 0;
            core::tellGoneRow(*Tabela, windowTitle(), false);
            return;
        }
        ui::prompter().msgBox(QStringLiteral("Napaka pri vnosu!  ") + QString::number(number) + QStringLiteral("\r\n")
                                  + Tabela->ErrorText(),
                              ui::vbOKOnly, QStringLiteral("Tabela"));
        response = 0;
    });
    if (summary_) {
        connect(Tabela, &grid::DataGrid::DblClick, this, [this] { postavke(); });
    } else {
        connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &keyCode, int) {
            if (keyCode == 45)
                Novi();
        });
        // Enter (ASCII 13) is turned into a Tab key press.
        connect(Tabela, &grid::DataGrid::KeyPress, this, [](int &keyAscii) {
            if (keyAscii == 13)
                core::SendKeysSafe(QStringLiteral("{tab}"));
        });
    }
    resize(grid::toPixels(QSize(9090, 4470)));
}

void OpenItemsWindow::load()
{
    // Set before the early return below, and valid for both queries since kAppend adds naziv to
    // each. The documents window therefore sorts by a field that it does not show as a column.
    sortField = QStringLiteral("NAZIV");
    // A partner's open items belong to no cost centre: a user limited to some is told so, and who
    // can see them whole, and the window closes as soon as it shows, rather than showing balances
    // of a part of the partner's postings or an empty list.
    if (core::costCentresRestricted()) {
        ui::prompter().msgBox(core::unassignedFiguresRefusal()
                                  + QStringLiteral(" Odprte postavke lahko pregleda uporabnik brez omejitve stroškovnih mest."),
                              ui::vbExclamation, QStringLiteral("Opozorilo"));
        // With rs empty, the commands of the window return at once. The close is queued because
        // load() runs inside the constructor, before the caller has shown the window; the context
        // object drops the call if the window is destroyed earlier.
        rs.reset();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    const QString query = summary_ ? openItemsQuery(side_, vb::Today()) : partnerItemsQuery(side_, vb::Today(), mIDEPA);
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    // A vb::Error from the check or from opening, sorting or filtering ends in the same handler:
    // the message is shown, the half-prepared recordset is dropped and rs stays null.
    try {
        core::requireLedgerSums(core::connections().cnGKShape);
        r->Open(query, core::connections().cnGKShape, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        if (summary_) {
            if (!r->EOF()) {
                r->setSort(sortField);
                // Keeps rows with a positive balance or a positive overdue amount. A partner with
                // 100 - 100 = 0 and nothing overdue disappears, and so does one with -20 in both
                // columns.
                r->setFilter(QStringLiteral("ssaldo > 0 or szapadlo > 0"));
            }
        } else {
            // Here negative balances stay, so an overpaid document is listed; only those settled
            // to 0 are hidden. The filter comes before the EOF test, so the sort is skipped when
            // no row is left.
            r->setFilter(QStringLiteral("ssaldo<>0"));
            if (!r->EOF())
                r->setSort(sortField);
        }
    } catch (const vb::Error &e) {
        // The window opens empty.
        core::showError(e);
        r.reset();
    }
    rs = r;
    if (rs) {
        // MoveComplete() follows later moves; the caption for the starting row is set here
        // directly.
        rs->addListener(this);
        Adoc1->setRecordset(rs);
        Tabela->setDataSource(Adoc1);
        Adoc1->setCaption(grid::DataControl::recordCaption(rs->AbsolutePosition()));
    }
}

// True without a recordset, with a closed one, or when no row is visible. A cursor past the last
// row of a filled list has EOF without BOF and is not empty, which is why callers that read the
// current row test EOF as well.
bool OpenItemsWindow::listEmpty() const
{
    return !rs || rs->State() == 0 || (rs->EOF() && rs->BOF());
}

// Called by the recordset after a move; keeps the position shown on the data control in step with
// the grid.
void OpenItemsWindow::MoveComplete(int, const vb::Error *, int &, db::Recordset &r)
{
    Adoc1->setCaption(grid::DataControl::recordCaption(r.AbsolutePosition()));
}

void OpenItemsWindow::Novi()
{
    // The grid takes no new rows; the cursor goes to the first column.
    if (listEmpty())
        return;
    // Failing to move the cursor has no consequence for the data, so the error is dropped.
    try {
        Tabela->setFocus();
        Tabela->setCol(0);
    } catch (const vb::Error &) {
    }
}

// Prepares the shared filter dialog with the field names of this grid and, unless the current cell
// is null, with its field and value as the first proposal. An error while reading the cell leaves
// the proposal incomplete but still opens the dialog. The targets must be set before Show(), since
// they tell the dialog which list it works on.
void OpenItemsWindow::Filtrira()
{
    const int col = Tabela->Col();
    if (col < 0 || !rs)
        return;
    auto &f = dialogs::ADORfilt::instance();
    try {
        f.ImePolja->clear();
        for (int i = 0; i < Tabela->columnCountOf(); ++i)
            f.ImePolja->addItem(Tabela->Columns(i).DataField());
        const vb::Variant v = Tabela->Columns(col).Value();
        if (!v.isNull()) {
            f.ImePolja->setCurrentText(Tabela->Columns(col).DataField());
            f.Isci->setCurrentText(v.toString());
        }
    } catch (const vb::Error &) {
    }
    dialogs::targets().filterDataControl = Adoc1;
    dialogs::targets().filterGrid = Tabela;
    f.Label1->setText(QStringLiteral("WHERE "));
    f.ast = 6;
    f.SortFilter->setText(sortField);
    f.Show();
}

// Hands this grid and its recordset to the shared search dialog; closeOwnDialogs() later
// recognises the dialog as this window's by findGrid.
void OpenItemsWindow::Najdi()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    dialogs::targets().findGrid = Tabela;
    dialogs::targets().findRecordset = Adoc1->Recordset();
    auto &d = dialogs::ADOFind::instance();
    d.IsciText->setCurrentText(QStringLiteral(" "));
    d.Show();
}

void OpenItemsWindow::Sortiraj()
{
    const int col = Tabela->Col();
    if (col < 0 || !rs)
        return;
    try {
        const QString field = Tabela->Columns(col).DataField();
        if (field.isEmpty())
            return;
        // Remembered beyond this call because Filtrira() passes it on to the filter dialog.
        // ReBind() then makes the grid take over the new row order.
        sortField = field;
        Adoc1->Recordset()->setSort(sortField);
        Tabela->ReBind();
    } catch (const vb::Error &) {
    }
}

void OpenItemsWindow::postavke()
{
    // listEmpty() comes first because it also covers a null rs, which the EOF and BOF tests would
    // dereference.
    if (!summary_ || listEmpty() || rs->EOF() || rs->BOF())
        return;
    QString idepa, naziv;
    try {
        const vb::Variant code = rs->Fields(QStringLiteral("Idepa")).Value();
        // Without a partner code the documents query would have nothing to select by, so no window
        // is opened.
        if (code.isNull() || code.toString().isEmpty())
            return;
        idepa = code.toString();
        const vb::Variant name = rs->Fields(QStringLiteral("naziv")).Value();
        naziv = name.isNull() ? QString() : name.toString();
    } catch (const vb::Error &) {
        return;
    }
    // At most one documents window belongs to a summary: the earlier one is closed before its
    // pointer is replaced.
    if (documents_)
        documents_->close();
    // The caption becomes the window title, which printing and both exports use as the heading of
    // the list.
    const QString caption = (side_ == Side::Customers ? QStringLiteral("ODPRTE POSTAVKE ZA KUPCA: ")
                                                       : QStringLiteral("ODPRTE POSTAVKE ZA DOBAVITELJA: "))
                            + idepa + QStringLiteral(" ") + naziv;
    documents_ = new OpenItemsWindow(side_, idepa, caption);
    documents_->show();
    documents_->activateWindow();
}

void OpenItemsWindow::Tiskaj()
{
    if (!rs)
        return;
    dialogs::printList(Tabela, Adoc1->Recordset(), windowTitle());
}

void OpenItemsWindow::exportToWord()
{
    if (rs)
        core::ExportToWord(rs, windowTitle(), core::exportColumnsOf(*Tabela), core::cellTextOf(*Tabela), core::ListCentres::UsersOnly);
}

void OpenItemsWindow::exportToExcel()
{
    if (rs)
        core::ExportToExcel(rs, windowTitle(), core::exportColumnsOf(*Tabela), core::ListCentres::UsersOnly);
}

void OpenItemsWindow::Citapise()
{
    // On an empty list nothing switches, so the button picture and the menu tick keep their state.
    if (listEmpty() || rs->EOF())
        return;
    editing = !editing;
    if (auto *b = Gumbi->buttonByDescription(QStringLiteral("Citapise")))
        b->setImage(editing ? kPictureEditable : kPictureReadOnly);
    mnuvnos->setChecked(editing);
    // Leaving the editing state goes back to the first row. The switch changes the display only:
    // build() has turned off adding, updating and deleting in the grid.
    if (!editing)
        rs->MoveFirst();
    Tabela->ReBind();
}

void OpenItemsWindow::Brisanje()
{
    // The rows are sums: there is no row of a table to delete.
}

void OpenItemsWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!placed_) {
        // Set before placing, so that a resize caused by the placement does not start another one.
        // Later resizing by the user leaves the window where it is.
        placed_ = true;
        placeWindow();
    }
}

void OpenItemsWindow::placeWindow()
{
    ui::placeFrameCentred(*this, grid::toPixels(200));
}

// Releases the shared dialogs, but only where the registered grid is this window's; another window
// may be using them. Each dialog is closed first and its targets cleared afterwards, so that no
// global pointer to the deleted grid remains. Resetting the recordset targets gives up their share
// of the rows.
void OpenItemsWindow::closeOwnDialogs()
{
    if (!Tabela)
        return;
    auto &t = dialogs::targets();
    if (t.findGrid == Tabela) {
        if (dialogs::ADOFind::isLoaded())
            dialogs::ADOFind::instance().Unload();
        t.findGrid = nullptr;
        t.findRecordset.reset();
    }
    if (t.filterGrid == Tabela) {
        if (dialogs::ADORfilt::isLoaded())
            dialogs::ADORfilt::instance().Unload();
        t.filterGrid = nullptr;
        t.filterDataControl = nullptr;
    }
    auto &p = dialogs::printTargets();
    if (p.printGrid == Tabela) {
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
        p.printGrid = nullptr;
        p.printRecordset.reset();
    }
}

void OpenItemsWindow::onFocusWindowChanged()
{
    // Null while another program has the focus. The test on active before the comparison matters:
    // windowHandle() is also null until the native window exists, and two nulls would count as
    // this window being active.
    QWindow *active = QGuiApplication::focusWindow();
    // Another program, or this window itself: nothing. It closes only once it has been active.
    if (active && active == windowHandle())
        wasActive_ = true;
    if (!active || active == windowHandle() || !wasActive_)
        return;
    // While the print dialog holds this window's grid (the print itself lets events through, and
    // its save dialog moves the focus), the window stays: closing it would take the rows being
    // printed away under the printer.
    if (dialogs::frmTISK::isLoaded() && dialogs::printTargets().printGrid == Tabela)
        return;
    // The window's own dialogs and the message boxes do not close it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Focus is reported as a QWindow, so the widget it belongs to has to be found among the
        // top-level widgets first.
        if (w->windowHandle() != active)
            continue;
        if (qobject_cast<QMessageBox *>(w) || w->isModal())
            return;
        const auto &t = dialogs::targets();
        // isLoaded() is asked before instance(), so the check does not touch a dialog that is not
        // loaded. The grid comparison keeps the window open only for dialogs working on its own
        // list.
        if ((dialogs::ADOFind::isLoaded() && w == &dialogs::ADOFind::instance() && t.findGrid == Tabela)
            || (dialogs::ADORfilt::isLoaded() && w == &dialogs::ADORfilt::instance() && t.filterGrid == Tabela)
            || (dialogs::frmTISK::isLoaded() && w == dialogs::frmTISK::instance()
                && dialogs::printTargets().printGrid == Tabela))
            return;
        break;
    }
    // Reached when the focus went to another window of the program, such as the summary, so the
    // documents window behaves like a pop-up.
    close();
}

} // namespace ledger_reports
