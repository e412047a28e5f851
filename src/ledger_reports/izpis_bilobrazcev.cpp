/*
 * Turns the fields of the balance-form window into a print request whose recordset comes from a
 * BalanceFormEvaluation. dodaj_Click() drives the run: it takes a snapshot with input(), checks
 * it, computes the form or looks up the period of the stored rows, builds the request and attaches
 * the recordset. evaluation_ links the steps: sestaviRS() prints what pripravi_podatke() left
 * there, or the stored rows when the object is new. It must therefore be replaced or reset before
 * a print, or an earlier result would be used.
 */
#include "ledger_reports/izpis_bilobrazcev.h"

#include "ledger_reports/lookups.h"
#include "ledger_reports/pickerqueries.h"

#include "core/globals.h"
#include "core/longwork.h"
#include "core/ledgersums.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/format.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/typeddate.h"
#include "shell/progress.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace ledger_reports {

namespace {
bool isDate(const QString &text)
{
    return vb::readTypedDate(text).ok();
}
} // namespace

// Returns the message of the first failed test, so a bad end date is reported before a missing
// form code. The start date is not tested here.
QString bilobrazciError(const BilobrazciInput &in)
{
    if (!isDate(in.datumdo))
        return QStringLiteral("VNESI DATUM!");
    // The comparison goes by character code: an empty text, or one starting with a space, sorts
    // before "0" and is refused. "BS1" passes because B sorts after 0, and "0" itself passes
    // because the result is then zero.
    if (QString::compare(in.obrazec, QLatin1String("0"), Qt::CaseSensitive) < 0)
        return QStringLiteral("VNESI OBRAZEC!");
    return {};
}

Request buildBilobrazci(const BilobrazciInput &in)
{
    Request r;
    // A form such as "BS1" loses its typed start date here. formInput() applies the same
    // case-sensitive rule, and the two must stay alike, or the header would name another period
    // than the figures cover.
    const vb::Date from = in.obrazec.startsWith(QLatin1String("BS")) ? vb::Date{} : fieldDate(in.datumod);
    const vb::Date to = fieldDate(in.datumdo);
    r.dateFrom = from;
    r.dateTo = to;
    r.ledgerDates = {from, to};
    r.name = in.thousands ? QStringLiteral("POR_biltisoc") : QStringLiteral("POR_bilobrazci");
    // All five slots must exist before the indexed writes below; they stand for header, filter,
    // sort order, form title and unit text, in that order.
    r.params.assign(5, vb::Variant());
    QString e1 = QStringLiteral("& STATUS<>'S'");
    QString header;
    // Only a period with both ends gets date conditions and the "od / do" header. Without a start
    // the header names the end date alone. The header repeats the text as typed, while the filter
    // uses the parsed dates.
    if (!isZeroDate(from) && !isZeroDate(to)) {
        header = QStringLiteral(" Obdobje");
        e1 += QStringLiteral(" and  dur>= datevalue('") + shortDate(from) + QStringLiteral("') ");
        header += QStringLiteral(" od: ") + in.datumod + QStringLiteral("  ");
        e1 += QStringLiteral(" and  dur<=datevalue('") + shortDate(to) + QStringLiteral("') ");
        header += QStringLiteral(" do: ") + in.datumdo + QStringLiteral("   ");
    } else {
        header = QStringLiteral(" Na dan: ") + in.datumdo + QStringLiteral("   ");
    }
    headerBreak(header);
    if (!in.nalog.isEmpty())
        header += QStringLiteral(" Stroškovno mesto: ") + in.nalog + QStringLiteral("  ") + in.nalopis;
    r.params[0] = header;
    r.params[1] = e1;
    r.params[2] = in.descending ? QStringLiteral("& aop DESC") : QStringLiteral("& aop");
    r.params[3] = in.obropis;
    const QString currency = in.eurSit ? QStringLiteral("EUR") : QStringLiteral("SIT");
    // With thousands and eurSit both set this gives "Zneski v 1000 EUR"; with neither, "Zneski v
    // SIT".
    r.params[4] = in.thousands ? QStringLiteral("Zneski v 1000 ") + currency : QStringLiteral("Zneski v ") + currency;
    return r;
}

