/*
 * Builds, opens and shows the cumulative statement on top of the life-cycle in StatementWindow:
 * kreirajTAB opens or builds it into state_, polni_tab then fills Gridpod through fillStatement or
 * fillComparison, and fills are guarded by state_.obolOdprt. The list of cost centres comes either
 * from the statement itself ("Samo aktivni") or from a level query, and levelRoutine orders list,
 * statement and fill accordingly. Controls and menu must exist before Form_Load, which sets up the
 * variant, the proposed period and the lookups. Handlers run under guarded(), and work that lets
 * events run holds Busy so that a close waits for it.
 */
#include "obol/zevobol.h"

#include "obol/buildrule.h"
#include "obol/direktne.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "obol/rukobol.h"
#include "obol/statementexport.h"

#include "core/export.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "shell/windowregistry.h"

#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/office/opener.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace obol {

namespace {

// The window is laid out in twips, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

// Uses the rule for typed dates, so a masked field that is empty or half filled counts as no date.
bool isDateText(const QString &t) { return vb::readTypedDate(t).ok(); }

using grid::makeCaptioned;

} // namespace

// What the build driver reads beyond the common choices: the active cost centres.
class ZevObol::Choices : public StatementWindow::Choices {
public:
    // The base keeps the window as a StatementWindow; zev keeps the same object by its own type,
    // because Chaktivni's list is made by members of ZevObol.
    explicit Choices(ZevObol &w) : StatementWindow::Choices(w), zev(w) {}
    bool samoAktivni() const override { return zev.Chaktivni->isChecked(); }
    // Makes the list from the statement in state_.rsObol and binds it. If that fails,
    // Kreiraj_naloge has already bound an empty list and throws, so the second line is not
    // reached.
    void kreirajNaloge() override
    {
        zev.Kreiraj_naloge();
        zev.DATA2->setRecordset(zev.state_.Rsnalogi);
    }

private:
    ZevObol &zev;
};

// build() is called here and not by the base constructor because buildControls, buildMenu and
// Form_Load are virtual: during the base constructor they would not yet reach this class. choices_
// is set first, so whatever build() starts already finds the choices of this window.
ZevObol::ZevObol(QWidget *parent)
    : StatementWindow(Mode::Cumulative, QStringLiteral("ZevObol"), QStringLiteral("OBOL - KUMULATIVNI"), 10035, 6210,
                      parent)
{
    choices_ = std::make_unique<Choices>(*this);
    build();
}

// The cast holds because this class passes Mode::Cumulative to the base; a second class using that
// mode would break it. When no such window is open, the null pointer stays null.
ZevObol *ZevObol::instance() { return static_cast<ZevObol *>(opened(Mode::Cumulative)); }

