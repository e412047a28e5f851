#include "obol/zevobol.h"

#include "obol/allocationhooks.h"
#include "obol/comparisongrid.h"
#include "obol/datefield.h"
#include "obol/drilldown.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "obol/direktne.h"
#include "obol/levels.h"
#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/shellprogress.h"
#include "obol/statementexport.h"
#include "obol/statementgrid.h"
#include "core/export.h"
#include "platform/office/opener.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/prompter.h"
#include <QDir>
#include <QFileInfo>

#include "core/formmemory.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"

#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/errorbox.h"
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
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

namespace obol {

namespace {

QPointer<ZevObol> g_instance;

constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }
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

const QString kBusy = QStringLiteral("Tabela se še polni; počakajte, da se konča.");

} // namespace

// The window's controls as the build driver reads them.
class ZevObol::Choices : public ObolChoices {
public:
    explicit Choices(ZevObol &w) : w(w) {}
    QString datumod() const override { return w.datumod->Text(); }
    QString datumdo() const override { return w.datumdo->Text(); }
    void setDatumod(const QString &t) override { w.datumod->setMaskedText(t); }
    void setDatumdo(const QString &t) override { w.datumdo->setMaskedText(t); }
    QString datumodP() const override { return w.datumodP->Text(); }
    QString datumdop() const override { return w.datumdop->Text(); }
    bool primerjava() const override { return w.Check3->isChecked(); }
    Level level() const override { return w.level(); }
    QString nzbir() const override { return w.nzbir->currentText(); }
    bool samoAktivni() const override { return w.Chaktivni->isChecked(); }
    void kreirajNaloge() override
    {
        w.Kreiraj_naloge();
        w.DATA2->setRecordset(w.state_.Rsnalogi);
    }
    void yield() override { QCoreApplication::processEvents(); }

private:
    ZevObol &w;
};

class ZevObol::Busy {
public:
    explicit Busy(ZevObol &w) : w(w) { ++w.busy_; }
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
    ZevObol &w;
};