Izpis_bilobrazcev::Izpis_bilobrazcev()
    : RequestWindow(QStringLiteral("Izpis_bilobrazcev"), QStringLiteral("IZPIS BILANČNIH OBRAZCEV"), 6480, 3450)
{
    auto *fObrazec = addFrame(QStringLiteral("Obrazec:"), 120, 120, 6135, 660);
    // The field keeps the address of forms_, which is still empty here and is filled further down,
    // before finishLoad().
    obrazec = &addCode(fObrazec, QStringLiteral("obrazec"), QStringLiteral("obropis"), CodeKind::Other, &forms_, 120,
                       270, 1215, 1440, 4575);
    // Narrows the pick list by what was typed: "12" is numeric and lists the forms from code 12
    // onwards, "bil" lists the titles from "bil" onwards, and a blank text sets no filter and
    // sorts by code.
    obrazec->prepare = [](db::Recordset &list, const QString &text) {
        PickerQuery q;
        if (filled(text)) {
            const QString t = sqlText(text.trimmed());
            if (vb::IsNumeric(vb::Variant(text.trimmed()))) {
                q.filter = QStringLiteral("obrazec >='") + t + QStringLiteral("' ");
                q.sort = QStringLiteral("obrazec");
            } else {
                q.filter = QStringLiteral("Naslov >='") + t + QStringLiteral("' ");
                q.sort = QStringLiteral("naslov");
            }
        } else {
            q.sort = QStringLiteral("Obrazec");
        }
        applyQuery(list, q);
    };
    // Copies the found form's two switches into the window, where formInput() picks them up.
    // Anything but "D" counts as no, and NzString() lets the comparison work on an empty database
    // field.
    obrazec->found = [this](db::Recordset &keyed) {
        znes_nic = core::NzString(keyed.Fields(QStringLiteral("znes_nic")).Value()) == QLatin1String("D");
        neg_znes = core::NzString(keyed.Fields(QStringLiteral("neg_znes")).Value()) == QLatin1String("D");
    };
    auto *fObdobje = addFrame(QStringLiteral("Obdobje :"), 120, 840, 3255, 660);
    addLabel(fObdobje, QStringLiteral("Od:"), 120, 300, 360);
    datumod = addDate(fObdobje, QStringLiteral("datumod"), 480, 270, true);
    addLabel(fObdobje, QStringLiteral("Do:"), 1680, 300, 360);
    datumdo = addDate(fObdobje, QStringLiteral("datumdo"), 2040, 270);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 1800, 6135, 660);
    nalog = &addCode(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), CodeKind::CostCentre, &costCentres_,
                     120, 270, 1215, 1440, 4575);
    nalog->opensPickerByKey = false;
    auto *fZaokrozitev = addFrame(QStringLiteral("Zaokrožitev"), 3480, 840, 2775, 900);
    Option1 = addOption(fZaokrozitev, QStringLiteral("Option1"), QStringLiteral("Izpis s stotini"), 120, 270, 2500);
    Option2 = addOption(fZaokrozitev, QStringLiteral("Option2"), QStringLiteral("Izpis v 1000 SIT"), 120, 540, 2500);
    Check2 = addCheck(this, QStringLiteral("Check2"), QStringLiteral("Obračunaj"), 240, 2760, 1800);
    fSort = addFrame(QStringLiteral("Sort:"), 2160, 2640, 1300, 700);
    Opsort0 = addOption(fSort, QStringLiteral("Opsort(0)"), QStringLiteral("Aop"), 120, 240, 1000);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 450, 1000);
    // The frame is hidden, but its controls must still exist, because input() reads Check1 for the
    // direction of the sort.
    fSort->setVisible(false);
    addButtons(4080, 5160, 2700);
    // This list has to come after addButtons(), since Dodaj and Preklici are read into it by
    // value.
    QWidget *const order[] = {obrazec->combo, datumod, datumdo, nalog->combo, Option1, Option2, Dodaj, Preklici, Check2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Defaults are set before finishLoad(), so that values put back from earlier use are not
    // overwritten by them.
    Check2->setChecked(true);
    Option1->setChecked(true);
    Opsort0->setChecked(true);
    const auto &c = core::connections();
    forms_ = openLookupPair(c.cnGK, c.sqlGK, QStringLiteral("Select obrazec,naslov from obrazci"), QStringLiteral("Obrazci"),
                            QStringLiteral("obrazci"), QStringLiteral("obrazec"), QStringLiteral("obrazec"),
                            QStringLiteral("naslov"), QStringLiteral("naslov"));
    costCentres_ = costCentrePair();
    finishLoad();
}

BilobrazciInput Izpis_bilobrazcev::input() const
{
    BilobrazciInput in;
    in.obrazec = obrazec->combo->currentText();
    in.obropis = obrazec->label->text();
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.nalog = nalog->combo->currentText();
    in.nalopis = nalog->label->text();
    in.compute = Check2->isChecked();
    in.thousands = Option2->isChecked();
    in.descending = Check1->isChecked();
    in.eurSit = core::settings().eurSit;
    return in;
}

// Reads the fields anew on each call. pripravi_podatke() and sestaviRS() call it separately, so
// the fields must not change between the two.
BalanceFormInput Izpis_bilobrazcev::formInput() const
{
    const BilobrazciInput in = input();
    BalanceFormInput f;
    f.form = in.obrazec;
    f.to = fieldDate(in.datumdo);
    // Forms of the balance sheet ("BS") count from the beginning, as their header says.
    const vb::Date from = in.obrazec.startsWith(QLatin1String("BS")) ? vb::Date{} : fieldDate(in.datumod);
    // A zero date leaves f.from empty, which means no lower limit, rather than a limit at day
    // zero.
    if (!isZeroDate(from))
        f.from = from;
    f.costCentre = in.nalog;
    f.costCentreName = in.nalopis;
    // The stored rows are shared by every user and shown as the company's: a user limited to some
    // cost centres computes into memory only.
    f.store = !core::costCentresRestricted();
    // Set only for a restricted user who left the cost centre blank. The computation may then
    // throw UnassignedFigures, which dodaj_Click() shows in its own box.
    f.wholeOnly = core::costCentresRestricted() && !filled(in.nalog);
    f.thousands = in.thousands;
    f.printZeroRows = znes_nic;
    f.negativeAllowed = neg_znes;
    return f;
}

