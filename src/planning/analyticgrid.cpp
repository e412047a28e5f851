/*
 * Ties one data grid to the rules of its kind of line. A typed cell passes the amount check and
 * then checkLineCell; once it is in the row, a changed quantity or price recalculates the value.
 * Before a row is written its date and project are required, and after the write the owner is
 * asked to refresh the sum. Keys and the column button lead to new lines and to the shared lookup
 * window. The owner supplies the lookups and callbacks; without the lookups neither the cell
 * checks nor the lookup window run.
 */
#include "planning/analyticgrid.h"

#include "core/gonerow.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/tols.h"
#include "dialogs/gridt.h"
#include "planning/analyticchecks.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/numberread.h"

namespace planning {

namespace {

constexpr int kInsert = 45;
constexpr int kDown = 40;

} // namespace

LineGrid::LineGrid(const LineKind &kind, grid::DataGrid *grid, QObject *parent)
    : QObject(parent), kind_(kind), grid_(grid)
{
    using G = grid::DataGrid;
    // The variant the signal passes is not used; the checks read the cell from the grid's column.
    connect(grid, &G::BeforeColUpdate, this, [this](int col, const vb::Variant &, int &cancel) { beforeColUpdate(col, cancel); });
    connect(grid, &G::AfterColUpdate, this, [this](int col) { afterColUpdate(col); });
    connect(grid, &G::BeforeUpdate, this, [this](int &cancel) { beforeUpdate(cancel); });
    connect(grid, &G::AfterUpdate, this, [this] { afterUpdate(); });
    connect(grid, &G::Error, this, [this](int number, int &response) { error(number, response); });
    connect(grid, &G::KeyDown, this, [this](int &code, int shift) { keyDown(code, shift); });
    connect(grid, &G::KeyPress, this, [this](int &ascii) { keyPress(ascii); });
    connect(grid, &G::OnAddNew, this, [this] { onAddNew(); });
    connect(grid, &G::ButtonClick, this, [this](int col) { lookup(col); });
}

// Tells whether the typed amount, the line value that follows from it and the sums can all be
// held. Just the quantity, the price and "vrednost" are tested; other columns pass. With a stored
// price of 2,50 a typed quantity of 3 gives 7,50, and sumsHold is asked about the step from the
// stored value to 7,50.
bool LineGrid::valueFits(int col)
{
    const auto &rs = grid_->Recordset();
    const QString field = grid_->Columns(col).DataField().toLower();
    const bool factor = col == kind_.cenaCol || col == kind_.kolicinaCol;
    if (!rs || (!factor && field != QLatin1String("vrednost")))
        return true;
    const QString typed = vb::CStr(grid_->Columns(col).Value());
    if (typed.trimmed().isEmpty())
        return true;
    const vb::NumberRead n = vb::readNumber(typed, vb::NumberType::Currency);
    if (n.fault == vb::NumberFault::NotNumber)
        return true; // the column's own check refuses it
    if (n.fault == vb::NumberFault::OutOfRange)
        return false;
    // Without a current row the stored fields read as Null, so the other factor counts as 0.
    const bool onRow = !rs->EOF() && !rs->BOF();
    auto stored = [&](const char *name) {
        return onRow ? rs->Fields(QString::fromLatin1(name)).Value() : vb::Variant::null();
    };
    const vb::Currency before = core::NzCurrency(stored("vrednost"));
    vb::Currency after = n.value.currencyValue();
    if (factor) {
        // The value follows the quantity and the price: the other one as stored.
        const bool isPrice = col == kind_.cenaCol;
        try {
            // The typed factor is not in the recordset yet, so it comes from the cell. A product
            // beyond the currency range raises an error, which means it does not fit.
            after = lineValue(isPrice ? stored("kolicina") : n.value, isPrice ? n.value : stored("cena"));
        } catch (const vb::Error &) {
            return false;
        }
    }
    return !sumsHold || sumsHold(before, after);
}

// Runs before the cell's value reaches the line, and is skipped while the owner reports a
// deletion. The amount is tested first, so a number that is too large leaves the cell and the
// other fields untouched.
void LineGrid::beforeColUpdate(int col, int &cancel)
{
    if (!grid_ || !lookups || (deleting && deleting()))
        return;
    // A number whose value, product or sums cannot be held is refused by the column's name
    // before anything is written.
    if (!valueFits(col)) {
        const QString caption = grid_->Columns(col).Caption().trimmed();
        ui::prompter().msgBox(grid::tooLargeMessage(caption.isEmpty() ? grid_->Columns(col).DataField() : caption),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
        cancel = 1;
        return;
    }
    CellCheck r;
    try {
        r = checkLineCell(kind_, col, grid_->Columns(col).Value(), grid_->Columns(0).Text(), *lookups);
    } catch (const vb::Error &) {
        return;
    }
    if (!r.message.isEmpty())
        ui::prompter().msgBox(r.message, ui::vbOKOnly | r.icon, QStringLiteral("Napaka"));
    // A good date arrives with cancel set and no message: "15" is replaced here by the full date,
    // and the cancel below applies to the typed text.
    if (r.date)
        grid_->Columns(col).setValue(*r.date);
    const auto &rs = grid_->Recordset();
    // A refusal carries no copies, so these fields change only after a code was found.
    for (const auto &[field, text] : r.copies) {
        try {
            if (rs && !rs->EOF() && !rs->BOF())
                rs->Fields(field).setValue(text.isEmpty() ? vb::Variant(QString()) : vb::Variant(text));
        } catch (const vb::Error &) {
            // A value the field cannot take (the empty price) leaves the field as it was.
        }
    }
    if (r.cancel)
        cancel = 1;
}

// Relies on the edited factor already being in the recordset's row, since both factors are read
// from there: 3 and 2,50 store 7,50. A negative cenaCol marks a kind whose value is typed, and
// nothing is calculated for it.
void LineGrid::afterColUpdate(int col)
{
    if (!grid_ || kind_.cenaCol < 0 || (col != kind_.cenaCol && col != kind_.kolicinaCol))
        return;
    const auto &rs = grid_->Recordset();
    if (!rs || rs->EOF() || rs->BOF())
        return;
    try {
        const vb::Currency v = lineValue(rs->Fields(QStringLiteral("kolicina")).Value(),
                                         rs->Fields(QStringLiteral("cena")).Value());
        rs->Fields(QStringLiteral("vrednost")).setValue(vb::Variant(v));
    } catch (const vb::Error &e) {
        // The product does not fit an amount: the value stays as it was.
        showGridError(static_cast<int>(e.number()), e.description());
        return;
    }
    // The value was set in the recordset, not through a cell, so the grid is repainted to show it.
    grid_->viewport()->update();
}

// Last gate before a row is written: a Null date or an empty project cancels the write. Without a
// current row there is nothing to check and cancel stays as it was.
void LineGrid::beforeUpdate(int &cancel)
{
    if (!grid_)
        return;
    const auto &rs = grid_->Recordset();
    if (!rs || rs->EOF() || rs->BOF())
        return;
    try {
        if (rs->Fields(QStringLiteral("datum")).Value().isNull()) {
            ui::prompter().msgBox(QStringLiteral("Vnesi datum!"), ui::vbInformation,
                                  QStringLiteral("Pomankljivi podatki pri vnosu!"));
            cancel = 1;
            return;
        }
        // A line without a project would never be loaded again.
        if (core::NzString(rs->Fields(QStringLiteral("nalog")).Value()).isEmpty()) {
            ui::prompter().msgBox(QStringLiteral("Vnesi projekt!"), ui::vbOKOnly,
                                  QStringLiteral("NAPAKA PRI DODAJANJU ZAPISA"));
            cancel = 1;
        }
    } catch (const vb::Error &) {
    }
}

// Besides the grid's signal, keyPress and error call this directly after writing through the
// recordset themselves.
void LineGrid::afterUpdate()
{
    if (refreshSum)
        refreshSum();
}

void LineGrid::showGridError(int number, const QString &text)
{
    // A write refused by a handler (7011) was already explained by that handler, and a missing row
    // (7007) is passed over silently.
    if (number == 7011 || number == 7007)
        return;
    try {
        ui::prompter().msgBox(QStringLiteral("Napaka pri vnosu!  ") + QString::number(number) + QStringLiteral("\r\n") + text,
                              ui::vbOKOnly, QStringLiteral("Tabela"));
    } catch (...) {
    }
}

void LineGrid::error(int number, int &response)
{
    // As in the VB grid's Error event, 0 suppresses the grid's own message; the user is told below
    // instead.
    response = 0;
    if (!grid_)
        return;
    if (core::isGoneRowError(number)) {
        core::tellGoneRow(*grid_, grid_->window()->windowTitle(), false);
        return;
    }
    if (!core::isLockedError(number)) {
        showGridError(lineGridError(number), grid_->ErrorText());
        return;
    }
    // The grid's own write of a line found the database locked by another user: the user may
    // try again, or cancel and keep the typed line in the grid.
    const auto rs = grid_->Recordset();
    bool first = true;
    try {
        const bool written = core::retryWhileLocked([&] {
            // The grid's write has already failed once. Throwing that error as the first attempt
            // lets the retry helper ask the user before anything is written again; from the second
            // attempt on, the recordset is really updated.
            if (first) {
                first = false;
                throw vb::Error(number, QStringLiteral("Tabela"), grid_->ErrorText());
            }
            // The line may have been closed or settled while the question was open, so only a
            // pending edit is written.
            if (rs && rs->State() == db::adStateOpen && rs->EditMode() != db::adEditNone)
                rs->Update();
        }, QStringLiteral("Tabela"));
        if (written)
            afterUpdate();
    } catch (const vb::Error &e) {
        if (core::isGoneRowError(e.number()))
            core::tellGoneRow(*grid_, grid_->window()->windowTitle(), false);
        else
            showGridError(lineGridError(static_cast<int>(e.number())), e.description());
    }
}

void LineGrid::keyDown(int &keyCode, int)
{
    if (!grid_)
        return;
    // On a line being added, Insert moves off the row by sent keys. Otherwise the key is swallowed
    // and the owner's newLine starts the line.
    if (keyCode == kInsert) {
        if (grid_->AddNewMode() != 0) {
            core::SendKeysSafe(QStringLiteral("{DOWN}{HOME}"), false);
        } else {
            keyCode = 0;
            if (newLine)
                newLine();
        }
        return;
    }
    if (!kind_.downLookup)
        return;
    const auto &rs = grid_->Recordset();
    if (!rs || rs->EOF())
        return;
    // The key is cleared so that Down opens the lookup without also moving to the next row.
    if (keyCode == kDown && grid_->EditActive() && (grid_->Col() == 2 || grid_->Col() == kind_.unitCol)) {
        keyCode = 0;
        lookup(grid_->Col());
    }
}

void LineGrid::keyPress(int &keyAscii)
{
    if (!grid_)
        return;
    const auto &rs = grid_->Recordset();
    // Enter acts as Tab. In the last column of a new line it sends Home and Insert instead, and
    // that Insert comes back to keyDown; in the last column of an existing line a pending edit is
    // written first.
    if (keyAscii == 13) {
        const bool lastColumn = grid_->Col() + 1 == grid_->columnCountOf();
        if (lastColumn && grid_->AddNewMode() != 0) {
            core::SendKeysSafe(QStringLiteral("{HOME}{Insert}"), false);
            return;
        }
        if (lastColumn && rs) {
            try {
                if (!rs->EOF() && !rs->BOF() && rs->EditMode() != db::adEditNone) {
                    // Another user's write may hold the database longer than the lock wait: the
                    // user may try again, or cancel and stay on the typed line.
                    if (!core::retryWhileLocked([&] { rs->Update(); }, QStringLiteral("Tabela"))) {
                        // After a cancelled retry no Tab is sent, so the user stays on the typed
                        // line.
                        keyAscii = 0;
                        return;
                    }
                    // A written line refreshes the sums, as the grid's own write does.
                    afterUpdate();
                }
            } catch (const vb::Error &e) {
                showGridError(lineGridError(static_cast<int>(e.number())), e.description());
            }
        }
        core::SendKeysSafe(QStringLiteral("{TAB}"), false);
        keyAscii = 0;
    }
    if (keyAscii < 32 || !grid_->AllowUpdate())
        return;
    try {
        const int col = grid_->Col();
        if (col < 0 || !rs)
            return;
        // -1 switches the length rule off, as for the date column.
        long size = -1;
        const QString field = grid_->Columns(col).DataField();
        if (col >= 1 && col <= kind_.lengthLast)
            size = rs->Fields(field).DefinedSize();
        // Selected characters will be replaced, so they do not count: 4 characters with 2 selected
        // leave room in a field of 4.
        keyAscii = filterTypedCharacter(kind_, col, keyAscii, grid_->CurrentCellModified(),
                                        static_cast<int>(grid_->Columns(col).Text().size()) - grid_->SelLength(),
                                        size);
    } catch (const vb::Error &) {
    }
}

// Fills only fields that are still Null, so values already present win. "dp" is set to "D" before
// the kind's defaults are tried. The project comes from the owner; if it stays empty, beforeUpdate
// refuses the line.
void LineGrid::onAddNew()
{
    if (!grid_)
        return;
    const auto &rs = grid_->Recordset();
    if (!rs)
        return;
    try {
        if (rs->Fields(QStringLiteral("dp")).Value().isNull())
            rs->Fields(QStringLiteral("dp")).setValue(vb::Variant(QStringLiteral("D")));
        for (const auto &[field, value] : kind_.defaults)
            if (rs->Fields(field).Value().isNull())
                rs->Fields(field).setValue(vb::Variant(value));
        if (rs->Fields(QStringLiteral("nalog")).Value().isNull() && currentProject) {
            const vb::Variant p = currentProject();
            if (!p.isNull())
                rs->Fields(QStringLiteral("nalog")).setValue(p);
        }
    } catch (const vb::Error &) {
    }
    grid_->setLeftCol(0);
}

void LineGrid::lookup(int col)
{
    if (!grid_ || !lookups || !grid_->AllowUpdate())
        return;
    if (col != 2 && col != kind_.unitCol)
        return;
    // A kind without a code list opens no lookup, not even for its unit column.
    if (kind_.codeList == CodeList::None)
        return;
    auto &g = dialogs::Gridt::instance();
    std::shared_ptr<db::Recordset> list;
    if (col == 2) {
        list = lookups->listFor(kind_.codeList);
        const LookupFilter f = codeLookupFilter(kind_, grid_->Columns(2).Text());
        g.tgrid = grid_;
        g.tgridcol = 2;
        g.Xfield = kind_.codeField;
        int *targets[] = {&g.Tgridcol1, &g.Tgridcol2, &g.Tgridcol3};
        QString *fields[] = {&g.Tfield, &g.TField2, &g.TField3};
        // Entry 0 is skipped because column 2 and the code field were already passed as tgridcol
        // and Xfield. With four entries, 1 to 3 go to the three extra targets; further ones are
        // ignored.
        for (size_t i = 1; i < kind_.lookupTargets.size() && i <= 3; ++i) {
            *targets[i - 1] = kind_.lookupTargets[i].first;
            *fields[i - 1] = kind_.lookupTargets[i].second;
        }
        g.Tabela->ClearFields();
        try {
            list->setFilter(f.filter);
            list->setSort(f.sort);
        } catch (const vb::Error &) {
            // A text the filter cannot take: the whole list.
            list->setFilter(QString());
            list->setSort(QString());
        }
    } else {
        list = lookups->rsEnote;
        g.tgrid = grid_;
        g.tgridcol = kind_.unitCol;
        g.Xfield = QStringLiteral("emer");
        g.Tabela->ClearFields();
        try {
            // The unit lookup ignores the cell's text and shows the whole list sorted by "emer".
            list->setFilter(QString());
            list->setSort(QStringLiteral("emer"));
        } catch (const vb::Error &) {
        }
    }
    // The list is handed over after its filter and sort are set, and both members get the same
    // recordset.
    g.rs = list;
    g.Tabela->setRecordset(list);
    const QPoint origin = gridOrigin ? gridOrigin() : QPoint();
    const int rowTop = grid_->Row() >= 0 ? grid_->RowTop(grid_->Row()) : 0;
    // The window is placed relative to the edited cell: an origin of 1000 and a row top of 300
    // give 2100. Without a gridOrigin callback the origin is 0.
    g.setTop(origin.y() + rowTop + 800);
    g.setLeft(origin.x() + grid_->Columns(col).Left() + 70);
    g.maxw = rightLimit ? rightLimit() : 0;
    g.Show();
}

} // namespace planning
