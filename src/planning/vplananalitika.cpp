/*
 * Runs the analytic plan window: the plan list and header as the master, and under them a tab of
 * detail lines per kind, with planned and actual sums. A move in the header recordset loads that
 * project's lines into lines_, which supplies both the grids and the sum labels. Edits in a grid
 * come back through LineGrid's callbacks, which refresh the sum of that kind. Three flags steer
 * re-entry: projectFlag_ holds back loading during a project check, deleting_ tells the grids a
 * delete is running, and leaving_ silences the check while the focus returns to the list. Kinds
 * count from 1, the arrays from 0.
 */
#include "planning/vplananalitika.h"

#include "codelists/dropdowncombo.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "dialogs/targets.h"
#include "planning/analyticgrid.h"
#include "planning/plan.h"
#include "planning/planheader.h"
#include "planning/planwindow.h"
#include "planning/printdialog.h"
#include "platform/db/connection.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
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
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace planning {

namespace {

const QString kName = QStringLiteral("vplananalitika");
const QString kTitle = QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI");
const QString kAmountFormat = QStringLiteral("##,##0.00");
// The tabs' pages start under the tab bar; the designed positions count from the control's top.
constexpr int kTabBarTwips = 330;

using form::label;
using grid::make;
using grid::place;

// Column widths of the line grids (twips), by kind and column.
const std::vector<int> &widthsOf(int kind)
{
    // Each inner list needs a width for every column of its kind, because buildLineTab indexes it
    // by column number. The second kind has ten columns here, the others eight.
    static const std::vector<int> w[] = {
        {900, 420, 900, 1550, 450, 700, 900, 950},
        {850, 400, 750, 1000, 950, 400, 400, 800, 650, 900},
        {900, 420, 950, 1700, 450, 950, 850, 1000},
        {900, 420, 950, 1700, 450, 950, 850, 1000},
        {900, 420, 600, 3800, 450, 750, 800, 1050},
    };
    // Kind 1 reads entry 0. The argument must lie between 1 and 5, as nothing checks it here; the
    // reference stays valid because the table is static.
    return w[kind - 1];
}

} // namespace

vplananalitika::vplananalitika(QWidget *parent) : PlanListWindow(kName, kTitle, 13035, 7725, false, parent)
{
    buildLayout();
    guarded([this] { Form_Load(); });
}

vplananalitika::~vplananalitika()
{
    // Both pop-ups are shared instances that remember the control they serve. They are closed if
    // that control is the project box or a grid of this window, since it is about to be destroyed.
    auto &picker = dialogs::GridR::instance();
    if (picker.xcombo == projekt && picker.isVisible())
        picker.Unload();
    auto &lookup = dialogs::Gridt::instance();
    // closeEvent does the same, but a window can also be destroyed without ever being closed.
    for (auto *g : grids_)
        if (lookup.tgrid == g && lookup.isVisible())
            lookup.Unload();
    if (rs)
        rs->removeListener(this);
}

void vplananalitika::buildLayout()
{
    buildListBar(13035, 12000, true);
    buildListOptions(2895, 690, {120, 1080, 2160}, {900, 1080, 900}, 270);
    buildList(QRect(120, 1200, 4935, 6015), {700, 1200, 420, 1000, 1600, 1300}, QRect(1200, 7320, 1905, 330));
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &key, int) {
        if (key == 45)
            Novaknjizba();
    });

    // The plan header.
    label(this, QStringLiteral("Projekt:"), 4440, 540, 720, true)->setObjectName(QStringLiteral("Label1"));
    buildProjectBoxes(5160, 6840, 7320, 975, true);
    aktiven->setChecked(true);
    naziv = make<QLineEdit>(this, QStringLiteral("naziv"));
    naziv->setMaxLength(50);
    place(naziv, 5160, 840, 4935, 315);
    auto *planned = label(this, QStringLiteral("Planirani prihodki:"), 5160, 1350, 1320);
    QFont narrow = planned->font();
    narrow.setPointSizeF(7.5);
    planned->setFont(narrow);
    prihodki = make<QLineEdit>(this, QStringLiteral("prihodki"));
    prihodki->setReadOnly(true);
    prihodki->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(prihodki, 6480, 1320, 1575, 315);
    prihodki->installEventFilter(this);
    label(this, QStringLiteral("Stroški skupaj:"), 9000, 1350, 1200);
    stroskiskupaj = make<QLineEdit>(this, QStringLiteral("stroskiskupaj"));
    stroskiskupaj->setReadOnly(true);
    stroskiskupaj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(stroskiskupaj, 10200, 1320, 1575, 315);
    // The actual lines apart: added to the planned ones they would total two different things.
    label(this, QStringLiteral("Dejansko skupaj:"), 8760, 570, 1440);
    dejanskoskupaj = make<QLineEdit>(this, QStringLiteral("dejanskoskupaj"));
    dejanskoskupaj->setReadOnly(true);
    dejanskoskupaj->setFocusPolicy(Qt::NoFocus);
    dejanskoskupaj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(dejanskoskupaj, 10200, 540, 1575, 315);
    vrednostpogodbe = make<QLineEdit>(this, QStringLiteral("vrednostpogodbe"));
    vrednostpogodbe->setReadOnly(true);
    vrednostpogodbe->setFocusPolicy(Qt::NoFocus);
    vrednostpogodbe->hide();

    SSTab1 = make<QTabWidget>(this, QStringLiteral("SSTab1"));
    place(SSTab1, 5160, 1800, 7815, 5415);
    // Tabs are appended in the order of lineKinds(), while Novi picks a tab by kind - 1. The kinds
    // therefore have to be listed by ascending number, starting at 1.
    for (const LineKind &k : lineKinds())
        buildLineTab(k);

    opusti = make<QPushButton>(this, QStringLiteral("opusti"), QStringLiteral("&Opusti "));
    shrani = make<QPushButton>(this, QStringLiteral("shrani"), QStringLiteral("&Shrani "));
    izpisi = make<QPushButton>(this, QStringLiteral("izpisi"), QStringLiteral("&Izpiši"));
    place(opusti, 6480, 7320, 975, 372);
    place(shrani, 7800, 7320, 975, 372);
    place(izpisi, 9120, 7320, 975, 372);
    // These controls do not make the field being left check its value.
    for (QWidget *w : {static_cast<QWidget *>(izpisi), static_cast<QWidget *>(Command4), static_cast<QWidget *>(opusti),
                       static_cast<QWidget *>(zapri)})
        w->setProperty("CausesValidation", false);

    // From the project box the cursor goes on to the description.
    Command4->setFocusPolicy(Qt::ClickFocus);
    QWidget::setTabOrder(projekt, naziv);

    // Unlike the summary plan window, no flag for a refused project check is passed here.
    connectPlanControls();

    fields = new grid::BoundFields(this);
    holdPlanWhileChanged();

    preview_ = new grid::KeyPreview(this);
    preview_->KeyDown = [this](int &key, int) {
        if (key == 45) {
            // Insert in a line grid starts a line there (the grid's own reaction), not a plan.
            if (!focusInLineGrid())
                Novaknjizba();
        } else if ((key == 40 || key == 34) && projectBoxHasFocus()) {
            key = 0;
            projekt_DropDown();
        }
    };
    preview_->KeyPress = [this](int &ascii) {
        QWidget *f = QApplication::focusWidget();
        if (projectBoxHasFocus()) {
            // Esc gives up the typed code: the current plan's code comes back and the focus moves
            // to the list.
            if (ascii == 27) {
                ascii = 0;
                backToList();
            } else if (!enterAsTab(ascii) && ascii > 90) {
                // The capital is formed as a string because one letter can become two: "ß" turns
                // into "SS", which does not fit into a key code, so it is left as typed. "č"
                // becomes "Č" and is taken over.
                const QString up = QString(QChar(ascii)).toUpper();
                if (up.size() == 1)
                    ascii = up.at(0).unicode();
            }
            return;
        }
        if (f == prihodki)
            amountBoxKey(ascii);
    };
}

