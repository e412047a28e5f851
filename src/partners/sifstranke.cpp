/*
 * Shows the partners in a grid and controls the single editor window that works on the same
 * recordset. A new partner is a row added to `rs` with the placeholder code and marked by
 * newEntry_; commands that move, delete or read rows again first drop it through abandonNewEntry,
 * because it must not be stored by accident. The grid starts in browse mode, where typing searches
 * the current column instead of editing it. Windows for printing, letters and calls are reached by
 * name through the window registry. Other code gets at the open list through loaded() or load().
 */
#include "partners/sifstranke.h"

#include "core/formmemory.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "core/registry.h"
#include "core/tols.h"
#include "codelists/codeuse.h"
#include "partners/frmvstranke.h"
#include "partners/maintenance.h"
#include "partners/numbering.h"
#include "platform/db/connection.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace partners {

namespace {
// Becomes null by itself when the window is destroyed, so loaded() and load() do not hand out a
// dangling pointer.
QPointer<sifStranke> g_list;

struct ColumnSpec {
    const char *caption;
    const char *field;
    int width;
};
// The place in this table is the column number in the grid. Other code relies on it: 0 is the
// code, 8 the yes/no column, 14 Valuta and 15 Skupina. A new column in the middle means changing
// those numbers and the loops up to 18.
const ColumnSpec kColumns[] = {
    {"Šifra", "Idepa", 840},       {"Naziv", "naziv", 2370},       {"Kontaktna oseba", "konos1", 1740},
    {"Ulica", "ulica", 1740},      {"Pošta", "posta", 840},        {"Kraj", "kraj", 1740},
    {"Žiro račun", "ziro", 1740},  {"Davčna številka", "davst", 1515}, {"Zavezanec", "Zavezanec", 1035},
    {"Telefon1", "telefon1", 1515}, {"Telefon2", "telefon2", 1515}, {"Telefon3", "telefon3", 1515},
    {"Fax", "fax", 1515},          {"Email", "email", 1740},       {"Valuta", "Valuta", 630},
    {"Skupina", "Skupina", 780},   {"Oznaka", "Oznaka", 810},      {"Dekada", "nacin", 750},
};

// Codes are text, and as text "10" comes before "9"; VAL orders them by their number.
const QString kNumericJet = QStringLiteral("Select *  from partner ORDER BY VAL(IDEPA) ");
// The server form of the same order. Codes that are not numeric get 0 and so come before the
// positive ones.
const QString kNumericServer =
    QStringLiteral("Select *,CASE WHEN ISNUMERIC(IDEPA)=1 THEN CAST(IDEPA AS INT) ELSE 0 END AS SSIFRA from partner "
                   "ORDER BY SSIFRA");

// The yes/no column shows "DA" or "NE" (the grid's number format alone leads with the digits).
class YesNoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return yesNoText(value.toString());
    }
};

// Seconds since midnight with the milliseconds as a fraction: 01:00:00.250 gives 3600.25.
double secondsOfDay()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void errorBox(const vb::Error &e)
{
    ui::prompter().msgBox(e.description(), ui::vbOKOnly | ui::vbCritical, QStringLiteral("Napaka"));
}
} // namespace

// Only the ending is looked at, so digits in front do no harm: "0NE" gives "NE". Any other text
// that is not empty gives "DA", and an empty cell stays empty.
QString yesNoText(const QString &cellText)
{
    if (cellText.isEmpty())
        return QString();
    return cellText.endsWith(QLatin1String("NE")) ? QStringLiteral("NE") : QStringLiteral("DA");
}

// Reads the current row, so the caller makes sure there is one. Blank phone numbers are left out,
// but the contact persons always make three parts: with only the first filled as ANA the text is
// "ANA, , ".
DialerData dialerDataOf(db::Recordset &rs)
{
    DialerData d;
    for (const char *f : {"telefon1", "telefon2", "telefon3"}) {
        const QString v = core::NzString(rs.Fields(QString::fromLatin1(f)).Value());
        if (isFilled(v))
            d.numbers << v;
    }
    d.firma = core::NzString(rs.Fields(QStringLiteral("naziv")).Value());
    QStringList persons;
    for (const char *f : {"konos1", "konos2", "konos3"})
        persons << core::NzString(rs.Fields(QString::fromLatin1(f)).Value()).trimmed();
    d.oseba = persons.join(QStringLiteral(", "));
    return d;
}

// Null when no list is open; unlike load() it does not create one.
sifStranke *sifStranke::loaded()
{
    return g_list.data();
}

