// The partner entry window's three tab pages: the basic data, the contract and the other data.
#include "partners/frmvstranke.h"
#include "partners/frmvstranke_p.h"

#include "core/dates.h"
#include "core/keys.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace partners {

using vstranke::ignoreErrors;

namespace {

// Creates the window's controls, lays them out page by page and connects their signals to the
// window's handlers. Small helpers make a control with its parent and object name, and the
// builders keep the pointers in members that the loading and saving code works with. buildMain,
// buildContract and buildOther must run in this order, because they append tabs 0, 1 and 2 to 4,
// the positions SSTab1_Click relies on, and because buildContract uses combo boxes made by
// buildMain. The telephone page also carries the grid's key handling, which starts new rows and
// limits typed text.
template <typename W> W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    // The name is copied into a QString, so a temporary byte array may be passed as long as it
    // lasts until the call returns.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A maxLength of 0 means that no limit is set here and Qt's own default stays.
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
    // Text typed and confirmed with Enter stays in the edit field and is not added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Only labels that other code must reach get an object name; for the plain captions it is left
// out.
QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The page is made without a parent because addTab takes it over. The page's index is simply the
// number of pages added before it, so the order of the calls fixes the tab numbers.
QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, title);
    return page;
}

} // namespace

void frmVStranke::buildMain()
{
    auto *page = tabPage(SSTab1, "Tab0", QStringLiteral("Osnovni podatki"));
    auto *g = new QGridLayout(page);
    // r is the current grid row. It is raised by the last item placed in a row, so a control added
    // to a row must go before the one that holds r++.
    int r = 0;
    // The grid has four columns, caption and field twice over; a field alone in its row spans
    // columns 1 to 3.
    Idepa = lineEdit(page, "Idepa", 8);
    g->addWidget(label(page, QStringLiteral("Šifra stranke:")), r, 0);
    g->addWidget(Idepa, r, 1);
    Skupina = combo(page, "Skupina");
    skupine = named<QPushButton>(page, "skupine");
    skupine->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    skupine->setToolTip(QStringLiteral("Skupine poslovnih partnerjev"));
    g->addWidget(label(page, QStringLiteral("Skupina:")), r, 2);
    auto *sk = new QHBoxLayout;
    // The stretch of 1 gives the spare width to the combo box, while the button beside it keeps
    // its natural size.
    sk->addWidget(Skupina, 1);
    sk->addWidget(skupine);
    g->addLayout(sk, r++, 3);
    Naziv = lineEdit(page, "Naziv", 40);
    g->addWidget(label(page, QStringLiteral("Naziv:")), r, 0);
    g->addWidget(Naziv, r++, 1, 1, 3);
    Naziv1 = lineEdit(page, "Naziv1", 50);
    g->addWidget(label(page, QStringLiteral("Dod. naziv:")), r, 0);
    g->addWidget(Naziv1, r++, 1, 1, 3);
    // The addresses of the members let one loop fill all three contact rows; the three arrays must
    // list them in the same order.
    QLineEdit **konos[] = {&Konos1, &Konos2, &Konos3};
    QLineEdit **funk[] = {&Funkcija1, &Funkcija2, &Funkcija3};
    QLabel **flabel[] = {&LabelFunkcija1, &LabelFunkcija2, &LabelFunkcija3};
    for (int i = 0; i < 3; ++i) {
        // Held in a variable so that constData stays valid while the control is named. For i = 1
        // the names are Konos2, Funkcija2 and LabelFunkcija2, matching the members in the arrays.
        const QByteArray kn = "Konos" + QByteArray::number(i + 1);
        const QByteArray fn = "Funkcija" + QByteArray::number(i + 1);
        const QByteArray ln = "LabelFunkcija" + QByteArray::number(i + 1);
        *konos[i] = lineEdit(page, kn.constData(), 20);
        *funk[i] = lineEdit(page, fn.constData(), 20);
        *flabel[i] = label(page, i == 0 ? QStringLiteral("Funkcija :") : QStringLiteral("Funkcija:"), ln.constData());
        g->addWidget(label(page, QStringLiteral("Kontaktna oseba %1:").arg(i + 1)), r, 0);
        g->addWidget(*konos[i], r, 1);
        g->addWidget(*flabel[i], r, 2);
        // This is the last item of the contact's row, so the next pass of the loop starts one row
        // lower.
        g->addWidget(*funk[i], r++, 3);
    }
    Ulica = lineEdit(page, "Ulica", 30);
    g->addWidget(label(page, QStringLiteral("Ulica:")), r, 0);
    g->addWidget(Ulica, r++, 1, 1, 3);
    // The postal code and the place share one grid row, the first with its list button in a layout
    // of its own.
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
    // Drzava has the only stretch in this layout and so takes the spare width beside the short
    // code field.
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
    // Both check boxes sit in one layout spanning columns 2 and 3, in place of a caption and a
    // field.
    g->addLayout(zv, r++, 2, 1, 2);
    Telefon1 = lineEdit(page, "Telefon1", 20);
    Telefon2 = lineEdit(page, "Telefon2", 20);
    Telefon3 = lineEdit(page, "Telefon3", 20);
    g->addWidget(label(page, QStringLiteral("Telefoni:")), r, 0);
    auto *tl = new QHBoxLayout;
    tl->addWidget(Telefon1);
    tl->addWidget(Telefon2);
    tl->addWidget(Telefon3);
    // Three boxes of equal standing share the width of columns 1 to 3.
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
    // Tab moves on to the next control instead of putting a tab character into the text.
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
    // The leading stretch in this layout pushes the three buttons to the right edge.
    g->addLayout(buttons, r++, 0, 1, 4);

    // The lambdas drop the checked flag that clicked carries. Naming the window as context ends
    // the connection when the window is destroyed.
    connect(Dodaj, &QPushButton::clicked, this, [this] { Dodaj_Click(); });
    connect(Zapri, &QPushButton::clicked, this, [this] { zapri_Click(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { Preklici_Click(); });
    connect(skupine, &QPushButton::clicked, this, [this] { skupine_Click(); });
    connect(Poste, &QPushButton::clicked, this, [this] { Poste_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { openPicker(Picker::Valuta); });
    // The list type is spelled out because line edits and combo boxes have different pointer
    // types, from which no common one can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{Idepa, Naziv, Ulica, Davst, Email, Skupina, PostneStevilke,
                                                       ImeKraja, Valuta})
        w->installEventFilter(this);
    // Mouse events over the text of an editable combo box go to its inner line edit, so a filter
    // on the combo box alone would miss them. lineEdit() is not null here only because combo()
    // made the boxes editable.
    Skupina->lineEdit()->installEventFilter(this);
    PostneStevilke->lineEdit()->installEventFilter(this);
    ImeKraja->lineEdit()->installEventFilter(this);
    Valuta->lineEdit()->installEventFilter(this);
}

// Must follow buildMain: the page has to become tab 1, and the loop near the end works on combo
// boxes of the first page.
void frmVStranke::buildContract()
{
    auto *page = tabPage(SSTab1, "Tab1", QStringLiteral("Pogodbeni podatki"));
    auto *g = new QGridLayout(page);

    FramePartner = named<QGroupBox>(page, "FramePartner");
    FramePartner->setTitle(QStringLiteral("Partner"));
    auto *fp = new QHBoxLayout(FramePartner);
    // Both labels start empty; they have names because their text is set later, for the partner
    // shown.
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
    // The index i is the option number used by addressOption and Tipnaslova_Click, so the texts
    // must stay in this order: payer, other address, partner's address. The buttons share the
    // parent FrameNaslov, which makes them exclude each other.
    for (int i = 0; i < 3; ++i) {
        Tipnaslova[i] = named<QRadioButton>(FrameNaslov, QByteArray("Tipnaslova" + QByteArray::number(i)).constData());
        Tipnaslova[i]->setText(QString::fromUtf8(optionTexts[i]));
        // clicked is used and not toggled: it comes only from the user, while polnipogodbo checks
        // a button in code and calls the handler itself. toggled would also fire for the button
        // being switched off.
        connect(Tipnaslova[i], &QRadioButton::clicked, this, [this, i] { Tipnaslova_Click(i); });
    }
    Pplacnik = combo(FrameNaslov, "Pplacnik");
    Pplacniknaz = lineEdit(FrameNaslov, "Pplacniknaz");
    // Shows the payer's name beside his code; Tipnaslova_Click and polnipogodbo clear it when
    // there is no payer.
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
    // The boxes below the second option are the four that contractBindings moves between the
    // contract's row and the partner's.
    fn->addWidget(Pnaslovnik, 3, 0, 1, 3);
    fn->addWidget(Pulica, 4, 0, 1, 3);
    fn->addWidget(Pposta, 5, 0);
    fn->addWidget(Pkraj, 5, 1, 1, 2);
    fn->addWidget(Tipnaslova[2], 6, 0, 1, 3);
    // Spans two grid rows, so the address frame stands beside both the contract frame in row 1 and
    // the terms frame in row 2.
    g->addWidget(FrameNaslov, 1, 0, 2, 1);

    FramePogodba = named<QGroupBox>(page, "FramePogodba");
    FramePogodba->setTitle(QStringLiteral("Pogodba"));
    auto *fg = new QGridLayout(FramePogodba);
    Ppogodba = lineEdit(FramePogodba, "Ppogodba", 15);
    pdatumpog = named<grid::MaskedDateBox>(FramePogodba, "pdatumpog");
    Pzapade = named<grid::MaskedDateBox>(FramePogodba, "Pzapade");
    // Both date boxes get the same mask and format. showDate writes its text as dd.mm.yyyy, two
    // digits, two digits and four, which fills the eight places of the mask exactly.
    for (auto *d : {pdatumpog, Pzapade}) {
        d->setMask(QStringLiteral("##.##.####"));
        d->setPromptChar(QLatin1Char(' '));
        d->setFormat(QStringLiteral("dd.mm.yyyy"));
        d->installEventFilter(this);
        core::attachDateCompletion(*d);
    }
    Pnarocilo = lineEdit(FramePogodba, "Pnarocilo", 15);
    // These two take numbers but have no length limit here; storeContract checks the value against
    // the bound column before saving.
    tipIZD = lineEdit(FramePogodba, "tipIZD");
    casaproc = lineEdit(FramePogodba, "casaproc");
    // The row counter works as on the first page, here within the frame's own two-column grid.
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
    // Made without combo(), so Qt's default insert policy applies and a term typed and confirmed
    // with Enter joins the list. The listed terms are suggestions, since the box is editable.
    prok = named<QComboBox>(FramePogoji, "prok");
    prok->setEditable(true);
    for (const char *d : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "15", "30", "45", "60", "90"})
        prok->addItem(QString::fromLatin1(d));
    // The percentages are plain text boxes; storeContract refuses a value the column cannot hold
    // and names the field with its caption there.
    Prabat = lineEdit(FramePogoji, "Prabat");
    Prabat1 = lineEdit(FramePogoji, "Prabat1");
    Prabatmax = lineEdit(FramePogoji, "Prabatmax");
    Pporaba = combo(FramePogoji, "Pporaba");
    Pklavzula = combo(FramePogoji, "Pklavzula");
    // Not among the fields polnipogodbo binds to the contract, though it stands on this page.
    Provizija = lineEdit(FramePogoji, "Provizija");
    // Starts again from 0 because FramePogoji has a grid of its own.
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
    // Read only, as is prefopis below: the boxes show the description that goes with the code
    // chosen beside them.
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
    // The frame spans both columns below the address and the terms.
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
    // The handler's bool result is dropped here: storeContract and the handler have already told
    // the user what went wrong.
    connect(Pposodobi, &QPushButton::clicked, this, [this] { Pposodobi_Click(); });
    connect(Ppreklici, &QPushButton::clicked, this, [this] { Ppreklici_Click(); });
    // The payer, referent and cost-centre pickers open from the drop-down arrow only.
    for (auto [c, p] : {std::pair{Pplacnik, Picker::Pplacnik}, std::pair{Preferent, Picker::Preferent},
                        std::pair{Pstrm, Picker::Pstrm}}) {
        // Only the combo box itself is filtered, not its inner line edit, so clicks into the text
        // are not seen by the filter.
        c->installEventFilter(this);
        // The enum value is stored as an int, which a dynamic property holds without the enum
        // being registered as a metatype.
        c->setProperty("picker", static_cast<int>(p));
    }
    // Four of these boxes belong to the first page and must exist already. Pposta has no test of
    // its own and takes the last branch, so a box added to the list needs its own case before it.
    for (QComboBox *c : {PostneStevilke, ImeKraja, Skupina, Valuta, Pposta})
        c->setProperty("picker", static_cast<int>(c == PostneStevilke ? Picker::PostneStevilke
                                                  : c == ImeKraja     ? Picker::ImeKraja
                                                  : c == Skupina      ? Picker::Skupina
                                                  : c == Valuta       ? Picker::Valuta
                                                                      : Picker::Pposta));
    // Filtered on the box and on its text part alike, as the combo boxes of the first page are.
    Pposta->installEventFilter(this);
    Pposta->lineEdit()->installEventFilter(this);
}

