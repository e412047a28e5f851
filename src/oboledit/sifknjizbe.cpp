/*
 * Runs the queries behind one statement figure and shows their rows in three grids that share one
 * navigator and one toolbar. A request opens all its recordsets first, then puts them into the
 * open viewer, or a new one, and binds them. From there setActive is the switch: tab changes and
 * grid focus both lead to it, and it keeps active_, the navigator and the listened-to recordset in
 * step. The toolbar commands read that state to find the grid and rows they work on.
 */
#include "oboledit/sifknjizbe.h"

#include "core/gonerow.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/registry.h"
#include "core/tols.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/targets.h"
#include "oboledit/drilldownsql.h"
#include "platform/ui/placement.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace oboledit {

namespace {
// Positions in the image list that the constructor fills, counted from 1: the eighth picture is
// the No button and the ninth the Yes button. Reordering the pictures there changes what these two
// show.
constexpr int kPictureReadOnly = 8;
constexpr int kPictureEditable = 9;

// A QPointer turns null by itself when the widget is destroyed. The viewer deletes itself on
// closing, so the next drill-down then finds null here and builds a new one.
QPointer<sifknjizbe> g_viewer;

struct ColumnSpec {
    const char *caption, *field, *format;
    int width;
};

// Alignment follows from the format: "###,###,##0.00" starts with # and is set to the right, while
// "dd.mm.yyyy" and an empty format keep the column's default.
void designColumns(grid::DataGrid *g, std::initializer_list<ColumnSpec> cols)
{
    int i = 0;
    for (const auto &c : cols) {
        auto &col = g->Columns().Add(i++);
        // Captions contain letters such as č and must be decoded as UTF-8; the field names are
        // plain ASCII.
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromUtf8(c.format));
        col.setWidth(c.width);
        if (QString::fromLatin1(c.format).startsWith(QLatin1Char('#')))
            col.setAlignment(grid::dbgRight);
    }
}

// The static client-side cursor holds the rows as they were at opening and knows their number,
// which bindSources needs to choose a tab. Errors from Open are not caught here.
std::shared_ptr<db::Recordset> openReadOnly(const QString &sql, const std::shared_ptr<db::Connection> &cn)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return r;
}

// The material source without a stock database: no rows, the fields of the query.
std::shared_ptr<db::Recordset> emptyMaterial()
{
    // The names are those the columns of TabelaMAT bind to, apart from case (SZNESEK here, sznesek
    // there). A field renamed in one place has to be renamed in the other.
    std::vector<db::ColumnDef> cols;
    auto add = [&](const char *name, int type, long size) {
        db::ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.definedSize = size;
        cols.push_back(c);
    };
    add("Datumdok", db::adDate, 8);
    add("ident", db::adVarWChar, 20);
    add("naziv", db::adVarWChar, 50);
    add("NALOG", db::adVarWChar, 15);
    add("kolicina", db::adDouble, 8);
    add("SZNESEK", db::adDouble, 8);
    add("VSP", db::adVarWChar, 8);
    return db::Recordset::fromRows(std::move(cols), {});
}
} // namespace

// The ledger and the direct postings come from two connections that are already open. A blank
// connection string for the material is a normal case and gives an empty list, not an error.
DrillDownSources openDrillDownSources(const obol::DrillDownRequest &request)
{
    const auto &s = core::settings();
    const auto &c = core::connections();
    DrillDownSources out;
    out.ledger = openReadOnly(ledgerDrillQuery(request, s.obolVspTable, s.obolIzbrani), c.cnGKShape);
    out.direct = openReadOnly(directDrillQuery(request), c.cnZev);
    if (core::isBlank(s.gaxShapeConnStr)) {
        out.material = emptyMaterial();
    } else {
        // A connection of its own, living as long as its recordset.
        auto cn = db::Connection::create();
        cn->Open(s.gaxShapeConnStr);
        out.material = openReadOnly(materialDrillQuery(request), cn);
    }
    return out;
}

