/*
 * Drives the two plan print dialogs from opening to handing over the report. open() keeps one
 * dialog per report kind, so opening a kind again reuses its window and refills the project
 * fields. The picker list is filtered and sorted to suit the typed text, and the check of a
 * project field looks up its code and fills in the description. The click on the order button then
 * checks the date and the projects, finds out which ledger holds the figures and builds the
 * request; the dialog closes once the printer has taken it.
 */
#include "planning/printdialog.h"


#include "codelists/codelistwindow.h"
#include "core/userlevel.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace planning {

namespace {

// A QPointer turns null by itself when its dialog is deleted, so open() then builds a new one
// instead of touching a dead window. It is returned by reference because open() also stores into
// it.
QPointer<PlanPrintDialog> &slot(PlanReport kind)
{
    static QPointer<PlanPrintDialog> summary, analytic;
    return kind == PlanReport::Summary ? summary : analytic;
}

// Empty text and a single blank do not sort after one blank and count as not filled in.
bool given(const QString &s) { return s > QStringLiteral(" "); }

} // namespace

PlanPrintDialog *PlanPrintDialog::current(PlanReport kind) { return slot(kind).data(); }

PlanPrintDialog *PlanPrintDialog::open(PlanReport kind, const QString &project)
{
    PlanPrintDialog *d = slot(kind);
    if (!d) {
        d = new PlanPrintDialog(kind);
        slot(kind) = d;
    }
    d->setProjects(project);
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

PlanPrintDialog::PlanPrintDialog(PlanReport kind)
    : RequestWindow(planReportInfo(kind).objectName, planReportInfo(kind).caption, 6480, 3160), kind_(kind)
{
    nicdatum = vb::Date{0};
    auto *frame1 = addFrame(QStringLiteral("Datum :"), 120, 120, 1935, 615);
    frame1->setObjectName(QStringLiteral("Frame1"));
    datumdo = addDate(frame1, QStringLiteral("datumdo"), 120, 240);
    auto *frame2 = addFrame(QStringLiteral("PROJEKTI ZA IZPIS"), 120, 840, 6255, 1335);
    frame2->setObjectName(QStringLiteral("Frame2"));
    addLabel(frame2, QStringLiteral("Od:"), 120, 360, 350);
    addLabel(frame2, QStringLiteral("Do:"), 120, 840, 350);
    for (int i = 0; i < 2; ++i) {
        // plans_ is still empty here and is filled further down. The fields get its address, so it
        // has to live as long as they do. The second field's top is 360 + 480 = 840, level with
        // the label "Do:".
        nalog[i] = &addCode(frame2, QStringLiteral("nalog(%1)").arg(i), QStringLiteral("Nalopis(%1)").arg(i),
                            CodeKind::Other, &plans_, 480, 360 + 480 * i, 1575, 2160, 3975);
        Nalopis[i] = nalog[i]->label;
        nalog[i]->prepare = [this](db::Recordset &list, const QString &text) { preparePicker(list, text); };
        // The index is captured by value, because the loop variable is gone when the check runs.
        nalog[i]->combo->validate = [this, i] { return nalog_Validate(i); };
    }
    addButtons(4200, 5280, 2280);
    setTabOrder(datumdo, nalog[0]->combo);
    setTabOrder(nalog[0]->combo, nalog[1]->combo);
    setTabOrder(nalog[1]->combo, Dodaj);
    setTabOrder(Dodaj, Preklici);

    // Defaults: the last day of the month before the previous one, and the plans to pick from.
    datumdo->setMaskedText(vb::Format(vb::Variant(defaultToDate(vb::Today())), QStringLiteral("dd.mm.yyyy")));
    // The plans of the projects the user may see.
    plans_ = ledger_reports::openLookupPair(core::connections().cnZev, false,
                                            QStringLiteral("Select projekt as nalog,naziv as opis from stroskovniplan")
                                                + (core::costCentresRestricted()
                                                       ? QStringLiteral(" where true")
                                                             + core::costCentreRestriction(QStringLiteral("projekt"))
                                                       : QString()),
                                            QStringLiteral("stroskovniplan"), QStringLiteral("stroskovniplan"),
                                            QStringLiteral("projekt"), QStringLiteral("nalog"),
                                            QStringLiteral("naziv"), QStringLiteral("opis"));

    // The dialog sees the keys before its fields; every opening starts from the defaults.
    auto *preview = new grid::KeyPreview(this);
    preview->KeyDown = [this](int &keyCode, int shift) { keyDown(keyCode, shift); };
    preview->KeyPress = [this](int &keyAscii) { keyPress(keyAscii); };
    datumdo->installEventFilter(this);
}

// Goes straight to QWidget, past any double-click handling of RequestWindow.
void PlanPrintDialog::mouseDoubleClickEvent(QMouseEvent *e) { QWidget::mouseDoubleClickEvent(e); }

void PlanPrintDialog::setProjects(const QString &project)
{
    for (auto *f : nalog)
        f->combo->setEditText(project);
}

// Starts the list at the typed text: a number is looked up by code, anything else by description.
// Typing 12 keeps the rows with Nalog >='12' in the order of Nalog; typing most keeps Opis
// >='most' in the order of Opis. Both names are the aliases given in the constructor's select.
void PlanPrintDialog::preparePicker(db::Recordset &list, const QString &text)
{
    if (given(text)) {
        const QString t = codelists::sqlQuote(text.trimmed());
        if (vb::IsNumeric(vb::Variant(text))) {
            list.setFilter(QStringLiteral("Nalog >='") + t + QStringLiteral("' "));
            list.setSort(QStringLiteral("Nalog"));
        } else {
            list.setFilter(QStringLiteral("Opis >='") + t + QStringLiteral("' "));
            list.setSort(QStringLiteral("Opis"));
        }
    } else {
        list.setFilter(QString());
        list.setSort(QStringLiteral("Nalog"));
    }
    // An empty list is at its beginning and its end at once and has no first row to move to.
    if (!(list.EOF() && list.BOF()))
        list.MoveFirst();
}

// Blank text, an unknown code and a failed lookup all pass. Refused are a project the user may not
// see and a known upper code that sorts before the lower one.
bool PlanPrintDialog::nalog_Validate(int index)
{
    const QString text = nalog[index]->combo->currentText();
    // Without a lower code there is no range, so emptying that field also clears and disables the
    // upper one. Emptying the upper field leaves the lower one alone.
    if (!given(text)) {
        nalog[1]->combo->setEditText(QString());
        Nalopis[1]->clear();
        if (index == 0) {
            Nalopis[0]->clear();
            nalog[1]->combo->setEnabled(false);
        }
        return true;
    }
    // A project the user may not see is refused by name.
    if (!core::acceptCostCentre(text))
        return false;
    if (!plans_.keyed)
        return true;
    bool found = false;
    try {
        found = core::SeekEqual(*plans_.keyed, core::SeekKey(text));
    } catch (const vb::Error &) {
        return true;
    }
    if (!found)
        return true; // an unknown code reaches the report as typed
    // The keyed table goes by its stored column names, so the description is naziv here and not
    // the picker's opis.
    Nalopis[index]->setText(core::NzString(plans_.keyed->Fields(QStringLiteral("naziv")).Value()));
    // A known lower code opens the upper field. The codes are compared as text, not as numbers:
    // after a lower 20 an upper 100 is refused, because 1 sorts before 2.
    if (index == 0)
        nalog[1]->combo->setEnabled(true);
    else if (text < nalog[0]->combo->currentText())
        return false;
    return true;
}

void PlanPrintDialog::dodaj_Click()
{
    const vb::TypedDate typed = datumdo->typedDate();
    if (!typed.ok()) {
        ledger_reports::beep();
        datumdo->setFocus();
        return;
    }
    const vb::Date to = typed.date;
    // Only the permission is tested again here; looking up the codes and comparing their order is
    // left to nalog_Validate.
    for (auto *f : nalog) {
        if (!core::acceptCostCentre(f->combo->currentText())) {
            f->combo->setFocus();
            return;
        }
    }
    QString error;
    const QString ledger = planLedger(to, error);
    // An empty name means that no ledger can be read for this date. The focus goes back to the
    // date, the entry that has to change.
    if (ledger.isEmpty()) {
        ui::prompter().msgBox(error, ui::vbExclamation, planReportInfo(kind_).caption);
        datumdo->setFocus();
        return;
    }
    // The plan's printout sums the ledger's actual costs and revenues.
    if (!core::ledgerSumsHeld())
        return;
    ledger_reports::Request r;
    r.name = planReportInfo(kind_).reportName;
    // The date goes in twice: as a value for the conditions and as text for the heading.
    r.params = planReportParams(kind_, to, vb::typedDateText(to), nalog[0]->combo->currentText(), nalog[1]->combo->currentText(),
                                ledger);
    r.ownSums = planReportSums(kind_);
    // Refused while another report waits in the printer: the dialog stays with its entries.
    if (ledger_reports::handOver(r))
        close();
}

} // namespace planning