void vplananalitika::buildLineTab(const LineKind &k)
{
    // Copied into the handlers below by value, so each button keeps acting on the kind of its own
    // tab after this function has returned.
    const int n = k.number;
    auto *page = new QWidget(SSTab1);
    page->setObjectName(QStringLiteral("Tab%1").arg(n - 1));
    SSTab1->addTab(page, k.tab);

    auto *bar = make<grid::Toolbar>(page, k.toolbar);
    bar->setImageList(slike_.get());
    bar->setIconSize(QSize(14, 14));
    // The design position 420 counts from the top of the tab control, the page begins 330 lower,
    // so the bar sits at 90 on the page. The other tops on the page are converted in the same way.
    place(bar, 120, 420 - kTabBarTwips, 3900, 390);
    bar->addButton(QStringLiteral("Tiskanje"), QStringLiteral("Tiskanje"), 1);
    bar->addButton(QStringLiteral("Novi"), QStringLiteral("Novi"), 2);
    bar->addButton(QStringLiteral("Postavke"), QStringLiteral("Postavke"), 3);
    bar->addButton(QStringLiteral("Iskanje"), QStringLiteral("Iskanje"), 4);
    bar->addButton(QStringLiteral("Sortiranje"), QStringLiteral("Sortiranje"), 5);
    bar->addButton(QStringLiteral("Filtriranje"), QStringLiteral("Filtriranje"), 6);
    bar->addButton(QStringLiteral("Brisanje"), QStringLiteral("Brisanje"), 7);
    bar->addButton(QStringLiteral("posodobi"), QStringLiteral("Posodobi"), 13);
    bar->addButton(QStringLiteral("Citapise"), QStringLiteral("Čitanje-pisanje"), 9);
    bar->onDescription(QStringLiteral("Tiskanje"), [this, n] { Tiskanje(n); });
    bar->onDescription(QStringLiteral("Novi"), [this, n] { Novi(n); });
    bar->onDescription(QStringLiteral("Iskanje"), [this, n] { Najdi(n); });
    bar->onDescription(QStringLiteral("Sortiranje"), [this, n] { Sortiraj(n); });
    if (n <= 2)
        bar->onDescription(QStringLiteral("Filtriranje"), [this, n] { Filtrira(n); });
    bar->onDescription(QStringLiteral("Brisanje"), [this, n] { mnubrisi(n); });
    toolbars[size_t(n - 1)] = bar;

    auto *dc = make<grid::DataControl>(page, k.dataControl);
    place(dc, 4020, 450 - kTabBarTwips, 1440, 330);
    dataControls[size_t(n - 1)] = dc;

    auto *frame = make<QGroupBox>(page, QStringLiteral("Frame%1").arg(n + 1), k.sumFrame);
    place(frame, 5520, 720 - kTabBarTwips - 60, 1935, 552);
    auto *sum = make<QLabel>(frame, k.sumLabel);
    sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = sum->font();
    bold.setBold(true);
    sum->setFont(bold);
    place(sum, 90, 240, 1755, 255);
    vsota[size_t(n - 1)] = sum;

    // The same sum with the planned and the actual lines apart, as the printout shows them.
    const struct {
        const char *caption, *name;
        int left;
        // A reference, so the loop below files each label in the window's own planirano or
        // dejansko array, where showSums finds it, even though the table itself is const.
        std::array<QLabel *, kLineKinds> &labels;
    } parts[] = {{"Planirano (P):", "planirano", 120, planirano}, {"Dejansko (D):", "dejansko", 2820, dejansko}};
    for (const auto &part : parts) {
        label(page, QString::fromUtf8(part.caption), part.left, 945 - kTabBarTwips, 1170);
        auto *value = make<QLabel>(page, QString::fromLatin1(part.name) + QString::number(n));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFont(bold);
        place(value, part.left + 1170, 930 - kTabBarTwips, 1230, 255);
        part.labels[size_t(n - 1)] = value;
    }

    auto *g = make<grid::DataGrid>(page, k.grid);
    place(g, 120, 1320 - kTabBarTwips, 7335, 3855);
    const std::vector<int> &widths = widthsOf(n);
    // Caption, field, button and visibility come from the kind's description; only the width comes
    // from widthsOf, matched by position.
    for (int i = 0; i < k.columnCount(); ++i) {
        const LineColumn &lc = k.columns[size_t(i)];
        auto &col = g->Columns().Add(i);
        col.setCaption(QString::fromUtf8(lc.caption));
        const QString field = QString::fromLatin1(lc.field);
        col.setDataField(field);
        col.setWidth(widths[size_t(i)]);
        // Formatting goes by field name: dates are shortened, and price, quantity and value share
        // the amount format and right alignment, whatever the kind.
        if (field == QLatin1String("datum")) {
            col.setNumberFormat(QStringLiteral("dd/MM/yy"));
        } else if (field == QLatin1String("cena") || field == QLatin1String("kolicina") || field == QLatin1String("vrednost")) {
            col.setNumberFormat(kAmountFormat);
            col.setAlignment(grid::dbgRight);
        }
        col.setButton(lc.button);
        col.setVisible(lc.visible);
    }
    // Only a starting value: allowLines withdraws it whenever the list has no current plan.
    g->setAllowAddNew(true);
    g->setAllowUpdate(true);
    g->setDataSource(dc);
    grids_[size_t(n - 1)] = g;

    // The grid's behaviour is kept apart from the window and reaches it only through the pointer
    // and callbacks set here. The callbacks read the window's state when they are called, so they
    // see the current plan and not the one at build time.
    auto *behaviour = new LineGrid(lineKind(n), g, this);
    // Form_Load fills the lookups later; the address of the member is already valid now.
    behaviour->lookups = &lookups_;
    behaviour->deleting = [this] { return deleting_; };
    // Gives a new line its project. Null stands for no plan or an unreadable code, so the caller
    // gets a value to test and no error.
    behaviour->currentProject = [this] {
        if (!rs || !hasCurrentRow(*rs))
            return vb::Variant::null();
        try {
            return rs->Fields(QStringLiteral("projekt")).Value();
        } catch (const vb::Error &) {
            return vb::Variant::null();
        }
    };
    behaviour->refreshSum = [this, n] { PISIVSOTE(n); };
    // Lets the grid ask, before a line is changed, whether the kind's sum still holds when one
    // amount takes the place of another.
    behaviour->sumsHold = [this, n](vb::Currency before, vb::Currency after) { return lines_.sumsHold(n, before, after); };
    behaviour->newLine = [this, n] { Novi(n); };
    behaviour->gridOrigin = [this, n] { return lineGridOrigin(n); };
    behaviour->rightLimit = [this] { return grid::toTwips(frameGeometry().left() + frameGeometry().width()); };
    lineGrids_[size_t(n - 1)] = behaviour;
}