// Adds three pages, tabs 2, 3 and 4. The last two are those for which SSTab1_Click makes the
// multimedia folder and loads the telephones, so a page inserted before them would shift both.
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
    // Each pair is the object name and its caption. The boxes are not kept in members and can be
    // reached only by these names.
    const char *intra[][2] = {{"Intra_drzavaN", "Država namena:"}, {"Intra_DrzavaP", "Država porekla:"},
                              {"Intra_pogoji", "Dobavni pogoji:"}, {"Intra_lega", "Lega:"},
                              {"Intra_vrstaposla", "Vrsta posla:"}, {"Intra_Prevoz", "Prevoz:"}};
    for (int i = 0; i < 6; ++i) {
        // Two pairs to a row: for i = 3 the row is 1, the caption goes to column 2 and the box to
        // column 3.
        fi->addWidget(label(FrameIntrastat, QString::fromUtf8(intra[i][1])), i / 2, (i % 2) * 2);
        fi->addWidget(named<QComboBox>(FrameIntrastat, intra[i][0]), i / 2, (i % 2) * 2 + 1);
    }
    // Disabling the frame disables the six boxes in it as well.
    FrameIntrastat->setEnabled(false);
    Command2 = named<QPushButton>(page, "Command2");
    Command2->setText(QStringLiteral("Posodobi"));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Spans two rows, to stand beside the WWW and EAN frames placed one above the other.
    g->addWidget(FrameOddelki, 0, 0, 2, 1);
    g->addWidget(FrameWWW, 0, 1);
    g->addWidget(FrameEAN, 1, 1);
    g->addWidget(FrameIntrastat, 2, 0, 1, 2);
    g->addWidget(Command2, 3, 1, Qt::AlignRight);

    // The variable is reused for the next page; the finished one already belongs to the tab
    // widget.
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
    // textChanged also fires when text is set by code, so loadingOrtf_ must be true during a load,
    // or the text would count as changed by the user.
    connect(ORTF, &QTextEdit::textChanged, this, [this] {
        if (!loadingOrtf_)
            ortfModified = true;
    });

    page = tabPage(SSTab1, "Tab4", QStringLiteral("Telefoni"));
    auto *t = new QVBoxLayout(page);
    Tabela = named<grid::DataGrid>(page, "Tabela");
    Adoc1 = named<grid::DataControl>(page, "Adoc1");
    // The column positions matter to the KeyPress handler below, which treats column 1, the
    // description, in its own way.
    auto &c0 = Tabela->Columns().Add(0);
    c0.setCaption(QStringLiteral("Telefon"));
    c0.setDataField(QStringLiteral("telefon"));
    c0.setWidth(2400);
    auto &c1 = Tabela->Columns().Add(1);
    c1.setCaption(QStringLiteral("Opis"));
    c1.setDataField(QStringLiteral("opis"));
    c1.setWidth(4200);
    // AddPhoneRow needs the grid's new-row line below the last record, so adding must stay
    // allowed.
    Tabela->setAllowAddNew(true);
    Tabela->setAllowUpdate(true);
    Tabela->setAllowDelete(true);
    t->addWidget(Tabela, 1);
    t->addWidget(Adoc1);
    // Gives a newly begun row the code of the current partner. The column is not shown in the
    // grid, and without it PolniTelefone would not find the row again; AddPhoneRow also reads it
    // to tell a begun row from an untouched one.
    connect(Tabela, &grid::DataGrid::OnAddNew, this, [this] {
        ignoreErrors([this] { rsTelefoni->Fields(QStringLiteral("idepa")).setValue(RSpart->Fields(QStringLiteral("Idepa")).Value()); });
    });
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &k, int) {
        if (k == 45) {
            // k is a reference, so setting it to 0 takes the key away from the grid before the new
            // row is started.
            k = 0;
            AddPhoneRow();
        }
    });
    connect(Tabela, &grid::DataGrid::KeyPress, this, [this](int &k) {
        if (k == 13) {
            // Enter is turned into a Tab key press, so it moves on as Tab does.
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return;
        }
        // Codes below 32 are control characters such as backspace; they must pass, or a full cell
        // could not be shortened.
        if (k < 32 || !Tabela->AllowUpdate())
            return;
        // An error while the column is looked up leaves the key as it stands at that moment, so
        // typing goes on.
        try {
            const int col = Tabela->Col();
            // Codes above 90 lie beyond Z, which takes in a to z and letters such as č: a, 97,
            // becomes A, 65. The description is thus typed in capitals.
            if (col == 1 && k > 90) {
                const QString up = QString(QChar(k)).toUpper();
                // Some letters grow when capitalised: ß becomes SS, two characters, which do not
                // fit into one key, so it is left as typed.
                if (up.size() == 1)
                    k = up.at(0).unicode();
            }
            if (col < 0 || !rsTelefoni)
                return;
            const long size = rsTelefoni->Fields(Tabela->Columns(col).DataField()).DefinedSize();
            // Selected text will be replaced by the key, so it does not count. With a size of 20
            // and 20 characters in the cell the key is dropped, but with 3 of them selected 17
            // remain and it is accepted. A size of 0 or less sets no limit.
            if (Tabela->CurrentCellModified() && size > 0 && Tabela->Text().size() - Tabela->SelLength() >= size)
                k = 0;
        } catch (const vb::Error &) {
        }
    });
}

} // namespace partners
