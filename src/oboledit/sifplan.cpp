#include "oboledit/sifplan.h"

#include "core/globals.h"
#include "core/longwork.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "oboledit/planimport.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/office/opener.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"
#include "shell/progress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace oboledit {

namespace {

// The fill and the import change the plan of every cost centre: a user limited to some centres
// may run neither.
bool wholePlanAllowed(const QString &command)
{
    if (!core::costCentresRestricted())
        return true;
    ui::prompter().msgBox(QStringLiteral("Ukaz »%1« spremeni plan vseh stroškovnih mest, zato ga lahko izvede le "
                                         "uporabnik, ki sme pregledovati vsa stroškovna mesta.")
                              .arg(command),
                          ui::vbExclamation, QStringLiteral("Opozorilo"));
    return false;
}

} // namespace

sifPLAN::sifPLAN(QWidget *parent) : ObolListWindow(parent)
{
    setObjectName(QStringLiteral("sifPLAN"));
    setWindowTitle(QStringLiteral("Letni plan stroškov/prihodkov"));
    const struct {
        const char *caption, *field, *format;
        int width, align;
    } cols[] = {{"STRM", "strm", "", 1000, grid::dbgGeneral},
                {"Vrsta stroška prihodka", "VSP", "", 2300, grid::dbgGeneral},
                {" Znesek", "Znesek", "###,###,##0.00", 1600, grid::dbgRight},
                {"Opis", "opis", "", 3000, grid::dbgGeneral}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setWidth(c.width);
        col.setAlignment(c.align);
    }
    setColumnsOf(0, 1, 3, 2);
    gridMarginTwips_ = 300;
    nonEmptyFilterPreset = true;
    buildCommands();
    mnupolni = new QAction(QStringLiteral("&Napolni tabelo z novimi STRM"), this);
    mnupolni->setObjectName(QStringLiteral("mnupolni"));
    mnuuvoz = new QAction(QStringLiteral("Uvozi iz excela"), this);
    mnuuvoz->setObjectName(QStringLiteral("mnuuvoz"));
    mnu->insertAction(mnuvnos, mnupolni);
    mnu->insertAction(mnuvnos, mnuuvoz);
    for (QAction *a : {mnupolni, mnuuvoz})
        a->setEnabled(!core::costCentresRestricted());
    connect(mnupolni, &QAction::triggered, this, [this] {
        try {
            mnupolni_Click();
        } catch (const vb::Error &e) {
            ui::showErrorBox(e);
        }
    });
    connect(mnuuvoz, &QAction::triggered, this, [this] { mnuuvoz_Click(); });

    baseSql = bracketed() ? QStringLiteral("Select * from [plan]") : QStringLiteral("Select * from plan");
    sortField = QStringLiteral("vsp");
    // The import fills the plan with as many rows as a sheet holds: they are read as shown.
    windowedTable_ = QStringLiteral("plan");
    load();
}

bool sifPLAN::bracketed() const { return core::connections().sqlZev || core::settings().mdbIndex; }