// Adds three offsets in twips: the window's frame, the tab control within the window, and the grid
// within the tab control. mapTo takes in the page between the last two, so its own offset needs no
// separate step.
QPoint vplananalitika::lineGridOrigin(int kind) const
{
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint tab = grid::toTwips(SSTab1->pos());
    const QPoint inTab = grid::toTwips(grids_[size_t(kind - 1)]->mapTo(SSTab1, QPoint(0, 0)));
    return form + tab + inTab;
}

bool vplananalitika::focusInLineGrid() const
{
    const QWidget *f = QApplication::focusWidget();
    if (!f)
        return false;
    // While a cell is edited the focus may be in a child of the grid, and isAncestorOf does not
    // count the grid itself, hence both tests.
    for (const auto *g : grids_)
        if (f == g || g->isAncestorOf(f))
            return true;
    return false;
}

void vplananalitika::Form_Load()
{
    const auto &c = core::connections();
    // The stock database on a connection of the window's own: closing the window closes only
    // that one. A firm without a stock database opens the window with empty article lists.
    const QString gaxText = core::settings().gaxConnStr.trimmed();
    if (!gaxText.isEmpty()) {
        try {
            // gax_ is set only after Open has succeeded, so it is either null or a connection that
            // was opened. Later code needs to test it for null only.
            auto cn = db::Connection::create();
            cn->Open(gaxText);
            gax_ = cn;
        } catch (const vb::Error &) {
            gax_.reset();
        }
    }
    rs = openPlanHeader(c.cnZevShape);
    sortField = QStringLiteral("projekt");
    projectFlag_ = false;
    // The order is set before the window starts listening, so it triggers no loading of lines.
    applyLoadOrder(*rs, sortField);
    rs->addListener(this);
    Adoc1->setRecordset(rs);
    // Loads the first plan directly, since its row was reached before the listener was added. With
    // an empty list the project box and the tabs stay blank.
    if (hasCurrentRow(*rs)) {
        projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
        NaloziPorabe();
    }
    osvezids();
    showRecordCounter();
    lookups_.open(c.cnTol, gax_, c.cnPart);
    // Both recordsets come from the shared lookups, so the project box and the line grids work on
    // the same nalogi data. They are unset until lookups_.open has run.
    rsNalogi_ = lookups_.rsNalogi;
    seekNalogi_ = lookups_.seekNalogi;
    // Overrides the permission given while the tabs were built, now that it is known whether a
    // plan exists.
    allowLines();
}