// The registry is preferred, so the shell opens the window its own way; without a registration the
// list is built directly. The constructor sets g_list, which is why the pointer is read again at
// the end. Callers still test the result for null.
sifStranke *sifStranke::load()
{
    if (!g_list) {
        auto &reg = shell::WindowRegistry::instance();
        if (reg.has(QStringLiteral("sifStranke")))
            reg.show(QStringLiteral("sifStranke"));
        else
            (new sifStranke)->show();
    }
    return g_list.data();
}

sifStranke::sifStranke(QWidget *parent) : CodeListWindow(parent)
{
    g_list = this;
    setObjectName(QStringLiteral("sifStranke"));
    setWindowTitle(QStringLiteral("Poslovni partnerji"));
    setDesignSize(11000, 6500);
    // typeAhead takes the time from this member, so a replacement has to return seconds as well.
    clock = secondsOfDay;
    gridMemory = true;
    filterSlot = 2;
    nonEmptyFilterPreset = true;
    upperCaseTyping = true;
    // Every column except the three that hold codes: Idepa, Valuta and Skupina.
    for (int c = 0; c < 18; ++c)
        if (c != 0 && c != 14 && c != 15)
            freeTextColumns.insert(c);
    buildListBar();
    buildListMenu();

    for (int i = 0; i < 18; ++i) {
        auto &c = Tabela->Columns().Add(i);
        c.setCaption(QString::fromUtf8(kColumns[i].caption));
        c.setDataField(QString::fromLatin1(kColumns[i].field));
        c.setWidth(kColumns[i].width);
    }
    // The sections stand for positive, negative and zero values, so a yes shows as DA whether it
    // is stored as 1 or as -1, and only zero shows as NE.
    Tabela->Columns(8).setNumberFormat(QStringLiteral("\\D\\A;\\D\\A;\\N\\E"));
    Tabela->Columns(8).setButton(true);
    // The view does not take ownership of a delegate; the grid as parent is what deletes it.
    Tabela->setItemDelegateForColumn(8, new YesNoDelegate(Tabela));
    // Browse mode at the start: nothing is changed, added or deleted in the grid.
    Tabela->setAllowAddNew(false);
    Tabela->setAllowUpdate(false);
    Tabela->setAllowDelete(false);
    if (auto *b = Gumbi->buttonByDescription(QStringLiteral("Citapise")))
        b->setImage(8);

    sortField = QStringLiteral("Idepa");
    codeTable = QStringLiteral("PARTNER");
    listQuery = QStringLiteral("SELECT * FROM PARTNER ");
    openList(core::connections().cnPart);

    connect(Tabela, &grid::DataGrid::HeadClick, this, [this](int col) { onHead(col); });
    connect(Tabela, &grid::DataGrid::ButtonClick, this, [this](int col) { onCellButton(col); });
    // While editing is allowed the keys belong to the cell; the search by typing works in browse
    // mode only.
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &k) {
        if (!Tabela->AllowUpdate())
            typeAhead(k);
    });
    // The message has been shown by then, so the control is told not to display its own.
    connect(Adoc1, &grid::DataControl::Error, this, [](int, const QString &description, int &cancelDisplay) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + description, ui::vbOKOnly, QString());
        cancelDisplay = 1;
    });
}

// The editor uses this window's recordset and is therefore deleted while the list's members still
// exist.
sifStranke::~sifStranke()
{
    if (editor_)
        delete editor_.data();
}

