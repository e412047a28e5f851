/*
 * Edits the rows of KAZALNIKI in a grid whose cost centre and account cells can be typed or picked
 * from a shared look-up window. The constructor opens two pick lists and two recordsets for
 * seeking on the ledger connection, then the table itself on another one. columnCheck judges a
 * single typed code and rowCheck the current row, while lookupFilter turns a cell's text into the
 * filter of a pick list. Questions of cost centre rights go through ownCentre, for storing and
 * deleting alike.
 */
#include "indicators/sifkazalnik.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridt.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QCloseEvent>

namespace indicators {

namespace {

// The cursor is client-side because lookup() sets Filter and Sort on these lists, and ADO sorts
// only client-side cursors.
std::shared_ptr<db::Recordset> listOf(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnTol, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

// Opens a table for finding single codes. On an SQL ledger, or with mdbIndex set, it is a one-row
// query without an index; otherwise the table is opened directly, as Index and Seek require.
// columnCheck tells the two apart by whether Index() is empty.
std::shared_ptr<db::Recordset> keyed(const QString &table, const QString &index)
{
    const auto &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlTol || core::settings().mdbIndex) {
        rs->Open(QStringLiteral("SELECT TOP 1 * FROM ") + table, c.cnTol, db::adOpenKeyset, db::adLockReadOnly,
                 db::adCmdText);
    } else {
        rs->Open(table, c.cnTol, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rs->setIndex(index);
    }
    return rs;
}

// A string of spaces is not blank here, so columnCheck goes on to look it up.
bool blank(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || v.toString().isEmpty();
}

} // namespace

sifKAZALNIK::sifKAZALNIK(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifKAZALNIK"));
    setWindowTitle(QStringLiteral("Definicija kazalnikov"));
    setDesignSize(9600, 5400);
    upperCaseTyping = true;
    freeTextColumns = {3, 4, 5};
    filterSlot = 6;
    buildMenu();
    buildBar(QStringLiteral("Novi konto"));
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    // A limited user deletes only indicators of their own cost centres.
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] {
        if (ownRow())
            DeleteCurrentRow();
    });

    // The order of this table fixes the column numbers used elsewhere in the class: STRM must stay
    // 4 and Konto 5, or look-ups, checks and key handling would act on the wrong cells.
    const struct {
        const char *caption, *field;
        int width;
    } cols[] = {{"AOP", "AOP", 700},     {"IZVOR", "IZVOR", 700}, {"OZNAKA", "OZNAKA", 1000},
                {"Opis", "OPIS", 3000},  {"STRM", "STRM", 900},   {"Konto", "KONTO", 900},
                {"stran", "STRAN", 600}, {"+/-", "PM", 500},      {"aktivno", "AKTIVEN", 800}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setWidth(c.width);
    }
    Tabela->Columns(4).setButton(true);
    Tabela->Columns(5).setButton(true);
    Tabela->Columns(8).setBooleanTexts(QStringLiteral("DA"), QStringLiteral("NE"));

    connect(Tabela, &grid::DataGrid::ButtonClick, this, [this](int col) { lookup(col); });
    // Asks the same question as the Brisanje button, for a deletion begun in the grid itself.
    connect(Tabela, &grid::DataGrid::BeforeDelete, this, [this](int &cancel) {
        if (!ownRow())
            cancel = 1;
    });
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &keyCode, int) {
        if (keyCode == grid::vbkey::Insert) {
            // A zeroed key code keeps the grid from acting on the key as well. Down opens a
            // look-up only while a cell of column 4 or 5 is being edited.
            keyCode = 0;
            Novi();
        } else if (keyCode == grid::vbkey::Down && Tabela->EditActive() && (Tabela->Col() == 4 || Tabela->Col() == 5)) {
            keyCode = 0;
            lookup(Tabela->Col());
        }
    });
    // Once an account is entered, a Null side becomes S and a Null sign becomes +; values already
    // present stay. A database error here is swallowed, so a default that cannot be set does not
    // interrupt the typing.
    connect(Tabela, &grid::DataGrid::AfterColUpdate, this, [this](int col) {
        if (col != 5 || !rs || rs->EOF() || rs->BOF())
            return;
        try {
            if (rs->Fields(QStringLiteral("STRAN")).Value().isNull())
                rs->Fields(QStringLiteral("STRAN")).setValue(vb::Variant(QStringLiteral("S")));
            if (rs->Fields(QStringLiteral("PM")).Value().isNull())
                rs->Fields(QStringLiteral("PM")).setValue(vb::Variant(QStringLiteral("+")));
            Tabela->Refresh();
        } catch (const vb::Error &) {
        }
    });

    // A user limited to some cost centres is offered only theirs.
    nalogiList = listOf(QStringLiteral("SELECT  nalog,opis,status from nalogi")
                        + (core::costCentresRestricted() ? QStringLiteral(" where true") + core::nalogiCondition() : QString()));
    kontiList = listOf(QStringLiteral("SELECT  Konto,Naziv from konti"));
    // Seeking has recordsets of its own, apart from the lists, because lookup() leaves a filter
    // and a sort on those.
    kontiKey = keyed(QStringLiteral("Konti"), QStringLiteral("Konti"));
    nalogiKey = keyed(QStringLiteral("nalogi"), QStringLiteral("nalogi"));

    sortField = QStringLiteral("AOP");
    listQuery = QStringLiteral("Select * from KAZALNIKI ");
    openList(core::connections().cnZev, true);
}