ZevObol::ZevObol(QWidget *parent) : QWidget(parent), choices_(std::make_unique<Choices>(*this))
{
    setObjectName(QStringLiteral("ZevObol"));
    setWindowTitle(QStringLiteral("OBOL - KUMULATIVNI"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(px(10035), px(6210));
    g_instance = this;
    buildControls();
    buildMenu();
    Form_Load();
}

ZevObol::~ZevObol()
{
    if (g_instance == this)
        g_instance = nullptr;
}

ZevObol *ZevObol::instance() { return g_instance; }

void ZevObol::buildControls()
{
    QFont bold = font();
    bold.setBold(true);
    const int top = 300; // below the menu bar
    Label1 = make<QLabel>(this, "Label1", QStringLiteral("Obdobje od:"));
    Label1->setFont(bold);
    place(Label1, 60, top + 60, 1250, 255);
    datumod = make<grid::MaskedDateBox>(this, "datumod");
    place(datumod, 1320, top, 1215, 315);
    Label2 = make<QLabel>(this, "Label2", QStringLiteral("do:"));
    Label2->setFont(bold);
    place(Label2, 2600, top + 60, 375, 255);
    datumdo = make<grid::MaskedDateBox>(this, "datumdo");
    place(datumdo, 3000, top, 1215, 315);
    attachStatementDateField(*datumod, true);
    attachStatementDateField(*datumdo, true, [this] { guarded([this] { datumdo_LostFocus(); }); });

    Frame2 = make<QGroupBox>(this, "Frame2", QStringLiteral("Primerjava"));
    place(Frame2, 4300, top - 240, 2655, 675);
    datumodP = make<grid::MaskedDateBox>(Frame2, "datumodP");
    place(datumodP, 120, 270, 1215, 315);
    datumdop = make<grid::MaskedDateBox>(Frame2, "datumdop");
    place(datumdop, 1380, 270, 1215, 315);
    attachStatementDateField(*datumodP, false);
    attachStatementDateField(*datumdop, false);

    Check3 = make<QCheckBox>(this, "Check3", QStringLiteral("Primerjava"));
    place(Check3, 7020, top - 200, 1300, 255);
    ChKPLAN = make<QCheckBox>(this, "ChKPLAN", QStringLiteral("Plan"));
    place(ChKPLAN, 7020, top + 80, 800, 255);
    Poste = make<QPushButton>(this, "Poste");
    Poste->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Poste->setToolTip(QStringLiteral("Plan"));
    place(Poste, 7860, top + 40, 420, 330);
    Check2 = make<QCheckBox>(this, "Check2", QStringLiteral("Stalen opis VS"));
    Check2->setChecked(true);
    place(Check2, 120, top + 420, 1700, 255);
    ChkAVS = make<QCheckBox>(this, "ChkAVS", QStringLiteral("Samo aktivne VS"));
    ChkAVS->setChecked(true);
    place(ChkAVS, 1900, top + 420, 1900, 255);
    Command1 = make<QPushButton>(this, "Command1", QStringLiteral("Posodobi tabelo"));
    place(Command1, 8400, top - 240, 1575, 375);
    kreiraj = make<QPushButton>(this, "kreiraj", QStringLiteral("Kreiraj obol"));
    place(kreiraj, 8400, top + 180, 1575, 375);
    Check1 = make<QCheckBox>(this, "Check1", QStringLiteral("Upoštevanje zbirnih podatkov"));
    Check1->hide();
    Label3 = make<QLabel>(this, "Label3", QStringLiteral("Vsota (VS):"));
    place(Label3, 4000, top + 420, 1150, 255);
    Vrow = make<QLabel>(this, "Vrow");
    Vrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Vrow, 4950, top + 420, 1450, 255);
    Label4 = make<QLabel>(this, "Label4", QStringLiteral("Vsota (STRM):"));
    place(Label4, 6450, top + 420, 1500, 255);
    Vcol = make<QLabel>(this, "Vcol");
    Vcol->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Vcol, 7950, top + 420, 1500, 255);
    Davek = make<QLineEdit>(this, "Davek");
    Davek->setText(QStringLiteral("0"));
    Davek->hide();
    Picture1 = make<QLabel>(this, "Picture1");
    Picture1->hide();

    Gridpod = make<grid::FlexGrid>(this, "Gridpod");
    place(Gridpod, 120, top + 780, 7000, 4900);

    Frame1 = make<QGroupBox>(this, "Frame1", QStringLiteral("Stroškovni  nosilci"));
    place(Frame1, 7200, top + 720, 2715, 4980);
    Option1 = make<QRadioButton>(Frame1, "Option1", QStringLiteral("Analitično"));
    place(Option1, 120, 240, 1300, 255);
    Option2 = make<QRadioButton>(Frame1, "Option2", QStringLiteral("Zbirno"));
    place(Option2, 120, 510, 1000, 255);
    nzbir = make<QComboBox>(Frame1, "nzbir");
    nzbir->setEditable(true);
    for (int i = 2; i <= 8; ++i)
        nzbir->addItem(QString::number(i));
    nzbir->setEditText(QStringLiteral("4"));
    place(nzbir, 1200, 480, 600, 315);
    Option3 = make<QRadioButton>(Frame1, "Option3", QStringLiteral("Enomestno"));
    place(Option3, 120, 780, 1300, 255);
    Chaktivni = make<QCheckBox>(Frame1, "Chaktivni", QStringLiteral("Samo aktivni"));
    Chaktivni->setChecked(true);
    place(Chaktivni, 120, 1050, 2000, 255);
    Frame3 = make<QGroupBox>(Frame1, "Frame3", QStringLiteral("Dejavnost"));
    place(Frame3, 1380, 200, 1300, 820);
    Chkjavne = make<QCheckBox>(Frame3, "Chkjavne", QStringLiteral("Javne službe"));
    Chkjavne->setChecked(true);
    place(Chkjavne, 60, 240, 1220, 240);
    Chktrg = make<QCheckBox>(Frame3, "Chktrg", QStringLiteral("Tržne dejav."));
    Chktrg->setChecked(true);
    place(Chktrg, 60, 500, 1220, 240);
    Frame3->hide();
    Lopis = make<QLabel>(Frame1, "Lopis");
    Lopis->setWordWrap(true);
    place(Lopis, 120, 1320, 2500, 360);
    tdbgrids2 = make<grid::DataGrid>(Frame1, "tdbgrids2");
    place(tdbgrids2, 120, 1700, 2500, 2780);
    DATA2 = make<grid::DataControl>(Frame1, "DATA2");
    place(DATA2, 120, 4520, 2500, 330);
    tdbgrids2->setDataSource(DATA2);
    DATA2->bindLabel(Lopis, QStringLiteral("Opis"));

    connect(Command1, &QPushButton::clicked, this, [this] { guarded([this] { Command1_Click(); }); });
    connect(kreiraj, &QPushButton::clicked, this, [this] {
        guarded([this] {
            kreiraj->setEnabled(false);
            core::HourglassOn();
            if (core::user().userLevel <= QLatin1String("01"))
                kreirajTAB(true);
            if (state_.obolOdprt)
                polni_tab();
        });
        core::HourglassOff();
        kreiraj->setEnabled(true);
    });
    connect(Option1, &QRadioButton::clicked, this, [this] { guarded([this] { Option1_Click(); }); });
    connect(Option2, &QRadioButton::clicked, this, [this] { guarded([this] { Option2_Click(); }); });
    connect(Option3, &QRadioButton::clicked, this, [this] { guarded([this] { Option3_Click(); }); });
    connect(Chaktivni, &QCheckBox::clicked, this, [this] { guarded([this] { selectedLevel(false); }); });
    connect(ChkAVS, &QCheckBox::clicked, this, [this] {
        guarded([this] {
            if (state_.obolOdprt)
                polni_tab();
        });
    });
    connect(Check1, &QCheckBox::clicked, this, [this] { gridpod_SelChange(); });
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { guarded([this] { Check3_Click(); }); });
    connect(ChKPLAN, &QCheckBox::clicked, this, [this] { guarded([this] { ChKPLAN_Click(); }); });
    connect(Chkjavne, &QCheckBox::clicked, this, [this] { guarded([this] { activity(Chkjavne); }); });
    connect(Chktrg, &QCheckBox::clicked, this, [this] { guarded([this] { activity(Chktrg); }); });
    connect(tdbgrids2, &grid::DataGrid::RowColChange, this, [this] { guarded([this] { tdbgrids2_RowColChange(); }); });
    connect(Gridpod, &grid::FlexGrid::SelChange, this, [this] { gridpod_SelChange(); });
    connect(Gridpod, &grid::FlexGrid::DblClick, this, [this] { guarded([this] { Gridpod_DblClick(); }); });
}