void sifStranke::buildListBar()
{
    images_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    // Button pictures are numbers into this list, counted from one: 10 is the trash icon of
    // Brisanje and 14 the information icon of Filtriranje.
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,        QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogNewFolder,    QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,
        QStyle::SP_DialogResetButton,      QStyle::SP_DialogNoButton,  QStyle::SP_DialogYesButton,
        QStyle::SP_TrashIcon,              QStyle::SP_DirIcon,         QStyle::SP_DriveHDIcon,
        QStyle::SP_DialogHelpButton,       QStyle::SP_MessageBoxInformation};
    for (auto p : pics)
        images_->add(st->standardIcon(p));
    Gumbi->setImageList(images_.get());
    Gumbi->setIconSize(QSize(16, 16));
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    Gumbi->addButton(QStringLiteral("Kuverta"), QStringLiteral("Izpis naslovov"), 2);
    Gumbi->addButton(QStringLiteral("Dopis"), QStringLiteral("Izpis dopisov"), 3);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Vnos"), QStringLiteral("Nova stranka"), 4);
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 5);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 6);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 7);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 14);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 10);
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 11);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v Excel"), 12);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Klici"), QStringLiteral("Kliči"), 13);
    Gumbi->addButton(QStringLiteral("Dogovori"), QStringLiteral("Dogovori"), 3);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), 8);

    // Every command ends in afterButton, because novVnos switches the toolbar off before it starts
    // and may return early without a new entry.
    auto cmd = [this](const char *desc, std::function<void()> f) {
        Gumbi->onDescription(QString::fromUtf8(desc), [this, f] {
            f();
            afterButton();
        });
    };
    cmd("Tiskanje", [this] { tabelaPrint(); });
    cmd("Kuverta", [this] { showRegistered(QStringLiteral("kuverta")); });
    cmd("Dopis", [this] { showRegistered(QStringLiteral("DOPISI")); });
    cmd("Vnos", [this] { novVnos(true); });
    cmd("Postavke", [this] { mnupostavke_Click(); });
    cmd("Iskanje", [this] { Najdi(); });
    cmd("Sortiranje", [this] { Sortiraj(Tabela->Col()); });
    cmd("Filtriranje", [this] { Filtrira(); });
    cmd("Brisanje", [this] { brisanje(); });
    cmd("Word", [this] { exportToWord(); });
    cmd("Excel", [this] { exportToExcel(); });
    cmd("Klici", [this] { KLICI(); });
    cmd("Dogovori", [this] { showRegistered(QStringLiteral("Dogovori")); });
    cmd("Citapise", [this] { Citapise(); });

    // Buttons whose window is not registered are greyed out. This is decided once, while the list
    // is built, so the registrations have to come before it.
    auto &reg = shell::WindowRegistry::instance();
    const std::pair<const char *, const char *> optional[] = {
        {"Kuverta", "kuverta"}, {"Dopis", "DOPISI"}, {"Klici", "DIALER"}, {"Dogovori", "Dogovori"}};
    for (const auto &[desc, window] : optional)
        if (auto *b = Gumbi->buttonByDescription(QString::fromLatin1(desc)))
            b->setEnabled(reg.has(QString::fromLatin1(window)));
}

void sifStranke::buildListMenu()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout_->setMenuBar(menuBar);
    mnu = menuBar->addMenu(QStringLiteral("Šifrant"));
    mnu->setObjectName(QStringLiteral("mnu"));
    QMenu *tisk = mnu->addMenu(QStringLiteral("&Tiskanje"));
    tisk->setObjectName(QStringLiteral("mnutiskMenu"));
    mnutisk = tisk->menuAction();
    mnutisk->setObjectName(QStringLiteral("mnutisk"));
    // WindowShortcut limits F3 and F5 to the time this window is active, which leaves the same
    // keys free for other windows.
    auto add = [](QMenu *m, const char *name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    mnutisktab = add(tisk, "mnutisktab", QStringLiteral("Izpis tabele"));
    mnutiskpar = add(tisk, "mnutiskpar", QStringLiteral("Izpis s parametri"));
    mnutiskkuv = add(tisk, "mnutiskkuv", QStringLiteral("Izpis naslovov"));
    mnutiskdop = add(tisk, "mnutiskdop", QStringLiteral("Izpis dopisov"));
    mnunovi = add(mnu, "mnunovi", QStringLiteral("&Nov vnos"));
    mnupostavke = add(mnu, "mnupostavke", QStringLiteral("&Ažuriranje"));
    mnupostavke->setShortcut(QKeySequence(Qt::Key_F5));
    mnuisci = add(mnu, "mnuisci", QStringLiteral("Iskanje"));
    mnuisci->setShortcut(QKeySequence(Qt::Key_F3));
    mnusort = add(mnu, "mnusort", QStringLiteral("Sortiranje"));
    mnufilter = add(mnu, "mnufilter", QStringLiteral("Filter"));
    mnuklic = add(mnu, "mnuklic", QStringLiteral("Telefonski klic"));
    mnudogovor = add(mnu, "mnudogovor", QStringLiteral("Dogovori"));
    mnupartbrisi = add(mnu, "mnupartbrisi", QStringLiteral("Brisanje neaktivnih"));
    mnupretvori = add(mnu, "mnupretvori", QStringLiteral("Pretvorba davčnih v ID številke"));
    mnucrta = mnu->addSeparator();
    mnucrta->setObjectName(QStringLiteral("mnucrta"));
    mnuzapri = add(mnu, "mnuzapri", QStringLiteral("Zapri"));

    connect(mnutisktab, &QAction::triggered, this, [this] { tabelaPrint(); });
    connect(mnutiskpar, &QAction::triggered, this, [this] { showRegistered(QStringLiteral("Izpis_part")); });
    connect(mnutiskkuv, &QAction::triggered, this, [this] { showRegistered(QStringLiteral("kuverta")); });
    connect(mnutiskdop, &QAction::triggered, this, [this] { showRegistered(QStringLiteral("DOPISI")); });
    connect(mnunovi, &QAction::triggered, this, [this] { novVnos(false); });
    connect(mnupostavke, &QAction::triggered, this, [this] { mnupostavke_Click(); });
    connect(mnuisci, &QAction::triggered, this, [this] { Najdi(); });
    connect(mnusort, &QAction::triggered, this, [this] { Sortiraj(Tabela->Col()); });
    connect(mnufilter, &QAction::triggered, this, [this] { Filtrira(); });
    connect(mnuklic, &QAction::triggered, this, [this] { KLICI(); });
    connect(mnudogovor, &QAction::triggered, this, [this] { showRegistered(QStringLiteral("Dogovori")); });
    connect(mnupartbrisi, &QAction::triggered, this, [this] { mnupartbrisi_Click(); });
    connect(mnupretvori, &QAction::triggered, this, [this] { mnupretvori_Click(); });
    connect(mnuzapri, &QAction::triggered, this, [this] { close(); });

    // The same rule as for the toolbar, with the parameter print added. Names must match the
    // registration letter for letter.
    auto &reg = shell::WindowRegistry::instance();
    mnutiskkuv->setEnabled(reg.has(QStringLiteral("kuverta")));
    mnutiskdop->setEnabled(reg.has(QStringLiteral("DOPISI")));
    mnuklic->setEnabled(reg.has(QStringLiteral("DIALER")));
    mnudogovor->setEnabled(reg.has(QStringLiteral("Dogovori")));
    mnutiskpar->setEnabled(reg.has(QStringLiteral("Izpis_part")));
}

