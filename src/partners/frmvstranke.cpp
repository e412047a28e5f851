#include "partners/frmvstranke.h"

#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/dates.h"
#include "core/tols.h"
#include "dialogs/gridr.h"
#include "partners/dosfile.h"
#include "partners/fieldbinder.h"
#include "partners/numbering.h"
#include "partners/sifstranke.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"
#include "platform/vb/format.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace partners {

namespace {
template <typename W> W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = named<QLineEdit>(parent, name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = named<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, title);
    return page;
}

void ignoreErrors(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::Error &) {
    }
}

std::shared_ptr<db::Recordset> openList(const QString &query, const std::shared_ptr<db::Connection> &cn)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(query, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return r;
}

int twipsOf(int pixels)
{
    return grid::toTwips(pixels);
}

bool isSingleLineField(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
           || (w && qobject_cast<QComboBox *>(w->parentWidget()));
}

QString const kEmbeddedQuestion =
    QStringLiteral("Besedilo vsebuje vdelane predmete, ki se pri shranjevanju izgubijo. Shranim?");
} // namespace

frmVStranke::frmVStranke(sifStranke *list) : QWidget(nullptr, Qt::Window), list_(list)
{
    setObjectName(QStringLiteral("frmVStranke"));
    setWindowTitle(QStringLiteral("Vnos stranke"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *lay = new QVBoxLayout(this);
    SSTab1 = named<QTabWidget>(this, "SSTab1");
    lay->addWidget(SSTab1);
    buildMain();
    buildContract();
    buildOther();
    resize(grid::toPixels(QSize(10800, 7200)));
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { SSTab1_Click(tab); });
    connect(qApp, &QApplication::focusChanged, this, &frmVStranke::onFocusChanged);
    preview_ = std::make_unique<grid::KeyPreview>(this);
    preview_->KeyDown = [this](int &k, int s) { keyDown(k, s); };
    preview_->KeyPress = [this](int &k) { keyPress(k); };
}

frmVStranke::~frmVStranke()
{
    // The children go after this body, and a focused one moves the focus as it goes: this
    // window must no longer hear of it.
    disconnect(qApp, &QApplication::focusChanged, this, &frmVStranke::onFocusChanged);
    binder_.reset();
    contractBinder_.reset();
}

void frmVStranke::buildMain()
{
    auto *page = tabPage(SSTab1, "Tab0", QStringLiteral("Osnovni podatki"));
    auto *g = new QGridLayout(page);
    int r = 0;
    Idepa = lineEdit(page, "Idepa", 8);
    g->addWidget(label(page, QStringLiteral("Šifra stranke:")), r, 0);
    g->addWidget(Idepa, r, 1);
    Skupina = combo(page, "Skupina");
    skupine = named<QPushButton>(page, "skupine");
    skupine->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    skupine->setToolTip(QStringLiteral("Skupine poslovnih partnerjev"));
    g->addWidget(label(page, QStringLiteral("Skupina:")), r, 2);
    auto *sk = new QHBoxLayout;
    sk->addWidget(Skupina, 1);
    sk->addWidget(skupine);
    g->addLayout(sk, r++, 3);
    Naziv = lineEdit(page, "Naziv", 40);
    g->addWidget(label(page, QStringLiteral("Naziv:")), r, 0);
    g->addWidget(Naziv, r++, 1, 1, 3);
    Naziv1 = lineEdit(page, "Naziv1", 50);
    g->addWidget(label(page, QStringLiteral("Dod. naziv:")), r, 0);
    g->addWidget(Naziv1, r++, 1, 1, 3);
    QLineEdit **konos[] = {&Konos1, &Konos2, &Konos3};
    QLineEdit **funk[] = {&Funkcija1, &Funkcija2, &Funkcija3};
    QLabel **flabel[] = {&LabelFunkcija1, &LabelFunkcija2, &LabelFunkcija3};
    for (int i = 0; i < 3; ++i) {
        const QByteArray kn = "Konos" + QByteArray::number(i + 1);
        const QByteArray fn = "Funkcija" + QByteArray::number(i + 1);
        const QByteArray ln = "LabelFunkcija" + QByteArray::number(i + 1);
        *konos[i] = lineEdit(page, kn.constData(), 20);
        *funk[i] = lineEdit(page, fn.constData(), 20);
        *flabel[i] = label(page, i == 0 ? QStringLiteral("Funkcija :") : QStringLiteral("Funkcija:"), ln.constData());
        g->addWidget(label(page, QStringLiteral("Kontaktna oseba %1:").arg(i + 1)), r, 0);
        g->addWidget(*konos[i], r, 1);
        g->addWidget(*flabel[i], r, 2);
        g->addWidget(*funk[i], r++, 3);
    }
    Ulica = lineEdit(page, "Ulica", 30);
    g->addWidget(label(page, QStringLiteral("Ulica:")), r, 0);
    g->addWidget(Ulica, r++, 1, 1, 3);
    PostneStevilke = combo(page, "PostneStevilke");
    Poste = named<QPushButton>(page, "Poste");
    Poste->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    Poste->setToolTip(QStringLiteral("Šifrant poštnih številk"));
    ImeKraja = combo(page, "ImeKraja");
    g->addWidget(label(page, QStringLiteral("Pošta:")), r, 0);
    auto *po = new QHBoxLayout;
    po->addWidget(PostneStevilke, 1);
    po->addWidget(Poste);
    g->addLayout(po, r, 1);
    g->addWidget(label(page, QStringLiteral("Kraj:")), r, 2);
    g->addWidget(ImeKraja, r++, 3);
    DRZ = lineEdit(page, "DRZ", 15);
    Drzava = lineEdit(page, "Drzava", 50);
    g->addWidget(label(page, QStringLiteral("Država:")), r, 0);
    auto *dz = new QHBoxLayout;
    dz->addWidget(DRZ);
    dz->addWidget(Drzava, 2);
    g->addLayout(dz, r, 1);
    Valuta = combo(page, "Valuta");
    Command1 = named<QPushButton>(page, "Command1");
    Command1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    g->addWidget(label(page, QStringLiteral("Valuta:")), r, 2);
    auto *va = new QHBoxLayout;
    va->addWidget(Valuta, 1);
    va->addWidget(Command1);
    g->addLayout(va, r++, 3);
    Ziro = lineEdit(page, "Ziro", 60);
    g->addWidget(label(page, QStringLiteral("Trans.račun:")), r, 0);
    g->addWidget(Ziro, r, 1);
    TRK = lineEdit(page, "TRK", 60);
    g->addWidget(label(page, QStringLiteral("Dodatni Trr:")), r, 2);
    g->addWidget(TRK, r++, 3);
    Davst = lineEdit(page, "Davst", 25);
    g->addWidget(label(page, QStringLiteral("ID številka:")), r, 0);
    g->addWidget(Davst, r, 1);
    Zavezanec = named<QCheckBox>(page, "Zavezanec");
    Zavezanec->setText(QStringLiteral("Zavezanec za DDV"));
    iracdavcna = named<QCheckBox>(page, "iracdavcna");
    iracdavcna->setText(QStringLiteral("Vpis v register e-računov"));
    auto *zv = new QHBoxLayout;
    zv->addWidget(Zavezanec);
    zv->addWidget(iracdavcna);
    g->addLayout(zv, r++, 2, 1, 2);
    Telefon1 = lineEdit(page, "Telefon1", 20);
    Telefon2 = lineEdit(page, "Telefon2", 20);
    Telefon3 = lineEdit(page, "Telefon3", 20);
    g->addWidget(label(page, QStringLiteral("Telefoni:")), r, 0);
    auto *tl = new QHBoxLayout;
    tl->addWidget(Telefon1);
    tl->addWidget(Telefon2);
    tl->addWidget(Telefon3);
    g->addLayout(tl, r++, 1, 1, 3);
    Fax = lineEdit(page, "Fax", 20);
    Email = lineEdit(page, "Email", 40);
    g->addWidget(label(page, QStringLiteral("Fax:")), r, 0);
    g->addWidget(Fax, r, 1);
    g->addWidget(label(page, QStringLiteral("Email:")), r, 2);
    g->addWidget(Email, r++, 3);
    Sektor = lineEdit(page, "Sektor", 50);
    Oznaka = lineEdit(page, "Oznaka", 15);
    g->addWidget(label(page, QStringLiteral("Sektor:")), r, 0);
    g->addWidget(Sektor, r, 1);
    g->addWidget(label(page, QStringLiteral("Oznaka:")), r, 2);
    g->addWidget(Oznaka, r++, 3);
    Opismemo = named<QPlainTextEdit>(page, "Opismemo");
    Opismemo->setTabChangesFocus(true);
    g->addWidget(label(page, QStringLiteral("Opis:")), r, 0, Qt::AlignTop);
    g->addWidget(Opismemo, r++, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    Dodaj = named<QPushButton>(page, "Dodaj");
    Dodaj->setText(QStringLiteral("&Posodobi"));
    Preklici = named<QPushButton>(page, "Preklici");
    Preklici->setText(QStringLiteral("&Prekliči"));
    Zapri = named<QPushButton>(page, "Zapri");
    Zapri->setText(QStringLiteral("&Zapri"));
    buttons->addStretch();
    buttons->addWidget(Dodaj);
    buttons->addWidget(Preklici);
    buttons->addWidget(Zapri);
    g->addLayout(buttons, r++, 0, 1, 4);

    connect(Dodaj, &QPushButton::clicked, this, [this] { Dodaj_Click(); });
    connect(Zapri, &QPushButton::clicked, this, [this] { zapri_Click(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { Preklici_Click(); });
    connect(skupine, &QPushButton::clicked, this, [this] { skupine_Click(); });
    connect(Poste, &QPushButton::clicked, this, [this] { Poste_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { openPicker(Picker::Valuta); });
    for (QWidget *w : std::initializer_list<QWidget *>{Idepa, Naziv, Ulica, Davst, Email, Skupina, PostneStevilke,
                                                       ImeKraja, Valuta})
        w->installEventFilter(this);
    Skupina->lineEdit()->installEventFilter(this);
    PostneStevilke->lineEdit()->installEventFilter(this);
    ImeKraja->lineEdit()->installEventFilter(this);
    Valuta->lineEdit()->installEventFilter(this);
}

void frmVStranke::buildContract()
{
    auto *page = tabPage(SSTab1, "Tab1", QStringLiteral("Pogodbeni podatki"));
    auto *g = new QGridLayout(page);

    FramePartner = named<QGroupBox>(page, "FramePartner");
    FramePartner->setTitle(QStringLiteral("Partner"));
    auto *fp = new QHBoxLayout(FramePartner);
    Pidepa = label(FramePartner, QString(), "Pidepa");
    Pnaziv = label(FramePartner, QString(), "Pnaziv");
    fp->addWidget(Pidepa);
    fp->addWidget(Pnaziv, 1);
    g->addWidget(FramePartner, 0, 0, 1, 2);

    FrameNaslov = named<QGroupBox>(page, "FrameNaslov");
    FrameNaslov->setTitle(QStringLiteral("Naslov za račun"));
    auto *fn = new QGridLayout(FrameNaslov);
    const char *optionTexts[] = {"Pri fakturiranju dobavnic uporabi šifro plačnika", "Račun poslati na naslov:",
                                 "Uporabi naslov partnerja"};
    for (int i = 0; i < 3; ++i) {
        Tipnaslova[i] = named<QRadioButton>(FrameNaslov, QByteArray("Tipnaslova" + QByteArray::number(i)).constData());
        Tipnaslova[i]->setText(QString::fromUtf8(optionTexts[i]));
        connect(Tipnaslova[i], &QRadioButton::clicked, this, [this, i] { Tipnaslova_Click(i); });
    }
    Pplacnik = combo(FrameNaslov, "Pplacnik");
    Pplacniknaz = lineEdit(FrameNaslov, "Pplacniknaz");
    Pplacniknaz->setReadOnly(true);
    Pnaslovnik = lineEdit(FrameNaslov, "Pnaslovnik", 50);
    Pulica = lineEdit(FrameNaslov, "Pulica", 50);
    Pposta = combo(FrameNaslov, "Pposta");
    Pkraj = lineEdit(FrameNaslov, "Pkraj", 50);
    fn->addWidget(Tipnaslova[0], 0, 0, 1, 3);
    fn->addWidget(label(FrameNaslov, QStringLiteral("Plačnik:")), 1, 0);
    fn->addWidget(Pplacnik, 1, 1);
    fn->addWidget(Pplacniknaz, 1, 2);
    fn->addWidget(Tipnaslova[1], 2, 0, 1, 3);
    fn->addWidget(Pnaslovnik, 3, 0, 1, 3);
    fn->addWidget(Pulica, 4, 0, 1, 3);
    fn->addWidget(Pposta, 5, 0);
    fn->addWidget(Pkraj, 5, 1, 1, 2);
    fn->addWidget(Tipnaslova[2], 6, 0, 1, 3);
    g->addWidget(FrameNaslov, 1, 0, 2, 1);

    FramePogodba = named<QGroupBox>(page, "FramePogodba");
    FramePogodba->setTitle(QStringLiteral("Pogodba"));
    auto *fg = new QGridLayout(FramePogodba);
    Ppogodba = lineEdit(FramePogodba, "Ppogodba", 15);
    pdatumpog = named<grid::MaskedDateBox>(FramePogodba, "pdatumpog");
    Pzapade = named<grid::MaskedDateBox>(FramePogodba, "Pzapade");
    for (auto *d : {pdatumpog, Pzapade}) {
        d->setMask(QStringLiteral("##.##.####"));
        d->setPromptChar(QLatin1Char(' '));
        d->setFormat(QStringLiteral("dd.mm.yyyy"));
        d->installEventFilter(this);
        core::attachDateCompletion(*d);
    }
    Pnarocilo = lineEdit(FramePogodba, "Pnarocilo", 15);
    tipIZD = lineEdit(FramePogodba, "tipIZD");
    casaproc = lineEdit(FramePogodba, "casaproc");
    int r = 0;
    fg->addWidget(label(FramePogodba, QStringLiteral("Številka pogodbe:")), r, 0);
    fg->addWidget(Ppogodba, r++, 1);
    fg->addWidget(label(FramePogodba, QStringLiteral("Datum pogodbe:")), r, 0);
    fg->addWidget(pdatumpog, r++, 1);
    fg->addWidget(label(FramePogodba, QStringLiteral("Zapade:")), r, 0);
    fg->addWidget(Pzapade, r++, 1);
    fg->addWidget(label(FramePogodba, QStringLiteral("Številka letne naročilnice:")), r, 0);
    fg->addWidget(Pnarocilo, r++, 1);
    fg->addWidget(label(FramePogodba, QStringLiteral("Cassaskonto dni:")), r, 0);
    fg->addWidget(tipIZD, r++, 1);
    fg->addWidget(label(FramePogodba, QStringLiteral("Cassaskonto %:")), r, 0);
    fg->addWidget(casaproc, r++, 1);
    g->addWidget(FramePogodba, 1, 1);

    FramePogoji = named<QGroupBox>(page, "FramePogoji");
    FramePogoji->setTitle(QStringLiteral("Pogoji"));
    auto *fo = new QGridLayout(FramePogoji);
    prok = named<QComboBox>(FramePogoji, "prok");
    prok->setEditable(true);
    for (const char *d : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "15", "30", "45", "60", "90"})
        prok->addItem(QString::fromLatin1(d));
    Prabat = lineEdit(FramePogoji, "Prabat");
    Prabat1 = lineEdit(FramePogoji, "Prabat1");
    Prabatmax = lineEdit(FramePogoji, "Prabatmax");
    Pporaba = combo(FramePogoji, "Pporaba");
    Pklavzula = combo(FramePogoji, "Pklavzula");
    Provizija = lineEdit(FramePogoji, "Provizija");
    r = 0;
    fo->addWidget(label(FramePogoji, QStringLiteral("Plačilni rok:")), r, 0);
    fo->addWidget(prok, r, 1);
    fo->addWidget(label(FramePogoji, QStringLiteral("Rabat(%):")), r, 2);
    fo->addWidget(Prabat, r++, 3);
    fo->addWidget(label(FramePogoji, QStringLiteral("Dodatni rabat (%):")), r, 0);
    fo->addWidget(Prabat1, r, 1);
    fo->addWidget(label(FramePogoji, QStringLiteral("Maksimalni rabat(%):")), r, 2);
    fo->addWidget(Prabatmax, r++, 3);
    fo->addWidget(label(FramePogoji, QStringLiteral("Šifra prodaje:")), r, 0);
    fo->addWidget(Pporaba, r, 1);
    fo->addWidget(label(FramePogoji, QStringLiteral("Šifra klavzule za račun:")), r, 2);
    fo->addWidget(Pklavzula, r++, 3);
    fo->addWidget(label(FramePogoji, QStringLiteral("Provizija (%):")), r, 0);
    fo->addWidget(Provizija, r++, 1);
    g->addWidget(FramePogoji, 2, 1);

    FrameNosilci = named<QGroupBox>(page, "FrameNosilci");
    FrameNosilci->setTitle(QStringLiteral("Nosilci prihodka"));
    auto *fs = new QGridLayout(FrameNosilci);
    Pstrm = combo(FrameNosilci, "Pstrm");
    Pstrmopis = lineEdit(FrameNosilci, "Pstrmopis");
    Pstrmopis->setReadOnly(true);
    Preferent = combo(FrameNosilci, "Preferent");
    prefopis = lineEdit(FrameNosilci, "prefopis");
    prefopis->setReadOnly(true);
    Prevoznik = lineEdit(FrameNosilci, "Prevoznik");
    fs->addWidget(label(FrameNosilci, QStringLiteral("Stroškovno mesto:")), 0, 0);
    fs->addWidget(Pstrm, 0, 1);
    fs->addWidget(Pstrmopis, 0, 2);
    fs->addWidget(label(FrameNosilci, QStringLiteral("Referent:")), 1, 0);
    fs->addWidget(Preferent, 1, 1);
    fs->addWidget(prefopis, 1, 2);
    fs->addWidget(label(FrameNosilci, QStringLiteral("Prevoznik:")), 2, 0);
    fs->addWidget(Prevoznik, 2, 1, 1, 2);
    g->addWidget(FrameNosilci, 3, 0, 1, 2);

    auto *b = new QHBoxLayout;
    Pposodobi = named<QPushButton>(page, "Pposodobi");
    Pposodobi->setText(QStringLiteral("Posodobi"));
    Ppreklici = named<QPushButton>(page, "Ppreklici");
    Ppreklici->setText(QStringLiteral("Pr&ekliči"));
    // Cancelling leaves a wrong date behind without the date rule holding the focus.
    Ppreklici->setProperty("CausesValidation", false);
    b->addStretch();
    b->addWidget(Pposodobi);
    b->addWidget(Ppreklici);
    g->addLayout(b, 4, 0, 1, 2);
    connect(Pposodobi, &QPushButton::clicked, this, [this] { Pposodobi_Click(); });
    connect(Ppreklici, &QPushButton::clicked, this, [this] { Ppreklici_Click(); });
    // The payer, referent and cost-centre pickers open from the drop-down arrow only.
    for (auto [c, p] : {std::pair{Pplacnik, Picker::Pplacnik}, std::pair{Preferent, Picker::Preferent},
                        std::pair{Pstrm, Picker::Pstrm}}) {
        c->installEventFilter(this);
        c->setProperty("picker", static_cast<int>(p));
    }
    for (QComboBox *c : {PostneStevilke, ImeKraja, Skupina, Valuta, Pposta})
        c->setProperty("picker", static_cast<int>(c == PostneStevilke ? Picker::PostneStevilke
                                                  : c == ImeKraja     ? Picker::ImeKraja
                                                  : c == Skupina      ? Picker::Skupina
                                                  : c == Valuta       ? Picker::Valuta
                                                                      : Picker::Pposta));
    Pposta->installEventFilter(this);
    Pposta->lineEdit()->installEventFilter(this);
}

void frmVStranke::buildOther()
{
    auto *page = tabPage(SSTab1, "Tab2", QStringLiteral("Dodatno"));
    auto *g = new QGridLayout(page);
    FrameOddelki = named<QGroupBox>(page, "FrameOddelki");
    FrameOddelki->setTitle(QStringLiteral("Oddelki"));
    oddelki = named<QPlainTextEdit>(FrameOddelki, "oddelki");
    (new QVBoxLayout(FrameOddelki))->addWidget(oddelki);
    oddelki->installEventFilter(this);
    FrameWWW = named<QGroupBox>(page, "FrameWWW");
    FrameWWW->setTitle(QStringLiteral("WWW"));
    www = lineEdit(FrameWWW, "www", 100);
    (new QVBoxLayout(FrameWWW))->addWidget(www);
    FrameEAN = named<QGroupBox>(page, "FrameEAN");
    FrameEAN->setTitle(QStringLiteral("EAN"));
    ean = lineEdit(FrameEAN, "ean", 15);
    (new QVBoxLayout(FrameEAN))->addWidget(ean);
    FrameIntrastat = named<QGroupBox>(page, "FrameIntrastat");
    FrameIntrastat->setTitle(QStringLiteral("Parametri INTRASTAT"));
    auto *fi = new QGridLayout(FrameIntrastat);
    const char *intra[][2] = {{"Intra_drzavaN", "Država namena:"}, {"Intra_DrzavaP", "Država porekla:"},
                              {"Intra_pogoji", "Dobavni pogoji:"}, {"Intra_lega", "Lega:"},
                              {"Intra_vrstaposla", "Vrsta posla:"}, {"Intra_Prevoz", "Prevoz:"}};
    for (int i = 0; i < 6; ++i) {
        fi->addWidget(label(FrameIntrastat, QString::fromUtf8(intra[i][1])), i / 2, (i % 2) * 2);
        fi->addWidget(named<QComboBox>(FrameIntrastat, intra[i][0]), i / 2, (i % 2) * 2 + 1);
    }
    FrameIntrastat->setEnabled(false);
    Command2 = named<QPushButton>(page, "Command2");
    Command2->setText(QStringLiteral("Posodobi"));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    g->addWidget(FrameOddelki, 0, 0, 2, 1);
    g->addWidget(FrameWWW, 0, 1);
    g->addWidget(FrameEAN, 1, 1);
    g->addWidget(FrameIntrastat, 2, 0, 1, 2);
    g->addWidget(Command2, 3, 1, Qt::AlignRight);

    page = tabPage(SSTab1, "Tab3", QStringLiteral("Slike,..."));
    auto *v = new QVBoxLayout(page);
    auto *frame = named<QGroupBox>(page, "FrameSlike");
    frame->setTitle(QStringLiteral("Besedila,Slike,..."));
    auto *fv = new QVBoxLayout(frame);
    ORTF = named<QTextEdit>(frame, "ORTF");
    fv->addWidget(ORTF);
    fv->addWidget(label(frame, QStringLiteral("Uvozi slike, zvočne izseke, besedila,... z metodo povleči in spusti.")));
    v->addWidget(frame);
    Command3 = named<QPushButton>(page, "Command3");
    Command3->setText(QStringLiteral("Posodobi"));
    v->addWidget(Command3, 0, Qt::AlignRight);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(ORTF, &QTextEdit::textChanged, this, [this] {
        if (!loadingOrtf_)
            ortfModified = true;
    });

    page = tabPage(SSTab1, "Tab4", QStringLiteral("Telefoni"));
    auto *t = new QVBoxLayout(page);
    Tabela = named<grid::DataGrid>(page, "Tabela");
    Adoc1 = named<grid::DataControl>(page, "Adoc1");
    auto &c0 = Tabela->Columns().Add(0);
    c0.setCaption(QStringLiteral("Telefon"));
    c0.setDataField(QStringLiteral("telefon"));
    c0.setWidth(2400);
    auto &c1 = Tabela->Columns().Add(1);
    c1.setCaption(QStringLiteral("Opis"));
    c1.setDataField(QStringLiteral("opis"));
    c1.setWidth(4200);
    Tabela->setAllowAddNew(true);
    Tabela->setAllowUpdate(true);
    Tabela->setAllowDelete(true);
    t->addWidget(Tabela, 1);
    t->addWidget(Adoc1);
    connect(Tabela, &grid::DataGrid::OnAddNew, this, [this] {
        ignoreErrors([this] { rsTelefoni->Fields(QStringLiteral("idepa")).setValue(RSpart->Fields(QStringLiteral("Idepa")).Value()); });
    });
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &k, int) {
        if (k == 45) {
            k = 0;
            AddPhoneRow();
        }
    });
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &k) {
        if (k == 13) {
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return;
        }
        if (k < 32 || !Tabela->AllowUpdate())
            return;
        try {
            const int col = Tabela->Col();
            if (col == 1 && k > 90) {
                const QString up = QString(QChar(k)).toUpper();
                if (up.size() == 1)
                    k = up.at(0).unicode();
            }
            if (col < 0 || !rsTelefoni)
                return;
            const long size = rsTelefoni->Fields(Tabela->Columns(col).DataField()).DefinedSize();
            if (Tabela->CurrentCellModified() && size > 0 && Tabela->Text().size() - Tabela->SelLength() >= size)
                k = 0;
        } catch (const vb::Error &) {
        }
    });
}

