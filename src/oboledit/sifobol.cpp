/*
 * Sets up the list of direct postings on top of ObolListWindow, giving it columns, a base query
 * and checks. A changed cell goes through columnCheck, which looks codes up in the seek recordsets
 * and fills dependent fields; rowCheck then judges the row as a whole. A new row begun in a
 * narrowed or sorted list takes a detour: onAddNew only schedules restartNewRow, and restarting_
 * marks the time between.
 */
#include "oboledit/sifobol.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace oboledit {

sifobol::sifobol(QWidget *parent) : ObolListWindow(parent)
{
    setObjectName(QStringLiteral("sifobol"));
    setWindowTitle(QStringLiteral("Direktne knjižbe obola"));
    const struct {
        const char *caption, *field, *format;
        int width, align;
    } cols[] = {{"Datum", "Datum", "dd.mm.yyyy", 1250, grid::dbgGeneral},
                {"STRM", "strm", "", 1000, grid::dbgGeneral},
                {"Vrsta stroška prihodka", "VS", "", 2300, grid::dbgGeneral},
                {" Znesek", "Znesek", "###,###,##0.00", 1500, grid::dbgRight},
                {"Opis", "opis", "", 2600, grid::dbgGeneral}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setWidth(c.width);
        col.setAlignment(c.align);
    }
    // Column positions counted from 0: STRM is 1, the kind 2, the description 4 and the amount 3.
    // columnCheck compares against strmCol_ and kindCol_, so moving a column above means changing
    // these numbers.
    setColumnsOf(1, 2, 4, 3);
    novipIgnoresErrors_ = true;
    buildCommands();
    baseSql = QStringLiteral("Select * from obol ");
    sortField = QStringLiteral("vs");
    // Comes last, after the columns, query and sort field are set. Virtual calls made from here
    // already reach the overrides of this class.
    load();
}

void sifobol::openKindsSeek()
{
    const auto &s = core::settings();
    const auto &c = core::connections();
    rsVspSeek = std::make_shared<db::Recordset>();
    if (c.sqlGK || s.mdbIndex) {
        rsVspSeek->Open(QStringLiteral("SELECT * FROM ") + s.obolVspTable + QStringLiteral(" ORDER BY VSP"), c.cnGK,
                        db::adOpenKeyset, db::adLockReadOnly, db::adCmdText);
    } else {
        // Seeking by an index needs the table opened directly, not through a query, hence the
        // separate branch.
        rsVspSeek->Open(s.obolVspTable, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rsVspSeek->setIndex(QStringLiteral("PrimaryKey"));
    }
}

// Blanks around the code are dropped, so " 120 " filters like "120".
QString sifobol::strmFilter(const QString &code) const { return ObolListWindow::strmFilter(code.trimmed()); }

void sifobol::columnCheck(int col, const vb::Variant &, int &cancel)
{
    // A row without a cost centre takes the one chosen above the list as soon as a column other
    // than the date is changed. An empty or single-blank choice is not greater than " " and is not
    // written.
    if (col > 0 && rowStrmIsNull() && Strm->currentText() > QStringLiteral(" ") && !rs->EOF() && !rs->BOF())
        setRowField(QStringLiteral("Strm"), vb::Variant(Strm->currentText()));
    const vb::Variant v = Tabela->Columns(col).Value();
    const QString code = core::IsNullOrEmpty(v) ? QString() : v.toString();
    if (col == strmCol_) {
        if (!core::acceptCostCentre(code)) {
            // Setting cancel refuses the change; no message is added here, unlike for an unknown
            // code below.
            cancel = 1;
            return;
        }
        if (core::FindNalog(*rsNalogSeek, code)) {
            Strm->setEditText(core::NzString(rsNalogSeek->Fields(QStringLiteral("nalog")).Value()));
            strmopis->setText(core::NzString(rsNalogSeek->Fields(QStringLiteral("Opis")).Value()));
            return;
        }
        ui::prompter().msgBox(QStringLiteral("Stroškovno mesto ne obstaja!"), ui::vbOKOnly, QStringLiteral("Napaka"));
        cancel = 1;
    } else if (col == kindCol_) {
        // An emptied kind is no kind: the seek would take whatever row it stood on.
        if (!code.isEmpty() && core::SeekEqual(*rsVspSeek, code)) {
            const QString opis = core::NzString(rsVspSeek->Fields(QStringLiteral("Opis")).Value()).left(15);
            // Both fields are overwritten each time a kind is accepted, so a description typed
            // earlier gives way.
            setRowField(QStringLiteral("Opis"), vb::Variant(opis));
            setRowField(QStringLiteral("PO"), rsVspSeek->Fields(QStringLiteral("PO")).Value());
            return;
        }
        ui::prompter().msgBox(QStringLiteral("Vrsta stroška/prihodka ne obstaja!"), ui::vbOKOnly,
                              QStringLiteral("Napaka"));
        cancel = 1;
    }
}

void sifobol::rowCheck(int &cancel)
{
    // Only a row being edited is checked, so the user can still move across stored rows that have
    // no date.
    if (rs && rs->EditMode() != db::adEditNone && !rs->EOF() && !rs->BOF()
        && core::IsNullOrEmpty(rs->Fields(QStringLiteral("Datum")).Value())) {
        ui::prompter().msgBox(QStringLiteral("Knjižba nima datuma. Vnesite datum v stolpec \"Datum\", sicer knjižba ne "
                                             "pride v noben obračun."),
                              ui::vbExclamation, QStringLiteral("Pomanjkljivi podatki pri vnosu!"));
        cancel = 1;
        return;
    }
    ObolListWindow::rowCheck(cancel);
}

void sifobol::onAddNew()
{
    // Until the scheduled restart has run, further calls are ignored, so only one is queued.
    if (restarting_)
        return;
    const bool filtered = rs->Filter().isString();
    if (!filtered && rs->Sort().isEmpty() && Tabela->Columns(strmCol_).Visible())
        return;
    // The new row is started again at the end of the whole, unsorted list, once the grid has
    // finished starting this one.
    restarting_ = true;
    // The zero timer fires once control is back in the event loop. With this as context it is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { restartNewRow(); });
}

void sifobol::restartNewRow()
{
    // What the first key put into the new row's cell goes with the row to its new place.
    const int col = Tabela->Col();
    // Read before the lines below discard the edit and rebind the grid, after which the text would
    // be gone.
    const QString typed = Tabela->EditActive() && col >= 0 ? Tabela->Text() : QString();
    Tabela->setDataChanged(false);
    rs->setFilter(QString());
    Tabela->Columns(strmCol_).setVisible(true);
    Tabela->ReBind();
    Tabela->setLeftCol(0);
    // Cleared before Novi, so that a row begun there is judged by the list as it now stands.
    restarting_ = false;
    Novi();
    if (typed.isEmpty() || col < 0 || !Tabela->Columns(col).Visible())
        return;
    try {
        if (Tabela->Col() != col)
            Tabela->setCol(col);
        Tabela->setEditActive(true);
    } catch (const vb::Error &) {
        return;
    }
    // The cell's editor is found through the keyboard focus; the ancestor test keeps the text out
    // of a field elsewhere in the application.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && Tabela->isAncestorOf(editor)) {
        editor->setText(typed);
        // Puts the cursor behind the text without selecting it, so typing 1 and then 2 gives 12
        // and the 2 does not replace the 1.
        editor->end(false);
    }
}

} // namespace oboledit
