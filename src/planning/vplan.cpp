/*
 * Runs the window in which a project's cost plan is picked from a list, edited in bound boxes and
 * compared with its recomputed twin. The list, the boxes and the figures all stand on the same
 * recordset, rs. The layout is built first, then the recordset is opened, ordered and bound; from
 * then on a completed move refreshes the project box and both figure columns. A changed amount is
 * first judged against the figures it would produce and, once the box is left, the column it
 * belongs to is totalled again. Commands and deletes go through shared plan helpers that call back
 * into the window.
 */
#include "planning/vplan.h"

#include "codelists/dropdowncombo.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridr.h"
#include "planning/plan.h"
#include "planning/planheader.h"
#include "planning/planwindow.h"
#include "planning/printdialog.h"
#include "platform/db/connection.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace planning {

namespace {

const QString kName = QStringLiteral("vplan");
const QString kTitle = QStringLiteral("STROŠKOVNI PLAN");
const QString kAmountFormat = QStringLiteral("##,##0.00");

using form::label;
using grid::make;
using grid::place;

// The rows of the plans' list: planned item, its label and its recomputed twin.
struct ItemRow {
    const char *label;
    const char *item; // nullptr for a figure row
    // Name of the planned total; the recomputed total's box takes the same name with "f" in front.
    const char *figure;
    bool bold;
};

// The order here is the order on screen, and a row fills either item or figure, never both. The
// four figure names must match those used in showFigures, which looks the boxes up with
// operator[]: an unknown name would add a null box to the map and then be written to.
const ItemRow kRows[] = {
    {"Direktni stroški", nullptr, "direktnistroski", true},
    {"Material:", "material1", nullptr, false},
    {"Mehanizacija:", "mehanizacija1", nullptr, false},
    {"Delo:", "delo", nullptr, false},
    {"Podizvajalci:", "podizvajalci1", nullptr, false},
    {"Drugi dir.stroški:", "drugidirektnistroski", nullptr, false},
    {"Indirektni stroški", nullptr, "indirektnistroski", true},
    {"Pripr. dela:", "pripravljalnadela", nullptr, false},
    {"Režija gradbišča:", "rezijagradbisca", nullptr, false},
    {"Stroški sektorja:", "stroskisektorja", nullptr, false},
    {"Stroški uprave:", "stroskiuprave", nullptr, false},
    {"Skupaj stroški", nullptr, "skupajstroski", true},
    {"Dobiček/izguba", nullptr, "dobicekizguba", true},
};

// The caption that names an item's box in a refusal: its row's label; a recomputed item
// ("fdelo") adds the column's heading.
QString itemCaption(const QString &name)
{
    // Each item answers to two names. "material1" gives "Material", and the name recomputedColumn
    // makes of it gives "Material (preračunani)". Figure rows are passed over because their boxes
    // are read-only and take no typed value that could be refused.
    for (const ItemRow &r : kRows) {
        if (!r.item)
            continue;
        const QString item = QString::fromLatin1(r.item);
        QString label = QString::fromUtf8(r.label);
        // The colon belongs to the screen label only and would look wrong inside a message.
        if (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        if (name == item)
            return label;
        if (name == recomputedColumn(item))
            return label + QStringLiteral(" (preračunani)");
    }
    // A name outside the table is returned as it is, so the message still names something.
    return name;
}

// Positions are in twips. Row n, counted from 0, starts at 2040 + n * 315, so the thirteen rows
// end with one at 5820 and the factor follows at 6135, above the buttons at 6840. A step of 315
// leaves 30 between boxes that are 285 high.
constexpr int kRowTop = 2040;
constexpr int kRowStep = 315;
constexpr int kLabelLeft = 5280;
constexpr int kPlannedLeft = 6960;
constexpr int kRecomputedLeft = 8640;
constexpr int kBoxWidth = 1455;
constexpr int kBoxHeight = 285;

} // namespace

vplan::vplan(QWidget *parent) : PlanListWindow(kName, kTitle, 10470, 7725 - 405, true, parent)
{
    // The controls and both maps have to exist before Form_Load, which binds them and writes the
    // first figures.
    buildLayout();
    guarded([this] { Form_Load(); });
}

vplan::~vplan()
{
    // The controls go after this body: nothing of this window may run when they lose the focus.
    delete fields;
    // With the bindings gone, the hooks below are emptied as well: they capture this window, and a
    // child losing the focus during its own destruction could otherwise still call them.
    fields = nullptr;
    projekt->onValidate = nullptr;
    projekt->onLostFocus = nullptr;
    projekt->onGotFocus = nullptr;
    projekt->onDropDown = nullptr;
    preview_->KeyDown = nullptr;
    preview_->KeyPress = nullptr;
    // The picker is one shared instance. It is closed only if it is open under this window's
    // project box; otherwise it may be serving another window and is left alone.
    auto &picker = dialogs::GridR::instance();
    if (picker.xcombo == projekt && picker.isVisible())
        picker.Unload();
    // The recordset is held by shared pointer and may outlive the window, so it must not keep a
    // listener that no longer exists.
    if (rs)
        rs->removeListener(this);
}

// The object name doubles as the key or column name elsewhere. The event filter is what makes the
// box select its content on focus.
QLineEdit *vplan::amountBox(const char *name, int left, int top)
{
    auto *box = make<QLineEdit>(this, QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(box, left, top, kBoxWidth, kBoxHeight);
    box->installEventFilter(this);
    return box;
}

void vplan::buildLayout()
{
    buildListBar(10470, 9360, false);
    buildListOptions(4935, 600, {240, 1800, 3360}, {1400, 1400, 1400}, 240);
    buildList(QRect(120, 1140, 4935, 5580), {750, 1400, 450, 850, 1600, 1300}, QRect(120, 6840, 2400, 375));

    // The plan.
    label(this, QStringLiteral("Projekt:"), kLabelLeft, 540, 840, true);
    const QPalette info = buildProjectBoxes(6120, 7800, 8280, 1095, false);
    naziv = make<QLineEdit>(this, QStringLiteral("naziv"));
    naziv->setMaxLength(50);
    QPalette grey = naziv->palette();
    grey.setColor(QPalette::Base, QColor(224, 224, 224));
    naziv->setPalette(grey);
    place(naziv, kLabelLeft, 900, 5055, 315);
    label(this, QStringLiteral("Vrednost pogodbe:"), kLabelLeft, 1335, 1600);
    vrednostpogodbe = amountBox("vrednostpogodbe", kPlannedLeft, 1320);
    vrednostpogodbe->setReadOnly(true);
    label(this, QStringLiteral("Prihodki"), kLabelLeft, 1680, 1600, true);
    prihodki = amountBox("prihodki", kPlannedLeft, 1665);
    auto *heading = label(this, QStringLiteral("Preračunani Str."), kRecomputedLeft, 1695, 1755, true);
    QFont hf = heading->font();
    hf.setItalic(true);
    heading->setFont(hf);

    // The running position places both the table rows and, after the loop, the factor, so a row
    // added to kRows pushes the factor down without further changes.
    int top = kRowTop;
    for (const ItemRow &r : kRows) {
        label(this, QString::fromUtf8(r.label), kLabelLeft, top + 15, 1600, r.bold);
        if (r.item) {
            // The map key is also the column name: osvezids binds each box to the column it is
            // filed under, and valueHolds finds the box's role by the same name.
            const QString item = QString::fromLatin1(r.item);
            items[item] = amountBox(r.item, kPlannedLeft, top);
            const QString f = recomputedColumn(item);
            items[f] = amountBox(f.toLatin1().constData(), kRecomputedLeft, top);
        } else {
            for (const QString &name : {QString::fromLatin1(r.figure), QStringLiteral("f") + QString::fromLatin1(r.figure)}) {
                auto *box = make<QLineEdit>(this, name);
                box->setReadOnly(true);
                // Totals are results, so Tab skips them and goes from amount to amount.
                box->setFocusPolicy(Qt::NoFocus);
                box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                box->setPalette(grey);
                // The first letter decides the column. This works because none of the plain figure
                // names begins with "f"; a new one that did would land in the recomputed column.
                place(box, name.startsWith(QLatin1Char('f')) ? kRecomputedLeft : kPlannedLeft, top, kBoxWidth, kBoxHeight);
                figures[name] = box;
            }
        }
        top += kRowStep;
    }
    label(this, QStringLiteral("Faktor"), kLabelLeft, top + 15, 1600, true);
    faktor = amountBox("faktor", kPlannedLeft, top);
    faktor->setPalette(info);

    preracunaj = make<QPushButton>(this, QStringLiteral("preracunaj"), QStringLiteral("&Preračunaj"));
    opusti = make<QPushButton>(this, QStringLiteral("opusti"), QStringLiteral("&Opusti "));
    shrani = make<QPushButton>(this, QStringLiteral("shrani"), QStringLiteral("&Shrani "));
    izpisi = make<QPushButton>(this, QStringLiteral("izpisi"), QStringLiteral("&Izpiši"));
    int left = 5280;
    for (QPushButton *b : {preracunaj, opusti, shrani, izpisi}) {
        place(b, left, 6840, 1155, 375);
        left += 1275;
    }
    // These controls do not make the field being left check its value.
    for (QWidget *w : {static_cast<QWidget *>(izpisi), static_cast<QWidget *>(preracunaj),
                       static_cast<QWidget *>(Command4), static_cast<QWidget *>(opusti), static_cast<QWidget *>(zapri)})
        w->setProperty("CausesValidation", false);
    // The picture button beside the project box is for the mouse: Tab and Enter go on from the
    // box to a control that checks it, so a typed project is always checked when left by keys.
    Command4->setFocusPolicy(Qt::ClickFocus);

    connect(preracunaj, &QPushButton::clicked, this, [this] { preracunaj_Click(); });
    // The address of the flag is handed over so that the outcome of a project check can be read
    // later by shrani_Click.
    connectPlanControls(&projectRefused_);

    fields = new grid::BoundFields(this);
    // Two hooks with different timing: holds is asked about a value before it is written, onLeft
    // follows when the box has been left and brings the figures up to date.
    fields->onLeft = [this](QWidget *box) { amountLeft(box); };
    fields->holds = [this](QWidget *box, const vb::Variant &value) { return valueHolds(box, value); };
    holdPlanWhileChanged();

    preview_ = new grid::KeyPreview(this);
    preview_->KeyDown = [this](int &key, int) {
        if (key == 45) { // Insert
            key = 0;
            Novaknjizba();
        } else if ((key == 40 || key == 34) && projectBoxHasFocus()) { // Down, Page Down
            key = 0;
            projekt_DropDown();
        } else if (key == 27) { // Esc: no action
            key = 0;
        }
    };
    preview_->KeyPress = [this](int &ascii) {
        QWidget *f = QApplication::focusWidget();
        if (projectBoxHasFocus()) {
            // Only codes above 90, the letter Z, need raising: 97 ("a") becomes 65 ("A") and 269
            // ("č") becomes 268 ("Č"). Digits and capitals pass unchanged, and Enter has already
            // been dealt with by enterAsTab.
            if (!enterAsTab(ascii) && ascii > 90)
                ascii = QChar(ascii).toUpper().unicode();
            return;
        }
        if ((f == naziv || f == aktiven) && enterAsTab(ascii))
            return;
        bool amount = f == prihodki || f == faktor || f == vrednostpogodbe;
        // The map holds planned and recomputed boxes alike, so both columns get the same key
        // handling as the boxes named above.
        for (const auto &[name, box] : items)
            amount = amount || f == box;
        if (amount)
            amountBoxKey(ascii);
    };
}

void vplan::Form_Load()
{
    const auto &c = core::connections();
    rs = openPlanHeader(c.cnZevShape);
    sortField = QStringLiteral("projekt");
    // Ordering comes before addListener, so the moves it causes do not reach MoveComplete while
    // the boxes are still unbound.
    applyLoadOrder(*rs, sortField);
    rs->addListener(this);
    Adoc1->setRecordset(rs);
    osvezids();
    int status = db::adStatusOK;
    // The recordset reached its first row before the window listened to it, so the handler is
    // called by hand to show that plan's code, figures and counter. The status is only there to
    // satisfy the signature; the handler ignores it.
    MoveComplete(db::adRsnMove, nullptr, status, *rs);

    // A read-only static copy that feeds the picker. Looking up a typed code uses the separate
    // seekNalogi, so a check does not move the picker's position.
    rsNalogi = std::make_shared<db::Recordset>();
    rsNalogi->setCursorLocation(db::adUseClient);
    rsNalogi->Open(QStringLiteral("SELECT  nalog,opis,status from nalogi"), c.cnTol, db::adOpenStatic,
                   db::adLockReadOnly, db::adCmdText);
    seekNalogi = std::make_shared<db::Recordset>();
    // Two ways to open the same lookup. With sqlTol or mdbIndex set, a one-row query is opened,
    // which is not a list to search by itself; otherwise the table is opened directly, which ADO
    // requires before an index can be chosen for Seek. FindNalog receives either form.
    if (c.sqlTol || core::settings().mdbIndex) {
        seekNalogi->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset, db::adLockOptimistic,
                         db::adCmdText);
    } else {
        seekNalogi->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        seekNalogi->setIndex(QStringLiteral("nalogi"));
    }
}

void vplan::osvezids()
{
    // Runs at load and again whenever an edit is cancelled, when the boxes have to take the stored
    // values back from the row.
    fields->setRecordset(rs);
    fields->bindText(naziv, QStringLiteral("naziv"), {}, QStringLiteral("Naziv"));
    fields->bindCheck(aktiven, QStringLiteral("aktiven"));
    fields->bindText(prihodki, QStringLiteral("prihodki"), kAmountFormat, QStringLiteral("Prihodki"));
    for (const auto &[name, box] : items)
        fields->bindText(box, name, kAmountFormat, itemCaption(name));
    fields->bindText(faktor, QStringLiteral("faktor"), kAmountFormat, QStringLiteral("Faktor"));
    bindContractValue();
}

void vplan::MoveComplete(int reason, const vb::Error *, int &, db::Recordset &)
{
    if (!rs)
        return;
    try {
        if (followsMove(reason)) {
            const QString code = core::NzString(rs->Fields(QStringLiteral("projekt")).Value());
            // A row without a code yet leaves the project box and figures as they were. A read
            // error in this block has the same effect and is not reported; the counter is
            // refreshed in either case.
            if (!code.isEmpty()) {
                projekt->setEditText(code);
                sestejstroske();
                fsestejstroske();
            }
        }
    } catch (const vb::Error &) {
    }
    showRecordCounter();
}

void vplan::showFigures(bool recomputed)
{
    // Without a current row the boxes get the empty figures, so totals of a plan that is gone do
    // not stay on screen.
    Figures f;
    if (rs && hasCurrentRow(*rs)) {
        const RowReader row = readerOf(*rs);
        f = recomputed ? recomputedFigures(row) : plannedFigures(row);
    } else {
        f = emptyFigures();
    }
    // The prefix selects the column: with recomputed set, "skupajstroski" is written to the box
    // "fskupajstroski".
    const QString p = recomputed ? QStringLiteral("f") : QString();
    figures[p + QStringLiteral("direktnistroski")]->setText(f.direct);
    figures[p + QStringLiteral("indirektnistroski")]->setText(f.indirect);
    figures[p + QStringLiteral("skupajstroski")]->setText(f.total);
    figures[p + QStringLiteral("dobicekizguba")]->setText(f.profit);
}

void vplan::sestejstroske() { showFigures(false); }
void vplan::fsestejstroske() { showFigures(true); }

void vplan::amountLeft(QWidget *box)
{
    // Revenue counts in the planned and in the recomputed result, so both columns are totalled
    // again. An item touches only its own column. The factor matches neither branch: its effect
    // shows after preracunaj_Click.
    if (box == prihodki) {
        sestejstroske();
        fsestejstroske();
        return;
    }
    for (const auto &[name, b] : items) {
        if (b != box)
            continue;
        // Safe to tell by the first letter only as long as no planned item's column starts with
        // "f".
        if (name.startsWith(QLatin1Char('f')))
            fsestejstroske();
        else
            sestejstroske();
        return;
    }
}

// The qualifier is needed: inside the class the bare name finds this member and hides the free
// function that does the checking.
bool vplan::kontrola() { return planning::kontrola(projectText(), *fields, projekt); }

void vplan::Option1_Click(int index)
{
    if (!applyOption(index, [&] { applyPlanListOption(*rs, index); }))
        return;
    rebindGrid();
    Tabela->setFocus();
}

void vplan::projekt_DropDown() { openProjectPicker(this, projekt, rsNalogi, kTitle); }

// Returns false to keep the focus in the box and true to let it go. A code must pass the access
// check, exist in nalogi, and then either be found among the plans or be confirmed as a new one.
bool vplan::projekt_Validate()
{
    const QString text = projectText();
    if (text.trimmed().isEmpty()) {
        // An empty box brings back the current plan's project; no plan without a project.
        if (rs && hasCurrentRow(*rs))
            projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
        Tabela->setFocus();
        return true;
    }
    // A project the user may not see is refused by name.
    if (!core::acceptCostCentre(text))
        return false;
    try {
        if (!core::FindNalog(*seekNalogi, core::SeekKey(text))) {
            ui::prompter().msgBox(QStringLiteral("Strm/nalog ne obstaja v šifrantu!"), ui::vbOKOnly, QStringLiteral("Napaka"));
            return false;
        }
        const PlanLocation where = locatePlan(*rs, text);
        // The plan was hidden by the chosen list option. The filter is already lifted, so the
        // option button and the grid are brought into line with it.
        if (where == PlanLocation::ShownAfterClearingTheFilter) {
            setOption(AllPlans);
            rebindGrid();
        }
        if (where == PlanLocation::NotFound) {
            // seekNalogi still stands on the row found above; its description titles the question
            // and goes into the new plan together with pprihodki.
            const vb::Variant opis = seekNalogi->Fields(QStringLiteral("Opis")).Value();
            if (ui::prompter().askYesNo(QStringLiteral("Nov plan?"), core::NzString(opis))) {
                // Order and filter are dropped before the row is appended, so that the new plan is
                // neither sorted away nor left out of the list.
                rs->setSort(QString());
                setOption(AllPlans);
                applyPlanListOption(*rs, AllPlans);
                appendNewPlan(*rs, text, opis, seekNalogi->Fields(QStringLiteral("pprihodki")).Value());
                rebindGrid();
            } else if (rs->RecordCount() > 0) {
                // After a "no" the list goes to its last plan and the box takes that code. With an
                // empty list there is nothing to go to and the typed text stays.
                rs->MoveLast();
                projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
            }
        }
        // The figures of the plan the list now stands on.
        sestejstroske();
        fsestejstroske();
        bindContractValue();
    } catch (const vb::Error &e) {
        // A move refused because the current plan has changes is an expected outcome and brings no
        // error box; other errors are shown. Both end in true, so the focus may leave.
        if (!moveRefused(e))
            ui::showErrorBox(kTitle, e);
        else if (rs && hasCurrentRow(*rs)) // the plan being changed stays, its project with it
            projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
    }
    return true;
}

bool vplan::valueHolds(QWidget *box, const vb::Variant &value) const
{
    if (!rs || !hasCurrentRow(*rs))
        return true;
    const QString field = fields->DataField(box);
    const RowReader row = readerOf(*rs);
    // The new value is laid over the row for reading only, so the result can be judged before
    // anything is written.
    const RowReader after = withValue(row, field, value);
    // A factor is judged by what "Preračunaj" would make of it.
    if (box == faktor)
        return recomputedItems(after, value).has_value() || !recomputedItems(row, row(field)).has_value();
    const bool figure = box == prihodki || items.count(field) > 0;
    // A plan already holding figures that cannot be shown may still be mended.
    return !figure || figuresHold(after) || !figuresHold(row);
}

void vplan::preracunaj_Click()
{
    // A factor still being typed is taken first; one whose products cannot be held is refused
    // by its name and nothing is recomputed.
    if (fields->DataChanged(faktor) && !fields->commit(faktor))
        return;
    sestejstroske();
    if (rs && hasCurrentRow(*rs)) {
        try {
            // False means a product is too large: the factor box is refused and the recomputed
            // figures stay untouched. A database error is shown, and the figures are then read
            // again from the row.
            if (!recompute(*rs)) {
                grid::refuseTyped(faktor, grid::tooLargeMessage(QStringLiteral("Faktor")));
                return;
            }
        } catch (const vb::Error &e) {
            ui::showErrorBox(kTitle, e);
        }
    }
    fsestejstroske();
}

void vplan::shrani_Click()
{
    // While a refused code stands in the project box, it does not belong to the current row, so
    // nothing is saved.
    if (projectRefused_)
        return;
    savePlanHeader(*rs, [this] { return kontrola(); }, Tabela, kTitle);
}

void vplan::cancelPending()
{
    cancelPendingRow(*rs, Tabela, [this] { osvezids(); });
}

void vplan::opusti_Click()
{
    cancelPlanEdit(*fields, opusti, *rs, Tabela, [this] { osvezids(); });
    // The stored amounts are back: so are their figures.
    sestejstroske();
    fsestejstroske();
}

void vplan::zapri_Click()
{
    if (rs && grid::BoundFields::rowPending(*rs)) {
        warnPendingChange();
        return;
    }
    ui::settle();
    close();
}

void vplan::closeEvent(QCloseEvent *e)
{
    // A change pending kept the window open with the warning before it got here (the bound
    // boxes see every close); what is left of an edit is dropped.
    dropUnsavedEdit(*fields, rs);
    QWidget::closeEvent(e);
}

void vplan::Brisiplan()
{
    if (!confirmPlanDelete(rs, *fields, Tabela, [this] { cancelPending(); }))
        return;
    // The delete runs at once, with no event in between, so the grid need not be disabled for it
    // (disabling it would push the focus on to the project box and check that).
    long position = 0;
    // The callback notes the position of the plan being deleted; 0 means none was noted and is
    // raised to 1 below. With ten plans, deleting the fourth selects position 4 again, now the
    // next plan, while deleting the tenth gives min(10, 9), the new last one.
    if (!deletePlanRow(*rs, Tabela, [&] { position = rs->AbsolutePosition(); }, windowTitle())) {
        Tabela->setFocus();
        return;
    }
    showListAfterDelete(*rs, Tabela, [this] { Novaknjizba(); }, [&] {
        // Back on the same line of the list: the row after the deleted one, or the last.
        rs->setAbsolutePosition(std::min<long>(std::max<long>(position, 1), rs->RecordCount()));
    });
    Tabela->setFocus();
}

void vplan::Tiskanje() { printList(); }

void vplan::izpisi_Click()
{
    if (!rs || rs->EOF())
        return;
    PlanPrintDialog::open(PlanReport::Summary, core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
}

bool vplan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        // The contract value gets this filter through amountBox but is read-only, so its text is
        // not selected for overtyping. The event is passed on either way, and the box still
        // handles its focus.
        if (box && box != vrednostpogodbe)
            selectWhenFocused(box);
    }
    return QWidget::eventFilter(watched, event);
}

void registerCostPlanWindow()
{
    shell::registerWindow(kName, [] { return new vplan; });
}

} // namespace planning
