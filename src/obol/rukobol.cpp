#include "obol/rukobol.h"

#include "obol/comparisongrid.h"
#include "obol/allocationhooks.h"
#include "obol/printhooks.h"
#include "obol/datefield.h"
#include "obol/drilldown.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "obol/levels.h"
#include "obol/periodgrid.h"
#include "obol/periodtables.h"
#include "obol/shellprogress.h"
#include "obol/statementexport.h"
#include "obol/statementgrid.h"

#include "core/accountgroups.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/period.h"
#include "core/registry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"

#include "platform/db/catalog.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace obol {

namespace {

QPointer<RukObol> g_instance;

constexpr int kTwipsPerPixel = 15;
// The window's outer size beyond its client area (borders; caption), as the resize rules count it.
constexpr int kFrameWidth = 120, kFrameHeight = 360;
// Positions in twips.
constexpr int kGridTop = 1620, kListTop = 1975, kListWidth = 3000, kDataWidth = 2200;

int px(int twips) { return twips / kTwipsPerPixel; }
int twips(int pixels) { return pixels * kTwipsPerPixel; }
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

template <typename W>
W *make(QWidget *parent, const char *name, const QString &text = {})
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        w->setText(text);
    else if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(text);
    return w;
}

bool isDateText(const QString &t) { return vb::IsDate(vb::Variant(t)); }
QString ddmmyyyy(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

const QString kBusy = QStringLiteral("Tabela se še polni; počakajte, da se konča.");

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

// The window's controls as the build driver reads them.
class RukObol::Choices : public ObolChoices {
public:
    explicit Choices(RukObol &w) : w(w) {}
    QString datumod() const override { return w.datumod->Text(); }
    QString datumdo() const override { return w.datumdo->Text(); }
    void setDatumod(const QString &t) override { w.datumod->setMaskedText(t); }
    void setDatumdo(const QString &t) override { w.datumdo->setMaskedText(t); }
    QString datumodP() const override { return w.datumodP->Text(); }
    QString datumdop() const override { return w.datumdop->Text(); }
    bool primerjava() const override { return w.Check3->isChecked(); }
    Level level() const override { return w.level(); }
    QString nzbir() const override { return w.nzbir->currentText(); }
    void setCaption(const QString &c) override { w.setWindowTitle(c); }
    void yield() override { QCoreApplication::processEvents(); }
    void sleep(int ms) override
    {
        if (w.sleep_)
            w.sleep_(ms);
        else
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    RukObol &w;
};

class RukObol::Busy {
public:
    explicit Busy(RukObol &w) : w(w) { ++w.busy_; }
    ~Busy()
    {
        if (--w.busy_ == 0 && w.closePending_) {
            w.closePending_ = false;
            QTimer::singleShot(0, &w, [p = &w] { p->close(); });
        }
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    RukObol &w;
};

RukObol::RukObol(QWidget *parent) : QWidget(parent), choices_(std::make_unique<Choices>(*this))
{
    setObjectName(QStringLiteral("RukObol"));
    setWindowTitle(QStringLiteral("OBOL"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(px(10035 - kFrameWidth), px(6210 - kFrameHeight));
    g_instance = this;
    buildControls();
    buildMenu();
    Form_Load();
}

RukObol::~RukObol()
{
    if (g_instance == this)
        g_instance = nullptr;
}

RukObol *RukObol::instance() { return g_instance; }

void RukObol::buildControls()
{
    QFont bold = font();
    bold.setBold(true);
    Label1 = make<QLabel>(this, "Label1", QStringLiteral("Obdobje od:"));
    Label1->setFont(bold);
    place(Label1, 60, 400, 1320, 255);
    datumod = make<grid::MaskedDateBox>(this, "datumod");
    place(datumod, 1400, 360, 1215, 315);
    Label2 = make<QLabel>(this, "Label2", QStringLiteral("do:"));
    Label2->setFont(bold);
    place(Label2, 2700, 400, 375, 255);
    datumdo = make<grid::MaskedDateBox>(this, "datumdo");
    place(datumdo, 3100, 360, 1215, 315);
    attachStatementDateField(*datumod, true);
    attachStatementDateField(*datumdo, true, [this] { guarded([this] { datumdo_LostFocus(); }); });

    Check3 = make<QCheckBox>(this, "Check3", QStringLiteral("Primerjava"));
    place(Check3, 120, 800, 1400, 255);
    Frame2 = make<QGroupBox>(this, "Frame2");
    Frame2->setFlat(true);
    Frame2->setStyleSheet(QStringLiteral("QGroupBox#Frame2 { border: 0; margin: 0; padding: 0; }"));
    place(Frame2, 1560, 750, 2640, 345);
    datumodP = make<grid::MaskedDateBox>(Frame2, "datumodP");
    place(datumodP, 0, 15, 1215, 315);
    datumdop = make<grid::MaskedDateBox>(Frame2, "datumdop");
    place(datumdop, 1400, 15, 1215, 315);
    attachStatementDateField(*datumodP, false);
    attachStatementDateField(*datumdop, false);
    ChKPLAN = make<QCheckBox>(this, "ChKPLAN", QStringLiteral("Plan"));
    place(ChKPLAN, 4280, 800, 750, 255);
    Poste = make<QPushButton>(this, "Poste");
    Poste->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Poste->setToolTip(QStringLiteral("Plan"));
    place(Poste, 5040, 760, 420, 330);
    Command1 = make<QPushButton>(this, "Command1", QStringLiteral("Posodobi"));
    place(Command1, 5580, 740, 1200, 375);

    Check2 = make<QCheckBox>(this, "Check2", QStringLiteral("Stalen opis VS"));
    Check2->setChecked(true);
    place(Check2, 120, 1230, 1800, 255);
    Label3 = make<QLabel>(this, "Label3", QStringLiteral("Vsota (VS):"));
    place(Label3, 2000, 1230, 1050, 255);
    Vrow = make<QLabel>(this, "Vrow");
    Vrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Vrow, 3000, 1230, 1350, 255);
    Label4 = make<QLabel>(this, "Label4", QStringLiteral("Vsota (STRM):"));
    place(Label4, 4500, 1230, 1300, 255);
    Vcol = make<QLabel>(this, "Vcol");
    Vcol->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Vcol, 5750, 1230, 1350, 255);
    Check1 = make<QCheckBox>(this, "Check1", QStringLiteral("Upoštevanje zbirnih podatkov"));
    Check1->hide();
    Davek = make<QLineEdit>(this, "Davek");
    Davek->hide();
    Picture1 = make<QLabel>(this, "Picture1");
    Picture1->hide();

    Gridpod = make<grid::FlexGrid>(this, "Gridpod");
    place(Gridpod, 120, kGridTop, 6440, 4110);
    DATA2 = make<grid::DataControl>(this, "DATA2");
    place(DATA2, 6440 - kDataWidth + 120, 360, kDataWidth, 330);

    Frame1 = make<QGroupBox>(this, "Frame1", QStringLiteral("Stroškovni  nosilci"));
    place(Frame1, 6785, 300, kListWidth, 1300);
    Option1 = make<QRadioButton>(Frame1, "Option1", QStringLiteral("Analitično"));
    place(Option1, 120, 240, 1600, 255);
    Option2 = make<QRadioButton>(Frame1, "Option2", QStringLiteral("Zbirno"));
    place(Option2, 120, 510, 1000, 255);
    nzbir = make<QComboBox>(Frame1, "nzbir");
    nzbir->setEditable(true);
    for (int i = 2; i <= 8; ++i)
        nzbir->addItem(QString::number(i));
    nzbir->setEditText(QStringLiteral("4"));
    place(nzbir, 1150, 470, 650, 315);
    Option3 = make<QRadioButton>(Frame1, "Option3", QStringLiteral("Enomestno"));
    place(Option3, 120, 780, 1600, 255);
    Chaktivni = make<QCheckBox>(Frame1, "Chaktivni", QStringLiteral("Samo aktivni"));
    Chaktivni->setChecked(true);
    place(Chaktivni, 120, 1020, 1800, 255);
    Lopis = make<QLabel>(this, "Lopis");
    place(Lopis, 6785, 1640, kListWidth, 300);
    tdbgrids2 = make<grid::DataGrid>(this, "tdbgrids2");
    place(tdbgrids2, 6785, kListTop, kListWidth, 3755);
    tdbgrids2->setDataSource(DATA2);
    DATA2->bindLabel(Lopis, QStringLiteral("Opis"));

    connect(Command1, &QPushButton::clicked, this, [this] { guarded([this] { Command1_Click(); }); });
    connect(Option1, &QRadioButton::clicked, this, [this] { guarded([this] { Option1_Click(); }); });
    connect(Option2, &QRadioButton::clicked, this, [this] { guarded([this] { Option2_Click(); }); });
    connect(Option3, &QRadioButton::clicked, this, [this] { guarded([this] { Option3_Click(); }); });
    connect(Chaktivni, &QCheckBox::clicked, this, [this] { guarded([this] { selectedLevel(false); }); });
    connect(Check1, &QCheckBox::clicked, this, [this] { gridpod_SelChange(); });
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { guarded([this] { Check3_Click(); }); });
    connect(ChKPLAN, &QCheckBox::clicked, this, [this] { guarded([this] { ChKPLAN_Click(); }); });
    connect(tdbgrids2, &grid::DataGrid::RowColChange, this, [this] { guarded([this] { tdbgrids2_RowColChange(); }); });
    connect(Gridpod, &grid::FlexGrid::SelChange, this, [this] { gridpod_SelChange(); });
    connect(Gridpod, &grid::FlexGrid::DblClick, this, [this] { guarded([this] { Gridpod_DblClick(); }); });
}

void RukObol::buildMenu()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuobol = menuBar->addMenu(QStringLiteral("Obol"));
    menuobol->setObjectName(QStringLiteral("menuobol"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *a = menuobol->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    menuposodobi = add("menuposodobi", QStringLiteral("&Posodobi"));
    menutiskaj = add("menutiskaj", QStringLiteral("&Tiskaj"));
    mnuMASizpis = add("mnuMASizpis", QStringLiteral("&Masovni izpis"));
    mnusibobol = add("mnusibobol", QStringLiteral("Direktne &knjižbe"));
    mnuDELITEV = add("mnuDELITEV", QStringLiteral("&Delitev režijskih stroškov"));
    relitevsektorja = add("relitevsektorja", QStringLiteral("Delitev stroškov sektorja"));
    relitevsektorja->setVisible(false);
    relitevsektorja->setEnabled(false);
    mnurealizacija = add("mnurealizacija", QStringLiteral("Izpis realizacije"));
    menuzapri = add("menuzapri", QStringLiteral("&Zapri"));

    connect(menuposodobi, &QAction::triggered, this, [this] { guarded([this] { Command1_Click(); }); });
    connect(mnurealizacija, &QAction::triggered, this, [this] { guarded([this] { mnurealizacija_Click(); }); });
    connect(menuzapri, &QAction::triggered, this, [this] { close(); });
    // The allocation runs belong to a subsystem of their own, reached through its hooks: an
    // entry whose run is not there stays disabled. The sector entry stays hidden and disabled.
    mnuDELITEV->setEnabled(allocationAvailable(delitevRun()));
    connect(mnuDELITEV, &QAction::triggered, this, [this] { mnuDELITEV_Click(); });
    connect(relitevsektorja, &QAction::triggered, this, [this] { relitevsektorja_Click(); });
    // The print dialogs: through the hook their subsystem sets at start-up.
    for (QAction *a : {menutiskaj, mnuMASizpis}) {
        a->setEnabled(bool(printEntryHook()));
        connect(a, &QAction::triggered, this, [this, a] {
            if (const auto &hook = printEntryHook())
                guarded([&] { hook(this, a->objectName()); });
        });
    }
    // The editors of the direct postings and of the plan, shown modeless.
    auto &reg = shell::WindowRegistry::instance();
    mnusibobol->setEnabled(reg.has(QStringLiteral("sifobol")));
    Poste->setEnabled(reg.has(QStringLiteral("sifPLAN")));
    connect(mnusibobol, &QAction::triggered, this,
            [] { shell::WindowRegistry::instance().show(QStringLiteral("sifobol")); });
    connect(Poste, &QPushButton::clicked, this, [] { shell::WindowRegistry::instance().show(QStringLiteral("sifPLAN")); });
}

QString RukObol::delitevRun() const
{
    return core::settings().delitevVariant == QLatin1String("KVT") ? QStringLiteral("KVTDELITEV")
                                                                   : QStringLiteral("VGPDELITEV");
}

void RukObol::runAllocation(const QString &run)
{
    if (filling_ || opening_ || !allocationAvailable(run))
        return;
    guarded([&] { allocationHooks().run(this, run); });
}

void RukObol::VGPDELITEV() { runAllocation(QStringLiteral("VGPDELITEV")); }
void RukObol::VGPsektorDELITEV() { runAllocation(QStringLiteral("VGPsektorDELITEV")); }
void RukObol::KVTDELITEV() { runAllocation(QStringLiteral("KVTDELITEV")); }
void RukObol::mnuDELITEV_Click() { runAllocation(delitevRun()); }
void RukObol::relitevsektorja_Click() { runAllocation(QStringLiteral("VGPsektorDELITEV")); }

void RukObol::guarded(const std::function<void()> &f)
{
    Busy busy(*this);
    try {
        f();
    } catch (const vb::Error &e) {
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
        ui::showErrorBox(e);
    }
}

int RukObol::unitTwips() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('H')) * kTwipsPerPixel; }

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
    state_.obdobjeDo = vb::DateSerial(vb::Year(today), vb::Month(today), 0);
    state_.obdobjeOd = vb::DateSerial(vb::Year(state_.obdobjeDo), 1, 1);
    zadnjiOd = ddmmyyyy(state_.obdobjeOd);
    zadnjiDo = ddmmyyyy(state_.obdobjeDo);
    datumod->setMaskedText(zadnjiOd);
    datumdo->setMaskedText(zadnjiDo);
    Mdavek = vb::Currency{};
    Davek->setText(vb::Format(vb::Variant(Mdavek), QStringLiteral("##0.00")));

    const auto &s = core::settings();
    QString sql = QStringLiteral("SELECT * FROM NALOGI ");
    if (s.dnFilter > QLatin1String(" "))
        sql += QStringLiteral(" where ") + s.dnFilter;
    state_.Rsnalogi = openLevelList(sql);
    DATA2->setRecordset(state_.Rsnalogi);
    // The builder's kinds lookup, and the grids' own over every kind.
    state_.rsVsp = openKindsLookup(Mode::Period);
    rsVspGrid = openKindsLookup(Mode::Cumulative);
    try {
        core::RestoreFormTextEntries(*this, false);
    } catch (const vb::Error &) {
        // The window opens with its own values.
    }
}