void vplananalitika::NaloziPorabe()
{
    if (!rs || !hasCurrentRow(*rs))
        return;
    const QString code = core::NzString(rs->Fields(QStringLiteral("projekt")).Value());
    // The lines are loaded first, then the sums and grids are supplied from the same lines_
    // object, so the totals and the rows on the tabs belong to the same project.
    lines_.load(core::connections().cnZevShape, code);
    showSums();
    // The data controls are given their recordsets after every load, which makes the grids follow
    // to the new project's lines.
    for (int n = 1; n <= kLineKinds; ++n)
        dataControls[size_t(n - 1)]->setRecordset(lines_.lines(n));
}

void vplananalitika::showSums()
{
    // All kinds are written even when only one has changed, because the two overall totals below
    // depend on every kind.
    for (int n = 1; n <= kLineKinds; ++n) {
        vsota[size_t(n - 1)]->setText(lines_.sumText(n));
        planirano[size_t(n - 1)]->setText(lines_.plannedText(n));
        dejansko[size_t(n - 1)]->setText(lines_.actualText(n));
    }
    stroskiskupaj->setText(lines_.totalText());
    dejanskoskupaj->setText(lines_.actualTotalText());
}

void vplananalitika::PISIVSOTE(int kind)
{
    // When the sum cannot be refreshed the error is shown, and the labels are then written from
    // what lines_ holds.
    try {
        lines_.refreshSum(kind);
    } catch (const vb::Error &e) {
        ui::showErrorBox(kTitle, e);
    }
    showSums();
}