// ---- loading, showing, closing ------------------------------------------------------------------

void frmVStranke::Show()
{
    if (!loaded_)
        load();
    else if (binder_ && binder_->recordset() != RSpart) {
        binder_->setRecordset(RSpart);
        binder_->refresh();
    } else if (binder_) {
        binder_->refresh();
    }
    updatePagesEnabled();
    show();
    raise();
    activateWindow();
}

void frmVStranke::load()
{
    loaded_ = true;
    closing_ = false;
    if (list_)
        list_->Vazur = true;
    addressWarned = taxWarned = false;
    if (QScreen *sc = screen()) {
        const QRect a = sc->availableGeometry();
        move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
    }
    const auto &cn = core::connections().cnPart;
    ignoreErrors([&] { requeryPostKeys(); });
    ignoreErrors([&] { rsPoste = openList(QStringLiteral("SELECT POSTA as Pošta, Kraj from kraji"), cn); });
    // A code list that cannot be opened (its table renamed or missing) leaves its picker closed;
    // the picker then says why instead of doing nothing.
    auto openCodeList = [&](std::shared_ptr<db::Recordset> &list, QString &why, const char *sql, const char *table) {
        list.reset();
        why.clear();
        try {
            list = openList(QString::fromUtf8(sql), cn);
        } catch (const vb::Error &e) {
            list.reset();
            QString database = core::settings().partnerConnStr;
            static const QRegularExpression source(
                QStringLiteral("(?:Data Source|Initial Catalog|Database)\\s*=\\s*([^;]+)"),
                QRegularExpression::CaseInsensitiveOption);
            if (const auto m = source.match(database); m.hasMatch())
                database = m.captured(1).trimmed();
            why = QStringLiteral("Tabele %1 v bazi partnerjev %2 ni mogoče odpreti, zato izbira ni mogoča.")
                      .arg(QString::fromLatin1(table), QDir::toNativeSeparators(database))
                + QLatin1Char('\r') + e.description();
        }
    };
    openCodeList(rsSkupine, skupineMissing_, "SELECT Skup as Skupina, Opis from partskup", "partskup");
    openCodeList(rsValute, valuteMissing_, "SELECT * from Valute", "Valute");
    postChanged_ = groupsChanged_ = false;
    bindPartner();
    // The second and third function are limits where the marker file is in the working folder.
    const QString marker =
        vb::findFileNoCase(QDir(core::settings().delovniImenik).filePath(QStringLiteral("LIMIT.INI")));
    if (QFileInfo::exists(marker)) {
        LabelFunkcija2->setText(QStringLiteral("Zapadlo STOP"));
        LabelFunkcija3->setText(QStringLiteral("Limit STOP"));
    } else {
        LabelFunkcija2->setText(QStringLiteral("Funkcija:"));
        LabelFunkcija3->setText(QStringLiteral("Funkcija:"));
    }
    FrameIntrastat->setEnabled(false);
    SSTab1->setCurrentIndex(0);
}