void RukObol::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (prviPrikaz)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void RukObol::Form_Activate()
{
    if (!prviPrikaz)
        return;
    prviPrikaz = false;
    sigma_ = sigmaPicture();
    Picture1->setPixmap(sigma_);
    QCoreApplication::processEvents();
    Option3->setChecked(true);
    guarded([this] { Option3_Click(); });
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

void RukObol::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Form_DblClick();
}

vb::Currency RukObol::Mccur(const QString &t) const { return cellAmount(t); }

Level RukObol::level() const
{
    if (Option1->isChecked())
        return Level::Analiticno;
    if (Option2->isChecked())
        return Level::Zbirno;
    return Level::Enomestno;
}

void RukObol::kreirajTAB()
{
    if (filling_ || opening_)
        throw vb::Error(5, QStringLiteral("RukObol"), kBusy);
    Busy busy(*this);
    opening_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{opening_};
    std::unique_ptr<BuildProgress> progress =
        progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
    kreirajTABPeriod(state_, *choices_, *progress);
}

QStringList RukObol::rebuildInTransaction(vb::Date from, vb::Date to)
{
    Busy busy(*this);
    std::unique_ptr<BuildProgress> progress =
        progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
    return rebuildStatementInTransaction(state_, *progress, Mode::Period, from, to);
}

