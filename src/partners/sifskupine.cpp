/*
 * Edits the partner groups of PARTSKUP in a grid, together with the counters from which kontrola
 * numbers new partners. The constructor describes the toolbar and columns to the base window and
 * then opens the list; after that each changed cell passes through columnCheck, which reads the
 * table again by way of groupExists. The numbering group can be typed or looked up in the shared
 * Gridt window. Postavke leads on to the partner list, filtered to the current group. Columns are
 * addressed by number, so their order in the constructor matters to the other methods.
 */
#include "partners/sifskupine.h"

#include "core/globals.h"
#include "core/tols.h"
#include "dialogs/adorfilt.h"
#include "dialogs/gridt.h"
#include "partners/numbering.h"
#include "partners/sifstranke.h"
#include "platform/db/connection.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <cmath>

namespace partners {

// A "contains" match: for group "A1" partners whose group text is "BA12" are listed too. likeText
// treats the code as plain text within the pattern.
QString groupPartnersFilter(const QString &skup)
{
    return QStringLiteral("Skupina like '*") + db::likeText(skup) + QStringLiteral("*'");
}

sifskupine::sifskupine(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifskupine"));
    setWindowTitle(QStringLiteral("Skupine poslovnih partnerjev"));
    setDesignSize(8400, 5600);
    gridMemory = true;
    fullNewRow = true;
    filterSlot = 5;
    upperCaseTyping = true;
    // Column numbers in the order of `cols` below: opis and zadnji. Moving a column there means
    // changing these numbers as well.
    freeTextColumns = {1, 4};

    // The toolbar gets a plain pointer to this list, so the window keeps it in a member for as
    // long as the toolbar exists.
    images_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    // Buttons pick their picture by its place here, counted from one: 6 is the trash icon of
    // Brisanje and 10 the drive icon of Excel. Inserting a picture in the middle shifts the ones
    // after it.
    const QStyle::StandardPixmap pics[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView,
        QStyle::SP_ArrowDown,              QStyle::SP_DialogResetButton,  QStyle::SP_TrashIcon,
        QStyle::SP_DirIcon,                QStyle::SP_DialogNoButton,     QStyle::SP_DialogYesButton,
        QStyle::SP_DriveHDIcon};
    for (auto p : pics)
        images_->add(st->standardIcon(p));
    Gumbi->setImageList(images_.get());
    Gumbi->setIconSize(QSize(16, 16));
    Gumbi->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 2);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 3);
    Gumbi->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 4);
    Gumbi->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 5);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 6);
    Gumbi->addButton(QStringLiteral("Word"), QStringLiteral("Prenos v word"), 7);
    Gumbi->addButton(QStringLiteral("Excel"), QStringLiteral("Prenos v excel"), 10);
    Gumbi->addSeparatorButton();
    Gumbi->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), 9);
    // Handlers are found by the first text given to addButton, so both spellings have to agree;
    // the second text can change freely.
    Gumbi->onDescription(QStringLiteral("Tiskanje"), [this] { Tiskaj(); });
    Gumbi->onDescription(QStringLiteral("Postavke"), [this] { Postavke(); });
    Gumbi->onDescription(QStringLiteral("Iskanje"), [this] { Najdi(); });
    Gumbi->onDescription(QStringLiteral("Sortiranje"), [this] { Sortiraj(Tabela->Col()); });
    Gumbi->onDescription(QStringLiteral("Filtriranje"), [this] { Filtrira(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { deleteMovingOn(); });
    Gumbi->onDescription(QStringLiteral("Word"), [this] { exportToWord(); });
    Gumbi->onDescription(QStringLiteral("Excel"), [this] { exportToExcel(); });
    Gumbi->onDescription(QStringLiteral("Citapise"), [this] { Citapise(); });

    // Caption, field and width of each column. Captions contain letters outside ASCII and are
    // therefore read as UTF-8.
    const std::tuple<const char *, const char *, int> cols[] = {{"Skupina", "skup", 900},
                                                               {"Opis", "opis", 3000},
                                                               {"Tip", "Tip", 600},
                                                               {"Skupina za\nštevilčenje", "stevilci", 1300},
                                                               {"Zadnja\nštevilka", "zadnji", 1300}};
    for (int i = 0; i < 5; ++i) {
        auto &c = Tabela->Columns().Add(i);
        c.setCaption(QString::fromUtf8(std::get<0>(cols[i])));
        c.setDataField(QString::fromLatin1(std::get<1>(cols[i])));
        c.setWidth(std::get<2>(cols[i]));
    }
    Tabela->Columns(3).setButton(true);
    connect(Tabela, &grid::DataGrid::ButtonClick, this, [this](int col) {
        if (col == 3)
            numberingLookup();
    });

    sortField = QStringLiteral("Skup");
    codeTable = QStringLiteral("PARTSKUP");
    listQuery = QStringLiteral("Select * from partskup ");
    openList(core::connections().cnPart, true);
    // EOF and BOF are both set only when the list is empty, and then there is no first row to go
    // to.
    if (!rs->EOF() || !rs->BOF())
        rs->MoveFirst();
    // Installed on the application, so Insert is noticed even when a child widget, such as a cell
    // editor of the grid, has the focus.
    qApp->installEventFilter(this);
}

sifskupine::~sifskupine()
{
    // Taken off before the members and child widgets are destroyed, so no event arrives here in a
    // half-destroyed window.
    qApp->removeEventFilter(this);
}

// Insert starts a new group when it was pressed in this window or in one of its children. Qt also
// sends a key press through the filter for the native window object, which is no QWidget; the cast
// skips that pass, so one key press does not act twice. Returning true keeps the key from the
// focused widget.
bool sifskupine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow()) {
            NovVnos();
            return true;
        }
    }
    return CodeListWindow::eventFilter(watched, event);
}