void frmVStranke::bindPartner()
{
    binder_ = std::make_unique<FieldBinder>();
    binder_->setRecordset(RSpart);
    binder_->afterRefresh = [this] {
        refreshOrtf();
        Pidepa->setText(Idepa->text());
        Pnaziv->setText(Naziv->text());
    };
    const std::pair<QWidget *, const char *> main[] = {
        {Idepa, "Idepa"},       {Naziv, "naziv"},         {Naziv1, "naziv1"},
        {Konos1, "konos1"},     {Konos2, "konos2"},       {Konos3, "konos3"},
        {Funkcija1, "funkcija1"}, {Funkcija2, "funkcija2"}, {Funkcija3, "funkcija3"},
        {Ulica, "ulica"},       {PostneStevilke, "posta"}, {ImeKraja, "kraj"},
        {Telefon1, "telefon1"}, {Telefon2, "telefon2"},   {Telefon3, "telefon3"},
        {Fax, "fax"},           {Email, "email"},         {Oznaka, "Oznaka"},
        {Opismemo, "opis"},     {Davst, "davst"},         {Valuta, "Valuta"},
        {Skupina, "Skupina"},   {Drzava, "Drzava"},       {Zavezanec, "Zavezanec"},
        {Ziro, "ziro"}};
    for (const auto &[w, f] : main)
        binder_->bind(w, QString::fromLatin1(f));
    const bool hasDrz = core::FieldExists(*RSpart, QStringLiteral("DRZ"));
    iracdavcna->setEnabled(hasDrz);
    DRZ->setEnabled(hasDrz);
    www->setEnabled(hasDrz);
    ORTF->setEnabled(hasDrz);
    if (hasDrz) {
        if (core::FieldExists(*RSpart, QStringLiteral("iracdavcna")))
            binder_->bind(iracdavcna, QStringLiteral("iracdavcna"));
        binder_->bind(DRZ, QStringLiteral("Drz"));
        if (core::FieldExists(*RSpart, QStringLiteral("www")))
            binder_->bind(www, QStringLiteral("www"));
    }
    const bool hasEan = core::FieldExists(*RSpart, QStringLiteral("EAN"));
    ean->setEnabled(hasEan);
    if (hasEan)
        binder_->bind(ean, QStringLiteral("ean"));
    // From here on a column an older database lacks is passed over.
    TRK->setEnabled(core::FieldExists(*RSpart, QStringLiteral("TRK2")));
    ignoreErrors([this] { binder_->bind(TRK, QStringLiteral("TRK2")); });
    if (core::FieldExists(*RSpart, QStringLiteral("oddelki"))) {
        FrameOddelki->setEnabled(true);
        ignoreErrors([this] { binder_->bind(oddelki, QStringLiteral("oddelki")); });
        ignoreErrors([this] { binder_->bind(Sektor, QStringLiteral("Sektor")); });
    } else {
        FrameOddelki->setEnabled(false);
        Sektor->setEnabled(false);
    }
    Provizija->setEnabled(core::FieldExists(*RSpart, QStringLiteral("provizija")));
    ignoreErrors([this] { binder_->bind(Provizija, QStringLiteral("provizija")); });
    ignoreErrors([this] {
        const long n1 = RSpart->Fields(QStringLiteral("naziv1")).DefinedSize();
        const long n = RSpart->Fields(QStringLiteral("naziv")).DefinedSize();
        if (n1 > 0)
            Naziv1->setMaxLength(static_cast<int>(n1));
        if (n > 0)
            Naziv->setMaxLength(static_cast<int>(n));
    });
    binder_->refresh();
}