void sifPLAN::openKindsSeek()
{
    const auto &s = core::settings();
    const auto &c = core::connections();
    rsVspSeek = std::make_shared<db::Recordset>();
    if (c.sqlGK || s.mdbIndex) {
        rsVspSeek->Open(QStringLiteral("SELECT TOP 1 * FROM ") + s.obolVspTable, c.cnGK, db::adOpenKeyset,
                        db::adLockReadOnly, db::adCmdText);
    } else {
        rsVspSeek->Open(s.obolVspTable, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rsVspSeek->setIndex(QStringLiteral("PrimaryKey"));
    }
}

void sifPLAN::openPlanSeek()
{
    // Opened for the fill only: a table-direct open reads the whole plan, which after an import
    // of a full sheet holds more rows than memory would.
    const auto &s = core::settings();
    const auto &c = core::connections();
    rsPlanSeek = std::make_shared<db::Recordset>();
    if (c.sqlZev || s.mdbIndex) {
        rsPlanSeek->Open(QStringLiteral("SELECT TOP 1 * FROM [Plan]"), c.cnZev, db::adOpenKeyset, db::adLockReadOnly,
                         db::adCmdText);
    } else {
        rsPlanSeek->Open(QStringLiteral("Plan"), c.cnZev, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rsPlanSeek->setIndex(QStringLiteral("Strm"));
    }
}

void sifPLAN::columnCheck(int col, const vb::Variant &, int &cancel)
{
    if (col > 0 && !rs->EOF() && !rs->BOF() && core::IsNullOrEmpty(rs->Fields(QStringLiteral("Strm")).Value())) {
        if (Strm->currentText() <= QStringLiteral(" ")) {
            // No cost centre for the row: the change is dropped and the cost-centre column
            // becomes current, without a message.
            cancel = 1;
            QTimer::singleShot(0, this, [this] {
                Tabela->setCurrentCellModified(false);
                try {
                    Tabela->setCol(strmCol_);
                } catch (const vb::Error &) {
                }
            });
            return;
        }
        setRowField(QStringLiteral("Strm"), vb::Variant(Strm->currentText()));
    }
    const vb::Variant v = Tabela->Columns(col).Value();
    const QString code = core::IsNullOrEmpty(v) ? QString() : v.toString();
    if (col == strmCol_) {
        if (!core::acceptCostCentre(code)) {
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
        if (!code.isEmpty() && core::FindVsp(*rsVspSeek, code)) {
            const long size = rs->Fields(QStringLiteral("opis")).DefinedSize();
            QString opis = core::NzString(rsVspSeek->Fields(QStringLiteral("Opis")).Value());
            if (size > 0)
                opis = opis.left(int(size));
            setRowField(QStringLiteral("opis"), vb::Variant(opis));
            setRowField(QStringLiteral("PO"), rsVspSeek->Fields(QStringLiteral("PO")).Value());
            return;
        }
        ui::prompter().msgBox(QStringLiteral("Vrsta stroška/prihodka ne obstaja!"), ui::vbOKOnly,
                              QStringLiteral("Napaka"));
        cancel = 1;
    }
}

void sifPLAN::onAddNew()
{
    if (!Tabela->Columns(strmCol_).Visible())
        rs->Fields(QStringLiteral("Strm")).setValue(vb::Variant(Strm->currentText()));
}

void sifPLAN::closeEvent(QCloseEvent *e)
{
    if (busy_) {
        e->ignore();
        return;
    }
    ObolListWindow::closeEvent(e);
}

void sifPLAN::rebindAfterChange()
{
    rs->Requery();
    Tabela->ReBind();
    ui::settle();
}

int sifPLAN::mnupolni_Click()
{
    if (busy_ || !rs || !wholePlanAllowed(QStringLiteral("Napolni tabelo z novimi STRM")))
        return 0;
    // The lookup sees the plan as it is now.
    openPlanSeek();
    busy_ = true;
    int added = 0;
    // The whole lists, whatever filter or order the grid's lookups left on them.
    auto centres = rsNalogiList->Clone();
    auto kinds = rsVspList->Clone();
    const auto &cn = core::connections().cnZev;
    const QStringList fields{QStringLiteral("Strm"), QStringLiteral("vsp"), QStringLiteral("znesek")};
    cn->BeginTrans();
    try {
        if (centres->RecordCount() > 0 && kinds->RecordCount() > 0) {
            for (centres->MoveFirst(); !centres->EOF(); centres->MoveNext()) {
                const QString nalog = core::NzString(centres->Fields(QStringLiteral("nalog")).Value());
                for (kinds->MoveFirst(); !kinds->EOF(); kinds->MoveNext()) {
                    const QString vsp = core::NzString(kinds->Fields(QStringLiteral("vsp")).Value());
                    if (core::FindPlan(*rsPlanSeek, core::SeekKey::array({vb::Variant(vsp), vb::Variant(nalog)})))
                        continue;
                    rs->AddNew(fields, {vb::Variant(nalog), vb::Variant(vsp), vb::Variant(vb::Currency{})});
                    ++added;
                    ui::settle();
                }
            }
        }
        cn->CommitTrans();
    } catch (...) {
        try {
            cn->RollbackTrans();
        } catch (const vb::Error &) {
        }
        busy_ = false;
        rebindAfterChange();
        throw;
    }
    busy_ = false;
    rebindAfterChange();
    return added;
}

void sifPLAN::mnuuvoz_Click()
{
    if (busy_ || !rs || !wholePlanAllowed(QStringLiteral("Uvozi iz excela")))
        return;
    // Long work: not while another runs (an export of this plan among them), which would read
    // the plan being replaced.
    const auto work = core::LongWork::start(QStringLiteral("Uvozi iz excela"));
    if (!work)
        return;
    // The import replaces the whole plan: a plan that holds rows is replaced only when the user says so.
    if (!planReplaceConfirmed(core::connections().cnZev, bracketed(), planWorkbookPath()))
        return;
    busy_ = true;
    const QString path = planWorkbookPath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::settle();
    // The workbook is read by a child process and written to the plan as it is read: the wait
    // is shown, with the rows written so far, and "Prekini" stops it, leaving the old plan.
    QPointer<shell::Frmstatus> status;
    bool shown = false;
    const QString reading = QStringLiteral("Branje datoteke ") + QFileInfo(path).fileName();
    auto waiting = [&](long long written) {
        if (!shown) {
            shown = true;
            status = shell::Frmstatus::open(nullptr, QStringLiteral("Uvoz plana"));
            status->Label1->setText(reading);
            status->ProgressBar1->setRange(0, 0);
            status->show();
        }
        if (status && written > 0)
            status->Label2->setText(QStringLiteral("Zapisanih postavk: %1").arg(written));
        ui::yieldToUser();
        return !core::runState().stopRequested;
    };
    // The grid lets go of its rows while they are replaced.
    Tabela->setDataChanged(false);
    const PlanImport done = importPlanWorkbook(path, core::connections().cnZev, bracketed(), waiting);
    if (status)
        status->close();
    rebindAfterChange();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (!done.ok) {
        ui::prompter().msgBox(done.error + QStringLiteral("\r\nPlan je ostal nespremenjen."), ui::vbOKOnly | ui::vbCritical,
                              QStringLiteral("Napaka"));
        return;
    }
    // The workbook stays open for the user in the spreadsheet application, when there is one;
    // the import is confirmed in any case.
    office::openWithDesktop(path);
    ui::prompter().msgBox(planImportedMessage(path, done.rows), ui::vbInformation, QStringLiteral("Uvoz plana"));
}

} // namespace oboledit
