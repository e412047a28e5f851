#include "obol/rukobol.h"

#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "obol/periodgrid.h"
#include "obol/periodtables.h"
#include "obol/realization.h"

#include "core/accountgroups.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/period.h"
#include "core/registry.h"
#include "core/tols.h"
#include "core/userlevel.h"

#include "platform/db/catalog.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace obol {

namespace {

// The window is laid out in twips, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

// The window's outer size beyond its client area (borders; caption), as the resize rules count it.
constexpr int kFrameWidth = 120, kFrameHeight = 360;
// Positions in twips.
constexpr int kGridTop = 1620, kListTop = 1975, kListWidth = 3000, kDataWidth = 2200;

bool isDateText(const QString &t) { return vb::readTypedDate(t).ok(); }

} // namespace

PeriodLayout periodLayout(int W, int H, int dataWidth)
{
    PeriodLayout l;
    if (W > 4000) {
        l.horizontal = true;
        l.listLeft = W - 3250;
        l.gridWidth = l.listLeft - 345;
        l.dataLeft = l.gridWidth - dataWidth + 120;
    }
    if (H > 2100) {
        l.vertical = true;
        l.listHeight = std::max(0, H - 2455);
        l.gridHeight = std::max(0, H - 2100);
    }
    return l;
}

// What the build driver reads beyond the common choices: the caption and the pause.
class RukObol::Choices : public StatementWindow::Choices {
public:
    explicit Choices(RukObol &w) : StatementWindow::Choices(w), ruk(w) {}
    void setCaption(const QString &c) override { ruk.setWindowTitle(c); }
    void sleep(int ms) override
    {
        if (ruk.sleep_)
            ruk.sleep_(ms);
        else
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    RukObol &ruk;
};

RukObol::RukObol(QWidget *parent)
    : StatementWindow(Mode::Period, QStringLiteral("RukObol"), QStringLiteral("OBOL"), 10035 - kFrameWidth,
                      6210 - kFrameHeight, parent)
{
    choices_ = std::make_unique<Choices>(*this);
    build();
}

RukObol *RukObol::instance() { return static_cast<RukObol *>(opened(Mode::Period)); }

void RukObol::buildControls()
{
    makePeriodFields({60, 400, 1320, 255}, {1400, 360, 1215, 315}, {2700, 400, 375, 255}, {3100, 360, 1215, 315});
    Check3 = grid::makeCaptioned<QCheckBox>(this, QStringLiteral("Check3"), QStringLiteral("Primerjava"));
    grid::place(Check3, 120, 800, 1400, 255, kRounding);
    // The comparison dates stand in a row without a frame.
    makeComparisonFields({}, {1560, 750, 2640, 345}, {0, 15, 1215, 315}, {1400, 15, 1215, 315});
    Frame2->setFlat(true);
    Frame2->setStyleSheet(QStringLiteral("QGroupBox#Frame2 { border: 0; margin: 0; padding: 0; }"));
    makePlanControls({4280, 800, 750, 255}, {5040, 760, 420, 330});
    Command1 = grid::makeCaptioned<QPushButton>(this, QStringLiteral("Command1"), QStringLiteral("Posodobi"));
    grid::place(Command1, 5580, 740, 1200, 375, kRounding);
    makeFixedColumnsBox({120, 1230, 1800, 255});
    makeSums({2000, 1230, 1050, 255}, {3000, 1230, 1350, 255}, {4500, 1230, 1300, 255}, {5750, 1230, 1350, 255});
    makeHiddenControls();

    Gridpod = grid::make<grid::FlexGrid>(this, QStringLiteral("Gridpod"));
    grid::place(Gridpod, 120, kGridTop, 6440, 4110, kRounding);
    DATA2 = grid::make<grid::DataControl>(this, QStringLiteral("DATA2"));
    grid::place(DATA2, 6440 - kDataWidth + 120, 360, kDataWidth, 330, kRounding);
    makeLevelFrame({6785, 300, kListWidth, 1300}, 1600, {1150, 470, 650, 315}, {120, 1020, 1800, 255});
    makeList(this, {6785, 1640, kListWidth, 300}, {6785, kListTop, kListWidth, 3755});
    bindListControls();

    attachDateFields();
    connectControls();
}

void RukObol::buildMenu()
{
    startMenu();
    addSectorEntry();
    mnurealizacija = addEntry("mnurealizacija", QStringLiteral("Izpis realizacije"));
    menuzapri = addEntry("menuzapri", QStringLiteral("&Zapri"));

    connectEntries({mnuDELITEV, relitevsektorja}, {menutiskaj, mnuMASizpis});
    connect(mnurealizacija, &QAction::triggered, this, [this] { guarded([this] { mnurealizacija_Click(); }); });
}

QString RukObol::delitevRun(const QAction *entry) const
{
    // The sector entry starts the sector run whatever the variant; the key-table run is the
    // variant "KVT"'s, the default run every other's.
    if (entry == relitevsektorja)
        return QStringLiteral("VGPsektorDELITEV");
    return core::settings().delitevVariant == QLatin1String("KVT") ? QStringLiteral("KVTDELITEV")
                                                                   : QStringLiteral("VGPDELITEV");
}

void RukObol::Form_Load()
{
    prviPrikaz = true;
    state_.obolOdprt = false;
    if (QScreen *sc = QGuiApplication::primaryScreen()) {
        const QRect r = sc->availableGeometry();
        move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
    }
    // From 1 January to the end of the previous month (in January the whole previous year).
    const vb::Date today = vb::Today();
    const vb::Date dd = vb::DateSerial(vb::Year(today), vb::Month(today), 0);
    proposePeriod(vb::DateSerial(vb::Year(dd), 1, 1), dd);
    openWholeList();
    // The builder's kinds lookup, and the grids' own over every kind.
    state_.rsVsp = openKindsLookup(Mode::Period);
    rsVspGrid = openKindsLookup(Mode::Cumulative);
    try {
        core::RestoreFormTextEntries(*this, false);
    } catch (const vb::Error &) {
        // The window opens with its own values.
    }
}

void RukObol::Form_DblClick()
{
    // Every saved entry back; an option or check box that changes runs its click.
    QAbstractButton *const buttons[] = {Option1, Option2, Option3, Chaktivni, Check2, Check3, ChKPLAN};
    std::vector<bool> before;
    for (QAbstractButton *b : buttons)
        before.push_back(b->isChecked());
    core::RestoreFormEntries(*this, true);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        QAbstractButton *b = buttons[i];
        if (b->isChecked() == before[i] || (qobject_cast<QRadioButton *>(b) && !b->isChecked()))
            continue;
        Q_EMIT b->clicked(b->isChecked());
    }
}