// During a new entry the toolbar stays off, so none of its commands can move the row being
// entered.
void sifStranke::afterButton()
{
    if (!newEntry_)
        Gumbi->setEnabled(true);
}

// An unregistered name does nothing, so the callers need no check of their own.
void sifStranke::showRegistered(const QString &name)
{
    auto &reg = shell::WindowRegistry::instance();
    if (reg.has(name))
        reg.show(name);
}

// Created at the first use and again when the previous editor is gone. Callers should ask here
// each time rather than keep the pointer.
frmVStranke *sifStranke::editor()
{
    if (!editor_)
        editor_ = new frmVStranke(this);
    return editor_.data();
}

// The flag alone is not enough: the editor must still exist and be working on a new partner, not
// on a stored one.
bool sifStranke::newEntryOpen() const
{
    return newEntry_ && editor_ && editor_->Novi;
}

// Returns true only when an entry was dropped. novVnos and numericSort use this to skip storing an
// edit, and mnupostavke_Click stops on it.
bool sifStranke::abandonNewEntry()
{
    if (!newEntryOpen())
        return false;
    // Cleared first, so a rowCheck raised by the steps below finds no open entry and does not
    // start this a second time.
    newEntry_ = false;
    try {
        rs->CancelBatch();
    } catch (const vb::Error &) {
    }
    if (editor_)
        editor_->unload();
    return true;
}

// The order is fixed: clear the way for a new row, remember the current one, add the new row, fill
// its defaults and only then show the editor.
void sifStranke::novVnos(bool fromToolbar)
{
    if (!rs)
        return;
    if (fromToolbar)
        Gumbi->setEnabled(false);
    frmVStranke *ed = editor();
    // A new entry already open is dropped first, and an edit in progress is stored. Another
    // user's write may hold the database longer than the lock wait: the user may try again, or
    // cancel and keep the typed row in the list (no new entry then).
    if (!abandonNewEntry() && rs->EditMode() != db::adEditNone) {
        try {
            if (!core::retryWhileLocked([&] { rs->Update(); }, windowTitle()))
                return;
        } catch (const vb::Error &e) {
            errorBox(e);
            return;
        }
    }
    // Asked for again, because dropping the previous entry unloaded the editor and the earlier
    // pointer may not have outlived that.
    ed = editor();
    // AddNew changes the current row, so the bookmark has to be taken before it. It stays empty
    // when the list has no current row.
    ed->oldrec = vb::Variant();
    if (!rs->EOF() && !rs->BOF())
        ed->oldrec = rs->Bookmark();
    rs->AddNew();
    // Set only once AddNew has succeeded. While AddNew moves the row newEntryOpen() is still
    // false, so rowCheck does not drop the row just being made.
    newEntry_ = true;
    ed->Novi = true;
    ed->RSpart = rs;
    // The placeholder makes kontrola give the partner a code from the group's counter, unless the
    // user types one over it.
    rs->Fields(QStringLiteral("Idepa")).setValue(vb::Variant(kAutoCode));
    rs->Fields(QStringLiteral("Zavezanec")).setValue(vb::Variant(true));
    // Not every partner table has this column, so it is looked for before a default is written.
    if (core::FieldExists(*rs, QStringLiteral("iracdavcna")))
        rs->Fields(QStringLiteral("iracdavcna")).setValue(vb::Variant(true));
    ed->setWindowTitle(QStringLiteral("VNOS PODATKOV "));
    ed->setCodeLocked(false);
    ed->Show();
}