// Creates the object on first use. When nothing was computed, sestaviRS() thus gets a fresh one,
// which reads the stored rows.
BalanceFormEvaluation &Izpis_bilobrazcev::evaluation()
{
    if (!evaluation_)
        evaluation_ = std::make_unique<BalanceFormEvaluation>(core::connections().cnGK);
    return *evaluation_;
}

void Izpis_bilobrazcev::pripravi_podatke()
{
    // Each computation starts with a new object, so constants, account totals and rows cached by
    // the previous run cannot leak into this one.
    evaluation_.reset();
    BalanceFormEvaluation &e = evaluation();
    // The hooks are copied so that the wrapper set below does not replace the caller's own
    // onRowsOpened, which it still calls first.
    BalanceFormHooks h = hooks;
    h.onRowsOpened = [&](const std::shared_ptr<db::Recordset> &rows) {
        if (hooks.onRowsOpened)
            hooks.onRowsOpened(rows);
        // A form without rows opens no progress window, as there would be nothing to follow.
        if (!rows->EOF()) {
            auto *st = shell::Frmstatus::open(rows, QStringLiteral("Izračun podatkov za obrazce"));
            st->show();
        }
    };
    e.pripravi_podatke(formInput(), h);
}

void Izpis_bilobrazcev::sestaviRS()
{
    Rs0 = evaluation().sestaviRS(formInput());
}

void Izpis_bilobrazcev::dodaj_Click()
{
    // Stops a second click while a run is under way; it would otherwise reset the evaluation that
    // is still in use.
    if (busy)
        return;
    const BilobrazciInput in = input();
    const QString error = bilobrazciError(in);
    if (!error.isEmpty()) {
        inputError(error);
        return;
    }
    // A user limited to some cost centres never reads the stored rows (another user's figures):
    // the form is computed for them every time.
    const bool compute = in.compute || core::costCentresRestricted();
    BilobrazciInput shown = in;
    if (!compute) {
        // The stored rows are printed under the period and the cost centre they were computed for.
        std::optional<StoredComputation> stored;
        // A failure here comes before busy and the hourglass are set, so there is nothing to undo.
        try {
            stored = storedComputation(core::connections().cnGK, in.obrazec);
        } catch (const vb::Error &e) {
            ui::showErrorBox(e);
            return;
        }
        if (!stored) {
            ui::prompter().msgBox(QStringLiteral("Za obrazec ") + in.obrazec.trimmed()
                                      + QStringLiteral(" ni shranjenega izračuna z znanim obdobjem. Označite »Obračunaj«."),
                                  ui::vbExclamation, QStringLiteral("Opozorilo"));
            return;
        }
        // A missing start becomes an empty text, which makes buildBilobrazci() write the "Na dan"
        // header. A stored 1 March 2024 becomes "01.03.2024", the same form as typed text.
        shown.datumod = stored->from ? vb::Format(vb::Variant(*stored->from), QStringLiteral("dd.mm.yyyy")) : QString();
        shown.datumdo = vb::Format(vb::Variant(stored->to), QStringLiteral("dd.mm.yyyy"));
        shown.nalog = stored->costCentre;
        shown.nalopis = stored->costCentreName;
        // Drops a result kept in memory by an earlier click; sestaviRS() would otherwise print
        // that instead of the stored rows.
        evaluation_.reset();
    }
    Request r = buildBilobrazci(shown);
    // Nothing is computed for dates the ledger does not hold.
    if (!ledgerDatesReadable(r))
        return;
    // The computation is long work: refused inside the yields of other long work, and while a task
    // holds a database, before it writes anything.
    std::unique_ptr<core::LongWork> work;
    // Printing stored rows starts no long work, because the test of compute comes first. An empty
    // pointer means the start was refused, and nothing has been changed yet.
    if (compute && !(work = core::LongWork::start(QStringLiteral("Izračun podatkov za obrazce"))))
        return;
    busy = true;
    core::HourglassOn();
    try {
        if (compute)
            pripravi_podatke();
        sestaviRS();
    } catch (const vb::Error &e) {
        // The error path has to undo the hourglass, the progress window and busy itself; the long
        // work ends when its pointer goes out of scope at the return.
        core::HourglassOff();
        if (auto *st = shell::Frmstatus::current())
            st->close();
        busy = false;
        // Nothing was stored and nothing is printed; ledger amounts that cannot all be added are
        // named by their column and rows in a plain box.
        if (dynamic_cast<const UnassignedFigures *>(&e))
            ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Opozorilo"));
        else
            core::showError(e);
        return;
    }
    core::HourglassOff();
    busy = false;
    // The long work is ended before the hand-over, so that whatever the hand-over starts does not
    // run inside it.
    work.reset();
    r.rs0 = Rs0;
    handOverAndClose(r);
}

} // namespace ledger_reports