void RukObol::Command1_Click()
{
    if (filling_ || opening_)
        throw vb::Error(5, QStringLiteral("RukObol"), kBusy);
    Busy busy(*this);
    core::HourglassOn();
    state_.obdobjeOd = isDateText(datumod->Text()) ? vb::CDate(vb::Variant(datumod->Text())) : vb::DateSerial(1950, 1, 1);
    state_.obdobjeDo = isDateText(datumdo->Text()) ? vb::CDate(vb::Variant(datumdo->Text())) : vb::DateSerial(2500, 12, 31);
    if (core::RefuseInvertedPeriod(state_.obdobjeOd, state_.obdobjeDo)) {
        core::HourglassOff();
        return;
    }
    const QString table = periodTableName(state_.obdobjeOd, state_.obdobjeDo);
    const bool mayBuild = core::levelAllows(QStringLiteral("01"));
    if (!core::MainTableExists(table)) {
        if (!mayBuild) {
            core::HourglassOff();
            return;
        }
    } else if (mayBuild) {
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

void RukObol::datumdo_LostFocus()
{
    if (datumod->Text() == zadnjiOd && datumdo->Text() == zadnjiDo)
        return;
    Busy busy(*this);
    kreirajTAB();
    polni_tab();
    state_.obdobjeOd = isDateText(datumod->Text()) ? vb::CDate(vb::Variant(datumod->Text())) : vb::DateSerial(1950, 1, 1);
    state_.obdobjeDo = isDateText(datumdo->Text()) ? vb::CDate(vb::Variant(datumdo->Text())) : vb::DateSerial(2500, 12, 31);
    zadnjiOd = datumod->Text();
    zadnjiDo = datumdo->Text();
}

void RukObol::setFillControls(bool enabled)
{
    Frame1->setEnabled(enabled);
    tdbgrids2->setEnabled(enabled);
    Gridpod->setEnabled(enabled);
    DATA2->setEnabled(enabled);
}

std::function<bool()> RukObol::yieldStop() { return eventYield(); }


void RukObol::polni_tab()
{
    if (Check3->isChecked() || ChKPLAN->isChecked()) {
        polni_tabp();
        return;
    }
    if (filling_) {
        refillPending_ = true;
        return;
    }
    Busy busy(*this);
    filling_ = true;
    ++fills_;
    // Cleared before anything lets events run, so that a close asked for from here on counts.
    core::runState().stopRequested = false;
    setFillControls(false);
    core::HourglassOn();
    PeriodStatementInput in;
    in.rsObol = state_.rsObol;
    in.nalogi = DATA2->Recordset();
    in.rsVsp = rsVspGrid;
    in.stalenOpis = Check2->isChecked();
    in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
    in.unitTwips = unitTwips();
    in.yieldStop = yieldStop();
    FillEnd end = FillEnd::Filled;
    try {
        end = polniTabPeriod(*Gridpod, in);
    } catch (...) {
        filling_ = false;
        refillPending_ = false;
        setFillControls(true);
        throw;
    }
    filling_ = false;
    if (end == FillEnd::Stopped) {
        // The window closes once the handlers under way have returned.
        DATA2->setEnabled(true);
        refillPending_ = false;
        core::runState().stopRequested = false;
        core::HourglassOff();
        closePending_ = true;
        return;
    }
    setFillControls(true);
    core::HourglassOff();
    state_.obolOdprt = false; // a fresh statement is needed for the next fill
    if (refillPending_) {
        refillPending_ = false;
        polni_tab();
    }
}

void RukObol::polni_tabp()
{
    if (filling_) {
        refillPending_ = true;
        return;
    }
    Busy busy(*this);
    filling_ = true;
    ++fills_;
    core::runState().stopRequested = false;
    setFillControls(false);
    core::HourglassOn();
    PeriodComparisonInput in;
    in.rsObol = state_.rsObol;
    in.rsObolP = state_.rsObolP;
    in.rsVsp = rsVspGrid;
    in.primerjava = Check3->isChecked();
    in.plan = ChKPLAN->isChecked();
    in.stalenOpis = Check2->isChecked();
    in.level = level();
    in.n = zbirLength(nzbir->currentText());
    // The plan is prorated over the dates shown, or the period opened when they hold none.
    in.od = isDateText(datumod->Text()) ? vb::CDate(vb::Variant(datumod->Text())) : state_.obdobjeOd;
    in.dd = isDateText(datumdo->Text()) ? vb::CDate(vb::Variant(datumdo->Text())) : state_.obdobjeDo;
    in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
    in.unitTwips = unitTwips();
    in.yieldStop = yieldStop();
    const auto &list = DATA2->Recordset();
    in.hasNalog = list && list->State() == db::adStateOpen && !list->EOF() && !list->BOF();
    if (in.hasNalog)
        in.nalog = core::NzString(list->Fields(QStringLiteral("nalog")).Value());
    FillEnd end = FillEnd::Filled;
    try {
        if (in.plan) {
            rsPlan = openPlan();
            in.rsPlan = rsPlan;
        }
        end = polniTabpPeriod(*Gridpod, in);
    } catch (...) {
        filling_ = false;
        refillPending_ = false;
        setFillControls(true);
        throw;
    }
    filling_ = false;
    setFillControls(true);
    if (end == FillEnd::Stopped) {
        refillPending_ = false;
        core::runState().stopRequested = false;
        core::HourglassOff();
        closePending_ = true;
        return;
    }
    tdbgrids2->setFocus();
    core::HourglassOff();
    if (refillPending_) {
        refillPending_ = false;
        polni_tab();
    }
}

void RukObol::bindList(std::shared_ptr<db::Recordset> list)
{
    state_.Rsnalogi = std::move(list);
    DATA2->setRecordset(state_.Rsnalogi);
}

void RukObol::Kreiraj_naloge()
{
    auto empty = [] {
        auto rs = std::make_shared<db::Recordset>();
        rs->Fields().Append(QStringLiteral("Nalog"), db::adVarChar, 15);
        rs->Fields().Append(QStringLiteral("Opis"), db::adVarChar, 50);
        rs->Open();
        return rs;
    };
    // Without an opened statement there are no active cost centres.
    if (!state_.rsObol || state_.rsObol->State() != db::adStateOpen) {
        state_.Rsnalogi = empty();
        return;
    }
    try {
        state_.Rsnalogi = kreirajNaloge(*state_.rsObol, core::settings().dnFilter, QString());
    } catch (const vb::Error &e) {
        // A filter the statement refuses lists nothing rather than every cost centre.
        state_.Rsnalogi = empty();
        ui::showErrorBox(e);
    }
}

void RukObol::Option1Click(bool osvezi) { levelRoutine(Level::Analiticno, osvezi); }
void RukObol::Option2Click(bool osvezi) { levelRoutine(Level::Zbirno, osvezi); }
void RukObol::Option3Click(bool osvezi) { levelRoutine(Level::Enomestno, osvezi); }

void RukObol::selectedLevel(bool osvezi)
{
    if (Option1->isChecked())
        Option1Click(osvezi);
    else if (Option2->isChecked())
        Option2Click(osvezi);
    else
        Option3Click(osvezi);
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
        bindList(openLevelList(levelListQuery(lvl, core::settings().dnFilter, QString(), zbirLength(nzbir->currentText()))));
        if (lvl != Level::Analiticno)
            QCoreApplication::processEvents();
        if (osvezi)
            kreirajTAB();
    }
    if (Chaktivni->isChecked() && lvl != Level::Analiticno)
        QCoreApplication::processEvents();
    if (lvl != Level::Enomestno) {
        polni_tab();
    } else {
        if (state_.obolOdprt)
            polni_tab();
        core::HourglassOff();
    }
    Gridpod->setFocus();
}

void RukObol::tdbgrids2_RowColChange()
{
    // Not while a fill runs, nor when the list only follows the grid.
    if (!DATA2->isEnabled() || followingGrid_)
        return;
    Busy busy(*this);
    if (Check3->isChecked() || ChKPLAN->isChecked()) {
        QCoreApplication::processEvents();
        polni_tabp();
        return;
    }
    const auto &rs = DATA2->Recordset();
    if (!rs || rs->State() != db::adStateOpen || rs->EOF() || rs->BOF())
        return;
    const int p = int(rs->AbsolutePosition());
    if (p + 1 < Gridpod->Cols()) {
        Gridpod->setLeftCol(p + 1);
        Gridpod->setCol(p + 1);
    }
}

void RukObol::Check2_Click()
{
    const int left = Gridpod->LeftCol();
    Gridpod->setFixedCols(Check2->isChecked() && Gridpod->Cols() > 2 ? 2 : 1);
    if (left >= Gridpod->FixedCols() && left < Gridpod->Cols())
        Gridpod->setLeftCol(left);
}

void RukObol::Check3_Click()
{
    if (Check3->isChecked()) {
        Frame2->setEnabled(true);
        if (!isDateText(datumodP->Text())) {
            datumodP->setFocus();
            return;
        }
        if (!isDateText(datumdop->Text())) {
            datumdop->setFocus();
            return;
        }
        kreirajTAB();
        polni_tabp();
    } else if (!ChKPLAN->isChecked()) {
        polni_tab();
    }
}

void RukObol::ChKPLAN_Click()
{
    if (ChKPLAN->isChecked())
        polni_tabp();
    else if (!Check3->isChecked())
        polni_tab();
}

void RukObol::gridpod_SelChange()
{
    if (!Check3->isChecked() && !ChKPLAN->isChecked()) {
        followingGrid_ = true;
        followColumn(*Gridpod, DATA2->Recordset().get());
        followingGrid_ = false;
    }
    const SelectionSums sums = selectionSums(*Gridpod, level(), Check1->isChecked());
    Vrow->setText(formatAmount(sums.row));
    Vcol->setText(formatAmount(sums.col));
}

void RukObol::POKAZI_PROMET(const QString &TVSP, const QString &Tstrm)
{
    DrillDownRequest r;
    r.TVSP = TVSP;
    r.Tstrm = Tstrm;
    r.hasFrom = isDateText(datumod->Text());
    r.obdobjeOd = state_.obdobjeOd;
    r.datumdo = datumdo->Text();
    r.periodWindow = true;
    r.analiticno = Option1->isChecked();
    obol::POKAZI_PROMET(r);
}

void RukObol::Gridpod_DblClick()
{
    core::HourglassOn();
    struct Off {
        ~Off() { core::HourglassOff(); }
    } off;
    QString strm;
    if (Gridpod->Col() != Gridpod->Cols() - 1) {
        const auto &rs = DATA2->Recordset();
        // No cost centre to show the postings of.
        if (!rs || rs->State() != db::adStateOpen || rs->EOF() || rs->BOF())
            return;
        strm = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
    }
    const QString vsp = Gridpod->Row() >= 0 ? Gridpod->TextMatrix(Gridpod->Row(), 0) : QString();
    POKAZI_PROMET(vsp, strm);
}

void RukObol::kreiraj_RS(int &n, const QString &maxstrm)
{
    const auto &rs = DATA2->Recordset();
    const long p = rs && rs->State() == db::adStateOpen && !rs->EOF() && !rs->BOF() ? rs->AbsolutePosition() : 0;
    Rs0 = kreirajRS(*Gridpod, p, n, maxstrm);
}

void RukObol::kreiraj_RSP() { Rs0 = printRecordsetP(*Gridpod, Check3->isChecked() && ChKPLAN->isChecked()); }

void RukObol::mnurealizacija_Click()
{
    // The period of the statement shown, not the dates typed (or refused) since.
    const vb::Date od = state_.shown.opened ? state_.shown.from : state_.obdobjeOd;
    const vb::Date dd = state_.shown.opened ? state_.shown.to : state_.obdobjeDo;
    const QString table = periodTableName(od, dd);
    if (!core::MainTableExists(table)) {
        ui::prompter().msgBox(QStringLiteral("Tabela:") + table + QStringLiteral(" še ni kreirana"));
        return;
    }
    auto &h = report::handover();
    h.reportParams.assign(7, vb::Variant(QString()));
    h.reportParams[0] = vb::Variant(QStringLiteral(" Obdobje od ") + ddmmyyyy(od) + QStringLiteral(" do ") + ddmmyyyy(dd));
    h.reportParams[1] = vb::Variant(QStringLiteral("& ") + table);
    // The kinds table of the OBOL variant, as the cumulative window hands it: realization is the
    // revenue from outside, without the allocation's kinds and the internal revenue.
    const QString kinds = core::settings().obolVspTable;
    h.reportParams[6] = vb::Variant(QStringLiteral("& ") + (kinds.isEmpty() ? QStringLiteral("OBOLVSP") : kinds));
    h.ImeIzpisa = QStringLiteral("POR_realizacija");
    h.Vsaknasvojostran = false;
    report::frmOTISK::instance()->Show();
}

void RukObol::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!Gridpod || !tdbgrids2)
        return;
    const PeriodLayout l = periodLayout(twips(width()) + kFrameWidth, twips(height()) + kFrameHeight, twips(DATA2->width()));
    if (l.horizontal) {
        for (QWidget *w : {static_cast<QWidget *>(tdbgrids2), static_cast<QWidget *>(Lopis), static_cast<QWidget *>(Frame1)})
            w->move(px(l.listLeft), w->y());
        Gridpod->resize(px(l.gridWidth), Gridpod->height());
        DATA2->QWidget::move(px(l.dataLeft), DATA2->y());
    }
    if (l.vertical) {
        tdbgrids2->resize(tdbgrids2->width(), px(l.listHeight));
        Gridpod->resize(Gridpod->width(), px(l.gridHeight));
    }
}

void RukObol::closeEvent(QCloseEvent *event)
{
    core::HourglassOff();
    // While a handler works the window may not go: a fill stops at its next record, and the
    // last handler to end closes the window.
    const bool refuse = busy_ > 0;
    if (refuse) {
        if (filling_)
            core::runState().stopRequested = true;
        closePending_ = true;
    }
    try {
        core::SaveFormEntries(*this);
    } catch (const vb::Error &) {
    }
    if (refuse) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace obol