void ZevObol::buildMenu()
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
    mnukumdelitevpostr = add("mnukumdelitevpostr", QStringLiteral("&Delitev režijskih stroškov (po stroških)"));
    mnukumdelitevs = add("mnukumdelitevs", QStringLiteral("&Delitev režijskih stroškov (komunala)"));
    delitevVGPsfaktorji = add("delitevVGPsfaktorji", QStringLiteral("Delitev s faktorji"));
    relitevsektorja = add("relitevsektorja", QStringLiteral("Delitev stroškov sektorja"));
    relitevsektorja->setVisible(false);
    relitevsektorja->setEnabled(false);
    mnukumdelitevstr = add("mnukumdelitevstr", QStringLiteral("Kumulativni popravek delitve (po stroških)"));
    mnukumdelitev = add("mnukumdelitev", QStringLiteral("Kumulativni popravek delitve (po prihodkih)"));
    mnurealizacija = add("mnurealizacija", QStringLiteral("Izpis realizacije"));
    mnuportisk = add("mnuportisk", QStringLiteral("Izpis &poročila"));
    mnuexcel = add("mnuexcel", QStringLiteral("Prenos v Excel"));
    menuzapri = add("menuzapri", QStringLiteral("&Zapri"));

    connect(menuposodobi, &QAction::triggered, this, [this] { guarded([this] { Command1_Click(); }); });
    connect(menuzapri, &QAction::triggered, this, [this] { close(); });
    // The print dialogs, the editors and the allocation runs are windows of their own
    // subsystems: their entries stay disabled until those are registered.
    connect(mnuexcel, &QAction::triggered, this, [this] { guarded([this] { mnuexcel_Click(); }); });
    // The allocation: through the hooks its subsystem sets at start-up; an entry whose run is
    // not there stays disabled. The sector entry stays hidden and disabled.
    for (QAction *a : {mnuDELITEV, mnukumdelitevpostr, mnukumdelitevs, delitevVGPsfaktorji, relitevsektorja,
                       mnukumdelitevstr, mnukumdelitev}) {
        if (a != relitevsektorja)
            a->setEnabled(allocationAvailable(delitevRun(a)));
        connect(a, &QAction::triggered, this, [this, a] {
            if (a == mnuDELITEV)
                mnuDELITEV_Click();
            else if (a == relitevsektorja)
                relitevsektorja_Click();
            else if (a == delitevVGPsfaktorji)
                delitevVGPsfaktorji_Click();
            else
                runAllocation(delitevRun(a));
        });
    }
    // The printouts: through the hook their subsystem sets at start-up.
    for (QAction *a : {menutiskaj, mnuMASizpis, mnurealizacija, mnuportisk}) {
        a->setEnabled(bool(printEntryHook()));
        connect(a, &QAction::triggered, this, [this, a] {
            if (const auto &hook = printEntryHook())
                guarded([&] { hook(this, a->objectName()); });
        });
    }
    // The editors of the direct postings and of the plan.
    auto &reg = shell::WindowRegistry::instance();
    mnusibobol->setEnabled(reg.has(QStringLiteral("sifobol")));
    Poste->setEnabled(reg.has(QStringLiteral("sifPLAN")));
    connect(mnusibobol, &QAction::triggered, this,
            [] { shell::WindowRegistry::instance().show(QStringLiteral("sifobol")); });
    connect(Poste, &QPushButton::clicked, this, [] { shell::WindowRegistry::instance().show(QStringLiteral("sifPLAN")); });
}