void sifStranke::Filtrira()
{
    if (!rs || (rs->BOF() && rs->EOF()))
        return;
    CodeListWindow::Filtrira();
}

// Opens the editor on the current row with the code locked, since the partner is already known by
// it. If a new entry was open, this call only drops it and a second one opens the editor.
void sifStranke::mnupostavke_Click()
{
    if (!rs || rs->BOF() || rs->EOF())
        return;
    if (abandonNewEntry())
        return;
    newEntry_ = false;
    frmVStranke *ed = editor();
    ed->RSpart = rs;
    ed->oldrec = rs->Bookmark();
    ed->Novi = false;
    ed->setWindowTitle(QStringLiteral("AŽURIRANJE PODATKOV "));
    ed->setCodeLocked(true);
    ed->Show();
}

void sifStranke::KLICI()
{
    if (!rs || rs->BOF() || rs->EOF())
        return;
    auto &reg = shell::WindowRegistry::instance();
    if (!reg.has(QStringLiteral("DIALER")))
        return;
    // Taken from the row before the window opens and captured by value, so the callback does not
    // depend on where `rs` stands by then.
    const DialerData d = dialerDataOf(*rs);
    reg.show(QStringLiteral("DIALER"), [d](QWidget *w) {
        w->setProperty("dialerNumbers", d.numbers);
        w->setProperty("dialerFirma", d.firma);
        w->setProperty("dialerOseba", d.oseba);
        // Called by name, so the dialer needs no header here; it must offer an invokable method
        // with exactly this name. The properties are set before the call so that the method finds
        // them.
        QMetaObject::invokeMethod(w, "fillFromPartner");
    });
}

void sifStranke::tabelaPrint()
{
    if (!rs || rs->BOF() || rs->EOF())
        return;
    Tiskaj();
}

// Codes need the numeric order of numericSort; the other columns sort by their field.
void sifStranke::onHead(int col)
{
    if (col == 0) {
        numericSort();
        return;
    }
    Sortiraj(col);
    // Clears the column selection, then makes the sorted column current, because typeAhead and the
    // sort command work on the current column.
    Tabela->setSelStartCol(-1);
    Tabela->setSelEndCol(-1);
    try {
        Tabela->setCol(col);
    } catch (const vb::Error &) {
    }
}