void showDrillDown(const obol::DrillDownRequest &request)
{
    // The queries run before the viewer is touched. If one throws, an open viewer keeps its former
    // rows and no new window is created.
    DrillDownSources src = openDrillDownSources(request);
    // The new viewer has no parent and no owner here: its constructor enters it in g_viewer, and
    // closing it deletes it.
    sifknjizbe *v = g_viewer ? g_viewer.data() : new sifknjizbe;
    v->rs = src.ledger;
    v->RSOBOL = src.direct;
    v->RSMAT = src.material;
    // bindSources reads the three members set above, so it has to come after them.
    v->bindSources();
    v->show();
    v->raise();
    v->activateWindow();
}

sifknjizbe *sifknjizbe::current() { return g_viewer.data(); }

// Builds the window without data: the toolbar on top, the tabs taking the spare height, the
// navigator below. The grids stay unbound until bindSources is called.
sifknjizbe::sifknjizbe(QWidget *parent) : QWidget(parent, Qt::Window)
{
    g_viewer = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("sifknjizbe"));
    setWindowTitle(QStringLiteral("Pregled knjižb"));
    resize(grid::toPixels(11500), grid::toPixels(6500));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Gumbi = new grid::Toolbar(this);
    Gumbi->setObjectName(QStringLiteral("Gumbi"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    Adoc1 = new grid::DataControl(this);
    Adoc1->setObjectName(QStringLiteral("Adoc1"));
    lay->addWidget(Gumbi);
    lay->addWidget(SSTab1, 1);
    lay->addWidget(Adoc1);

    // Every grid starts with adding, deleting and updating switched off. Citapise later lifts this
    // for Tabela alone.
    auto makeGrid = [this](const char *name) {
        auto *g = new grid::DataGrid(SSTab1);
        g->setObjectName(QString::fromLatin1(name));
        g->setAllowAddNew(false);
        g->setAllowDelete(false);
        g->setAllowUpdate(false);
        return g;
    };
    Tabela = makeGrid("Tabela");
    TabelaMAT = makeGrid("TabelaMAT");
    tabela2 = makeGrid("tabela2");
    // Captions and fields do not always pair up by name: "Zapadlost" shows the date in the field
    // valuta, while the column headed "Valuta" shows tujavaluta.
    designColumns(Tabela, {{"Datum", "dur", "dd.mm.yyyy", 1250},
                           {"Konto", "konto", "", 800},
                           {"V breme", "sitdebet", "###,###,##0.00", 1300},
                           {"V dobro", "sitkredit", "###,###,##0.00", 1300},
                           {"VS", "skonto", "", 700},
                           {"Strm", "strm", "", 800},
                           {"Temeljnica", "temeljnica", "", 1000},
                           {"Opis", "opis", "", 2500},
                           {"stevdok", "stevdok", "", 1000},
                           {"Partner", "idepa", "", 800},
                           {"Naziv partnerja", "Pnaziv", "", 2500},
                           {"Zapadlost", "valuta", "dd.mm.yyyy", 1250},
                           {"Dob.številka", "stevrac", "", 1200},
                           {"V breme (val)", "debet", "###,###,##0.00", 1300},
                           {"V dobro (val)", "kredit", "###,###,##0.00", 1300},
                           {"Valuta", "tujavaluta", "", 700},
                           {"Datum kn.", "datumknj", "dd.mm.yyyy", 1250},
                           {"status", "status", "", 600}});
    designColumns(TabelaMAT, {{"Datum", "Datumdok", "dd.mm.yyyy", 1250},
                              {"ident", "ident", "", 1200},
                              {"Naziv artikla", "naziv", "", 3000},
                              {"Količina", "kolicina", "###,###,##0.00", 1200},
                              {"Znesek", "sznesek", "###,###,##0.00", 1400},
                              {"VS", "VSP", "", 700},
                              {"Strm", "nalog", "", 800}});
    designColumns(tabela2, {{"Datum", "Datum", "dd.mm.yyyy", 1250},
                            {"Konto", "Konto", "", 800},
                            {"P/O", "PO", "", 500},
                            {"Znesek", "Znesek", "###,###,##0.00", 1400},
                            {"VS", "VS", "", 700},
                            {"Strm", "strm", "", 800},
                            {"Izvor", "izvor", "", 600},
                            {"Opis", "Opis", "", 3000}});
    // The order of these calls fixes the tab numbers, which differ from the grid numbers: tabs 0,
    // 1 and 2 hold grids 1, 3 and 2. The same mapping is written out in the currentChanged handler
    // and in bindSources, so all three places change together.
    SSTab1->addTab(Tabela, gridCaption(1));
    SSTab1->addTab(TabelaMAT, gridCaption(3));
    SSTab1->addTab(tabela2, gridCaption(2));

    // The toolbar receives only a bare pointer, so the list is kept in a member and not in a local
    // variable.
    slike_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,          QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,         QStyle::SP_DialogResetButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DialogNoButton,    QStyle::SP_DialogYesButton,
        QStyle::SP_DirIcon,                QStyle::SP_DriveHDIcon,       QStyle::SP_BrowserReload,
        QStyle::SP_FileDialogInfoView};
    for (auto p : pics)
        slike_->add(st->standardIcon(p));
    Gumbi->setImageList(slike_.get());
    Gumbi->setIconSize(QSize(16, 16));
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Nova"), QStringLiteral("Nova"), 2);
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 10);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 11);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), kPictureReadOnly);
    // The key is the first argument of addButton, not the text after it: "Excel" and not "Prenos v
    // excel".
    Gumbi->onDescription(QStringLiteral("Iskanje"), [this] { Najdi(); });
    Gumbi->onDescription(QStringLiteral("Sortiranje"), [this] { Sortiraj(); });
    Gumbi->onDescription(QStringLiteral("Filtriranje"), [this] { Filtrira(); });
    Gumbi->onDescription(QStringLiteral("Tiskanje"), [this] { Tiskaj(); });
    Gumbi->onDescription(QStringLiteral("Excel"), [this] { Excel(); });
    Gumbi->onDescription(QStringLiteral("Citapise"), [this] { Citapise(); });

    // Connected after the tabs are in place, because adding the first tab already changes the
    // current one and would call setActive during construction.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { setActive(tab == 0 ? 1 : tab == 1 ? 3 : 2); });
    // Focus is a second way into setActive beside the tab change. Both may report the same grid,
    // which does no harm, as the listener is moved only when the recordset differs.
    connect(Tabela, &grid::DataGrid::GotFocus, this, [this] { setActive(1); });
    connect(tabela2, &grid::DataGrid::GotFocus, this, [this] { setActive(2); });
    connect(TabelaMAT, &grid::DataGrid::GotFocus, this, [this] { setActive(3); });
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &k) { onTabKeyPress(k); });
    // The grid's data errors (a posting the read-only list cannot delete, after "Čitanje-pisanje")
    // under the viewer's own heading, with the reason the reader gave in words beneath it.
    connect(Tabela, &grid::DataGrid::Error, this, [this](int number, int &response) {
        // A response of 0 keeps the grid's own message away. It is set first so that the early
        // return for a gone row carries it too.
        response = 0;
        if (core::isGoneRowError(number)) {
            core::tellGoneRow(*Tabela, windowTitle(), false);
            return;
        }
        const QString why = Tabela->ErrorText().trimmed();
        ui::prompter().msgBox(QStringLiteral("NAPAKA PRI VNOSU ") + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                              ui::vbOKOnly, QStringLiteral("Tabela"));
        response = 0;
    });
}