// Creates the controls first and wires them last, since the wiring needs the pointers set.
// Positions are twips counted from top; those of the grid, the level frame and the list are only
// starting values that resizeEvent replaces.
void ZevObol::buildControls()
{
    using grid::make;
    const int top = 300; // below the menu bar
    makePeriodFields({60, top + 60, 1250, 255}, {1320, top, 1215, 315}, {2600, top + 60, 375, 255},
                     {3000, top, 1215, 315});
    makeComparisonFields(QStringLiteral("Primerjava"), {4300, top - 240, 2655, 675}, {120, 270, 1215, 315},
                         {1380, 270, 1215, 315});
    Check3 = makeCaptioned<QCheckBox>(this, QStringLiteral("Check3"), QStringLiteral("Primerjava"));
    grid::place(Check3, 7020, top - 200, 1300, 255, kRounding);
    makePlanControls({7020, top + 80, 800, 255}, {7860, top + 40, 420, 330});
    makeFixedColumnsBox({120, top + 420, 1700, 255});
    ChkAVS = makeCaptioned<QCheckBox>(this, QStringLiteral("ChkAVS"), QStringLiteral("Samo aktivne VS"));
    // Ticked before the handlers are connected, and they listen to clicked, which Qt does not emit
    // for setChecked. Setting a box from code therefore never starts a fill by itself.
    ChkAVS->setChecked(true);
    grid::place(ChkAVS, 1900, top + 420, 1900, 255, kRounding);
    Command1 = makeCaptioned<QPushButton>(this, QStringLiteral("Command1"), QStringLiteral("Posodobi tabelo"));
    grid::place(Command1, 8400, top - 240, 1575, 375, kRounding);
    kreiraj = makeCaptioned<QPushButton>(this, QStringLiteral("kreiraj"), QStringLiteral("Kreiraj obol"));
    grid::place(kreiraj, 8400, top + 180, 1575, 375, kRounding);
    makeSums({4000, top + 420, 1150, 255}, {4950, top + 420, 1450, 255}, {6450, top + 420, 1500, 255},
             {7950, top + 420, 1500, 255});
    makeHiddenControls();

    Gridpod = make<grid::FlexGrid>(this, QStringLiteral("Gridpod"));
    grid::place(Gridpod, 120, top + 780, 7000, 4900, kRounding);
    makeLevelFrame({7200, top + 720, 2715, 4980}, 1300, {1200, 480, 600, 315}, {120, 1050, 2000, 255});
    // The activity of the cost centres, shown under the utility variant.
    Frame3 = makeCaptioned<QGroupBox>(Frame1, QStringLiteral("Frame3"), QStringLiteral("Dejavnost"));
    grid::place(Frame3, 1380, 200, 1300, 820, kRounding);
    Chkjavne = makeCaptioned<QCheckBox>(Frame3, QStringLiteral("Chkjavne"), QStringLiteral("Javne službe"));
    Chkjavne->setChecked(true);
    grid::place(Chkjavne, 60, 240, 1220, 240, kRounding);
    Chktrg = makeCaptioned<QCheckBox>(Frame3, QStringLiteral("Chktrg"), QStringLiteral("Tržne dejav."));
    Chktrg->setChecked(true);
    grid::place(Chktrg, 60, 500, 1220, 240, kRounding);
    // Lies inside Frame1 and stays hidden until Form_Load shows it under the variant KOMUNALA.
    Frame3->hide();
    makeList(Frame1, {120, 1320, 2500, 360}, {120, 1700, 2500, 2780});
    Lopis->setWordWrap(true);
    // Must exist before bindListControls, which ties it to the grid and description made by
    // makeList.
    DATA2 = make<grid::DataControl>(Frame1, QStringLiteral("DATA2"));
    grid::place(DATA2, 120, 4520, 2500, 330, kRounding);
    bindListControls();

    attachDateFields();
    connectControls();
    // acceptedPlaces comes first, so refused places end the handler before the button is disabled.
    // The restoring lines stand after guarded(), which takes the error of the handler, so the
    // button comes back after a failed build too, and only for a user with the right to build.
    connect(kreiraj, &QPushButton::clicked, this, [this] {
        guarded([this] {
            acceptedPlaces();
            kreiraj->setEnabled(false);
            core::HourglassOn();
            if (core::mayBuildStatements())
                kreirajTAB(true);
            if (state_.obolOdprt)
                polni_tab();
        });
        core::HourglassOff();
        kreiraj->setEnabled(core::mayBuildStatements());
    });
    connect(ChkAVS, &QCheckBox::clicked, this, [this] {
        guarded([this] {
            if (state_.obolOdprt)
                polni_tab();
        });
    });
    connect(Chkjavne, &QCheckBox::clicked, this, [this] { guarded([this] { activity(Chkjavne); }); });
    connect(Chktrg, &QCheckBox::clicked, this, [this] { guarded([this] { activity(Chktrg); }); });
}