void ZevObol::guarded(const std::function<void()> &f)
{
    Busy busy(*this);
    try {
        f();
    } catch (const vb::Error &e) {
        // A handler refused during a fill leaves the fill its controls.
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
        ui::showErrorBox(e);
    }
}

QString ZevObol::delitevRun(const QAction *entry) const
{
    const QString &variant = core::settings().delitevVariant;
    if (entry == mnuDELITEV)
        return variant == QLatin1String("KVT")        ? QStringLiteral("KVTDELITEV")
               : variant == QLatin1String("KOMUNALA") ? QStringLiteral("komunalaDELITEVsEKTORJA")
                                                      : QStringLiteral("VGPDELITEV");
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

void ZevObol::runAllocation(const QString &run)
{
    if (filling_ || opening_ || run.isEmpty() || !allocationAvailable(run))
        return;
    guarded([&] { allocationHooks().run(this, run); });
}

void ZevObol::VGPDELITEV() { runAllocation(QStringLiteral("VGPDELITEV")); }
void ZevObol::VGPsektorDELITEV() { runAllocation(QStringLiteral("VGPsektorDELITEV")); }
void ZevObol::KVTDELITEV() { runAllocation(QStringLiteral("KVTDELITEV")); }
void ZevObol::komunalaDELITEVsEKTORJA() { runAllocation(QStringLiteral("komunalaDELITEVsEKTORJA")); }
void ZevObol::komunalaDELITEVsEKTORJASTR() { runAllocation(QStringLiteral("komunalaDELITEVsEKTORJASTR")); }
void ZevObol::komunalakumpopravek() { runAllocation(QStringLiteral("komunalakumpopravek")); }
void ZevObol::komunalakumpopravekSTR() { runAllocation(QStringLiteral("komunalakumpopravekSTR")); }
void ZevObol::komunalaDELITEV2012() { runAllocation(QStringLiteral("komunalaDELITEV2012")); }
void ZevObol::komunalaDELITEV2() { runAllocation(QStringLiteral("komunalaDELITEV2")); }
void ZevObol::mnuDELITEV_Click() { runAllocation(delitevRun(mnuDELITEV)); }
void ZevObol::relitevsektorja_Click() { runAllocation(delitevRun(relitevsektorja)); }
void ZevObol::delitevVGPsfaktorji_Click() { runAllocation(QStringLiteral("delitevVGP")); }

void ZevObol::Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo,
                                   const QString &tabmesecod, const QString &tabmesecdo)
{
    Busy busy(*this);
    std::unique_ptr<BuildProgress> progress =
        progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
    obol::Kreiraj_obolDirektne(state_, *choices_, *progress, imetab, tdatumod, Mdatumdo, tabmesecod, tabmesecdo);
}