// The recordset holds a plain pointer to this listener and may be shared with others, so it can
// outlive the window. Without the removal its next move would call a destroyed object.
sifknjizbe::~sifknjizbe()
{
    if (listening_)
        listening_->removeListener(this);
}

// The texts serve as tab titles and as headings for print and export. Numbers other than 1 and 2
// mean the material, as in the two functions below.
QString sifknjizbe::gridCaption(int which) const
{
    switch (which) {
    case 1:
        return QStringLiteral("GLAVNA KNJIGA");
    case 2:
        return QStringLiteral("OBOL - DIREKTNE KNJIŽBE ");
    default:
        return QStringLiteral("MATERIAL");
    }
}

grid::DataGrid *sifknjizbe::activeGridWidget() const
{
    return active_ == 1 ? Tabela : active_ == 2 ? tabela2 : TabelaMAT;
}

// The result is null until a drill-down has set the members, so callers check it before use.
std::shared_ptr<db::Recordset> sifknjizbe::activeRecordset() const
{
    return active_ == 1 ? rs : active_ == 2 ? RSOBOL : RSMAT;
}

void sifknjizbe::bindSources()
{
    Adoc1->setRecordset(rs);
    Tabela->setRecordset(rs);
    tabela2->setRecordset(RSOBOL);
    TabelaMAT->setRecordset(RSMAT);
    // The new recordsets have not been sorted from here, so the filter dialog must not be offered
    // the field of an earlier sort.
    lastSort_.clear();
    // The tab shown first.
    const bool ledger = rs && rs->RecordCount() > 0;
    // With no ledger rows, no material and 5 direct postings, tab becomes 2 and grid 2 is made
    // active. When all three are empty, the ledger tab stays in front.
    int tab = 0;
    if (!ledger) {
        if (RSMAT && RSMAT->RecordCount() > 0)
            tab = 1;
        else if (RSOBOL && RSOBOL->RecordCount() > 0)
            tab = 2;
    }
    // Signals are held back so that setActive runs once, from the call below. That call cannot be
    // left to the signal, since setCurrentIndex emits nothing when the tab stays the same, and the
    // recordsets are new even then.
    SSTab1->blockSignals(true);
    SSTab1->setCurrentIndex(tab);
    SSTab1->blockSignals(false);
    setActive(tab == 0 ? 1 : tab == 1 ? 3 : 2);
}