void frmVStranke::refreshOrtf()
{
    storedOrtf_.clear();
    loadingOrtf_ = true;
    ORTF->clear();
    try {
        if (ORTF->isEnabled() && RSpart && !RSpart->EOF() && !RSpart->BOF()
            && core::FieldExists(*RSpart, QStringLiteral("OBJEKTI"))) {
            const QString stored = core::NzString(RSpart->Fields(QStringLiteral("OBJEKTI")).Value());
            storedOrtf_ = stored.toUtf8();
            if (stored.startsWith(QLatin1String("{\\rtf")))
                rtf::read(text::encodeCp1250(stored), *ORTF->document());
            else
                ORTF->setPlainText(stored);
        }
    } catch (const vb::Error &) {
    }
    loadingOrtf_ = false;
    ortfModified = false;
}

void frmVStranke::unload()
{
    if (!loaded_)
        return;
    closingSteps();
    hide();
    deleteLater();
}

void frmVStranke::closingSteps()
{
    if (closing_)
        return;
    closing_ = true;
    if (QApplication::activePopupWidget() == nullptr && dialogs::GridR::instance().isLoaded())
        ignoreErrors([] { dialogs::GridR::instance().Unload(); });
    ignoreErrors([this] {
        if (hasPendingChanges()) {
            RSpart->CancelBatch();
            if (binder_)
                binder_->refresh();
            QApplication::processEvents();
        }
    });
    if (Novi) {
        Novi = false;
        ignoreErrors([this] {
            if (!oldrec.isEmpty() && !oldrec.isNull())
                RSpart->setBookmark(oldrec);
        });
    }
    setCodeLocked(false);
    if (list_) {
        list_->Gumbi->setEnabled(true);
        list_->Vazur = false;
    }
    ignoreErrors([this] {
        if (rsPoste && rsPoste->State() != 0)
            rsPoste->Close();
    });
    binder_.reset();
    contractBinder_.reset();
    loaded_ = false;
}