// With adding allowed the grid opens its empty row. Otherwise the sort is removed, the rows are
// read again in the order of the list query, and the last one becomes current.
void sifskupine::NovVnos()
{
    if (Tabela->AllowAddNew()) {
        newRow();
        return;
    }
    try {
        if (isFilled(rs->Sort())) {
            rs->setSort(QString());
            rs->Requery();
            Tabela->Refresh();
        }
        if (!(rs->EOF() && rs->BOF()))
            rs->MoveLast();
        Tabela->setFocus();
    } catch (const vb::Error &) {
    }
}

// Counting an empty code as present serves both callers: a group without a code is refused in
// column 0, while an empty numbering group is accepted in column 3.
bool sifskupine::groupExists(const QString &code)
{
    if (code.isEmpty())
        return true;
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(QStringLiteral("SELECT skup FROM PARTSKUP WHERE skup='") + quoted(code) + QStringLiteral("'"),
            core::connections().cnPart, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    const bool found = !r->EOF();
    r->Close();
    return found;
}

// Setting `cancel` to 1 rejects the typed value. Column 0 needs a code that does not exist yet,
// column 3 one that does, and every column but the first needs the row to have its code already. A
// failed read rejects the value too.
void sifskupine::columnCheck(int col, const vb::Variant &, int &cancel)
{
    try {
        const vb::Variant v = Tabela->Columns(col).Value();
        const QString text = core::IsNullOrEmpty(v) ? QString() : v.toString();
        if (col == 0) {
            // Read afresh: codes entered earlier in this session are seen too.
            if (groupExists(text))
                cancel = 1;
            return;
        }
        if (core::IsNullOrEmpty(rs->Fields(QStringLiteral("skup")).Value())) {
            cancel = 1;
            return;
        }
        if (col == 3 && !groupExists(text))
            cancel = 1;
    } catch (const vb::Error &) {
        cancel = 1;
    }
}

// Needs a current row that has its code, the same condition columnCheck sets for column 3.
void sifskupine::numberingLookup()
{
    try {
        if (!rs || rs->EOF() || rs->BOF() || core::IsNullOrEmpty(rs->Fields(QStringLiteral("skup")).Value()))
            return;
        auto list = std::make_shared<db::Recordset>();
        list->setCursorLocation(db::adUseClient);
        list->Open(QStringLiteral("Select Skup, opis from partskup order by skup"), core::connections().cnPart,
                   db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        list->setFilter(QString());
        list->setSort(QString());
        // Gridt is one shared instance, so the target grid, its column and the field to take are
        // set on each call, and the fields of its grid are cleared before the new list is bound.
        auto &g = dialogs::Gridt::instance();
        g.tgrid = Tabela;
        g.tgridcol = 3;
        g.Xfield = QStringLiteral("Skup");
        g.Tabela->ClearFields();
        g.rs = list;
        g.Tabela->setRecordset(list);
        // The cell's position is relative to the grid's viewport. Adding the viewport's place in
        // the window and the window's place on the screen gives screen coordinates, summed in
        // twips.
        const QRect cell = Tabela->visualRect(Tabela->currentIndex());
        const QPoint gridAt = Tabela->viewport()->mapTo(this, QPoint(0, 0));
        const QRect wf = frameGeometry();
        g.setTop(grid::toTwips(wf.top()) + grid::toTwips(gridAt.y()) + grid::toTwips(cell.top()) + 576);
        g.setLeft(static_cast<int>(std::lround(grid::toTwips(wf.left()) + grid::toTwips(gridAt.x())
                                               + Tabela->Columns(3).Left() + 70.0)));
        g.Show();
    } catch (const vb::Error &) {
    }
}

// Opens the partner list if needed. A new partner still being entered there is dropped before the
// filter changes, and the window comes to the front even when setting the filter fails.
void sifskupine::Postavke()
{
    if (!rs || rs->EOF() || rs->BOF())
        return;
    const QString skup = core::NzString(rs->Fields(QStringLiteral("skup")).Value());
    sifStranke *list = sifStranke::load();
    if (!list || !list->rs)
        return;
    try {
        list->abandonNewEntry();
        list->rs->setFilter(groupPartnersFilter(skup));
        list->Tabela->Refresh();
    } catch (const vb::Error &) {
    }
    list->show();
    list->raise();
    list->activateWindow();
}

void sifskupine::Filtrira()
{
    CodeListWindow::Filtrira();
    // Set after the base call, so that this text is the one left in the shared dialog.
    dialogs::ADORfilt::instance().Label1->setText(QStringLiteral("Select Skup, opis from partskup ") +
                                                  QStringLiteral("WHERE "));
}

} // namespace partners