void RukObol::kreirajTAB()
{
    runBuild([this](BuildProgress &progress) { kreirajTABPeriod(state_, *choices_, progress); });
}

void RukObol::openStatement() { kreirajTAB(); }

void RukObol::reopen()
{
    // A statement refused (a date that is none, a table out of date the user may not build) is
    // not filled: the grid stays empty under the words that say why.
    kreirajTAB();
    if (state_.obolOdprt)
        polni_tab();
}

void RukObol::Command1_Click()
{
    refuseWhileWorking();
    acceptedPlaces();
    Busy busy(*this);
    core::HourglassOn();
    // A field holding no date: the build refuses it by its name and builds nothing.
    if (!applyPeriodFields()) {
        kreirajTAB();
        core::HourglassOff();
        return;
    }
    if (core::RefuseInvertedPeriod(state_.obdobjeOd, state_.obdobjeDo)) {
        core::HourglassOff();
        return;
    }
    const QString table = periodTableName(state_.obdobjeOd, state_.obdobjeDo);
    const bool mayBuild = core::mayBuildStatements();
    // A table not built is left to the build driver, which says so to a user who may not build it.
    if (core::MainTableExists(table) && mayBuild) {
        const vb::Variant created = db::Catalog(core::connections().cnZev).DateCreated(table);
        const QString text = QStringLiteral("Podatki za enako obdobje so že bili kreirani dne: ")
            + vb::Format(created, QStringLiteral("General Date")) + QStringLiteral("\r\n")
            + QStringLiteral("Želiš prekriti stare podatke?");
        // The old tables stay until the new one is built: the build drops them inside its
        // own transaction.
        if (ui::prompter().msgBox(text, ui::vbYesNo, QStringLiteral("Opozorilo")) == ui::vbYes)
            state_.replacePeriodTables = periodTablesToReplace(table, datumod->Text(), datumdo->Text());
    }
    kreirajTAB();
    if (state_.obolOdprt)
        polni_tab();
    core::HourglassOff();
}