// The entries appear in the order they are added, and connectEntries comes after them because it
// takes the pointers set here. The export is wired on its own, being neither an allocation run nor
// a printout.
void ZevObol::buildMenu()
{
    startMenu();
    mnukumdelitevpostr = addEntry("mnukumdelitevpostr", QStringLiteral("&Delitev režijskih stroškov (po stroških)"));
    mnukumdelitevs = addEntry("mnukumdelitevs", QStringLiteral("&Delitev režijskih stroškov (komunala)"));
    delitevVGPsfaktorji = addEntry("delitevVGPsfaktorji", QStringLiteral("Delitev s faktorji"));
    addSectorEntry();
    mnukumdelitevstr = addEntry("mnukumdelitevstr", QStringLiteral("Kumulativni popravek delitve (po stroških)"));
    mnukumdelitev = addEntry("mnukumdelitev", QStringLiteral("Kumulativni popravek delitve (po prihodkih)"));
    mnurealizacija = addEntry("mnurealizacija", QStringLiteral("Izpis realizacije"));
    mnuportisk = addEntry("mnuportisk", QStringLiteral("Izpis po&ročila"));
    mnuexcel = addEntry("mnuexcel", QStringLiteral("Prenos v Excel"));
    menuzapri = addEntry("menuzapri", QStringLiteral("&Zapri"));

    connectEntries({mnuDELITEV, mnukumdelitevpostr, mnukumdelitevs, delitevVGPsfaktorji, relitevsektorja,
                    mnukumdelitevstr, mnukumdelitev},
                   {menutiskaj, mnuMASizpis, mnurealizacija, mnuportisk});
    connect(mnuexcel, &QAction::triggered, this, [this] { guarded([this] { mnuexcel_Click(); }); });
}

// Turns a menu entry into the name of a run. Only the two general entries depend on the variant:
// mnuDELITEV gives KVTDELITEV under KVT, komunalaDELITEVsEKTORJA under KOMUNALA and VGPDELITEV
// under anything else. The comparison is case-sensitive, so a variant spelt otherwise falls to the
// last case.
QString ZevObol::delitevRun(const QAction *entry) const
{
    const QString &variant = core::settings().delitevVariant;
    if (entry == mnuDELITEV)
        return variant == QLatin1String("KVT")        ? QStringLiteral("KVTDELITEV")
               : variant == QLatin1String("KOMUNALA") ? QStringLiteral("komunalaDELITEVsEKTORJA")
                                                      : QStringLiteral("VGPDELITEV");
    // Under KVT there is no sector run, and the empty name says so.
    if (entry == relitevsektorja)
        return variant == QLatin1String("KVT")        ? QString()
               : variant == QLatin1String("KOMUNALA") ? QStringLiteral("komunalaDELITEVsEKTORJA")
                                                      : QStringLiteral("VGPsektorDELITEV");
    if (entry == mnukumdelitevpostr)
        return QStringLiteral("komunalaDELITEVsEKTORJASTR");
    if (entry == mnukumdelitevs)
        return QStringLiteral("komunalaDELITEV2012");
    if (entry == mnukumdelitevstr)
        return QStringLiteral("komunalakumpopravekSTR");
    if (entry == mnukumdelitev)
        return QStringLiteral("komunalakumpopravek");
    if (entry == delitevVGPsfaktorji)
        return QStringLiteral("delitevVGP");
    return {};
}

// These start a run by its fixed name, whatever the variant; the choice in delitevRun is not
// consulted.
void ZevObol::komunalaDELITEVsEKTORJA() { runAllocation(QStringLiteral("komunalaDELITEVsEKTORJA")); }
void ZevObol::komunalaDELITEVsEKTORJASTR() { runAllocation(QStringLiteral("komunalaDELITEVsEKTORJASTR")); }
void ZevObol::komunalakumpopravek() { runAllocation(QStringLiteral("komunalakumpopravek")); }
void ZevObol::komunalakumpopravekSTR() { runAllocation(QStringLiteral("komunalakumpopravekSTR")); }
void ZevObol::komunalaDELITEV2012() { runAllocation(QStringLiteral("komunalaDELITEV2012")); }
void ZevObol::komunalaDELITEV2() { runAllocation(QStringLiteral("komunalaDELITEV2")); }
void ZevObol::delitevVGPsfaktorji_Click() { runAllocation(QStringLiteral("delitevVGP")); }