int ZevObol::unitTwips() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('H')) * kTwipsPerPixel; }

void ZevObol::Form_Load()
{
    prviPrikaz = true;
    state_.obolOdprt = false;
    const auto &s = core::settings();
    kreiraj->setEnabled(core::user().userLevel <= QLatin1String("01"));
    const bool komunala = s.delitevVariant == QLatin1String("KOMUNALA");
    if (!komunala) {
        for (QAction *a : {mnukumdelitev, mnukumdelitevstr, mnukumdelitevpostr, mnukumdelitevs})
            a->setVisible(false);
    } else {
        for (QAction *a : {relitevsektorja, mnukumdelitev, mnukumdelitevstr, mnukumdelitevpostr, mnuDELITEV,
                           delitevVGPsfaktorji})
            a->setVisible(false);
        mnukumdelitevs->setVisible(true);
    }
    dejavnostFilter_.clear();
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
    step([&] {
        db::Recordset rs;
        rs.setCursorLocation(db::adUseClient);
        rs.Open(QStringLiteral("SELECT MAX(MESEC) as mesec FROM OBOL_KUMULATIVNI"), core::connections().cnZev,
                db::adOpenStatic, db::adLockOptimistic);
        if (!rs.EOF()) {
            const QString m = core::NzString(rs.Fields(QStringLiteral("mesec")));
            if (m.size() >= 6) {
                year = int(vb::Val(m.left(4)));
                month = int(vb::Val(m.right(2)));
            }
        }
        rs.Close();
    });
    step([this] {
        if (QScreen *sc = QGuiApplication::primaryScreen()) {
            const QRect r = sc->availableGeometry();
            move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - (height() + px(100)) / 2);
        }
    });
    state_.obdobjeOd = vb::DateSerial(year, month, 1);
    state_.obdobjeDo = vb::DateSerial(year, month + 1, 0);
    zadnjiOd = vb::Format(vb::Variant(state_.obdobjeOd), QStringLiteral("dd.mm.yyyy"));
    zadnjiDo = vb::Format(vb::Variant(state_.obdobjeDo), QStringLiteral("dd.mm.yyyy"));
    datumod->setMaskedText(zadnjiOd);
    datumdo->setMaskedText(zadnjiDo);
    Mdavek = vb::Currency{};
    Davek->setText(vb::Format(vb::Variant(Mdavek), QStringLiteral("##0.00")));
    step([this, &s] {
        QString sql = QStringLiteral("SELECT * FROM NALOGI ");
        if (s.dnFilter > QLatin1String(" "))
            sql += QStringLiteral(" where ") + s.dnFilter;
        state_.Rsnalogi = openLevelList(sql);
        DATA2->setRecordset(state_.Rsnalogi);
    });
    step([this] { state_.rsVsp = openKindsLookup(Mode::Cumulative); });
    step([this, &s] {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("SELECT * FROM ") + s.obolVspTable
                     + QStringLiteral(" where iif(isnull(tip),'',tip)<>'V' ORDER BY PO desc ,VSP "),
                 core::connections().cnGK, db::adOpenKeyset, db::adLockReadOnly);
        state_.rsSeznamVS = rs;
    });
    step([this] { core::RestoreFormTextEntries(*this, true); });
    if (!isDateText(datumod->Text()))
        datumod->setMaskedText(zadnjiOd);
    if (!isDateText(datumdo->Text()))
        datumdo->setMaskedText(zadnjiDo);
}

void ZevObol::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (prviPrikaz)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void ZevObol::Form_Activate()
{
    if (!prviPrikaz)
        return;
    prviPrikaz = false;
    Busy busy(*this);
    sigma_ = sigmaPicture();
    Picture1->setPixmap(sigma_);
    QCoreApplication::processEvents();
    // Closed meanwhile: nothing is opened for a window about to go.
    if (closePending_)
        return;
    Option3->setChecked(true);
    guarded([this] { Option3_Click(); });
}

void ZevObol::Form_DblClick() { core::RestoreFormTextEntries(*this, true); }

void ZevObol::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Form_DblClick();
}