bool frmVStranke::hasPendingChanges() const
{
    if (!RSpart || RSpart->State() == 0)
        return false;
    if (RSpart->EditMode() != db::adEditNone)
        return true;
    return false;
}

void frmVStranke::setCodeLocked(bool locked)
{
    Idepa->setReadOnly(locked);
}

void frmVStranke::closeEvent(QCloseEvent *e)
{
    closingSteps();
    QWidget::closeEvent(e);
    deleteLater();
}

bool frmVStranke::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate && RSpart && loaded_) {
        ignoreErrors([this] {
            haveDeactivated_ = false;
            if (!RSpart->EOF() && !RSpart->BOF()) {
                deactivatedAt_ = RSpart->Bookmark();
                haveDeactivated_ = true;
            }
        });
    } else if (e->type() == QEvent::WindowActivate && loaded_) {
        bool moved = !haveDeactivated_;
        ignoreErrors([&] {
            if (haveDeactivated_ && RSpart && !RSpart->EOF() && !RSpart->BOF())
                moved = db::Recordset::compareBookmarks(RSpart->Bookmark(), deactivatedAt_) != 0;
        });
        if (moved)
            SSTab1->setCurrentIndex(0);
        if (list_)
            list_->Vazur = true;
    }
    return QWidget::event(e);
}

void frmVStranke::Preklici_Click()
{
    ignoreErrors([this] { RSpart->CancelBatch(); });
    if (Novi) {
        Novi = false;
        ignoreErrors([this] {
            if (!oldrec.isEmpty() && !oldrec.isNull())
                RSpart->setBookmark(oldrec);
        });
    }
    setCodeLocked(false);
    unload();
}

void frmVStranke::updatePagesEnabled()
{
    // A new partner's contract and phones would be stored under the placeholder code: those
    // pages wait for the first save.
    SSTab1->setTabEnabled(1, !Novi);
    SSTab1->setTabEnabled(4, !Novi);
}

// ---- keyboard and leaving fields -------------------------------------------------------------------

void frmVStranke::keyDown(int &keyCode, int)
{
    QWidget *f = QApplication::focusWidget();
    if (f == oddelki)
        return; // the departments text keeps its own keys
    if (keyCode == 40 || keyCode == 34) {
        // The key is not swallowed.
        if (focusPosta_)
            openPicker(Picker::PostneStevilke);
        else if (focusKraj_)
            openPicker(Picker::ImeKraja);
        else if (focusSkupina_)
            openPicker(Picker::Skupina);
        else if (focusValuta_)
            openPicker(Picker::Valuta);
        else if (focusPposta_)
            openPicker(Picker::Pposta);
    } else if (keyCode == 45 && SSTab1->currentIndex() == 4 && Tabela->isEnabled() && f != Tabela) {
        keyCode = 0;
        AddPhoneRow();
    } else if (keyCode == 27) {
        keyCode = 0;
        unload();
    }
}

void frmVStranke::keyPress(int &keyAscii)
{
    QWidget *f = QApplication::focusWidget();
    if (!f || f == oddelki || f == Opismemo || f == ORTF || f == ORTF->viewport() || f == Tabela
        || Tabela->isAncestorOf(f))
        return;
    if (keyAscii == 13) {
        if (isSingleLineField(f)) {
            keyAscii = 0;
            core::SendKeysSafe(QStringLiteral("{TAB}"));
        }
        return;
    }
    const bool upper = f == Idepa || f == DRZ || f == Davst || f == Skupina || f == Valuta
                       || f == Skupina->lineEdit() || f == Valuta->lineEdit();
    if (upper && keyAscii > 90) {
        const QString up = QString(QChar(keyAscii)).toUpper();
        if (up.size() == 1)
            keyAscii = up.at(0).unicode();
    }
}

bool frmVStranke::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusIn) {
        if (w == Idepa)
            QTimer::singleShot(0, Idepa, [this] { Idepa->setSelection(0, 8); });
        else if (w == pdatumpog)
            QTimer::singleShot(0, pdatumpog, [this] { pdatumpog->setSelection(0, 10); });
        else if (w == oddelki)
            preview_->KeyDown = nullptr, preview_->KeyPress = nullptr;
        auto owner = [w](QComboBox *c) { return w == c || w == c->lineEdit(); };
        if (owner(PostneStevilke)) {
            focusPosta_ = true;
            if (postChanged_) {
                ignoreErrors([this] { rsPoste->Requery(); });
                ignoreErrors([this] { requeryPostKeys(); });
                postChanged_ = false;
            }
        } else if (owner(ImeKraja)) {
            focusKraj_ = true;
        } else if (owner(Skupina)) {
            focusSkupina_ = true;
            if (groupsChanged_) {
                ignoreErrors([this] { rsSkupine->Requery(); });
                groupsChanged_ = false;
            }
        } else if (owner(Valuta)) {
            focusValuta_ = true;
        } else if (owner(Pposta)) {
            focusPposta_ = true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto owner = [w](QComboBox *c) { return w == c || w == c->lineEdit(); };
        if (owner(PostneStevilke))
            focusPosta_ = false;
        else if (owner(ImeKraja))
            focusKraj_ = false;
        else if (owner(Skupina))
            focusSkupina_ = false;
        else if (owner(Valuta))
            focusValuta_ = false;
        else if (owner(Pposta))
            focusPposta_ = false;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // The drop-down arrow of a code combo opens its picker instead of a list.
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->property("picker").isValid()) {
            openPicker(static_cast<Picker>(c->property("picker").toInt()));
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && (w == pdatumpog || w == Pzapade)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmVStranke::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!loaded_ || closing_ || !old || !now || !isAncestorOf(now) || !isAncestorOf(old))
        return;
    // A cancel button does not cause the validation of the field left.
    if (now == Preklici || now == Ppreklici)
        return;
    auto is = [old](QWidget *c) {
        auto *cb = qobject_cast<QComboBox *>(c);
        return old == c || (cb && old == cb->lineEdit());
    };
    auto keep = [](QWidget *w) { QTimer::singleShot(0, w, [w] { w->setFocus(); }); };
    if (is(Naziv)) {
        Naziv_Validate();
    } else if (is(Ulica)) {
        kontrola_NASLOVA();
    } else if (is(Davst)) {
        kontrola_DAVCNE();
    } else if (is(Email)) {
        Email_LostFocus();
    } else if (is(Skupina)) {
        if (!Skupina_Validate())
            keep(Skupina);
        else
            Skupina_LostFocus();
    } else if (is(PostneStevilke)) {
        if (!PostneStevilke_Validate())
            keep(PostneStevilke);
    } else if (is(Pposta)) {
        if (!Pposta_Validate())
            keep(Pposta);
    } else if (is(ImeKraja)) {
        ImeKraja_Validate();
    } else if (old == oddelki) {
        oddelki_LostFocus();
    }
}