void ZevObol::Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo,
                                   const QString &tabmesecod, const QString &tabmesecdo)
{
    // Declared before progress so that it is destroyed after it: a close asked for meanwhile is
    // done only when the progress is gone.
    Busy busy(*this);
    std::unique_ptr<BuildProgress> progress = newProgress();
    // The qualifier obol:: picks the free function; without it the member would call itself.
    obol::Kreiraj_obolDirektne(state_, *choices_, *progress, imetab, tdatumod, Mdatumdo, tabmesecod, tabmesecdo);
}

// Relies on cumulativeBuilt_, which Form_Load sets from the latest month found in
// OBOL_KUMULATIVNI.
void ZevObol::firstStatementShown()
{
    // A user who may not build the cumulative statement is told why the window is empty.
    if (!cumulativeBuilt_ && !core::mayBuildStatements())
        ui::prompter().msgBox(QStringLiteral("KUMULATIVNI OBOL ŠE NI KREIRAN!\n") + builtByWhom(), ui::vbInformation,
                              QStringLiteral("Opozorilo"));
}

// The order matters: the variant decides the menu, the latest built month decides the proposed
// period, and the second restoring of entries follows the proposal so that the dates can be
// checked after it.
void ZevObol::Form_Load()
{
    prviPrikaz = true;
    cumulativeBuilt_ = false;
    state_.obolOdprt = false;
    const auto &s = core::settings();
    kreiraj->setEnabled(core::mayBuildStatements());
    const bool komunala = s.delitevVariant == QLatin1String("KOMUNALA");
    if (!komunala) {
        for (QAction *a : {mnukumdelitev, mnukumdelitevstr, mnukumdelitevpostr, mnukumdelitevs})
            a->setVisible(false);
    } else {
        // Of the seven allocation entries only mnukumdelitevs remains under KOMUNALA.
        for (QAction *a : {relitevsektorja, mnukumdelitev, mnukumdelitevstr, mnukumdelitevpostr, mnuDELITEV,
                           delitevVGPsfaktorji})
            a->setVisible(false);
        mnukumdelitevs->setVisible(true);
    }
    dejavnostFilter_.clear();
    // Each step stands alone: a vb::Error in one, such as a table that cannot be opened, leaves
    // the later ones to run. Other exceptions still pass through.
    auto step = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const vb::Error &) {
        }
    };
    step([this] { core::RestoreFormTextEntries(*this, false); });
    if (komunala)
        Frame3->show();

    vb::Date today = vb::Today();
    int year = vb::Year(today), month = vb::Month(today);
    // Replaces today's month by the latest one in the table. MESEC is read as year and month, so
    // "202403" gives 2024 and 3. If the query fails or the text has fewer than six characters, the
    // current month stays.
    step([&] {
        db::Recordset rs;
        rs.setCursorLocation(db::adUseClient);
        rs.Open(QStringLiteral("SELECT MAX(MESEC) as mesec FROM OBOL_KUMULATIVNI"), core::connections().cnZev,
                db::adOpenStatic, db::adLockOptimistic);
        // MAX without grouping returns a row even from an empty table, so the text of the field,
        // not EOF, tells whether a month was built.
        if (!rs.EOF()) {
            const QString m = core::NzString(rs.Fields(QStringLiteral("mesec")));
            cumulativeBuilt_ = !m.isEmpty();
            if (m.size() >= 6) {
                year = int(vb::Val(m.left(4)));
                month = int(vb::Val(m.right(2)));
            }
        }
        rs.Close();
    });
    // Centres the window on the available area; the 100 twips added to its height place it
    // slightly above the middle.
    step([this] {
        if (QScreen *sc = QGuiApplication::primaryScreen()) {
            const QRect r = sc->availableGeometry();
            move(r.left() + r.width() / 2 - width() / 2,
                 r.top() + r.height() / 2 - (height() + grid::toPixelsTruncated(100)) / 2);
        }
    });
    // Day 0 of the following month is the last day of this one: 2024 and 3 give 1 March to 31
    // March. For December, month 13 runs over into January of the next year, and its day 0 is 31
    // December.
    proposePeriod(vb::DateSerial(year, month, 1), vb::DateSerial(year, month + 1, 0));
    step([this] { openWholeList(); });
    step([this] { state_.rsVsp = openKindsLookup(Mode::Cumulative); });
    step([this, &s] {
        auto rs = std::make_shared<db::Recordset>();
        // A null tip is turned into an empty text first, because comparing null with 'V' would
        // drop the row.
        rs->Open(QStringLiteral("SELECT * FROM ") + s.obolVspTable
                     + QStringLiteral(" where iif(isnull(tip),'',tip)<>'V' ORDER BY PO desc ,VSP "),
                 core::connections().cnGK, db::adOpenKeyset, db::adLockReadOnly);
        state_.rsSeznamVS = rs;
    });
    step([this] { core::RestoreFormTextEntries(*this, true); });
    // A field left without a readable date gets back the text proposePeriod applied last, so the
    // period fields start with valid dates.
    if (!isDateText(datumod->Text()))
        datumod->setMaskedText(zadnjiOd);
    if (!isDateText(datumdo->Text()))
        datumdo->setMaskedText(zadnjiDo);
}

