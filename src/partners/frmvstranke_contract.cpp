// The partner entry window's pages as they are opened: the contract page (its partner and address,
// its fields bound to the contract's row, its saving), the multimedia folder and the telephones.
#include "partners/frmvstranke.h"
#include "partners/frmvstranke_p.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "partners/fieldbinder.h"
#include "partners/numbering.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace partners {

using vstranke::ignoreErrors;
using vstranke::openList;

// Loads the contract, multimedia and telephone pages when their tab is opened, and stores the
// contract page. SSTab1_Click sends a tab to its loader; polnipogodbo opens the partner's contract
// row in rsPogodba and binds the boxes to it through contractBinder_. If the row cannot be opened
// both stay null, which the address and saving code takes as nothing to do. The four address boxes
// move between contractBinder_ and binder_ with the chosen address option, so storeContract looks
// up a box's owner before checking it. The contract and telephone loaders take the partner's code
// from RSpart, which must stand on the partner first.
QString frmVStranke::multimediaFolder(const QString &code, bool novi)
{
    // The code becomes a folder name below MM, so separators and the two dot names are refused;
    // ".." would lead out of MM to the application's own folder. A partner still being entered
    // gets no folder either.
    if (novi || !isFilled(code) || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\'))
        || code.trimmed() == QStringLiteral(".") || code.trimmed() == QStringLiteral(".."))
        return QString();
    const QString mm = vb::findFileNoCase(QDir(vb::appPath()).filePath(QStringLiteral("MM")));
    // MM itself is not created here: without it the result is empty and the caller does nothing.
    if (!QFileInfo(mm).isDir())
        return QString();
    // Only MM is known to exist at this point; the partner's own folder may be missing, and
    // SSTab1_Click then creates it.
    return QDir(mm).filePath(code);
}

// Gives the index of the radio button that matches the stored row. The payer is tested first, so a
// row with both a payer and an addressee opens as 0, and Tipnaslova_Click(0) then empties its
// address fields.
int frmVStranke::addressOption(const vb::Variant &placnik, const vb::Variant &naslovnik)
{
    if (isFilled(core::NzString(placnik)))
        return 0;
    if (isFilled(core::NzString(naslovnik)))
        return 1;
    return 2;
}

void frmVStranke::SSTab1_Click(int tab)
{
    // The numbers are page positions, so they depend on the order in which the pages were added to
    // SSTab1.
    switch (tab) {
    case 1:
        polnipogodbo();
        break;
    case 3: {
        const QString folder = multimediaFolder(Idepa->text(), Novi);
        // mkdir makes a single level, which is enough because multimediaFolder has already found
        // MM.
        if (!folder.isEmpty() && !QFileInfo::exists(folder))
            QDir().mkdir(folder);
        break;
    }
    case 4:
        PolniTelefone();
        break;
    default:
        break;
    }
}