void vplananalitika::allowLines()
{
    // No line can be begun while the list has no plan to give it its project.
    const bool row = rs && hasCurrentRow(*rs);
    for (auto *g : grids_)
        g->setAllowAddNew(row);
}

void vplananalitika::osvezids()
{
    // Also used as the callback after a cancelled edit, to bring the stored header values back
    // into the boxes. The lines are not bound here; they hang on their own data controls.
    fields->setRecordset(rs);
    fields->bindText(naziv, QStringLiteral("naziv"), {}, QStringLiteral("Naziv"));
    fields->bindCheck(aktiven, QStringLiteral("aktiven"));
    fields->bindText(prihodki, QStringLiteral("prihodki"), kAmountFormat, QStringLiteral("Planirani prihodki"));
    bindContractValue();
}

void vplananalitika::MoveComplete(int reason, const vb::Error *, int &, db::Recordset &)
{
    if (!rs)
        return;
    try {
        // During a project check projectFlag_ is set and the moves load nothing; the check loads
        // the lines once at its end.
        if (followsMove(reason)) {
            const vb::Variant code = rs->Fields(QStringLiteral("projekt")).Value();
            // A new row whose project is still null leaves the box and the tabs as they are.
            if (!code.isNull()) {
                projekt->setEditText(core::NzString(code));
                NaloziPorabe();
            }
        }
    } catch (const vb::Error &e) {
        // Loading lines goes to the database, so a failure is reported. The counter and the
        // permission to add lines are updated all the same.
        ui::showErrorBox(kTitle, e);
    }
    showRecordCounter();
    allowLines();
}

bool vplananalitika::kontrola() { return planning::kontrola(projectText(), *fields, projekt); }

void vplananalitika::Option1_Click(int index)
{
    const bool applied = applyOption(index, [&] {
        applyPlanListOption(*rs, index);
        // MoveFirst raises an error on an empty recordset, and an option can easily leave no plans
        // in the list.
        if (hasCurrentRow(*rs)) {
            rs->MoveFirst();
        }
    });
    if (!applied)
        return;
    rebindGrid();
    allowLines();
    Tabela->setFocus();
}

void vplananalitika::projekt_DropDown() { openProjectPicker(this, projekt, rsNalogi_, kTitle); }

void vplananalitika::backToList()
{
    // Moving the focus to the list makes the project box lose it, which would start the check
    // again. leaving_ makes projekt_Validate return at once and also stops this method from
    // entering itself.
    if (leaving_)
        return;
    leaving_ = true;
    try {
        if (rs && hasCurrentRow(*rs))
            projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
    } catch (const vb::Error &) {
    }
    Tabela->setFocus();
    leaving_ = false;
}

