#include "shell/akazalo.h"

#include "platform/fonts/facenames.h"
#include "core/commondialog.h"
#include "core/compaction.h"
#include "core/globals.h"
#include "core/inifile.h"
#include "core/longwork.h"
#include "core/registry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/closeguard.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "shell/formvizitka.h"
#include "shell/frmlogin.h"
#include "shell/hooks.h"
#include "shell/modal.h"
#include "shell/picturebutton.h"
#include "shell/progress.h"
#include "shell/tasksgrid.h"
#include "shell/windowregistry.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPalette>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QFont>
#include <QTimer>

#include <optional>

namespace shell {
namespace {

// The window was laid out truncating twips to whole pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

const QString kProgram = QStringLiteral("PROGRAM");

// The windows of the menu entries and buttons.
const QString kCeniki = QStringLiteral("Skl. liste, ceniki, inventurni izpisi");

// Runs one statement of the load; a failure is shown under the step's label and passed over.
template <typename F>
void guarded(const QString &label, F &&fn)
{
    try {
        fn();
    } catch (const vb::Error &e) {
        ui::showErrorBox(label, e);
    } catch (const std::exception &e) {
        ui::showErrorBox(label, 0, QStringLiteral("ZEV"), QString::fromLocal8Bit(e.what()));
    }
}

// A message box, an input box or one of the common dialogs: windows of the platform's
// prompts, not windows of the program.
bool isPrompt(const QWidget *w)
{
    return w && (qobject_cast<const QMessageBox *>(w) || qobject_cast<const QInputDialog *>(w) ||
                 qobject_cast<const QFileDialog *>(w) || qobject_cast<const QFontDialog *>(w) ||
                 qobject_cast<const QColorDialog *>(w) || w->inherits("QPrintDialog"));
}

// The picture beside the buttons: a gradient from dark to lighter blue, from the top left corner
// towards the bottom at four tenths of the width, in the label's bounds at any size.
void fillWithGradient(QLabel *label)
{
    QLinearGradient g(0, 0, 0.4, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0x0b, 0x2a, 0x4a));
    g.setColorAt(1, QColor(0x1d, 0x5f, 0x8a));
    QPalette pal = label->palette();
    pal.setBrush(QPalette::Window, QBrush(g));
    label->setPalette(pal);
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

AKazalo::AKazalo(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AKazalo"));
    resize(grid::toPixelsTruncated(10605), grid::toPixelsTruncated(5835));
    buildControls();
    buildMenus();
    centralWidget()->installEventFilter(this);
    Dialog = new core::CommonDialog(this);
    core::setMainDialog(Dialog);
    // What a connection has to tell of its file when it reads it first (a file of an earlier
    // version read without its indexes) is shown once the work that read it has returned; the
    // reading may be a background one.
    QPointer<AKazalo> self(this);
    db::Connection::setNoticeHandler([self](const QString &text) {
        QMetaObject::invokeMethod(
            qApp,
            [self, text] {
                if (self)
                    ui::prompter().msgBox(text, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
            },
            Qt::QueuedConnection);
    });
}

AKazalo::~AKazalo()
{
    db::Connection::setNoticeHandler({});
    core::setMainDialog(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Layout

void AKazalo::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, grid::toPixelsTruncated(3780), grid::toPixelsTruncated(5748));
    Image1->setAutoFillBackground(true);
    fillWithGradient(Image1);

    Labelarh = new QLabel(central);
    Labelarh->setObjectName(QStringLiteral("Labelarh"));
    Labelarh->setGeometry(grid::toPixels(840, 1320, 1200, 1305, kRounding));
    Labelarh->setAttribute(Qt::WA_TranslucentBackground);
    setTextColor(Labelarh, QColor(0x80, 0xFF, 0xFF));
    Labelarh->setAlignment(Qt::AlignCenter);
    Labelarh->setWordWrap(true);
    Labelarh->hide();

    struct Btn {
        QPushButton **ptr;
        const char *name;
        const char *caption;
        int x, y;
        QStyle::StandardPixmap icon;
    };
    const Btn buttons[] = {
        {&Command1, "Command1", "PARTNERJI", 4080, 120, QStyle::SP_DirHomeIcon},
        {&Command3, "Command3", "STROŠKOVNI PLAN", 5520, 120, QStyle::SP_FileDialogDetailedView},
        {&Command5, "Command5", "KUPCI", 6960, 120, QStyle::SP_ArrowRight},
        {&Command6, "Command6", "DOBAVITELJI", 8400, 120, QStyle::SP_ArrowLeft},
        {&Command4, "Command4", "OBOL", 4080, 1440, QStyle::SP_FileDialogListView},
        {&Command7, "Command7", "Stroški/prihodki", 5520, 1440, QStyle::SP_FileDialogContentsView},
        {&Command2, "Command2", "KAZALNIKI", 6960, 1440, QStyle::SP_FileDialogInfoView},
        {&PISIGUMB, "PISIGUMB", "IZPIS", 8400, 1440, QStyle::SP_FileIcon},
    };
    for (const Btn &b : buttons) {
        auto *w = new PictureButton(b.icon, QString::fromUtf8(b.caption), central);
        w->setObjectName(QString::fromLatin1(b.name));
        w->setGeometry(grid::toPixels(b.x, b.y, 1335, 1095, kRounding));
        *b.ptr = w;
    }
    PISIGUMB->hide();

    Tabela = new TasksGrid(central);
    Tabela->setGeometry(grid::toPixels(4080, 2880, 6495, 2775, kRounding));
    Tabela->hide();
    // The grid's caption bar, shown with the grid.
    TabelaCaption = new QLabel(QStringLiteral("OPRAVILA"), central);
    TabelaCaption->setObjectName(QStringLiteral("TabelaCaption"));
    TabelaCaption->setAlignment(Qt::AlignCenter);
    {
        QPalette pal = TabelaCaption->palette();
        pal.setColor(QPalette::Window, QColor(0x1d, 0x5f, 0x8a));
        pal.setColor(QPalette::WindowText, Qt::white);
        TabelaCaption->setPalette(pal);
        TabelaCaption->setAutoFillBackground(true);
        QFont bold = TabelaCaption->font();
        bold.setBold(true);
        TabelaCaption->setFont(bold);
    }
    TabelaCaption->setGeometry(Tabela->x(), Tabela->y() - 18, Tabela->width(), 18);
    TabelaCaption->hide();
    Tabela->installEventFilter(this);

    Line1 = new QFrame(central);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(0, 0, grid::toPixelsTruncated(11520), 2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(65000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    connect(Command1, &QPushButton::clicked, this, [this] { openWindow(QStringLiteral("sifStranke")); });
    connect(Command3, &QPushButton::clicked, this, [this] { openWindow(QStringLiteral("vplan")); });
    connect(Command5, &QPushButton::clicked, this, [this] { openKupci(); });
    connect(Command6, &QPushButton::clicked, this, [this] { openWindow(QStringLiteral("sifdobZ")); });
    connect(Command4, &QPushButton::clicked, this, [this] {
        if (core::settings().gumbObol == QLatin1String("KUM")) openWindow(QStringLiteral("ZevObol"));
        else openObol();
    });
    connect(Command7, &QPushButton::clicked, this, [this] { openWindow(QStringLiteral("RUKGRAFI")); });
    connect(Command2, &QPushButton::clicked, this, [this] { openWindow(QStringLiteral("RUKKazalniki")); });
    connect(PISIGUMB, &QPushButton::clicked, this, [this] {
        if (PISIGUMB->text() == kCeniki) openCeniki();
    });
}

QAction *AKazalo::addEntry(QMenu *menu, const QString &caption, const QString &name,
                           const QString &window)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    actions_.insert(name, a);
    if (!window.isEmpty()) {
        connect(a, &QAction::triggered, this, [this, window] { openWindow(window); });
        a->setEnabled(WindowRegistry::instance().has(window));
    }
    return a;
}

QAction *AKazalo::action(const QString &name) const { return actions_.value(name); }

void AKazalo::buildMenus()
{
    auto &reg = WindowRegistry::instance();
    QMenuBar *bar = menuBar();

    // File
    QMenu *file = bar->addMenu(QStringLiteral("&Datoteka"));
    file->setObjectName(QStringLiteral("mnudatoteka"));
    QAction *vzd = addEntry(file, QStringLiteral("&Vzdrževanje"), QStringLiteral("vzdrževanje"));
    vzd->setEnabled(bool(hooks().maintenance));
    connect(vzd, &QAction::triggered, this, [] {
        if (hooks().maintenance) hooks().maintenance();
    });
    mnuomenu = file->addMenu(QStringLiteral("Izbira obola"));
    mnuomenu->setObjectName(QStringLiteral("mnuomenu"));
    mnuomenu->menuAction()->setObjectName(QStringLiteral("mnuomenu"));
    mnuomenu->menuAction()->setVisible(false);
    actions_.insert(QStringLiteral("mnuomenu"), mnuomenu->menuAction());
    for (int i = 0; i < 4; ++i) {
        mobol[i] = addEntry(mnuomenu, QString::number(i), QStringLiteral("mobol(%1)").arg(i));
        mobol[i]->setCheckable(true);
        mobol[i]->setVisible(i == 0);
        // A switch a window refused leaves the entry's check as it was.
        connect(mobol[i], &QAction::triggered, this, [this, i](bool checked) {
            if (!mobol_Click(i)) mobol[i]->setChecked(!checked);
        });
    }
    crta1 = file->addSeparator();
    crta1->setObjectName(QStringLiteral("crta1"));
    crta1->setVisible(false);
    actions_.insert(QStringLiteral("crta1"), crta1);
    for (int i = 0; i <= 10; ++i) {
        mnufirma[i] = addEntry(file, QString(), QStringLiteral("mnufirma(%1)").arg(i));
        mnufirma[i]->setCheckable(true);
        mnufirma[i]->setVisible(false);
        connect(mnufirma[i], &QAction::triggered, this, [this, i](bool checked) {
            if (!mnufirma_Click(i)) mnufirma[i]->setChecked(!checked);
        });
    }
    file->addSeparator();
    QAction *konec = addEntry(file, QStringLiteral("&Konec"), QStringLiteral("konec"));
    connect(konec, &QAction::triggered, this, [this] {
        // Under a task that holds a database's transaction the end follows the task.
        if (endAfterTasks()) return;
        endProgram();
    });

    // Code lists
    QMenu *sif = bar->addMenu(QStringLiteral("&Šifranti"));
    sif->setObjectName(QStringLiteral("mnusifranti"));
    addEntry(sif, QStringLiteral("&Vrste prihodkov in odhodkov"), QStringLiteral("mnuvsp"), QStringLiteral("sifVSP"));
    addEntry(sif, QStringLiteral("&Plan prihodkov in odhodkov"), QStringLiteral("mnuplan"), QStringLiteral("sifPLAN"));
    QMenu *stranke = sif->addMenu(QStringLiteral("&Stranke"));
    stranke->setObjectName(QStringLiteral("mnustranke"));
    addEntry(stranke, QStringLiteral("&Vnos in ažuriranje"), QStringLiteral("Vnosstrank"), QStringLiteral("sifStranke"));
    addEntry(stranke, QStringLiteral("&Skupine"), QStringLiteral("skupine"), QStringLiteral("sifskupine"));
    addEntry(stranke, QStringLiteral("&Poštne številke"), QStringLiteral("poste"), QStringLiteral("sifposte"));
    addEntry(stranke, QStringLiteral("&Izpis"), QStringLiteral("mnupartizp"), QStringLiteral("Izpis_part"));
    addEntry(sif, QStringLiteral("Stroškovna  &mesta"), QStringLiteral("strm"), QStringLiteral("sifNAL"));
    addEntry(sif, QStringLiteral("&Kontni plan"), QStringLiteral("mnukonti"), QStringLiteral("sifkonti"));
    addEntry(sif, QStringLiteral("&Faktoji za delitev režijskih stroškov"), QStringLiteral("mnusifdel"), QStringLiteral("sifDELITEV"));
    addEntry(sif, QStringLiteral("&Uporabniki"), QStringLiteral("mnuUporabniki"), QStringLiteral("sifuporabniki"));
    addEntry(sif, QStringLiteral("&Datumsko obdobje"), QStringLiteral("mnuvdatum"), QStringLiteral("Vobdobje"));
    addEntry(sif, QStringLiteral("Podatki &o podjetju"), QStringLiteral("mnumaticni"), QStringLiteral("Vmaticni"));
    // The indicator definitions are reached from the indicators window; this entry stays hidden.
    QAction *defKaz = sif->addAction(QStringLiteral("&Definicija kazalnikov"));
    defKaz->setObjectName(QStringLiteral("mnudefkazalniki"));
    defKaz->setVisible(false);

    // Business
    QMenu *posl = bar->addMenu(QStringLiteral("Po&slovanje"));
    posl->setObjectName(QStringLiteral("mnuposlovanje"));
    addEntry(posl, QStringLiteral("&Kazalniki poslovanja"), QStringLiteral("mnukazalniki"), QStringLiteral("RUKKazalniki"));
    addEntry(posl, QStringLiteral("&Stroški in prihodki"), QStringLiteral("mnugrafi"), QStringLiteral("RUKGRAFI"));
    QAction *obol = addEntry(posl, QStringLiteral("&Obol"), QStringLiteral("mnuobol"));
    obol->setEnabled(reg.has(QStringLiteral("RukObol")) || reg.has(QStringLiteral("ZevObol")));
    connect(obol, &QAction::triggered, this, [this] { openObol(); });
    addEntry(posl, QStringLiteral("K&UMULATIVNI OBOL"), QStringLiteral("mnukumobol"), QStringLiteral("ZevObol"));
    addEntry(posl, QStringLiteral("S&TROŠKOVNI PLAN"), QStringLiteral("stroskovniplan"), QStringLiteral("vplan"));
    addEntry(posl, QStringLiteral("STROŠKOVNI PLAN - &ANALITIČNI"), QStringLiteral("mnuanalplan"), QStringLiteral("vplananalitika"));
    QMenu *odprte = posl->addMenu(QStringLiteral("Odprte &postavke"));
    odprte->setObjectName(QStringLiteral("mnuodprte"));
    QAction *kupci = addEntry(odprte, QStringLiteral("&Kupci"), QStringLiteral("mnukupci"));
    kupci->setEnabled(reg.has(QStringLiteral("sifKUPZ")));
    connect(kupci, &QAction::triggered, this, [this] { openKupci(); });
    addEntry(odprte, QStringLiteral("&Dobavitelji"), QStringLiteral("mnudobavitelji"), QStringLiteral("sifdobZ"));
    addEntry(posl, QStringLiteral("P&rilivi/odlivi"), QStringLiteral("mnuprilivi"))->setEnabled(false);
    addEntry(posl, QStringLiteral("Pro&jekti"), QStringLiteral("mnuprojekti"), QStringLiteral("RUKpro"));

    // Reports
    QMenu *por = bar->addMenu(QStringLiteral("P&oročila"));
    por->setObjectName(QStringLiteral("mnuporocila"));
    QMenu *oz = por->addMenu(QStringLiteral("Odprte in zapadle postavke"));
    oz->setObjectName(QStringLiteral("mnuodprtezapadle"));
    addEntry(oz, QStringLiteral("Odprte in zapadle postavke po računih "), QStringLiteral("mnuodpa"), QStringLiteral("Izpis_odprtih"));
    addEntry(oz, QStringLiteral("Saldolista odprtih in zapadlih postavk"), QStringLiteral("mnusaldolista"), QStringLiteral("Izpis_salodprtih"));
    addEntry(por, QStringLiteral("Saldolista prometa "), QStringLiteral("mnusalpromet"), QStringLiteral("Izpis_salprometa"));
    addEntry(por, QStringLiteral("Bilančni obrazci"), QStringLiteral("mnubilacnio"), QStringLiteral("Izpis_bilobrazcev"));
    prodaja = por->addMenu(QStringLiteral("Prodaja"));
    prodaja->setObjectName(QStringLiteral("prodaja"));
    prodaja->menuAction()->setObjectName(QStringLiteral("prodaja"));
    actions_.insert(QStringLiteral("prodaja"), prodaja->menuAction());
    addEntry(prodaja, QStringLiteral("Rekapitulacija prodaje"), QStringLiteral("mnurakapizd"), QStringLiteral("Izpis_rekapIZD"));
    addEntry(prodaja, QStringLiteral("Prodaja po artiklih"), QStringLiteral("mnuizdart"), QStringLiteral("Izpis_izdart"));
    addEntry(prodaja, QStringLiteral("Fakturna knjiga"), QStringLiteral("mnufaktkn"), QStringLiteral("Izpis_fkn"));
    addEntry(por, QStringLiteral("Izdaja materiala"), QStringLiteral("mnumatizdaja"), QStringLiteral("Izpis_izdaje"));

    // Stock
    QMenu *zal = bar->addMenu(QStringLiteral("&Zaloge"));
    zal->setObjectName(QStringLiteral("mnuzaloge"));
    addEntry(zal, QStringLiteral("&Stanje zalog"), QStringLiteral("mnuzal"), QStringLiteral("sifzaloge"));
    QAction *ceniki = addEntry(zal, kCeniki, QStringLiteral("mnuceniki"));
    ceniki->setEnabled(reg.has(QStringLiteral("Izpisi_invliste")));
    connect(ceniki, &QAction::triggered, this, [this] { openCeniki(); });

    // Help
    QMenu *help = bar->addMenu(QStringLiteral("&Pomoč"));
    help->setObjectName(QStringLiteral("mnupomoc"));
    QAction *teme = addEntry(help, QStringLiteral("&Teme pomoči"), QStringLiteral("TemePomoci"));
    teme->setShortcut(QKeySequence(Qt::Key_F1));
    QAction *viz = addEntry(help, QStringLiteral("&Vizitka"), QStringLiteral("Vizitka"));
    connect(viz, &QAction::triggered, this, [] { FormVizitka::showAbout(); });

    // Buttons follow the entries they repeat.
    Command1->setEnabled(reg.has(QStringLiteral("sifStranke")));
    Command3->setEnabled(reg.has(QStringLiteral("vplan")));
    Command5->setEnabled(reg.has(QStringLiteral("sifKUPZ")));
    Command6->setEnabled(reg.has(QStringLiteral("sifdobZ")));
    Command4->setEnabled(obol->isEnabled());
    Command7->setEnabled(reg.has(QStringLiteral("RUKGRAFI")));
    Command2->setEnabled(reg.has(QStringLiteral("RUKKazalniki")));
}

// ---------------------------------------------------------------------------------------------
// Opening windows

void AKazalo::openWindow(const QString &name) { WindowRegistry::instance().show(name); }

void AKazalo::openObol()
{
    openWindow(core::settings().delitevVariant == QLatin1String("KOMUNALA") ? QStringLiteral("ZevObol")
                                                                           : QStringLiteral("RukObol"));
}

void AKazalo::openKupci()
{
    WindowRegistry::instance().show(QStringLiteral("sifKUPZ"), [](QWidget *w) {
        w->setWindowTitle(QStringLiteral("ODPRTE POSTAVKE KUPCEV "));
    });
}

void AKazalo::openCeniki()
{
    if (!WindowRegistry::instance().show(QStringLiteral("Izpisi_invliste"))) return;
    PISIGUMB->setText(action(QStringLiteral("mnuceniki"))->text());
    PISIGUMB->show();
}

// ---------------------------------------------------------------------------------------------
// Load

bool AKazalo::Form_Load(const QString &commandLine)
{
    auto &s = core::settings();
    const QString app = vb::appPath();

    QString label = QStringLiteral("LOAD");
    guarded(label, [] { core::user().programCode = QStringLiteral("ZE"); });
    guarded(label, [this] {
        move(0, 0);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            resize(int(screen->availableGeometry().width() * 0.9), height());
        Line1->setGeometry(0, 0, width(), 2);
    });
    guarded(label, [&] {
        QDir::setCurrent(app);
        s.reportsFolder = app + QLatin1Char('/');
    });
    guarded(label, [&] {
        QString list = commandLine.trimmed();
        QString name = core::NextToken(list);
        if (name.isEmpty()) name = QStringLiteral("ZEV.ini");
        s.iniFile = app + QLatin1Char('/') + name;
    });

    label = QStringLiteral("SETCON");
    guarded(label, [] { core::createConnections(); });

    label = QStringLiteral("SETCONN ok");
    // The settings file is read once for the firms' names and the keys below.
    std::optional<core::IniSnapshot> ini;
    guarded(label, [&] { ini.emplace(s.iniFile); });
    auto readIni = [&](const QString &section, const QString &key) {
        return ini ? ini->read(section, key) : core::ReadIni(section, key, s.iniFile);
    };
    bool anyFirm = false;
    for (int n = 1; n <= 10; ++n) {
        guarded(label, [&] {
            const QString firma = readIni(QStringLiteral("FIRMA%1").arg(n), QStringLiteral("firma"));
            if (!firma.isEmpty()) {
                mnufirma[n]->setText(firma);
                mnufirma[n]->setVisible(true);
                anyFirm = true;
            }
        });
    }
    guarded(label, [&] {
        s.obolIzbrani.clear();
        s.obolIniPath = app + QStringLiteral("/OBOL.ini");
    });
    guarded(label, [&] {
        const QString obolIni = vb::findFileNoCase(s.obolIniPath);
        if (!QFileInfo(obolIni).isFile()) return;
        const core::IniSnapshot obol(obolIni);
        const QString izbrani = obol.read(QStringLiteral("OBOL"), QStringLiteral("IZBRANI"));
        // A variant number past 0 to 3 is refused by name, as is a text no number holds at all
        // ("-1E400"); the base variant stands for it. The variant is the number read ("1x" is
        // variant 1), so that its database is named by it.
        if (izbrani > QLatin1String("0")
            || !vb::readNumber(izbrani, vb::NumberType::Double, vb::NumberSyntax::Leading).ok())
            if (const auto n = core::settingNumber(obolIni, QStringLiteral("OBOL"), QStringLiteral("IZBRANI"), izbrani, 0, 3))
                if (int(*n) > 0)
                    s.obolIzbrani = QString::number(int(*n));
        mnuomenu->menuAction()->setVisible(true);
        for (int i = 0; i <= 3; ++i) {
            const QString caption = obol.read(QStringLiteral("OBOL"), QStringLiteral("OBOL%1").arg(i));
            if (caption.isEmpty()) continue;
            mobol[i]->setText(caption);
            mobol[i]->setVisible(true);
            mobol[i]->setChecked(s.obolIzbrani.toInt() == i);
        }
    });
    guarded(label, [&] {
        if (!anyFirm) return;
        crta1->setVisible(true);
        mnufirma[0]->setText(readIni(kProgram, QStringLiteral("firma")));
        mnufirma[0]->setVisible(true);
    });
    guarded(label, [&] {
        s.vistaKbd = readIni(kProgram, QStringLiteral("VISTAKBD")).toUpper() == QLatin1String("DA");
    });

    label = QStringLiteral("ODPRIBAZE");
    guarded(label, [&] { core::odpribaze(*this, ini ? &*ini : nullptr); });

    label = QStringLiteral("scripting dic");
    guarded(label, [&] {
        if (s.osXpsp2) s.indexColumnCache = std::make_shared<QHash<QString, QStringList>>();
    });

    label = QStringLiteral("scripting dic ok");
    guarded(label, [&] {
        if (!s.envelopeFont) s.envelopeFont = std::make_shared<QFont>();
        s.envelopeFont->setFamily(QStringLiteral("Arial CE"));
        s.envelopeFont->setPointSize(10);
    });
    guarded(label, [] { core::user().userName = networkUserName(); });

    label = QStringLiteral("LOGIN");
    bool ended = false;
    guarded(label, [&] {
        // The code-list database did not open: its error box has been shown by the settings
        // load, and the login has no users to read.
        // Nobody can log in on it, and no window works without a login: the user is told why
        // and the program ends, to be started again once the settings are mended.
        const auto &cnTol = core::connections().cnTol;
        if (!cnTol || !cnTol->isOpen()) {
            ApplyUserLevel(core::kNoRightsLevel);
            ui::prompter().msgBox(
                QStringLiteral("Prijava ni mogoča, ker baza šifrantov ni odprta, zato se program konča.")
                    + QLatin1Char('\r')
                    + QStringLiteral("Popravite nastavitve v datoteki %1 in program zaženite znova.")
                          .arg(QDir::toNativeSeparators(s.iniFile)),
                ui::vbOKOnly | ui::vbCritical, QStringLiteral("Napaka"));
            ended = true;
            CloseDatabasesAndExit();
            return;
        }
        try {
            frmLogin login([this](const QString &level) { ApplyUserLevel(level); });
            if (!login.hasUsers()) return; // no users of this program: no login
            runModal(login);
            if (login.outcome() == frmLogin::LoggedIn) return;
            if (login.outcome() == frmLogin::NoUsers) return;
            ended = true;
            CloseDatabasesAndExit();
        } catch (...) {
            // Without the users nobody is known: the program runs without the rights of any
            // level instead of with all of them.
            ApplyUserLevel(core::kNoRightsLevel);
            throw;
        }
    });
    if (ended) return false;
    label = QStringLiteral("LOGIN OK");
    return true;
}

void AKazalo::odpribaze() { core::odpribaze(*this); }

// ---------------------------------------------------------------------------------------------
// RegistryHost

bool AKazalo::firmMenuVisible() const { return crta1->isVisible(); }

void AKazalo::checkFirm(int index)
{
    if (index < 0 || index > 10)
        throw vb::Error(340, QStringLiteral("ZEV"), QStringLiteral("Element kontrolne tabele %1 ne obstaja").arg(index));
    mnufirma[index]->setChecked(true);
}

void AKazalo::setBigLabel(const QString &text, double pointSize)
{
    Labelarh->setText(text);
    QFont f(fonts::family(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(pointSize);
    Labelarh->setFont(f);
    Labelarh->show();
}

void AKazalo::setTitle(const QString &title) { setWindowTitle(title); }

void AKazalo::runUpgrade(const QString &upgradeFile)
{
    ui::yieldToUser();
    if (hooks().upgrade) hooks().upgrade(upgradeFile);
}

void AKazalo::hideTasks() { Tabela->hide(); }

void AKazalo::showTasks(std::shared_ptr<db::Recordset> tasks)
{
    Tabela->tasks()->setRecordset(std::move(tasks));
    Tabela->show();
    const int last = Tabela->tasks()->taskCount() - 1;
    if (last >= 0) Tabela->setCurrentIndex(Tabela->tasks()->index(last, 0));
}

// ---------------------------------------------------------------------------------------------
// User level

void AKazalo::ApplyUserLevel(const QString &level)
{
    core::user().userLevel = level;
    if (core::settings().vgp) {
        prodaja->menuAction()->setVisible(false);
        action(QStringLiteral("mnusifdel"))->setVisible(false);
    }
    if (level == QLatin1String("00")) return;
    auto disable = [this](const char *name) { action(QString::fromUtf8(name))->setEnabled(false); };
    if (level.compare(QLatin1String("01")) >= 0) {
        disable("vzdrževanje");
        disable("mnuUporabniki");
    }
    if (level.compare(QLatin1String("02")) >= 0) disable("mnuvdatum");
    if (level.compare(QLatin1String("03")) >= 0) {
        disable("stroskovniplan");
        Command3->setEnabled(false);
        disable("mnukazalniki");
        Command2->setEnabled(false);
        disable("mnugrafi");
        Command7->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Firm and OBOL-variant switches

void AKazalo::closeForSwitch(bool all)
{
    Tabela->saveTyped();
    auto &c = core::connections();
    std::vector<std::shared_ptr<db::Connection>> list;
    if (all) list = {c.cnTol, c.cnPart, c.cnGax, c.cnGaxShape, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape};
    else list = {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape};
    std::vector<db::Connection *> done;
    for (const auto &cn : list) {
        if (!cn || std::find(done.begin(), done.end(), cn.get()) != done.end()) continue;
        done.push_back(cn.get());
        core::closeQuietly(cn);
    }
    // The archive is opened again by the load when the firm has one.
    if (c.cnGKArh && c.cnGKArh != c.cnGKShape) core::closeQuietly(c.cnGKArh);
}

void AKazalo::switchFailed(const std::exception &e)
{
    if (const auto *err = dynamic_cast<const vb::Error *>(&e)) ui::showErrorBox(QStringLiteral("ODPRIBAZE"), *err);
    else ui::showErrorBox(QStringLiteral("ODPRIBAZE"), 0, QStringLiteral("ZEV"), QString::fromLocal8Bit(e.what()));
}

bool AKazalo::mnufirma_Click(int index)
{
    // No connection is closed under a task that holds a database's transaction.
    if (core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja"))) return false;
    // Every open window lets go of what it holds while its connections still point at its firm;
    // one that refuses keeps the firm as it is.
    if (!grid::letGoOfWindows(this)) return false;
    auto &s = core::settings();
    closeForSwitch(true);
    try {
        core::WriteIniString(kProgram, QStringLiteral("IZBRANO"), s.iniFile, QString::number(index));
    } catch (...) {
    }
    for (QAction *a : mnufirma)
        a->setChecked(false);
    try {
        odpribaze();
    } catch (const std::exception &e) {
        switchFailed(e);
    }
    if (windowTitle().contains(QLatin1String("Arhiv"))) {
        try {
            core::WriteIniString(kProgram, QStringLiteral("IZBRANO"), s.iniFile, QStringLiteral("0"));
        } catch (...) {
        }
    }
    return true;
}

bool AKazalo::mobol_Click(int index)
{
    // As the firm switch: the variant stays while a task holds a database or a window does not
    // let go.
    if (core::refuseWhileTaskHolds(QStringLiteral("Izbira obola"))) return false;
    if (!grid::letGoOfWindows(this)) return false;
    auto &s = core::settings();
    // The variant the program set itself: empty for the base variant.
    const int previous = s.obolIzbrani.toInt();
    if (previous >= 0 && previous <= 3) mobol[previous]->setChecked(false);
    mobol[index]->setChecked(true);
    try {
        core::WriteIniString(QStringLiteral("OBOL"), QStringLiteral("IZBRANI"), vb::findFileNoCase(s.obolIniPath),
                             QString::number(index));
    } catch (...) {
    }
    s.obolIzbrani = index == 0 ? QString() : QString::number(index);
    closeForSwitch(false);
    try {
        odpribaze();
    } catch (const std::exception &e) {
        switchFailed(e);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Activation, tasks refresh, resizing, closing

void AKazalo::refreshTasks()
{
    if (!Tabela->isVisible() || !Tabela->isEnabled()) return;
    TasksModel *m = Tabela->tasks();
    if (m->editing()) return;
    // The control that holds the focus in this window: while the window is being activated by a
    // click into the grid the application has no focus widget yet, but the window already
    // knows where its focus goes.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this) focus = focusWidget();
    if (focus && (focus == Tabela || Tabela->isAncestorOf(focus))) return;
    if (Tabela->editingCell()) return;
    try {
        m->requery();
    } catch (...) {
    }
    try {
        const int last = m->taskCount() - 1;
        if (last >= 0) Tabela->setCurrentIndex(m->index(last, 0));
    } catch (...) {
    }
    Timer1->start();
}

void AKazalo::Form_Activate() { refreshTasks(); }

void AKazalo::Form_Deactivate() { Timer1->stop(); }

void AKazalo::Timer1_Timer()
{
    int n = 0;
    try {
        n = Tabela->tasks()->taskCount();
    } catch (...) {
    }
    refreshTasks();
    if (Tabela->tasks()->taskCount() != n && isMinimized()) showNormal();
}

void AKazalo::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    // Only the program's own windows take the activation from the main window: a message box,
    // an input box or a common dialog over it does not, and its closing is no activation.
    if (isActiveWindow()) {
        if (promptOver_) {
            promptOver_ = false;
            return;
        }
        Form_Activate();
    } else {
        if (isPrompt(QApplication::activeWindow())) {
            promptOver_ = true;
            return;
        }
        promptOver_ = false;
        Form_Deactivate();
    }
}

void AKazalo::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    QWidget *focus = QApplication::focusWidget();
    if (focus && Tabela && (focus == Tabela || Tabela->isAncestorOf(focus))) Command1->setFocus();
}

bool AKazalo::eventFilter(QObject *watched, QEvent *e)
{
    if (watchingCloses_ && e->type() == QEvent::Close && watched->isWidgetType())
        asked_ << QPointer<QWidget>(static_cast<QWidget *>(watched));
    // A window that kept open for its stopped work has closed: the program's end asked meanwhile
    // is carried out (asked of every window again).
    if (e->type() == QEvent::Hide && !endAfter_.isEmpty() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow() && endAfter_.contains(static_cast<QWidget *>(watched))) {
        for (const QPointer<QWidget> &w : std::as_const(endAfter_))
            if (w) w->removeEventFilter(this);
        endAfter_.clear();
        QTimer::singleShot(0, this, [this] {
            if (!exitStarted()) endProgram();
        });
    }
    // The client area has its new size: the line and the tasks grid follow it.
    if (watched == centralWidget() && e->type() == QEvent::Resize) {
        const QWidget *area = centralWidget();
        Line1->setGeometry(0, 0, area->width(), 2);
        Image1->resize(Image1->width(), qMax(grid::toPixelsTruncated(5748), area->height()));
        const int margin = grid::toPixelsTruncated(200);
        const int h = area->height() - Tabela->y() - margin;
        const int w = area->width() - Tabela->x() - margin;
        if (h > 0 && w > 0) Tabela->resize(w, h);
    }
    if (watched == Tabela) {
        if (e->type() == QEvent::Show) TabelaCaption->show();
        else if (e->type() == QEvent::Hide) TabelaCaption->hide();
        else if (e->type() == QEvent::Resize) TabelaCaption->resize(Tabela->width(), TabelaCaption->height());
    }
    return QMainWindow::eventFilter(watched, e);
}

void AKazalo::closeEvent(QCloseEvent *e)
{
    // Not under a task that holds a database's transaction: its work would be cut off, and the
    // databases cannot be closed under it. The end follows the task instead.
    if (!exitStarted() && endAfterTasks()) {
        e->ignore();
        return;
    }
    // A task being typed is written while the code-list connection is still open.
    Tabela->saveTyped();
    // The program ends only when every other window lets go; one that refuses keeps it running.
    endProgram();
    if (exitStarted()) e->accept();
    else e->ignore();
}

void AKazalo::endProgram()
{
    // The windows asked to let go are noted: one that refuses while it works stops its work and
    // closes once the work has ended (a window that guards its own work, ui::guardsItsOwnWork);
    // the progress window of a task, closed by the end, stops its task.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible()) continue;
        open << QPointer<QWidget>(w);
        w->installEventFilter(this);
    }
    asked_.clear();
    watchingCloses_ = true;
    CloseDatabasesAndExit();
    watchingCloses_ = false;
    for (const QPointer<QWidget> &w : std::as_const(open))
        if (w) w->removeEventFilter(this);
    if (exitStarted()) return;
    bool stopped = core::runState().stopRequested;
    QList<QPointer<QWidget>> refused;
    for (const QPointer<QWidget> &w : std::as_const(open)) {
        if (w && dynamic_cast<RecordsetProgress *>(w.data()) && !w->isVisible()) stopped = true;
        if (!w || !w->isVisible() || !asked_.contains(w)) continue;
        refused << w;
        if (ui::takesItsOwnCloses(w)) stopped = true;
    }
    asked_.clear();
    // A task was working and was asked to stop: the window that kept open for it closes when it
    // has ended, and the end the user asked for follows then.
    if (stopped) endAfterStop(refused);
}

namespace {

// Notes whether a box (a modal dialog) was shown while it lives.
struct BoxWatch : QObject {
    bool shown = false;
    BoxWatch() { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isModal())
            shown = true;
        return false;
    }
};

} // namespace

bool AKazalo::endAfterTasks()
{
    const QStringList held = db::Connection::databasesHeldByTasks();
    const QStringList running = core::longWorkRunning();
    if (held.isEmpty() && running.isEmpty())
        return false;
    if (endAfterTasks_.isActive())
        return true; // asked already: the end is on its way
    // A stop button is named only when the task's window has one, by its own caption.
    const QString stop = runningTaskStopButton();
    const QString ends = stop.isEmpty()
        ? QStringLiteral("Program se bo končal, ko se opravilo konča.")
        : QStringLiteral("Program se bo končal, ko se opravilo konča; prej ga lahko ustavite z gumbom »%1«.").arg(stop);
    ui::prompter().msgBox(held.isEmpty()
                              ? core::longWorkRunningText(running) + QLatin1Char(' ') + ends
                              : QStringLiteral("Opravilo programa (npr. gradnja obola, uvoz plana ali delitev) še "
                                               "spreminja podatkovno bazo %1. ")
                                        .arg(held.join(QStringLiteral(", ")))
                                    + ends,
                          ui::vbOKOnly | ui::vbInformation, QStringLiteral("Konec"));
    // Looked at while the task's window lets events through, and once it has returned: the end
    // comes when no task holds a database, its last box is answered and its handler has ended.
    endAfterTasks_.setInterval(100);
    endAfterTasks_.disconnect(this);
    connect(&endAfterTasks_, &QTimer::timeout, this, [this] {
        if (!db::Connection::databasesHeldByTasks().isEmpty() || !core::longWorkRunning().isEmpty()
            || QApplication::activeModalWidget()
            || vb::doEventsDepth > 0 || ui::handlerWorking())
            return;
        if (exitStarted()) {
            endAfterTasks_.stop();
            return;
        }
        // A window still finishing the task's work refuses the end without a word: asked again at
        // the next look. One that asks the user (its typing) and is refused ends the waiting.
        BoxWatch boxes;
        endProgram();
        if (exitStarted() || boxes.shown)
            endAfterTasks_.stop();
    });
    endAfterTasks_.start();
    return true;
}

void AKazalo::endAfterStop(const QList<QPointer<QWidget>> &windows)
{
    endAfter_.clear();
    for (const QPointer<QWidget> &w : windows) {
        if (!w) continue;
        endAfter_ << w;
        w->installEventFilter(this);
    }
}

} // namespace shell