void frmVStranke::applyDefaults()
{
    ignoreErrors([this] {
        if (core::IsNullOrEmpty(RSpart->Fields(QStringLiteral("Zavezanec")).Value())) {
            RSpart->Fields(QStringLiteral("Zavezanec")).setValue(vb::Variant(true));
            binder_->refresh();
        }
    });
    ignoreErrors([this] {
        if (core::FieldExists(*RSpart, QStringLiteral("iracdavcna"))
            && core::IsNullOrEmpty(RSpart->Fields(QStringLiteral("iracdavcna")).Value())) {
            RSpart->Fields(QStringLiteral("iracdavcna")).setValue(vb::Variant(false));
            binder_->refresh();
        }
    });
}

void frmVStranke::Naziv_Validate()
{
    applyDefaults();
}

void frmVStranke::Skupina_LostFocus()
{
    focusSkupina_ = false;
    applyDefaults();
}

void frmVStranke::Email_LostFocus()
{
    QString t = Email->text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral(" ");
    if (t != Email->text())
        Email->setText(t);
    binder_->store(Email);
}

void frmVStranke::oddelki_LostFocus()
{
    preview_->KeyDown = [this](int &k, int s) { keyDown(k, s); };
    preview_->KeyPress = [this](int &k) { keyPress(k); };
    if (!binder_ || !binder_->isBound(oddelki))
        return;
    binder_->store(oddelki);
    // An existing partner is written at once; a new one only by its first save.
    if (Novi)
        return;
    storeTyped();
}

void frmVStranke::setCaptionGroup(const QString &code, const QString &opis)
{
    QString caption = windowTitle();
    const int dash = caption.indexOf(QStringLiteral(" - "));
    if (dash >= 0)
        caption = caption.left(dash);
    setWindowTitle(caption + QStringLiteral(" - ") + QStringLiteral("Skupina: ") + code + QStringLiteral(" ") + opis);
}

bool frmVStranke::Skupina_Validate()
{
    const QString text = Skupina->currentText();
    bool found = false;
    if (isFilled(text) && rsSkupine) {
        try {
            if (!(rsSkupine->EOF() && rsSkupine->BOF())) {
                rsSkupine->setFilter(QString());
                rsSkupine->MoveFirst();
                rsSkupine->Find(QStringLiteral("skupina= '") + quoted(text) + QStringLiteral("' "));
                found = !rsSkupine->EOF();
            }
        } catch (const vb::Error &) {
            found = false;
        }
    }
    if (!found) {
        QTimer::singleShot(0, this, [this] { openPicker(Picker::Skupina); });
        return false;
    }
    setCaptionGroup(core::NzString(rsSkupine->Fields(QStringLiteral("Skupina")).Value()),
                    core::NzString(rsSkupine->Fields(QStringLiteral("Opis")).Value()));
    return true;
}