void sifknjizbe::setActive(int which)
{
    // The grid number changes even when its recordset is null; the navigator then stays on the
    // recordset it had.
    active_ = which;
    auto r = activeRecordset();
    if (!r)
        return;
    Adoc1->setRecordset(r);
    // The navigator's caption follows the recordset of the grid in front.
    if (listening_ != r) {
        // Only one recordset is listened to at a time; otherwise a move in a hidden grid would
        // overwrite the caption. listening_ shares ownership, so the former recordset is still
        // alive here even after a new drill-down has replaced rs.
        if (listening_)
            listening_->removeListener(this);
        listening_ = r;
        r->addListener(this);
    }
    // The listener hears only of later moves, so the present position is written once by hand.
    Adoc1->setCaption(grid::DataControl::recordCaption(r->AbsolutePosition()));
}

void sifknjizbe::MoveComplete(int, const vb::Error *, int &, db::Recordset &r)
{
    Adoc1->setCaption(grid::DataControl::recordCaption(r.AbsolutePosition()));
}

void sifknjizbe::Najdi()
{
    grid::DataGrid *g = activeGridWidget();
    if (g->Col() < 0)
        return;
    // The find dialog is a shared instance that learns its grid and rows from these targets, so
    // they are set before it is shown.
    dialogs::targets().findGrid = g;
    dialogs::targets().findRecordset = Adoc1->Recordset();
    auto &d = dialogs::ADOFind::instance();
    d.IsciText->setCurrentText(QStringLiteral(" "));
    d.Show();
}

// Sorts by the current column alone, replacing any earlier order. An error from the sort is
// swallowed without a message.
void sifknjizbe::Sortiraj()
{
    grid::DataGrid *g = activeGridWidget();
    const int col = g->Col();
    if (col < 0 || !Adoc1->Recordset())
        return;
    try {
        // Remembered for Filtrira, which passes the field on to the filter dialog.
        lastSort_ = g->Columns(col).DataField();
        Adoc1->Recordset()->setSort(lastSort_);
        g->Refresh();
    } catch (const vb::Error &) {
    }
}