void ZevObol::Form_DblClick() { core::RestoreFormTextEntries(*this, true); }

// Posodobi is true from the button "Kreiraj obol" and false where the statement is only opened.
// Callers must look at state_.obolOdprt afterwards before they fill the grid.
void ZevObol::kreirajTAB(bool Posodobi)
{
    runBuild([&](BuildProgress &progress) { kreirajTABKumulativni(state_, *choices_, progress, Posodobi); });
    // An empty statement of months not built is not a statement of nothing: every path that opens
    // it (a run's refresh or a run answered "Ne", a level, "Prikaži") says which months they are.
    // The window's first statement, which it proposes itself, opens without a word.
    if (state_.obolOdprt && !firstShowing_)
        tellUnbuiltCumulativeMonths(state_.obdobjeOd, state_.obdobjeDo);
}

void ZevObol::openStatement() { kreirajTAB(false); }

void ZevObol::reopen()
{
    kreirajTAB(false);
    if (state_.obolOdprt)
        polni_tab();
}

// Both refusals throw before the hourglass is shown, so nothing has to be put back after them.
void ZevObol::Command1_Click()
{
    refuseWhileWorking();
    acceptedPlaces();
    Busy busy(*this);
    core::HourglassOn();
    kreirajTAB(false);
    if (state_.obolOdprt)
        polni_tab();
    core::HourglassOff();
}

// Gathers the input and leaves the filling to polniTab. yieldStop lets events run before it reads
// the stop flag, so a stop asked for during those events takes effect at that very call.
FillEnd ZevObol::fillStatement()
{
    StatementInput in;
    presetStatement(in);
    in.rsVsp = state_.rsVsp;
    in.samoAktivneVS = ChkAVS->isChecked();
    in.komunala = core::settings().delitevVariant == QLatin1String("KOMUNALA");
    in.yieldStop = [] {
        ui::yieldToUser();
        return core::runState().stopRequested;
    };
    return polniTab(*Gridpod, in);
}