bool vplananalitika::projekt_Validate()
{
    if (leaving_)
        return true;
    const QString text = projectText();
    // After the check the current plan's code comes back and the focus goes to the list.
    auto thenToList = [this] { QTimer::singleShot(0, this, [this] { backToList(); }); };
    if (text.isEmpty()) {
        thenToList();
        return true;
    }
    // A project the user may not see is refused by name.
    if (!core::acceptCostCentre(text))
        return false;
    // The previous value is put back on both ways out, after the moves and in the catch block. The
    // refusal below returns before the flag is changed.
    const bool flag = projectFlag_;
    try {
        if (!core::SeekEqual(*seekNalogi_, core::SeekKey(text))) {
            ui::prompter().msgBox(QStringLiteral("Strm/nalog ne obstaja v šifrantu!"), ui::vbOKOnly, QStringLiteral("Napaka"));
            return false;
        }
        projectFlag_ = true; // the moves of the check load no lines by themselves
        const PlanLocation where = locatePlan(*rs, text);
        // Says whether the list has a plan whose lines must be loaded. It stays false only when
        // the code was not found, the new plan was declined and the list is empty.
        bool moved = where != PlanLocation::NotFound;
        if (where == PlanLocation::ShownAfterClearingTheFilter) {
            setOption(AllPlans);
            rebindGrid();
        }
        if (where == PlanLocation::NotFound) {
            const vb::Variant opis = seekNalogi_->Fields(QStringLiteral("opis")).Value();
            if (ui::prompter().msgBox(QStringLiteral("Nov plan?"), ui::vbYesNo, core::NzString(opis)) == ui::vbYes) {
                // Clearing order and filter first keeps the new plan from being hidden or placed
                // elsewhere. The option is applied only if the list is not already showing all
                // plans.
                rs->setSort(QString());
                if (!Option1[AllPlans]->isChecked()) {
                    setOption(AllPlans);
                    applyPlanListOption(*rs, AllPlans);
                }
                ui::settle();
                appendNewPlan(*rs, text, opis, seekNalogi_->Fields(QStringLiteral("pprihodki")).Value());
                rebindGrid();
                moved = true;
            } else if (rs->RecordCount() > 0) {
                // The new plan was declined, so the list and the project box settle on the last
                // plan there is.
                rs->MoveLast();
                projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
                moved = true;
            }
        }
        // The flag is restored before the load. Locating or adding a plan may take several moves,
        // yet its lines are fetched once, here.
        projectFlag_ = flag;
        if (moved)
            NaloziPorabe();
        bindContractValue();
    } catch (const vb::Error &e) {
        projectFlag_ = flag;
        // The refused move left the list where it was, so no lines are loaded and the delayed
        // return to the list is left out; only the project box is corrected.
        if (moveRefused(e)) {
            // The plan being changed stays, its project with it; the focus stays off the list.
            if (rs && hasCurrentRow(*rs))
                projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
            return true;
        }
        ui::showErrorBox(kTitle, e);
    }
    allowLines();
    thenToList();
    return true;
}

void vplananalitika::shrani_Click()
{
    savePlanHeader(*rs, [this] { return kontrola(); }, Tabela, kTitle);
}

void vplananalitika::cancelPending()
{
    cancelPendingRow(*rs, Tabela, [this] { osvezids(); });
}

void vplananalitika::opusti_Click()
{
    cancelPlanEdit(*fields, opusti, *rs, Tabela, [this] { osvezids(); });
}

void vplananalitika::zapri_Click()
{
    // Two kinds of unsaved work count: a row already being edited, and text in a box that has not
    // reached the row yet. Either one keeps the window open with a warning.
    if (rs && hasCurrentRow(*rs) && (grid::BoundFields::rowPending(*rs) || fields->anyChanged())) {
        warnPendingChange();
        return;
    }
    ui::settle();
    close();
}

void vplananalitika::closeEvent(QCloseEvent *e)
{
    // Takes back one busy cursor if one is still set; with none set, Qt does nothing.
    QApplication::restoreOverrideCursor();
    dropUnsavedEdit(*fields, rs);
    auto &lookup = dialogs::Gridt::instance();
    for (auto *g : grids_)
        if (lookup.tgrid == g && lookup.isVisible())
            lookup.Unload();
    // The connection was opened for this window alone, so closing it disturbs no one else. A
    // failure here is ignored because it must not keep the window from closing.
    if (gax_) {
        try {
            gax_->Close();
        } catch (const vb::Error &) {
        }
    }
    QWidget::closeEvent(e);
}