void sifknjizbe::Filtrira()
{
    grid::DataGrid *g = activeGridWidget();
    const int col = g->Col();
    if (col < 0)
        return;
    auto &f = dialogs::ADORfilt::instance();
    // The dialog is shared between uses, so the fields of the previous grid are removed before
    // those of this one are added.
    f.ImePolja->clear();
    for (int i = 0; i < g->columnCountOf(); ++i)
        f.ImePolja->addItem(g->Columns(i).DataField());
    // If the cell cannot be read, v stays empty, and an empty cell is treated alike: the dialog
    // opens without a field and search text chosen from the current cell.
    vb::Variant v;
    try {
        v = g->Columns(col).Value();
    } catch (const vb::Error &) {
    }
    if (!core::IsNullOrEmpty(v)) {
        f.ImePolja->setCurrentText(g->Columns(col).DataField());
        f.Isci->setCurrentText(v.toString());
    }
    dialogs::targets().filterDataControl = Adoc1;
    dialogs::targets().filterGrid = g;
    f.Label1->setText(QStringLiteral("WHERE ") + baseCondition_);
    f.ast = 1;
    f.SortFilter->setText(lastSort_);
    f.Show();
}

// The ledger is printed under the window title, the other two lists under their own captions.
void sifknjizbe::Tiskaj()
{
    grid::DataGrid *g = activeGridWidget();
    const auto r = active_ == 1 ? Adoc1->Recordset() : activeRecordset();
    if (!r)
        return;
    dialogs::printList(g, r, active_ == 1 ? windowTitle() : gridCaption(active_));
}

void sifknjizbe::Excel()
{
    const auto r = activeRecordset();
    if (!r)
        return;
    // Unlike in print, the material goes out under the window title here; only the direct postings
    // carry their own caption. The columns are taken from the grid in front.
    core::ExportToExcel(r, active_ == 2 ? gridCaption(2) : windowTitle(), core::exportColumnsOf(*activeGridWidget()),
                        core::ListCentres::UsersOnly);
}

// Switches Tabela between reading and writing, whichever grid is in front. The present mode is
// read from the grid's AllowUpdate, so there is no separate flag to keep in step.
void sifknjizbe::Citapise()
{
    const auto r = Adoc1->Recordset();
    // Without a current row the mode and the button picture stay as they are; MoveFirst below also
    // relies on there being rows.
    if (!r || r->EOF())
        return;
    auto *b = Gumbi->buttonByDescription(QStringLiteral("Citapise"));
    if (Tabela->AllowUpdate()) {
        if (b)
            b->setImage(kPictureReadOnly);
        Tabela->setAllowAddNew(false);
        Tabela->setAllowUpdate(false);
        r->MoveFirst();
    } else {
        if (b)
            b->setImage(kPictureEditable);
        Tabela->setAllowDelete(true);
        Tabela->setAllowUpdate(true);
        Tabela->setAllowAddNew(true);
    }
    Tabela->ReBind();
}

// The key is passed by reference, so changing keyAscii changes what the grid receives.
void sifknjizbe::onTabKeyPress(int &keyAscii)
{
    try {
        if (keyAscii == 13) {
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return;
        }
        if (keyAscii == 27) {
            // The key is cleared before closing so that the grid does not act on Escape as well.
            keyAscii = 0;
            close();
            return;
        }
        // Letters beyond Z become capitals: 97 (a) turns into 65 (A), and 269 (č) into 268 (Č).
        // The size check leaves ß alone, because its capital form is the two letters SS and does
        // not fit one key.
        if (keyAscii > 90) {
            const QString up = QString(QChar(keyAscii)).toUpper();
            if (up.size() == 1)
                keyAscii = up.at(0).unicode();
        }
    } catch (const vb::Error &) {
    }
}

void sifknjizbe::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ui::placeFrameCentred(*this, grid::toPixels(200));
}

void sifknjizbe::closeEvent(QCloseEvent *e)
{
    // Takes one override cursor off the application's stack; Qt does nothing when there is none.
    QApplication::restoreOverrideCursor();
    QWidget::closeEvent(e);
}

} // namespace oboledit