FillEnd ZevObol::fillComparison()
{
    ComparisonInput in;
    in.rsVsp = state_.rsVsp;
    in.rsSeznamVS = state_.rsSeznamVS;
    in.samoAktivneVS = ChkAVS->isChecked();
    in.komunala = core::settings().delitevVariant == QLatin1String("KOMUNALA");
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.yieldStop = [] {
        ui::yieldToUser();
        return core::runState().stopRequested;
    };
    // Must come after rsSeznamVS is set: with the plan box ticked it collects the kinds of the
    // plan from that recordset. Called earlier it would find none, and the plan would be opened
    // without kinds.
    presetComparison(in);
    return polniTabp(*Gridpod, in);
}

// Needs state_.rsObol to be set, as it is dereferenced without a check. Both activity boxes ticked
// pass an empty activity, meaning no restriction; with Chkjavne off only "2" is listed, with
// Chktrg off only "1".
void ZevObol::Kreiraj_naloge()
{
    QString dejavnost;
    if (!Chkjavne->isChecked())
        dejavnost = QStringLiteral("2");
    else if (!Chktrg->isChecked())
        dejavnost = QStringLiteral("1");
    try {
        state_.Rsnalogi = kreirajNaloge(*state_.rsObol, core::statementListCentres(), dejavnost);
    } catch (const vb::Error &) {
        // A condition that cannot be read lists nothing rather than every cost centre.
        state_.Rsnalogi = emptyList();
        // Bound here because the throw skips the binding the callers do after this method.
        DATA2->setRecordset(state_.Rsnalogi);
        throw;
    }
}

// With "Samo aktivni" the list is derived from the statement, so the statement is opened first;
// otherwise the list comes from a query and is bound before the statement. Both ways end in one
// fill. osvezi false keeps the statement as it is and renews only the list and the grid.
void ZevObol::levelRoutine(Level lvl, bool osvezi)
{
    if (filling_ || opening_) {
        // The list may not change under a running fill or build: the level is applied after it.
        refillPending_ = false;
        // Tries again at the next pass of the event loop, and again while the work lasts. lvl is
        // not handed on, so the level selected by then counts, not the one of this call. The
        // pending refill was dropped above because this routine fills the grid itself. With the
        // window as context, the timer dies with it.
        QTimer::singleShot(0, this, [this, osvezi] { guarded([this, osvezi] { selectedLevel(osvezi); }); });
        return;
    }
    Busy busy(*this);
    if (Chaktivni->isChecked()) {
        if (lvl == Level::Analiticno) {
            if (osvezi) {
                kreirajTAB(false);
            } else if (state_.rsObol) {
                Kreiraj_naloge();
                DATA2->setRecordset(state_.Rsnalogi);
            }
        } else {
            if (osvezi)
                kreirajTAB(false);
            if (state_.rsObol && state_.obolOdprt) {
                Kreiraj_naloge();
                DATA2->setRecordset(state_.Rsnalogi);
            }
            ui::yieldToUser();
        }
    } else {
        // acceptedPlaces is evaluated before the assignment: if the places are refused, it throws
        // and the old list stays bound.
        state_.Rsnalogi = openLevelList(levelListQuery(lvl, core::statementListCondition(), dejavnostFilter_,
                                                        acceptedPlaces()));
        DATA2->setRecordset(state_.Rsnalogi);
        if (lvl != Level::Analiticno)
            ui::yieldToUser();
        if (osvezi)
            kreirajTAB(false);
    }
    if (state_.obolOdprt)
        polni_tab();
    if (lvl == Level::Enomestno)
        core::HourglassOff();
    Gridpod->setFocus();
}

// Keeps at least one activity ticked. With Chkjavne already off, clearing Chktrg ticks Chkjavne
// and handles it, which clears the filter; the outer call then sets the filter to '1'. The inner
// call finds Chktrg's partner ticked, so the recursion goes one level deep.
void ZevObol::activity(QCheckBox *box)
{
    QCheckBox *other = box == Chkjavne ? Chktrg : Chkjavne;
    if (!box->isChecked() && !other->isChecked()) {
        other->setChecked(true);
        activity(other);
    }
    // The filter tests the third character of nalog and is used by the level query; Kreiraj_naloge
    // reads the boxes themselves instead.
    if (box == Chkjavne)
        dejavnostFilter_ = Chkjavne->isChecked() ? QString() : QStringLiteral("mid(nalog,3,1)='2'");
    else
        dejavnostFilter_ = Chktrg->isChecked() ? QString() : QStringLiteral("mid(nalog,3,1)='1' ");
    selectedLevel(false);
}