void frmVStranke::requeryPostKeys()
{
    const auto &cn = core::connections().cnPart;
    auto r = std::make_shared<db::Recordset>();
    if (core::connections().sqlPart || core::settings().mdbIndex) {
        r->Open(QStringLiteral("SELECT * FROM KRAJI ORDER BY POSTA"), cn, db::adOpenDynamic, db::adLockOptimistic,
                db::adCmdText);
    } else {
        r->Open(QStringLiteral("KRAJI"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        r->setIndex(QStringLiteral("POSTA"));
    }
    rsPosteKey = r;
}

// Postal codes added meanwhile in their own window are seen: the keyed list is opened afresh.
bool frmVStranke::findPostCode(const QString &text)
{
    try {
        requeryPostKeys();
        return core::SeekEqual(*rsPosteKey, core::SeekKey(text.trimmed()));
    } catch (const vb::Error &) {
        return false;
    }
}

bool frmVStranke::PostneStevilke_Validate()
{
    bool ok = true;
    const QString text = PostneStevilke->currentText();
    if (isFilled(text)) {
        if (!findPostCode(text)) {
            ok = false;
            QTimer::singleShot(0, this, [this] { openPicker(Picker::PostneStevilke); });
        } else {
            ImeKraja->setEditText(core::NzString(rsPosteKey->Fields(QStringLiteral("Kraj")).Value()));
        }
    }
    kontrola_NASLOVA();
    return ok;
}

bool frmVStranke::Pposta_Validate()
{
    const QString text = Pposta->currentText();
    if (!isFilled(text))
        return true;
    if (!findPostCode(text)) {
        QTimer::singleShot(0, this, [this] { openPicker(Picker::Pposta); });
        return false;
    }
    Pkraj->setText(core::NzString(rsPosteKey->Fields(QStringLiteral("Kraj")).Value()));
    return true;
}

void frmVStranke::ImeKraja_Validate()
{
    kontrola_NASLOVA();
}

void frmVStranke::kontrola_NASLOVA()
{
    if (addressWarned || !isFilled(Ulica->text()))
        return;
    try {
        if (showDuplicateWarning(addressWarningQuery(Idepa->text(), Ulica->text(), ImeKraja->currentText()),
                                 kAddressHeading))
            addressWarned = true;
    } catch (const vb::Error &) {
    }
}

void frmVStranke::kontrola_DAVCNE()
{
    if (taxWarned || !isFilled(Davst->text()))
        return;
    try {
        if (showDuplicateWarning(taxWarningQuery(Idepa->text(), Davst->text()), kTaxHeading))
            taxWarned = true;
    } catch (const vb::Error &) {
    }
}

void frmVStranke::Poste_Click()
{
    auto &reg = shell::WindowRegistry::instance();
    if (reg.has(QStringLiteral("sifposte")))
        reg.show(QStringLiteral("sifposte"));
    postChanged_ = true;
}

void frmVStranke::skupine_Click()
{
    auto &reg = shell::WindowRegistry::instance();
    if (reg.has(QStringLiteral("sifskupine")))
        reg.show(QStringLiteral("sifskupine"));
    groupsChanged_ = true;
}

// ---- pickers ---------------------------------------------------------------------------------------

void frmVStranke::showPicker(QComboBox *combo, const std::shared_ptr<db::Recordset> &list, const QString &xfield,
                             QWidget *xtext, const QString &tfield, int top, int left, int maxh, int maxw, bool levo)
{
    if (!list)
        return;
    auto &p = dialogs::GridR::instance();
    p.rs = list;
    p.xcombo = combo;
    p.Xfield = xfield;
    p.xtext = xtext;
    p.Tfield = tfield;
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(list);
    p.setTop(top);
    p.setLeft(left);
    p.maxh = maxh;
    p.maxw = maxw;
    p.Levo = levo;
    p.Show();
}

void frmVStranke::openPicker(Picker which)
{
    const QRect wf = frameGeometry();
    const int wTop = twipsOf(wf.top()), wLeft = twipsOf(wf.left()), wHeight = twipsOf(wf.height()),
              wWidth = twipsOf(wf.width());
    auto at = [this](QWidget *c) { return grid::toTwips(c->mapTo(this, QPoint(0, 0))); };
    auto size = [](QWidget *c) { return grid::toTwips(c->size()); };
    auto apply = [](const std::shared_ptr<db::Recordset> &list, const PickerQuery &q) {
        try {
            list->setFilter(q.filter);
        } catch (const vb::Error &) {
            // A filter that does not check opens the whole list.
            list->setFilter(QString());
        }
        try {
            list->setSort(q.sort);
        } catch (const vb::Error &) {
        }
    };
    auto position = [](const std::shared_ptr<db::Recordset> &list, const QString &column, const QString &text) {
        try {
            list->setFilter(QString());
            list->setSort(column);
            if (list->EOF() && list->BOF())
                return;
            list->MoveFirst();
            list->Find(positionCriterion(column, text));
            if (list->EOF())
                list->MoveFirst();
        } catch (const vb::Error &) {
            ignoreErrors([&] { list->MoveFirst(); });
        }
    };
    switch (which) {
    case Picker::PostneStevilke:
    case Picker::ImeKraja: {
        QComboBox *c = which == Picker::PostneStevilke ? PostneStevilke : ImeKraja;
        apply(rsPoste, which == Picker::PostneStevilke ? postCodePicker(c->currentText())
                                                        : placePicker(c->currentText()));
        const QPoint p = at(c);
        const QSize s = size(c);
        if (which == Picker::PostneStevilke)
            showPicker(c, rsPoste, QStringLiteral("Pošta"), ImeKraja, QStringLiteral("Kraj"),
                       wTop + p.y() + s.height() + 300, wLeft + p.x() + 50, wTop + wHeight - 300, 0, false);
        else
            showPicker(c, rsPoste, QStringLiteral("kraj"), PostneStevilke, QStringLiteral("Pošta"),
                       wTop + p.y() + s.height() + 300, wLeft + p.x() + 50, wTop + wHeight - 300, 0, false);
        break;
    }
    case Picker::Skupina:
    case Picker::Valuta: {
        QComboBox *c = which == Picker::Skupina ? Skupina : Valuta;
        const QString column = which == Picker::Skupina ? QStringLiteral("Skupina") : QStringLiteral("Sifra");
        const auto &list = which == Picker::Skupina ? rsSkupine : rsValute;
        if (!list) {
            const QString &why = which == Picker::Skupina ? skupineMissing_ : valuteMissing_;
            if (!why.isEmpty())
                ui::prompter().msgBox(why, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
            return;
        }
        position(list, column, c->currentText());
        const QPoint p = at(c);
        const QSize s = size(c);
        showPicker(c, list, column, nullptr, QString(), wTop + p.y() + s.height() + 300,
                   wLeft + p.x() + s.width() + 50, wTop + wHeight - 300, 0, true);
        break;
    }
    case Picker::Pposta: {
        apply(rsPoste, postCodePicker(Pposta->currentText()));
        const QPoint p = at(Pposta);
        showPicker(Pposta, rsPoste, QStringLiteral("Pošta"), Pkraj, QStringLiteral("Kraj"),
                   wTop + p.y() + size(Pposta).height() + 300, wLeft + p.x() + 50, wTop + wHeight - 900, 0, false);
        break;
    }
    case Picker::Pplacnik:
    case Picker::Preferent: {
        if (!rsPartnerji)
            return;
        const bool referent = which == Picker::Preferent;
        QComboBox *c = referent ? Preferent : Pplacnik;
        apply(rsPartnerji, partnerPicker(c->currentText(), referent));
        const QPoint p = at(c);
        if (!referent) {
            showPicker(c, rsPartnerji, QStringLiteral("Šifra"), Pplacniknaz, QStringLiteral("Naziv"),
                       wTop + p.y() + size(c).height() + 300, wLeft + p.x() + 50, wTop + wHeight - 900,
                       wLeft + wWidth - 350, false);
        } else {
            const QPoint o = at(prefopis);
            showPicker(c, rsPartnerji, QStringLiteral("Šifra"), prefopis, QStringLiteral("Naziv"), wTop + p.y() - 3000,
                       wLeft + p.x() + 50, wTop + p.y() + 350, wLeft + o.x() + size(prefopis).width(), false);
        }
        break;
    }
    case Picker::Pstrm: {
        if (!rsStrm)
            return;
        apply(rsStrm, costCentrePicker(Pstrm->currentText()));
        const QPoint p = at(Pstrm);
        showPicker(Pstrm, rsStrm, QStringLiteral("STRM"), Pstrmopis, QStringLiteral("opis"), wTop + p.y() - 2000,
                   wLeft + p.x() + 50, wTop + p.y() + 350, wLeft + p.x() + size(Pstrmopis).width(), false);
        break;
    }
    }
}

// ---- saving ----------------------------------------------------------------------------------------

bool frmVStranke::kontrola()
{
    return partners::kontrola(*RSpart, Skupina->currentText(), Idepa->text(), Novi);
}

void frmVStranke::POSODOBI_ZAPIS()
{
    if (RSpart->EditMode() != db::adEditNone)
        RSpart->Update();
    RSpart->UpdateBatch();
    zapisdos(*RSpart);
}

void frmVStranke::Dodaj_Click()
{
    try {
        bool saved = false;
        // Another user's write may hold the database longer than the lock wait: the user may
        // try again or cancel, and what was typed stays in the window.
        const bool done = core::retryWhileLocked([&] {
            saved = kontrola();
            if (saved)
                POSODOBI_ZAPIS();
        }, QStringLiteral("NAPAKA!"));
        if (done && saved) {
            if (Novi) {
                Novi = false;
                setCodeLocked(true);
                setWindowTitle(QStringLiteral("AŽURIRANJE PODATKOV"));
                updatePagesEnabled();
            }
            if (list_)
                list_->Gumbi->setEnabled(true);
        }
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
    }
    if (binder_)
        binder_->refresh();
    activateWindow();
    addressWarned = taxWarned = false;
}

void frmVStranke::zapri_Click()
{
    try {
        bool saved = false;
        const bool done = core::retryWhileLocked([&] {
            saved = kontrola();
            if (saved)
                POSODOBI_ZAPIS();
        }, QStringLiteral("NAPAKA !"));
        if (!done || !saved)
            return;
        Novi = false;
        if (list_) {
            list_->Gumbi->setEnabled(true);
            list_->Vazur = false;
        }
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA !"));
        return;
    }
    unload();
}

bool frmVStranke::storeTyped()
{
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and what was typed stays in the window for the next save.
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

void frmVStranke::Command2_Click()
{
    if (Novi)
        return; // stored with the first save
    storeTyped();
}

void frmVStranke::Command3_Click()
{
    if (!core::FieldExists(*RSpart, QStringLiteral("OBJEKTI"))) {
        ui::prompter().msgBox(QStringLiteral("Baza partnerjev nima stolpca OBJEKTI, zato besedila ni mogoče shraniti."),
                              ui::vbOKOnly | ui::vbInformation, QStringLiteral("Opozorilo"));
        return;
    }
    // Only a text the user has changed is written: the stored one may hold objects this box
    // cannot show, and they would be lost.
    if (!ortfModified)
        return;
    if (storedOrtf_.contains("\\object")
        && ui::prompter().msgBox(kEmbeddedQuestion, ui::vbYesNo | ui::vbExclamation, QStringLiteral("Opozorilo"))
               != ui::vbYes)
        return;
    QString written;
    try {
        written = text::decodeCp1250(rtf::write(*ORTF->document()));
        RSpart->Fields(QStringLiteral("OBJEKTI")).setValue(vb::Variant(written));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
        return;
    }
    // A text not yet stored stays changed, so that the next "Posodobi" writes it.
    if (!Novi && !storeTyped())
        return;
    storedOrtf_ = written.toUtf8();
    ortfModified = false;
}

// ---- pages -----------------------------------------------------------------------------------------

QString frmVStranke::multimediaFolder(const QString &code, bool novi)
{
    if (novi || !isFilled(code) || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\'))
        || code.trimmed() == QStringLiteral(".") || code.trimmed() == QStringLiteral(".."))
        return QString();
    const QString mm = vb::findFileNoCase(QDir(vb::appPath()).filePath(QStringLiteral("MM")));
    if (!QFileInfo(mm).isDir())
        return QString();
    return QDir(mm).filePath(code);
}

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
    switch (tab) {
    case 1:
        polnipogodbo();
        break;
    case 3: {
        const QString folder = multimediaFolder(Idepa->text(), Novi);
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

void frmVStranke::polnipogodbo()
{
    if (!RSpart)
        return;
    ignoreErrors([this] {
        rsPartnerji = openList(QStringLiteral("Select idepa AS Šifra ,  Naziv , Kraj , Davst as Davčna, ziro as "
                                              "[Žiro račun], Skupina FROM PARTNER "),
                               core::connections().cnPart);
    });
    ignoreErrors([this] {
        rsStrm = openList(QStringLiteral("Select NaLOG AS STRM, opis from nalogi "), core::connections().cnTol);
    });
    contractBinder_.reset();
    try {
        const auto &cn = core::connections().cnPart;
        auto r = std::make_shared<db::Recordset>();
        if (core::connections().sqlPart || core::settings().mdbIndex) {
            r->Open(QStringLiteral("SELECT * FROM POGODBE ORDER BY IDEPA"), cn, db::adOpenDynamic, db::adLockOptimistic,
                    db::adCmdText);
        } else {
            r->Open(QStringLiteral("Pogodbe"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
            r->setIndex(QStringLiteral("idepa"));
        }
        rsPogodba = r;
        const QString code = core::NzString(RSpart->Fields(QStringLiteral("Idepa")).Value());
        if (!isFilled(code) || !core::SeekEqual(*rsPogodba, core::SeekKey(code))) {
            rsPogodba->AddNew();
            rsPogodba->Fields(QStringLiteral("idepa")).setValue(vb::Variant(code));
        }
    } catch (const vb::Error &) {
        rsPogodba.reset();
        return;
    }
    contractBinder_ = std::make_unique<FieldBinder>();
    contractBinder_->setRecordset(rsPogodba);
    int option = 2;
    ignoreErrors([&] {
        option = addressOption(rsPogodba->Fields(QStringLiteral("placnik")).Value(),
                               rsPogodba->Fields(QStringLiteral("naslovnik")).Value());
    });
    Tipnaslova[option]->setChecked(true);
    Tipnaslova_Click(option);
    const std::pair<QWidget *, const char *> fields[] = {
        {Pplacnik, "placnik"},   {Ppogodba, "Pogodba"},    {Pnarocilo, "Narocilo"}, {prok, "rokplacila"},
        {Pporaba, "poraba"},     {Prabat, "rabat"},        {Prabat1, "rabat1"},     {Prabatmax, "maxrabat"},
        {Pklavzula, "Klavzula"}, {Pstrm, "Strm"},          {Preferent, "Referent"}, {Prevoznik, "Prevoznik"},
        {tipIZD, "klavzula1"},   {casaproc, "klavzula2"}};
    for (const auto &[w, f] : fields)
        ignoreErrors([&] { contractBinder_->bind(w, QString::fromLatin1(f)); });
    auto showDate = [this](grid::MaskedDateBox *box, const char *field) {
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
}

void frmVStranke::contractBindings(int option)
{
    if (!contractBinder_ || !binder_)
        return;
    const std::pair<QWidget *, std::pair<const char *, const char *>> map[] = {
        {Pnaslovnik, {"naslovnik", "naziv"}}, {Pulica, {"Ulica", "ulica"}}, {Pposta, {"posta", "posta"}},
        {Pkraj, {"Kraj", "kraj"}}};
    for (const auto &[w, f] : map) {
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

void frmVStranke::Tipnaslova_Click(int index)
{
    if (!rsPogodba)
        return;
    auto setEmpty = [this](const char *field) {
        ignoreErrors([&] { rsPogodba->Fields(QString::fromLatin1(field)).setValue(vb::Variant(QString())); });
    };
    QWidget *address[] = {Pnaslovnik, Pulica, Pposta, Pkraj};
    if (index == 2) {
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
        contractBinder_->refresh();
        for (QWidget *w : address)
            w->setEnabled(false);
        Pplacnik->setEnabled(true);
        Pplacniknaz->setEnabled(true);
    }
}

void frmVStranke::Pposodobi_Click()
{
    if (!rsPogodba)
        return;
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
        const FieldBinder *owner = contractBinder_ && contractBinder_->isBound(box) ? contractBinder_.get()
                                   : binder_ && binder_->isBound(box)                ? binder_.get()
                                                                                     : nullptr;
        if (!owner)
            continue;
        const QString message = owner->check(box, QString::fromUtf8(caption));
        if (!message.isEmpty()) {
            grid::refuseTyped(box, message);
            return;
        }
    }
    const std::pair<grid::MaskedDateBox *, const char *> dates[] = {{pdatumpog, "Datum pogodbe"}, {Pzapade, "Zapade"}};
    for (const auto &[box, caption] : dates) {
        const QString typed = box->Text();
        if (!core::ValidateDateBox(*box)) {
            grid::refuseTyped(box, grid::faultMessage(grid::FieldFault::NotDate, QString::fromUtf8(caption), typed,
                                                      db::ColumnDef{}));
            return;
        }
    }
    try {
        auto takeDate = [this](grid::MaskedDateBox *box, const char *field) {
            const QString t = box->Text();
            if (vb::IsDate(vb::Variant(t)))
                rsPogodba->Fields(QString::fromLatin1(field)).setValue(vb::Variant(vb::CDate(vb::Variant(t))));
        };
        takeDate(pdatumpog, "datumpog");
        takeDate(Pzapade, "Zapade");
        // Another user's write may hold the database longer than the lock wait: the user may
        // try again or cancel, and the contract stays typed on its page.
        core::retryWhileLocked([&] {
            if (rsPogodba->EditMode() != db::adEditNone)
                rsPogodba->Update();
            rsPogodba->UpdateBatch();
            if (RSpart->EditMode() != db::adEditNone)
                RSpart->Update();
        }, QStringLiteral("NAPAKA!"));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
    }
}

void frmVStranke::Ppreklici_Click()
{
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
        r->setCursorLocation(db::adUseClient);
        r->Open(QStringLiteral("Select * from telefoni where idepa='")
                    + quoted(core::NzString(RSpart->Fields(QStringLiteral("Idepa")).Value())) + QStringLiteral("' "),
                core::connections().cnPart, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        rsTelefoni = r;
        Adoc1->setRecordset(rsTelefoni);
        Tabela->setDataSource(Adoc1);
        Tabela->setEnabled(true);
    } catch (const vb::Error &) {
        Tabela->setEnabled(false);
    }
}

void frmVStranke::AddPhoneRow()
{
    if (!Tabela->isEnabled() || !rsTelefoni)
        return;
    if (Tabela->AddNewMode() != grid::dbgNoAddNew) {
        Tabela->setFocus();
        if (rsTelefoni->EOF() || core::IsNullOrEmpty(rsTelefoni->Fields(QStringLiteral("idepa")).Value()))
            return;
        core::SendKeysSafe(QStringLiteral("{UP}"));
        QApplication::processEvents();
    }
    if (Tabela->AddNewMode() == grid::dbgNoAddNew) {
        if (!rsTelefoni->Sort().trimmed().isEmpty()) {
            Tabela->setEnabled(false);
            rsTelefoni->setSort(QString());
            rsTelefoni->Requery();
            Tabela->Refresh();
            Tabela->setEnabled(true);
            Tabela->setFocus();
        }
        if (!(rsTelefoni->EOF() && rsTelefoni->BOF())) {
            rsTelefoni->MoveLast();
            QApplication::processEvents();
        }
        Tabela->setFocus();
        // The new-row line below the last row.
        Tabela->setCurrentIndex(Tabela->model()->index(Tabela->recordRows(), 0));
        QApplication::processEvents();
    }
    ignoreErrors([this] {
        Tabela->setCol(0);
        Tabela->setEditActive(true);
        Tabela->scrollToCurrent();
    });
}

} // namespace partners