FillEnd RukObol::fillStatement()
{
    PeriodStatementInput in;
    presetStatement(in);
    in.rsVsp = rsVspGrid;
    in.yieldStop = eventYield();
    return polniTabPeriod(*Gridpod, in);
}

void RukObol::statementFilled()
{
    state_.obolOdprt = false; // a fresh statement is needed for the next fill
}

FillEnd RukObol::fillComparison()
{
    PeriodComparisonInput in;
    in.rsVsp = rsVspGrid;
    // The plan is prorated over the dates shown, or the period opened when they hold none.
    in.od = isDateText(datumod->Text()) ? vb::readTypedDate(datumod->Text()).date : state_.obdobjeOd;
    in.dd = isDateText(datumdo->Text()) ? vb::readTypedDate(datumdo->Text()).date : state_.obdobjeDo;
    in.yieldStop = eventYield();
    presetComparison(in);
    return polniTabpPeriod(*Gridpod, in);
}

void RukObol::bindList(std::shared_ptr<db::Recordset> list)
{
    state_.Rsnalogi = std::move(list);
    DATA2->setRecordset(state_.Rsnalogi);
}

void RukObol::Kreiraj_naloge()
{
    // Without an opened statement there are no active cost centres.
    if (!state_.rsObol || state_.rsObol->State() != db::adStateOpen) {
        state_.Rsnalogi = emptyList();
        return;
    }
    try {
        state_.Rsnalogi = kreirajNaloge(*state_.rsObol, core::statementListCentres(), QString());
    } catch (const vb::Error &e) {
        // A condition that cannot be read lists nothing rather than every cost centre.
        state_.Rsnalogi = emptyList();
        ui::showErrorBox(e);
    }
}

void RukObol::levelRoutine(Level lvl, bool osvezi)
{
    if (filling_ || opening_) {
        // The list may not change under a running fill: the level is applied after it.
        QTimer::singleShot(0, this, [this, osvezi] { guarded([this, osvezi] { selectedLevel(osvezi); }); });
        return;
    }
    Busy busy(*this);
    if (Chaktivni->isChecked()) {
        // The active cost centres come from the statement: it is opened first.
        if (osvezi)
            kreirajTAB();
        Kreiraj_naloge();
        bindList(state_.Rsnalogi);
    } else {
        bindList(openLevelList(levelListQuery(lvl, core::statementListCondition(), QString(), acceptedPlaces())));
        if (lvl != Level::Analiticno)
            ui::yieldToUser();
        if (osvezi)
            kreirajTAB();
    }
    if (Chaktivni->isChecked() && lvl != Level::Analiticno)
        ui::yieldToUser();
    if (lvl != Level::Enomestno) {
        polni_tab();
    } else {
        if (state_.obolOdprt)
            polni_tab();
        core::HourglassOff();
    }
    Gridpod->setFocus();
}

void RukObol::mnurealizacija_Click()
{
    // The period of the statement shown, not the dates typed (or refused) since.
    const vb::Date od = state_.shown.opened ? state_.shown.from : state_.obdobjeOd;
    const vb::Date dd = state_.shown.opened ? state_.shown.to : state_.obdobjeDo;
    const QString table = periodTableName(od, dd);
    printRealization(QStringLiteral("POR_realizacija"), table, realizationParams(table, od, dd));
}

void RukObol::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!Gridpod || !tdbgrids2)
        return;
    using grid::toPixelsTruncated;
    using grid::toTwips;
    const PeriodLayout l = periodLayout(toTwips(width()) + kFrameWidth, toTwips(height()) + kFrameHeight, toTwips(DATA2->width()));
    if (l.horizontal) {
        for (QWidget *w : {static_cast<QWidget *>(tdbgrids2), static_cast<QWidget *>(Lopis), static_cast<QWidget *>(Frame1)})
            w->move(toPixelsTruncated(l.listLeft), w->y());
        Gridpod->resize(toPixelsTruncated(l.gridWidth), Gridpod->height());
        DATA2->QWidget::move(toPixelsTruncated(l.dataLeft), DATA2->y());
    }
    if (l.vertical) {
        tdbgrids2->resize(tdbgrids2->width(), toPixelsTruncated(l.listHeight));
        Gridpod->resize(Gridpod->width(), toPixelsTruncated(l.gridHeight));
    }
}

} // namespace obol