// Writes the grid to a new workbook and opens it. Missing statement, missing folder and failed
// writing each end it early, and lastExport_ changes only after a successful close.
void ZevObol::mnuexcel_Click()
{
    requireShownStatement();
    // The sheet is named for the statement the grid holds, not for dates typed (or refused) since.
    if (!state_.obolOdprt || !state_.shown.opened) {
        ui::prompter().msgBox(QStringLiteral("Obol ni prikazan, zato ga ni mogoče prenesti v Excel."),
                              ui::vbExclamation, QStringLiteral("Opozorilo"));
        return;
    }
    const QString name = QStringLiteral("OBOL ") + state_.shown.od + QLatin1Char(' ') + state_.shown.dd;
    const QString folder = core::usableExportFolder();
    if (folder.isEmpty())
        return;
    // Only the file name has its dots replaced: dates shown as 1.3.2024 and 31.3.2024 give "OBOL
    // 1-3-2024 31-3-2024.xlsx", while the name handed to the writer keeps them. replace works in
    // place, hence the copy of name.
    QString path = folder + QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('-'))
        + QStringLiteral(".xlsx");
    // An existing file is not overwritten: the next export gets " (2)", then " (3)", until a name
    // is free.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = folder + QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('-'))
            + QStringLiteral(" (%1).xlsx").arg(i);
    office::XlsxWriter sheet(path, name);
    // figures_ supplies the amounts of cells the last fill left blank, so the export must use the
    // figures of that same fill.
    prenosxls(*Gridpod, sheet, figures_.get());
    QString error;
    if (!sheet.close(&error)) {
        ui::prompter().msgBox(QStringLiteral("Prenos v Excel ni uspel: ") + error, ui::vbExclamation,
                              QStringLiteral("Opozorilo"));
        return;
    }
    lastExport_ = path;
    core::openExportedFile(path);
}

void ZevObol::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt may send a resize before the controls are made.
    if (!Gridpod || !Frame1)
        return;
    const int frameW = Frame1->width();
    // The frame keeps its width and the grid takes the rest; 360 twips are the left margin, the
    // gap and the right margin of 120 each.
    const int gridW = width() - frameW - grid::toPixelsTruncated(360);
    const int gridH = height() - Gridpod->y() - grid::toPixelsTruncated(120);
    // In a window too small for this the last layout stays, so no control gets a negative size.
    if (gridW > 50 && gridH > 50) {
        Gridpod->resize(gridW, gridH);
        Frame1->move(Gridpod->x() + gridW + grid::toPixelsTruncated(120), Frame1->y());
        Frame1->resize(frameW, height() - Frame1->y() - grid::toPixelsTruncated(120));
        // The list and DATA2 lie inside Frame1 and are placed by its new height, so the frame must
        // be resized first. The list ends 500 twips above the bottom and DATA2 begins at 420,
        // leaving 80 between them.
        tdbgrids2->resize(tdbgrids2->width(), Frame1->height() - tdbgrids2->y() - grid::toPixelsTruncated(500));
        DATA2->QWidget::move(DATA2->x(), Frame1->height() - grid::toPixelsTruncated(420));
    }
}

// Registers a factory under each name; a window is constructed only when its factory is called, a
// new one each time.
void registerWindows()
{
    shell::registerWindow(QStringLiteral("ZevObol"), [] { return new ZevObol; });
    shell::registerWindow(QStringLiteral("RukObol"), [] { return new RukObol; });
}

} // namespace obol