// Sorting on the text field cannot give number order, so the list is reopened with a statement
// that does the ordering.
void sifStranke::numericSort()
{
    if (!rs)
        return;
    // ADO refuses to close a recordset during an edit, so an edit in progress is stored first.
    // Without that, by a cancel or an error, the list stays as it was.
    if (!abandonNewEntry() && rs->State() != 0 && rs->EditMode() != db::adEditNone) {
        try {
            if (!core::retryWhileLocked([&] { rs->Update(); }, windowTitle()))
                return;
        } catch (const vb::Error &e) {
            errorBox(e);
            return;
        }
    }
    // Kept for the way back: if the new statement fails, the list is reopened with these.
    const QString oldQuery = listQuery;
    const QString oldSort = rs->Sort();
    const QString oldSortField = sortField;
    const auto &cn = core::connections().cnPart;
    auto reopen = [&](const QString &query) {
        if (rs->State() != 0)
            rs->Close();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(query, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    };
    const QString query = core::connections().sqlPart ? kNumericServer : kNumericJet;
    try {
        reopen(query);
        listQuery = query;
        // The order now comes from the statement. A sort left on the recordset would lay its own
        // order over it.
        sortField.clear();
        rs->setSort(QString());
    } catch (const vb::Error &e) {
        // The list stays usable on its previous statement.
        try {
            reopen(oldQuery);
            if (!oldSort.isEmpty())
                rs->setSort(oldSort);
        } catch (const vb::Error &) {
        }
        sortField = oldSortField;
        Adoc1->setRecordset(rs);
        Tabela->setDataSource(Adoc1);
        errorBox(e);
        return;
    }
    // The recordset was closed and opened again, so the data control and the grid are bound to it
    // anew.
    Adoc1->setRecordset(rs);
    Tabela->setDataSource(Adoc1);
    Adoc1->setCaption(recordCaption(rs->AbsolutePosition()));
}

// Characters typed within a second of each other form one search text: N and then O in the name
// column look for names beginning with "NO". After a longer pause the next character starts a new
// text.
void sifStranke::typeAhead(int keyAscii)
{
    // Control keys such as Enter or Backspace end the search text. The single blank is the mark
    // for "start again" tested below.
    if (keyAscii < 32) {
        buffer_ = QStringLiteral(" ");
        return;
    }
    if (!rs)
        return;
    const double now = clock();
    const QString ch(QChar(static_cast<char16_t>(keyAscii)));
    if (buffer_ == QStringLiteral(" ") || now - typeTime_ > 1.0)
        buffer_ = ch;
    else
        buffer_ += ch;
    // Remembered so that a search without a result leaves the user on the same row. It stays empty
    // when the list has no current row.
    vb::Variant mark;
    try {
        mark = rs->Bookmark();
    } catch (const vb::Error &) {
    }
    try {
        const int col = Tabela->Col();
        // Without a current column the code column is searched.
        const QString field = Tabela->Columns(col < 0 ? 0 : col).DataField();
        // What was typed is the beginning of a value: its quotes and wildcards stand for themselves.
        rs->MoveFirst();
        rs->Find(field + QStringLiteral(" like '") + db::likeText(buffer_) + QStringLiteral("%'"));
        // Find ends on EOF when nothing matches. The typed text is kept even then, so the next
        // character still extends it.
        if (rs->EOF())
            rs->setBookmark(mark);
        typeTime_ = now;
    } catch (const vb::Error &) {
        try {
            if (!mark.isEmpty())
                rs->setBookmark(mark);
        } catch (const vb::Error &) {
        }
    }
}

// Setting `cancel` to 1 rejects the value. The code must be new and not empty, as
// partnerCodeExists counts an empty one as present; the other columns can be filled only when the
// row has a code. A failed read rejects the value too.
void sifStranke::columnCheck(int col, const vb::Variant &, int &cancel)
{
    try {
        if (col == 0) {
            const vb::Variant v = Tabela->Columns(0).Value();
            const QString code = core::IsNullOrEmpty(v) ? QString() : v.toString();
            if (partnerCodeExists(code))
                cancel = 1;
            return;
        }
        if (core::IsNullOrEmpty(rs->Fields(QStringLiteral("Idepa")).Value()))
            cancel = 1;
    } catch (const vb::Error &) {
        cancel = 1;
    }
}

// Leaving the row is not refused, which is why the argument has no name.
void sifStranke::rowCheck(int &)
{
    // The grid leaves a row: a new partner of the editor's is dropped, never stored. The list goes
    // on to the row the user moved to, so it does not first go back to where the entry was begun:
    // the view would scroll under the pointer and highlight another row than the current one.
    if (!newEntryOpen())
        return;
    // Dropping the row changes the number of rows, which can move the view; the position is noted
    // here and put back after the drop.
    QScrollBar *bar = Tabela->verticalScrollBar();
    const int shown = bar->value();
    if (editor_)
        editor_->oldrec = vb::Variant::null();
    abandonNewEntry();
    bar->setValue(shown);
    // The click's own highlight is drawn after this move, where the pointer stands on the view
    // (which may have moved by the dropped row): it goes to the current row then.
    QPointer<grid::DataGrid> grid(Tabela);
    // Runs after the current event has been handled. With the grid as its context the call is
    // dropped if the grid is destroyed before then.
    QTimer::singleShot(0, Tabela, [grid] {
        if (grid && grid->currentIndex().isValid())
            grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::ClearAndSelect);
    });
}