vb::Currency ZevObol::Mccur(const QString &t) const
{
    const QString s = t.trimmed();
    if (s.isEmpty() || !vb::IsNumeric(vb::Variant(s)))
        return vb::Currency{};
    return vb::CCur(vb::Variant(s));
}

Level ZevObol::level() const
{
    if (Option1->isChecked())
        return Level::Analiticno;
    if (Option2->isChecked())
        return Level::Zbirno;
    return Level::Enomestno;
}

void ZevObol::kreirajTAB(bool Posodobi)
{
    if (filling_ || opening_)
        throw vb::Error(5, QStringLiteral("ZevObol"), kBusy);
    Busy busy(*this);
    opening_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{opening_};
    std::unique_ptr<BuildProgress> progress =
        progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
    kreirajTABKumulativni(state_, *choices_, *progress, Posodobi);
}

QStringList ZevObol::rebuildInTransaction(vb::Date from, vb::Date to)
{
    Busy busy(*this);
    std::unique_ptr<BuildProgress> progress =
        progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
    return rebuildStatementInTransaction(state_, *progress, Mode::Cumulative, from, to);
}

void ZevObol::Command1_Click()
{
    if (filling_ || opening_)
        throw vb::Error(5, QStringLiteral("ZevObol"), kBusy);
    Busy busy(*this);
    core::HourglassOn();
    kreirajTAB(false);
    if (state_.obolOdprt)
        polni_tab();
    core::HourglassOff();
}

void ZevObol::datumdo_LostFocus()
{
    if (datumod->Text() == zadnjiOd && datumdo->Text() == zadnjiDo)
        return;
    Busy busy(*this);
    kreirajTAB(false);
    if (state_.obolOdprt)
        polni_tab();
    state_.obdobjeOd = isDateText(datumod->Text()) ? vb::CDate(vb::Variant(datumod->Text())) : vb::DateSerial(1950, 1, 1);
    state_.obdobjeDo = isDateText(datumdo->Text()) ? vb::CDate(vb::Variant(datumdo->Text())) : vb::DateSerial(2500, 12, 31);
    zadnjiOd = datumod->Text();
    zadnjiDo = datumdo->Text();
}

void ZevObol::setFillControls(bool enabled)
{
    Frame1->setEnabled(enabled);
    tdbgrids2->setEnabled(enabled);
    Gridpod->setEnabled(enabled);
    DATA2->setEnabled(enabled);
}

void ZevObol::polni_tab()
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
    StatementInput in;
    in.rsObol = state_.rsObol;
    in.nalogi = DATA2->Recordset();
    in.rsVsp = state_.rsVsp;
    in.stalenOpis = Check2->isChecked();
    in.samoAktivneVS = ChkAVS->isChecked();
    in.komunala = core::settings().delitevVariant == QLatin1String("KOMUNALA");
    in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
    in.unitTwips = unitTwips();
    in.yieldStop = [] {
        QCoreApplication::processEvents();
        return core::runState().stopRequested;
    };
    FillEnd end = FillEnd::Filled;
    try {
        end = polniTab(*Gridpod, in);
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
    if (refillPending_) {
        refillPending_ = false;
        polni_tab();
    }
}

void ZevObol::polni_tabp()
{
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
    ComparisonInput in;
    in.rsObol = state_.rsObol;
    in.rsObolP = state_.rsObolP;
    in.rsVsp = state_.rsVsp;
    in.rsSeznamVS = state_.rsSeznamVS;
    in.primerjava = Check3->isChecked();
    in.plan = ChKPLAN->isChecked();
    in.stalenOpis = Check2->isChecked();
    in.samoAktivneVS = ChkAVS->isChecked();
    in.komunala = core::settings().delitevVariant == QLatin1String("KOMUNALA");
    in.level = level();
    in.n = zbirLength(nzbir->currentText());
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
    in.unitTwips = unitTwips();
    in.yieldStop = [] {
        QCoreApplication::processEvents();
        return core::runState().stopRequested;
    };
    const auto &list = DATA2->Recordset();
    in.hasNalog = list && list->State() == db::adStateOpen && !list->EOF() && !list->BOF();
    if (in.hasNalog)
        in.nalog = core::NzString(list->Fields(QStringLiteral("nalog")));
    FillEnd end = FillEnd::Filled;
    try {
        if (in.plan) {
            rsPlan = openPlan();
            in.rsPlan = rsPlan;
        }
        end = polniTabp(*Gridpod, in);
    } catch (...) {
        filling_ = false;
        refillPending_ = false;
        setFillControls(true);
        throw;
    }
    filling_ = false;
    setFillControls(true);
    core::HourglassOff();
    if (end == FillEnd::Stopped) {
        // The window closes once the handlers under way have returned.
        refillPending_ = false;
        core::runState().stopRequested = false;
        closePending_ = true;
        return;
    }
    tdbgrids2->setFocus();
    if (refillPending_) {
        refillPending_ = false;
        polni_tab();
    }
}