void vplananalitika::Brisiplan()
{
    if (!confirmPlanDelete(rs, *fields, Tabela, [this] { cancelPending(); }))
        return;
    // The destructor clears the flag however the block is left, also by an exception, so the grids
    // cannot stay in the deleting state.
    struct Deleting {
        bool &flag;
        explicit Deleting(bool &f) : flag(f) { flag = true; }
        ~Deleting() { flag = false; }
    };
    int visibleRow = -1;
    bool deleted = false;
    {
        // The inner block ends the deleting state as soon as the row is gone. The steps that
        // follow load another plan's lines, and the grids must treat those normally.
        Deleting d(deleting_);
        deleted = deletePlanRow(*rs, Tabela, [&] { visibleRow = Tabela->Row(); }, windowTitle());
    }
    if (!deleted) {
        Tabela->setFocus();
        return;
    }
    showListAfterDelete(
        *rs, Tabela, [this] { Novaknjizba(); },
        [&] {
            // Rows count from 0 and -1 means none was read. If the last of five visible plans, row
            // 4, is deleted, min(4, 3) selects row 3; deleting row 1 keeps row 1, where the next
            // plan has moved up.
            if (visibleRow >= 0)
                Tabela->setRow(std::min(visibleRow, int(rs->RecordCount()) - 1));
        },
        [this] {
            // The header and the tabs show the plan the list now stands on, not the deleted one.
            if (hasCurrentRow(*rs)) {
                projekt->setEditText(core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
                NaloziPorabe();
            }
        });
    allowLines();
    Tabela->setFocus();
}

void vplananalitika::TiskanjeSeznama() { printList(); }

// Starts a new line by bringing the grid to the end of its unfiltered, unsorted lines and then
// sending the keys a user would press.
void vplananalitika::Novi(int kind)
{
    grid::DataGrid *g = grid(kind);
    grid::DataControl *dc = dataControls[size_t(kind - 1)];
    auto lines = dc->Recordset();
    if (!lines)
        return;
    try {
        const vb::Variant filter = lines->Filter();
        // In ADO a filter can also be a numeric constant, so only a non-empty string counts as a
        // condition to be lifted.
        if (filter.isString() && !filter.toString().isEmpty()) {
            lines->setFilter(QString());
            dc->setRecordset(lines);
            g->ReBind();
            ui::settle();
            ui::settle();
            if (!lines->EOF())
                lines->MoveLast();
        }
        // An empty sort compares below a single space and a field name such as "datum" above it,
        // so this is true only when an order is set, for instance by Sortiraj.
        if (lines->Sort() > QStringLiteral(" ")) {
            lines->setSort(QString());
            lines->Requery();
            g->ReBind();
            g->setFocus();
            ui::settle();
            core::SendKeysSafe(QStringLiteral("{Insert}"), false);
            core::SendKeysSafe(QStringLiteral("{Insert}"), false);
        }
        // On an empty set EOF is true and the move is skipped, since MoveLast would raise an error
        // there.
        if (!lines->EOF())
            lines->MoveLast();
    } catch (const vb::Error &) {
    }
    // The tab comes to the front first, as a grid on a hidden page cannot take the focus. This
    // part runs even if lifting the filter or order failed.
    SSTab1->setCurrentIndex(kind - 1);
    g->setFocus();
    g->setLeftCol(0);
    // From the last line, Down leads on to the empty row for a new entry.
    core::SendKeysSafe(QStringLiteral("{DOWN}"), false);
}

// Deletes the current line, or one that is still being added, which needs no valid position.
// Without an open recordset or a line nothing is deleted, but the grid and the sums are refreshed
// as usual.
void vplananalitika::mnubrisi(int kind)
{
    grid::DataGrid *g = grid(kind);
    auto lines = dataControls[size_t(kind - 1)]->Recordset();
    // Disabled while the delete runs, so that no cell can be edited in the meantime; it must be
    // enabled again before the row is selected.
    g->setEnabled(false);
    struct Deleting {
        bool &flag;
        // deleting_ stays set until the function returns, so it still covers the selection of the
        // next row and the refresh of the sum.
        explicit Deleting(bool &f) : flag(f) { flag = true; }
        ~Deleting() { flag = false; }
    } d(deleting_);
    int visibleRow = -1;
    try {
        visibleRow = g->Row();
    } catch (const vb::Error &) {
    }
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and the line stays; a delete the database refuses is told.
    if (lines && lines->State() == db::adStateOpen && (lines->EditMode() == db::adEditAdd || (!lines->EOF() && !lines->BOF())))
        core::deleteOrTell([&] { lines->Delete(); }, windowTitle(), QStringLiteral("Postavke ni bilo mogoče izbrisati."));
    g->setEnabled(true);
    try {
        // Stays on the same visible line or, when the last one was deleted, moves to the new last
        // one. An emptied grid is left without a selection.
        if (visibleRow >= 0 && lines && lines->RecordCount() > 0)
            g->setRow(std::min(visibleRow, int(lines->RecordCount()) - 1));
    } catch (const vb::Error &) {
    }
    g->Refresh();
    // The line is gone from the table: its kind's sum and the plan's total follow.
    PISIVSOTE(kind);
}

void vplananalitika::Najdi(int kind)
{
    grid::DataGrid *g = grid(kind);
    // A negative column means that no cell is current, so there is no field to search in.
    if (g->Col() < 0)
        return;
    // The dialog is a shared instance and learns what to search from these two targets, so they
    // must be set before it is shown.
    dialogs::targets().findGrid = g;
    dialogs::targets().findRecordset = dataControls[size_t(kind - 1)]->Recordset();
    auto &d = dialogs::ADOFind::instance();
    d.IsciText->setCurrentText(QStringLiteral(" "));
    d.Show();
}

void vplananalitika::Sortiraj(int kind)
{
    grid::DataGrid *g = grid(kind);
    auto lines = dataControls[size_t(kind - 1)]->Recordset();
    if (g->Col() < 0 || !lines)
        return;
    try {
        // Sorts by the field of the column the cursor is in. An error from the recordset or the
        // grid is dropped without a message. Novi removes this order again before it adds a line.
        lines->setSort(g->Columns(g->Col()).DataField());
        g->ReBind();
    } catch (const vb::Error &) {
    }
}

void vplananalitika::Filtrira(int kind)
{
    grid::DataGrid *g = grid(kind);
    if (g->Col() < 0 || !dataControls[size_t(kind - 1)]->Recordset())
        return;
    auto &f = dialogs::ADORfilt::instance();
    for (int i = 0; i < g->columnCountOf(); ++i)
        f.ImePolja->addItem(g->Columns(i).DataField());
    vb::Variant v;
    // Reading the cell can fail, for example when there is no current line. The dialog then opens
    // without a suggestion, as it does for an empty cell.
    try {
        v = g->Columns(g->Col()).Value();
    } catch (const vb::Error &) {
    }
    if (!v.isNull() && !v.isEmpty()) {
        f.ImePolja->setCurrentText(g->Columns(g->Col()).DataField());
        f.Isci->setCurrentText(core::NzString(v));
    }
    // Where Najdi hands over a recordset, the filter dialog gets the data control together with
    // the grid.
    dialogs::targets().filterDataControl = dataControls[size_t(kind - 1)];
    dialogs::targets().filterGrid = g;
    f.Label1->setText(QStringLiteral("WHERE "));
    f.ast = 11;
    f.SortFilter->setText(QString());
    f.Show();
}

void vplananalitika::Tiskanje(int kind)
{
    auto lines = dataControls[size_t(kind - 1)]->Recordset();
    if (!lines)
        return;
    printPlanGrid(grid(kind), lines, kTitle);
}

void vplananalitika::izpisi_Click()
{
    if (!rs || !hasCurrentRow(*rs))
        return;
    PlanPrintDialog::open(PlanReport::Analytic, core::NzString(rs->Fields(QStringLiteral("projekt")).Value()));
}

bool vplananalitika::eventFilter(QObject *watched, QEvent *event)
{
    // Of the watched controls only the revenue box reacts; the event is passed on, so normal focus
    // handling still takes place.
    if (event->type() == QEvent::FocusIn && watched == prihodki)
        selectWhenFocused(prihodki);
    return QWidget::eventFilter(watched, event);
}

void registerAnalyticPlanWindow()
{
    // The registry keeps a factory, so no window or database connection is created until the
    // factory is called.
    shell::registerWindow(kName, [] { return new vplananalitika; });
}

} // namespace planning