// A leading # asks for a code and a leading ? for a name; without either, a first digit means a
// code. The filter is a lower bound, not a prefix match: in column 5 "12" gives konto >= '12'
// sorted by konto, and "?MAT" gives Naziv >= 'MAT' sorted by Naziv. Text that is blank after the
// mark gives an empty filter and sort.
sifKAZALNIK::LookupFilter sifKAZALNIK::lookupFilter(int col, const QString &cellText)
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
    if (col == 4)
        return byCode ? LookupFilter{QStringLiteral("nalog >='") + v + QStringLiteral("' "), QStringLiteral("nalog")}
                      : LookupFilter{QStringLiteral("Opis >='") + v + QStringLiteral("' "), QStringLiteral("Opis")};
    return byCode ? LookupFilter{QStringLiteral("konto >= '") + v + QStringLiteral("' "), QStringLiteral("konto")}
                  : LookupFilter{QStringLiteral("Naziv >= '") + v + QStringLiteral("' "), QStringLiteral("Naziv")};
}

void sifKAZALNIK::lookup(int col)
{
    if (col != 4 && col != 5)
        return;
    auto list = col == 4 ? nalogiList : kontiList;
    const LookupFilter f = lookupFilter(col, Tabela->Columns(col).Text());
    // If the recordset refuses the filter or the sort, the look-up still opens, with the filter
    // cleared.
    try {
        list->setFilter(f.filter);
        list->setSort(f.sort);
    } catch (const vb::Error &) {
        list->setFilter(QString());
    }
    // The look-up window is shared, so its target grid, column, field and recordset are set anew
    // on each call.
    auto &g = dialogs::Gridt::instance();
    g.tgrid = Tabela;
    g.tgridcol = col;
    g.Xfield = col == 4 ? QStringLiteral("nalog") : QStringLiteral("konto");
    g.Tabela->ClearFields();
    g.rs = list;
    g.Tabela->setRecordset(list);
    // Positions are added up in twips: the form, the grid within it, then the current row.
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint at = grid::toTwips(Tabela->pos());
    g.setTop(form.y() + at.y() + Tabela->RowTop(Tabela->Row()) + 850);
    g.setLeft(form.x() + Tabela->Columns(col).Left() + 70);
    g.maxw = form.x() + grid::toTwips(frameGeometry().width());
    g.Show();
}

void sifKAZALNIK::columnCheck(int col, const vb::Variant &, int &cancel)
{
    if (col != 4 && col != 5)
        return;
    const vb::Variant value = Tabela->Columns(col).Value();
    if (blank(value))
        return;
    bool found = false;
    try {
        auto &key = col == 4 ? *nalogiKey : *kontiKey;
        // The indexed recordset is read again before the seek, so that codes added since the
        // window opened are found.
        if (!key.Index().isEmpty())
            key.Requery();
        found = col == 4 ? core::FindNalog(key, core::SeekKey(value.toString()))
                         : core::FindAccount(key, core::SeekKey(value.toString()));
    } catch (const vb::Error &) {
        // A failed search counts as an unknown code, so the value is refused.
        found = false;
    }
    if (!found) {
        ui::prompter().msgBox(col == 4 ? QStringLiteral("Stroškovno mesto ne obstaja!") : QStringLiteral("Konto ne obstaja!"),
                              ui::vbOKOnly, QStringLiteral("Napaka"));
        cancel = 1;
        return;
    }
    // Reached only by codes that exist, so the user is told of one problem at a time.
    if (col == 4 && !ownCentre(value.toString()))
        cancel = 1;
}

bool sifKAZALNIK::ownCentre(const QString &strm)
{
    if (!core::costCentresRestricted())
        return true;
    // The definitions are the company's: an indicator of a limited user's sums only their cost
    // centres, every one that begins with its code; a blank code would sum the whole company.
    QString text;
    try {
        if (core::costCentreGroupAllowed(strm))
            return true;
        text = strm.trimmed().isEmpty()
                   ? QStringLiteral("Kazalnik brez stroškovnega mesta sešteva vsa stroškovna mesta. Vpišite eno od svojih "
                                    "stroškovnih mest.")
                   : core::costCentreRefusal(strm);
    } catch (const vb::Error &e) {
        // When the rights cannot be read, the error is shown and the answer is no.
        ui::showErrorBox(e);
        return false;
    }
    ui::prompter().msgBox(text, ui::vbExclamation, QStringLiteral("Opozorilo"));
    return false;
}

bool sifKAZALNIK::ownRow()
{
    // A row still being added may be dropped whatever its cost centre, and without a current row
    // there is nothing to protect.
    if (!rs || !core::costCentresRestricted() || rs->EOF() || rs->BOF() || rs->EditMode() == db::adEditAdd)
        return true;
    return ownCentre(core::NzString(rs->Fields(QStringLiteral("STRM")).Value()));
}

void sifKAZALNIK::rowCheck(int &cancel)
{
    if (!rs || !core::costCentresRestricted())
        return;
    // Unlike columnCheck, this also puts a blank cost centre to ownCentre.
    if (!ownCentre(core::NzString(rs->Fields(QStringLiteral("STRM")).Value())))
        cancel = 1;
}

void sifKAZALNIK::closeEvent(QCloseEvent *e)
{
    CodeListWindow::closeEvent(e);
    // The base class may refuse to close, and then an open look-up stays. Otherwise it is
    // unloaded, since it holds a pointer to this grid.
    if (!e->isAccepted())
        return;
    if (dialogs::Gridt::instance().tgrid == Tabela && dialogs::Gridt::instance().isVisible())
        dialogs::Gridt::instance().Unload();
}

} // namespace indicators