// Opens the contract row afresh on each call, so the page shows the stored values again. A partner
// without a contract gets a new row begun with his code, which storeContract later writes.
void frmVStranke::polnipogodbo()
{
    if (!RSpart)
        return;
    // Both lists are opened apart from the contract and their errors ignored, so a list that fails
    // does not keep the page from opening.
    ignoreErrors([this] {
        rsPartnerji = openList(QStringLiteral("Select idepa AS Šifra ,  Naziv , Kraj , Davst as Davčna, ziro as "
                                              "[Žiro račun], Skupina FROM PARTNER "),
                               core::connections().cnPart);
    });
    ignoreErrors([this] {
        // A user limited to some cost centres is offered theirs only.
        rsStrm = openList(QStringLiteral("Select NaLOG AS STRM, opis from nalogi ")
                              + (core::costCentresRestricted() ? QStringLiteral("where true") + core::nalogiCondition() : QString()),
                          core::connections().cnTol);
    });
    // The binder goes before its recordset is replaced, so the boxes are not left tied to the
    // previous partner's row.
    contractBinder_.reset();
    try {
        const auto &cn = core::connections().cnPart;
        auto r = std::make_shared<db::Recordset>();
        if (core::connections().sqlPart || core::settings().mdbIndex) {
            r->Open(QStringLiteral("SELECT * FROM POGODBE ORDER BY IDEPA"), cn, db::adOpenDynamic, db::adLockOptimistic,
                    db::adCmdText);
        } else {
            // Opened as a table, not as a query, because an index can be chosen for seeking only
            // this way.
            r->Open(QStringLiteral("Pogodbe"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
            r->setIndex(QStringLiteral("idepa"));
        }
        rsPogodba = r;
        const QString code = core::NzString(RSpart->Fields(QStringLiteral("Idepa")).Value());
        // An empty code is not sought at all; it goes straight to a new row, as does a code with
        // no match.
        if (!isFilled(code) || !core::SeekEqual(*rsPogodba, core::SeekKey(code))) {
            rsPogodba->AddNew();
            rsPogodba->Fields(QStringLiteral("idepa")).setValue(vb::Variant(code));
        }
    } catch (const vb::Error &) {
        // A half-opened recordset must not remain: the null pointer makes Tipnaslova_Click and
        // storeContract return at once.
        rsPogodba.reset();
        return;
    }
    contractBinder_ = std::make_unique<FieldBinder>();
    contractBinder_->setRecordset(rsPogodba);
    // Option 2, the partner's own address, stands if the two fields cannot be read.
    int option = 2;
    ignoreErrors([&] {
        option = addressOption(rsPogodba->Fields(QStringLiteral("placnik")).Value(),
                               rsPogodba->Fields(QStringLiteral("naslovnik")).Value());
    });
    Tipnaslova[option]->setChecked(true);
    // setChecked does not emit clicked, so the work of the option is called here by hand.
    Tipnaslova_Click(option);
    const std::pair<QWidget *, const char *> fields[] = {
        {Pplacnik, "placnik"},   {Ppogodba, "Pogodba"},    {Pnarocilo, "Narocilo"}, {prok, "rokplacila"},
        {Pporaba, "poraba"},     {Prabat, "rabat"},        {Prabat1, "rabat1"},     {Prabatmax, "maxrabat"},
        {Pklavzula, "Klavzula"}, {Pstrm, "Strm"},          {Preferent, "Referent"}, {Prevoznik, "Prevoznik"},
        {tipIZD, "klavzula1"},   {casaproc, "klavzula2"}};
    // Each field is bound in a guard of its own, so a column that fails leaves the other boxes
    // bound.
    for (const auto &field : fields)
        ignoreErrors([&] { contractBinder_->bind(field.first, QString::fromLatin1(field.second)); });
    auto showDate = [this](grid::MaskedDateBox *box, const char *field) {
        // Emptied first, so that a null or unreadable date does not leave the previous partner's
        // date in the box.
        box->setMaskedText(QString());
        ignoreErrors([&] {
            const vb::Variant v = rsPogodba->Fields(QString::fromLatin1(field)).Value();
            if (!core::IsNullOrEmpty(v))
                box->setMaskedText(vb::Format(v, QStringLiteral("dd.mm.yyyy")));
        });
    };
    showDate(pdatumpog, "datumpog");
    showDate(Pzapade, "Zapade");
    if (!isFilled(Pplacnik->currentText()))
        Pplacniknaz->clear();
    rememberShown(1);
}

// Gives the four address boxes to one binder at a time. With option 2 Pnaslovnik shows "naziv"
// through binder_; with 0 or 1 it shows "naslovnik" through contractBinder_. The old binding is
// removed first, so a box never writes to two rows.
void frmVStranke::contractBindings(int option)
{
    if (!contractBinder_ || !binder_)
        return;
    const std::pair<QWidget *, std::pair<const char *, const char *>> map[] = {
        {Pnaslovnik, {"naslovnik", "naziv"}}, {Pulica, {"Ulica", "ulica"}}, {Pposta, {"posta", "posta"}},
        {Pkraj, {"Kraj", "kraj"}}};
    for (const auto &[w, f] : map) {
        // w and f are copied into the lambda by name because C++17 does not let a lambda capture
        // structured bindings directly.
        ignoreErrors([&, w = w, f = f] {
            if (option == 2) {
                contractBinder_->unbind(w);
                binder_->bind(w, QString::fromLatin1(f.second));
            } else {
                binder_->unbind(w);
                contractBinder_->bind(w, QString::fromLatin1(f.first));
            }
        });
    }
}

// Keeps the row in the state that addressOption reads back: option 0 empties the address, 1
// empties the payer, 2 empties both. An option chosen but left without its payer or addressee
// therefore opens as 2 next time.
void frmVStranke::Tipnaslova_Click(int index)
{
    if (!rsPogodba)
        return;
    auto setEmpty = [this](const char *field) {
        ignoreErrors([&] { rsPogodba->Fields(QString::fromLatin1(field)).setValue(vb::Variant(QString())); });
    };
    QWidget *address[] = {Pnaslovnik, Pulica, Pposta, Pkraj};
    if (index == 2) {
        // The fields are emptied in rsPogodba itself and not through the boxes, so the partner's
        // own address is not touched.
        for (const char *f : {"naslovnik", "Ulica", "posta", "Kraj", "placnik"})
            setEmpty(f);
        contractBindings(2);
        Pplacnik->setEditText(QString());
        Pplacniknaz->clear();
        for (QWidget *w : address)
            w->setEnabled(false);
        Pplacnik->setEnabled(false);
        Pplacniknaz->setEnabled(false);
        return;
    }
    contractBindings(index);
    if (index == 1) {
        setEmpty("placnik");
        Pplacnik->setEditText(QString());
        Pplacniknaz->clear();
        for (QWidget *w : address)
            w->setEnabled(true);
        Pplacnik->setEnabled(false);
        Pplacniknaz->setEnabled(false);
    } else {
        for (const char *f : {"naslovnik", "Ulica", "posta", "Kraj"})
            setEmpty(f);
        // The fields were emptied behind the bound boxes, so the boxes must be refreshed to show
        // it.
        contractBinder_->refresh();
        for (QWidget *w : address)
            w->setEnabled(false);
        Pplacnik->setEnabled(true);
        Pplacniknaz->setEnabled(true);
    }
}

// Returns false only when something was refused, cancelled or failed; a page with no contract row
// counts as stored.
bool frmVStranke::storeContract()
{
    if (!rsPogodba)
        return true;
    // Every number and date box of the page is checked by the one rule of the editors before
    // anything is stored: a value its column cannot hold is refused by the field's name, whole,
    // and the box gets the focus back.
    const std::pair<QWidget *, const char *> boxes[] = {{tipIZD, "Cassaskonto dni"},
                                                        {casaproc, "Cassaskonto %"},
                                                        {prok, "Plačilni rok"},
                                                        {Prabat, "Rabat(%)"},
                                                        {Prabat1, "Dodatni rabat (%)"},
                                                        {Prabatmax, "Maksimalni rabat(%)"},
                                                        {Provizija, "Provizija (%)"}};
    for (const auto &[box, caption] : boxes) {
        if (!box || !box->isEnabled())
            continue;
        // A box is checked against the column of whichever binder holds it. Provizija is not bound
        // by polnipogodbo, so it is checked only if binder_ has it; a box with no owner is passed
        // over.
        const FieldBinder *owner = contractBinder_ && contractBinder_->isBound(box) ? contractBinder_.get()
                                   : binder_ && binder_->isBound(box)                ? binder_.get()
                                                                                     : nullptr;
        if (!owner)
            continue;
        const QString message = owner->check(box, QString::fromUtf8(caption));
        if (!message.isEmpty()) {
            if (SSTab1->currentIndex() != 1)
                showPageQuietly(1); // the page as typed, not read again
            grid::refuseTyped(box, message);
            return false;
        }
    }
    const std::pair<grid::MaskedDateBox *, const char *> dates[] = {{pdatumpog, "Datum pogodbe"}, {Pzapade, "Zapade"}};
    for (const auto &[box, caption] : dates) {
        if (!core::ValidateDateBox(*box)) {
            if (SSTab1->currentIndex() != 1)
                showPageQuietly(1); // the page as typed, not read again
            grid::refuseTyped(box, core::dateBoxRefusal(*box, QString::fromUtf8(caption)));
            return false;
        }
    }
    try {
        // A box emptied by the user clears its date, as it shows: the old date is not kept
        // behind an empty box without a word.
        auto takeDate = [this](grid::MaskedDateBox *box, const char *field) {
            const vb::TypedDate d = box->typedDate();
            // An already null date with an empty box is left alone, so the row is not marked as
            // edited for nothing.
            if (d.ok())
                rsPogodba->Fields(QString::fromLatin1(field)).setValue(vb::Variant(d.date));
            else if (d.empty() && !core::IsNullOrEmpty(rsPogodba->Fields(QString::fromLatin1(field)).Value()))
                rsPogodba->Fields(QString::fromLatin1(field)).setValue(vb::Variant::null());
        };
        takeDate(pdatumpog, "datumpog");
        takeDate(Pzapade, "Zapade");
        // Another user's write may hold the database longer than the lock wait: the user may
        // try again or cancel, and the contract stays typed on its page.
        if (!core::retryWhileLocked([&] {
                // Tested again on each attempt: if Update went through and UpdateBatch met the
                // lock, the retry goes on with UpdateBatch alone.
                if (rsPogodba->EditMode() != db::adEditNone)
                    rsPogodba->Update();
                rsPogodba->UpdateBatch();
            }, QStringLiteral("NAPAKA!")))
            return false;
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
        return false;
    }
    rememberShown(1);
    return true;
}

// Stores the contract first and the partner's row second, so a refused contract leaves the pending
// partner edit as it was. Failure of the second step returns false with the contract already
// stored.
bool frmVStranke::Pposodobi_Click()
{
    if (!rsPogodba)
        return true;
    if (!storeContract())
        return false;
    try {
        return core::retryWhileLocked([&] {
            if (RSpart->EditMode() != db::adEditNone)
                RSpart->Update();
        }, QStringLiteral("NAPAKA!"));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
        return false;
    }
}

void frmVStranke::Ppreklici_Click()
{
    // Errors are ignored here so that the page is reloaded even when there was nothing to cancel.
    ignoreErrors([this] {
        if (rsPogodba)
            rsPogodba->CancelBatch();
    });
    polnipogodbo();
}

void frmVStranke::PolniTelefone()
{
    if (!RSpart || RSpart->EOF() || RSpart->BOF()) {
        Tabela->setEnabled(false);
        return;
    }
    try {
        auto r = std::make_shared<db::Recordset>();
        // Sorting a recordset in ADO needs a client-side cursor, and AddPhoneRow works with the
        // sort order.
        r->setCursorLocation(db::adUseClient);
        r->Open(QStringLiteral("Select * from telefoni where idepa='")
                    + quoted(core::NzString(RSpart->Fields(QStringLiteral("Idepa")).Value())) + QStringLiteral("' "),
                core::connections().cnPart, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        // Replaced only after Open has succeeded. On failure an earlier recordset may remain, and
        // the disabled grid is what stops AddPhoneRow from using it.
        rsTelefoni = r;
        Adoc1->setRecordset(rsTelefoni);
        Tabela->setDataSource(Adoc1);
        Tabela->setEnabled(true);
    } catch (const vb::Error &) {
        Tabela->setEnabled(false);
    }
}

// Brings the user to an empty new row, leaving any new row already begun, and opens its first cell
// for typing.
void frmVStranke::AddPhoneRow()
{
    if (!Tabela->isEnabled() || !rsTelefoni)
        return;
    // A row half typed and refused is never taken on as the new row.
    if (!Tabela->settleBeforeNewRow())
        return;
    if (Tabela->AddNewMode() != grid::dbgNoAddNew) {
        Tabela->setFocus();
        // OnAddNew fills idepa when a row is begun, so an empty idepa means the new row is still
        // untouched and can be used as it is.
        if (rsTelefoni->EOF() || core::IsNullOrEmpty(rsTelefoni->Fields(QStringLiteral("idepa")).Value()))
            return;
        core::SendKeysSafe(QStringLiteral("{UP}"));
        ui::yieldToUser();
    }
    // Tested afresh and not as an else branch, because the key sent above may just have ended the
    // add mode.
    if (Tabela->AddNewMode() == grid::dbgNoAddNew) {
        // A sort is dropped and the rows read again before the move to the end; the grid is
        // disabled meanwhile.
        if (!rsTelefoni->Sort().trimmed().isEmpty()) {
            Tabela->setEnabled(false);
            rsTelefoni->setSort(QString());
            rsTelefoni->Requery();
            Tabela->Refresh();
            Tabela->setEnabled(true);
            Tabela->setFocus();
        }
        // MoveLast fails on an empty recordset, which is the case when EOF and BOF are both true.
        if (!(rsTelefoni->EOF() && rsTelefoni->BOF())) {
            rsTelefoni->MoveLast();
            ui::yieldToUser();
        }
        Tabela->setFocus();
        // The new-row line below the last row.
        Tabela->setCurrentIndex(Tabela->model()->index(Tabela->recordRows(), 0));
        ui::yieldToUser();
    }
    ignoreErrors([this] {
        Tabela->setCol(0);
        Tabela->setEditActive(true);
        Tabela->scrollToCurrent();
    });
}

} // namespace partners