// Flips the yes/no value in edit mode. An empty value counts as no, so the first click makes it
// yes. The change remains an edit in progress on `rs`; nothing is stored here.
void sifStranke::onCellButton(int col)
{
    if (col != 8 || !Tabela->AllowUpdate() || !rs || rs->EOF() || rs->BOF())
        return;
    try {
        const vb::Variant v = rs->Fields(QStringLiteral("Zavezanec")).Value();
        const bool now = core::IsNullOrEmpty(v) ? false : v.toBool();
        rs->Fields(QStringLiteral("Zavezanec")).setValue(vb::Variant(!now));
        Tabela->Refresh();
    } catch (const vb::Error &) {
    }
}

void sifStranke::brisanje()
{
    if (!rs || rs->BOF() || rs->EOF())
        return;
    // The entry goes first, as it is the current row and would otherwise be the one deleted. Its
    // removal can leave the list without a current row, hence the second test.
    abandonNewEntry();
    if (rs->BOF() || rs->EOF())
        return;
    // A partner that rows elsewhere name is not deleted (the user is told where). Its own rows
    // (contract data, phones, agreements) go with it when the user agrees, in one change with
    // the partner's row.
    const vb::Variant v = rs->Fields(QStringLiteral("Idepa")).Value();
    const QString code = core::IsNullOrEmpty(v) ? QString() : v.toString();
    QList<codelists::CodeUse> uses, own;
    // Nothing can refer to a blank code, so the search is skipped and the row goes straight to
    // deleteMovingOn below.
    if (!code.trimmed().isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            for (const auto &u : codelists::codeUses(rs->ActiveConnection(), codeTable, QStringLiteral("Idepa"), code, true))
                (u.dependent ? own : uses) << u;
        } catch (const vb::Error &e) {
            QApplication::restoreOverrideCursor();
            ui::prompter().msgBox(
                QStringLiteral("Ni mogoče preveriti, kje je šifra %1 v uporabi, zato ni bila izbrisana.\r\n").arg(code)
                    + e.description(),
                ui::vbOKOnly | ui::vbExclamation, windowTitle());
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    if (!uses.isEmpty()) {
        tellCodeInUse(code, uses, true);
        return;
    }
    if (own.isEmpty()) {
        deleteMovingOn();
        return;
    }
    if (!ui::prompter().askYesNo(QStringLiteral("Partner %1 ima svoje podatke v drugih tabelah:\r\n").arg(code)
                                     + codelists::usesText(own)
                                     + QStringLiteral("\r\nAli jih želite izbrisati skupaj s partnerjem?"),
                                 windowTitle()))
        return;
    // Taken from the recordset itself, so that deleteCurrent runs on the connection that carries
    // the transaction.
    const std::shared_ptr<db::Connection> cn = rs->ActiveConnection();
    Tabela->setEnabled(false);
    // True only while a rollback is still owed. It is cleared before the commit or the rollback is
    // called, so an error in either is not answered with another rollback.
    bool begun = false;
    try {
        cn->BeginTrans();
        begun = true;
        // The partner's own rows go before the partner. The three texts are put in by one `arg`
        // call, so a percent sign in the code is not taken for a placeholder.
        for (const auto &u : own)
            cn->Execute(QStringLiteral("delete from [%1] where [%2]='%3'").arg(u.table, u.column, codelists::sqlQuote(code)));
        // When the partner's row is not deleted, the rollback brings back the rows removed above.
        if (deleteCurrent()) {
            begun = false;
            cn->CommitTrans();
        } else {
            begun = false;
            cn->RollbackTrans();
        }
    } catch (const vb::Error &e) {
        if (begun) {
            try {
                cn->RollbackTrans();
            } catch (const vb::Error &) {
            }
        }
        Tabela->setEnabled(true);
        Tabela->Refresh();
        errorBox(e);
        return;
    }
    Tabela->setEnabled(true);
    Tabela->Refresh();
}

// Each step has to succeed before anything is deleted: the connection opens, the user agrees and
// the codes in use are read. A missing connection text ends the command without a message.
void sifStranke::mnupartbrisi_Click()
{
    if (!rs)
        return;
    abandonNewEntry();
    const auto &s = core::settings();
    if (rs->EOF() || !isFilled(s.gkConnStr))
        return;
    // No rows are read through `gk` in this method. Opening it stops the command early when that
    // database cannot be reached, and each exit after that closes it.
    auto gk = db::Connection::create();
    try {
        gk->Open(s.gkConnStr);
    } catch (const vb::Error &e) {
        errorBox(e);
        return;
    }
    const int answer = ui::prompter().msgBox(
        QStringLiteral("Nadaljevanje bo povzročilo brisanje neaktivnih partnerjev. Neaktivni so vsi partnerji ki "
                       "nimajo prometa v GK ali Prodajnem centru. Pred brisanjem priporočamo arhiviranje podatkov!")
            + QStringLiteral("\r\n") + QStringLiteral("Ste prepričani, da želite brisati neaktivne partnerje?"),
        ui::vbYesNo, QStringLiteral("Opozorilo"));
    if (answer != ui::vbYes) {
        core::closeQuietly(gk);
        return;
    }
    core::HourglassOn();
    QString told;
    try {
        // Every code in use is read before anything is deleted: a failed read deletes nothing.
        // A partner is active when any row of the firm's databases names it (postings of the
        // year and of the archive year, documents, invoices, other partners' contracts, the
        // analytic plan) or it has rows of its own (contract data, phones, agreements).
        const QSet<QString> active = activeCodes();
        // The grid is disabled because deleteInactive moves through the same recordset the grid
        // shows.
        Tabela->setEnabled(false);
        InactiveWalk walk;
        const int deleted = deleteInactive(*rs, active, windowTitle(), &walk);
        Tabela->setEnabled(true);
        // Every partner may have been deleted, and an empty list has no first row.
        if (!rs->BOF() || !rs->EOF())
            rs->MoveFirst();
        Tabela->Refresh();
        // What was deleted and why the others stay; a walk the user ended is told by its question.
        if (!walk.cancelled)
            told = inactiveWalkText(deleted, walk);
    } catch (const vb::Error &e) {
        Tabela->setEnabled(true);
        Tabela->Refresh();
        core::HourglassOff();
        core::closeQuietly(gk);
        errorBox(e);
        return;
    }
    // The pointer is reset and the connection closed before the result box waits for the user.
    core::HourglassOff();
    core::closeQuietly(gk);
    if (!told.isEmpty())
        ui::prompter().msgBox(told, ui::vbOKOnly | ui::vbInformation, windowTitle());
}

// Only Yes goes on; No and Cancel both leave the numbers as they are.
void sifStranke::mnupretvori_Click()
{
    if (!rs)
        return;
    const int answer = ui::prompter().msgBox(
        QStringLiteral("Izbrali ste avtomatsko pretvorno vseh davčnih številk v ID številke. Vsem 8 mestnim davčnim "
                       "številkam se bo dodala predpona SI.")
            + QStringLiteral("\r") + QStringLiteral("Ste prepričani, da želite nadaljavati?"),
        ui::vbYesNoCancel, QStringLiteral("Opozorilo"));
    if (answer != ui::vbYes)
        return;
    // Reading the list again would meet the unfinished row, so it is dropped before the statement
    // runs.
    abandonNewEntry();
    core::HourglassOn();
    try {
        // The statement changes the table directly and `rs` does not notice, so the list is read
        // again and bound anew.
        core::connections().cnPart->Execute(taxConversionStatement(core::connections().sqlPart));
        rs->Requery();
        Adoc1->setRecordset(rs);
        Tabela->setDataSource(Adoc1);
    } catch (const vb::Error &e) {
        core::HourglassOff();
        errorBox(e);
        return;
    }
    core::HourglassOff();
}

bool sifStranke::event(QEvent *e)
{
    // An empty list is read again whenever the window becomes active, so partners stored elsewhere
    // in the meantime appear. This does not happen during a new entry, because the reading would
    // lose its row. A count of -1, ADO's sign for an unknown number, is treated like an empty
    // list.
    if (e->type() == QEvent::WindowActivate && rs) {
        try {
            if (rs->State() != 0 && rs->RecordCount() <= 0 && !newEntry_) {
                rs->Requery();
                Adoc1->setRecordset(rs);
                Tabela->setDataSource(Adoc1);
            }
        } catch (const vb::Error &) {
        }
        Tabela->setFocus();
        // A toolbar switched off by novVnos comes back here when the user returns to the list.
        Gumbi->setEnabled(true);
    }
    return CodeListWindow::event(e);
}

// While Vazur is set and the editor exists, closing is refused and the editor comes to the front
// instead. The layout is saved before that test, so a refused close stores it too.
void sifStranke::closeEvent(QCloseEvent *e)
{
    core::SaveGridLayout(*this, *Tabela);
    Gumbi->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (Vazur && editor_) {
        editor_->show();
        editor_->raise();
        editor_->activateWindow();
        e->ignore();
        return;
    }
    // Unloaded before the window goes, because the editor works on this list's recordset.
    if (editor_)
        editor_->unload();
    // Goes to QWidget directly, so closing code added to CodeListWindow would not run for this
    // window.
    QWidget::closeEvent(e);
}

} // namespace partners