void ZevObol::Kreiraj_naloge()
{
    QString dejavnost;
    if (!Chkjavne->isChecked())
        dejavnost = QStringLiteral("2");
    else if (!Chktrg->isChecked())
        dejavnost = QStringLiteral("1");
    try {
        state_.Rsnalogi = kreirajNaloge(*state_.rsObol, core::settings().dnFilter, dejavnost);
    } catch (const vb::Error &) {
        // A filter the statement refuses lists nothing rather than every cost centre.
        auto empty = std::make_shared<db::Recordset>();
        empty->Fields().Append(QStringLiteral("Nalog"), db::adVarChar, 15);
        empty->Fields().Append(QStringLiteral("Opis"), db::adVarChar, 50);
        empty->Open();
        state_.Rsnalogi = empty;
        DATA2->setRecordset(empty);
        throw;
    }
}

void ZevObol::Option1Click(bool osvezi) { levelRoutine(Level::Analiticno, osvezi); }
void ZevObol::Option2Click(bool osvezi) { levelRoutine(Level::Zbirno, osvezi); }
void ZevObol::Option3Click(bool osvezi) { levelRoutine(Level::Enomestno, osvezi); }

void ZevObol::selectedLevel(bool osvezi)
{
    if (Option1->isChecked())
        Option1Click(osvezi);
    else if (Option2->isChecked())
        Option2Click(osvezi);
    else
        Option3Click(osvezi);
}

void ZevObol::levelRoutine(Level lvl, bool osvezi)
{
    if (filling_ || opening_) {
        // The list may not change under a running fill or build: the level is applied after it.
        refillPending_ = false;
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
            QCoreApplication::processEvents();
        }
    } else {
        state_.Rsnalogi = openLevelList(levelListQuery(lvl, core::settings().dnFilter, dejavnostFilter_,
                                                        zbirLength(nzbir->currentText())));
        DATA2->setRecordset(state_.Rsnalogi);
        if (lvl != Level::Analiticno)
            QCoreApplication::processEvents();
        if (osvezi)
            kreirajTAB(false);
    }
    if (state_.obolOdprt)
        polni_tab();
    if (lvl == Level::Enomestno)
        core::HourglassOff();
    Gridpod->setFocus();
}

void ZevObol::tdbgrids2_RowColChange()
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
    if (!rs || rs->EOF() || rs->BOF())
        return;
    const int p = int(rs->AbsolutePosition());
    if (p + 1 < Gridpod->Cols()) {
        Gridpod->setLeftCol(p + 1);
        Gridpod->setCol(p + 1);
    }
}

void ZevObol::POKAZI_PROMET(const QString &TVSP, const QString &Tstrm)
{
    DrillDownRequest r;
    r.TVSP = TVSP;
    r.Tstrm = Tstrm;
    r.hasFrom = isDateText(datumod->Text());
    r.obdobjeOd = state_.obdobjeOd;
    r.datumdo = datumdo->Text();
    r.analiticno = Option1->isChecked();
    obol::POKAZI_PROMET(r);
}

void ZevObol::Gridpod_DblClick()
{
    core::HourglassOn();
    QString strm;
    if (Gridpod->Col() != Gridpod->Cols() - 1) {
        const auto &rs = DATA2->Recordset();
        if (rs && !rs->EOF() && !rs->BOF())
            strm = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
    }
    const QString vsp = Gridpod->Row() >= 0 ? Gridpod->TextMatrix(Gridpod->Row(), 0) : QString();
    POKAZI_PROMET(vsp, strm);
    core::HourglassOff();
}

void ZevObol::Check2_Click()
{
    const int left = Gridpod->LeftCol();
    Gridpod->setFixedCols(Check2->isChecked() && Gridpod->Cols() > 2 ? 2 : 1);
    if (left >= Gridpod->FixedCols() && left < Gridpod->Cols())
        Gridpod->setLeftCol(left);
}

void ZevObol::Check3_Click()
{
    if (Check3->isChecked()) {
        if (!isDateText(datumodP->Text())) {
            datumodP->setFocus();
            return;
        }
        if (!isDateText(datumdop->Text())) {
            datumdop->setFocus();
            return;
        }
        kreirajTAB(false);
        polni_tabp();
    } else if (!ChKPLAN->isChecked()) {
        polni_tab();
    }
}

void ZevObol::ChKPLAN_Click()
{
    if (ChKPLAN->isChecked())
        polni_tabp();
    else if (!Check3->isChecked())
        polni_tab();
}

void ZevObol::activity(QCheckBox *box)
{
    QCheckBox *other = box == Chkjavne ? Chktrg : Chkjavne;
    if (!box->isChecked() && !other->isChecked()) {
        other->setChecked(true);
        activity(other);
    }
    if (box == Chkjavne)
        dejavnostFilter_ = Chkjavne->isChecked() ? QString() : QStringLiteral("mid(nalog,3,1)='2'");
    else
        dejavnostFilter_ = Chktrg->isChecked() ? QString() : QStringLiteral("mid(nalog,3,1)='1' ");
    selectedLevel(false);
}

void ZevObol::gridpod_SelChange()
{
    if (!Check3->isChecked() && !ChKPLAN->isChecked()) {
        // The list follows the grid's column without moving the grid back to the list's record
        // (the total column would otherwise jump to the last cost centre).
        const QScopedValueRollback<bool> following(followingGrid_, true);
        followColumn(*Gridpod, DATA2->Recordset().get());
    }
    const SelectionSums sums = selectionSums(*Gridpod, level(), Check1->isChecked());
    Vrow->setText(formatAmount(sums.row));
    Vcol->setText(formatAmount(sums.col));
}

void ZevObol::kreiraj_RS(int &n, const QString &maxstrm)
{
    const auto &rs = DATA2->Recordset();
    const long p = rs && rs->State() == db::adStateOpen && !rs->EOF() && !rs->BOF() ? rs->AbsolutePosition() : 0;
    Rs0 = kreirajRS(*Gridpod, p, n, maxstrm);
}

void ZevObol::kreiraj_RSP() { Rs0 = printRecordsetP(*Gridpod, Check3->isChecked() && ChKPLAN->isChecked()); }

void ZevObol::mnuexcel_Click()
{
    const QString name = QStringLiteral("OBOL ") + datumod->Text() + QLatin1Char(' ') + datumdo->Text();
    QDir().mkpath(core::exportFolder());
    QString path = core::exportFolder() + QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('-'))
        + QStringLiteral(".xlsx");
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = core::exportFolder() + QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('-'))
            + QStringLiteral(" (%1).xlsx").arg(i);
    office::XlsxWriter sheet(path, name);
    prenosxls(*Gridpod, sheet);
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
    if (!Gridpod || !Frame1)
        return;
    const int frameW = Frame1->width();
    const int gridW = width() - frameW - px(360);
    const int gridH = height() - Gridpod->y() - px(120);
    if (gridW > 50 && gridH > 50) {
        Gridpod->resize(gridW, gridH);
        Frame1->move(Gridpod->x() + gridW + px(120), Frame1->y());
        Frame1->resize(frameW, height() - Frame1->y() - px(120));
        tdbgrids2->resize(tdbgrids2->width(), Frame1->height() - tdbgrids2->y() - px(500));
        DATA2->QWidget::move(DATA2->x(), Frame1->height() - px(420));
    }
}

void ZevObol::closeEvent(QCloseEvent *event)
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

void registerWindows()
{
    shell::registerWindow(QStringLiteral("ZevObol"), [] { return new ZevObol; });
    shell::registerWindow(QStringLiteral("RukObol"), [] { return new RukObol; });
}

} // namespace obol
