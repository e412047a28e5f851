/*
 * Edits the company's own data: one database row shown in bound boxes, the name block in
 * Firma.txt, two rich-text files, the home currency and the firm name in the settings file. Two
 * snapshots steer it: loaded_ holds the row's text and decides which columns POSODOBI_ZAPIS()
 * writes, while shownAtLoad_ holds what the boxes showed and decides whether closing asks a
 * question. save() and a close with unsaved changes both go through store(), which checks the
 * input before it writes. closing_ tells closeEvent() and the postal check that the decision to
 * close is already made. Both postal boxes share one list recordset and one picker window, and two
 * radio buttons choose which rich-text file the editor holds.
 */
#include "codelists/vmaticni.h"

#include "codelists/companydata.h"
#include "codelists/dropdowncombo.h"
#include "core/globals.h"
#include "core/inifile.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "dialogs/gridr.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ini/profile.h"
#include "platform/rtf/rtf.h"
#include "platform/ui/pasteguard.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace codelists {

namespace {

const QString kErrorTitle = QStringLiteral("NAPAKA !");

// The text a bound box shows for a field's value.
QString fieldText(const vb::Variant &v)
{
    // Null and empty both become an empty string, so a null column whose box is left blank
    // compares as unchanged and stays null.
    if (v.isNull() || v.isEmpty())
        return QString();
    QString t = vb::CStr(v);
    // The text boxes give their lines back separated by a bare line feed. Without this step every
    // multi-line value would look changed as soon as it was loaded; POSODOBI_ZAPIS() turns the
    // breaks back when it writes.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// The object name is set along with the box. A maxLength of 0 keeps Qt's own limit; the number
// boxes made that way are measured against their column in store() instead.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

// The order matters: the controls must exist before loadRecord() fills them, and the currency and
// the proposed rate must be in place before rememberShown() takes its snapshot. The
// application-wide event filter comes last, because it uses the finished controls.
Vmaticni::Vmaticni(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Vmaticni"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Matični podatki podjetja"));
    buildControls();
    buildEditor();
    setFixedSize(sizeHint());

    // 1-2. The record; an empty table gets its row at once.
    loadRecord();
    // 4. The name block.
    logo->setPlainText(readFirmaTxt(companyFile(core::settings().delovniImenik, QStringLiteral("Firma.txt"))));
    // 5. The postal codes.
    try {
        // Postal codes are an aid and not a condition for opening: an error here is swallowed and
        // the window goes on loading.
        openPostalCodes();
    } catch (const vb::Error &) {
    }
    // The list has just been read, so the first entry into the postal box need not query it again.
    Posteosvezi = false;
    // 6. The editor with the document header.
    Polnifonte();
    // This becomes the format of text typed into an empty editor. It is set before glava is
    // checked, since checking it reads the header file, whose own formatting then takes over.
    QTextCharFormat f;
    rtf::setFace(f, QStringLiteral("Arial CE"));
    f.setFontPointSize(10);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    RACTXT->setCurrentCharFormat(f);
    cmbFontName->setEditText(QStringLiteral("Arial CE"));
    CmbFontsize->setCurrentText(QStringLiteral("10"));
    KLavtlb->buttonByDescription(QStringLiteral("Krepko"))->action()->setChecked(false);
    glava->setChecked(true);
    // Setting up the editor must not count as an edit, or closing an untouched window would ask
    // about saving.
    RACTXT->document()->setModified(false);
    // 7.
    Naziv->setFocus();
    // 8. The home currency.
    loadHomeCurrency();
    rememberShown();

    qApp->installEventFilter(this);
}

// Takes the snapshot of what the window shows. It differs from loaded_ when a value was proposed:
// with a null rate loaded_ holds an empty text while the box shows 239.64. Closing then asks
// nothing, yet a save still finds the difference and stores the rate.
void Vmaticni::rememberShown()
{
    shownAtLoad_.clear();
    for (auto it = loaded_.cbegin(); it != loaded_.cend(); ++it)
        shownAtLoad_.insert(it.key(), shownText(it.key()));
    logoAtLoad_ = logo->toPlainText();
    currencyAtLoad_ = EURSIT->currentIndex();
}

// Compares with the snapshot of the boxes and not with the row, so values the window filled in
// itself do not count as the user's changes. The rich text is judged by its document's modified
// flag, which reading and writing a file both clear.
bool Vmaticni::changedSinceLoad() const
{
    for (auto it = shownAtLoad_.cbegin(); it != shownAtLoad_.cend(); ++it)
        if (shownText(it.key()) != it.value())
            return true;
    return logo->toPlainText() != logoAtLoad_ || EURSIT->currentIndex() != currencyAtLoad_
           || RACTXT->document()->isModified();
}

Vmaticni::~Vmaticni()
{
    // The filter looks at child boxes that the QWidget base destructor deletes after this body has
    // run, so it has to be detached here.
    qApp->removeEventFilter(this);
}

void Vmaticni::buildControls()
{
    auto *top = new QVBoxLayout(this);
    auto *cols = new QHBoxLayout;
    top->addLayout(cols);

    auto *left = new QGridLayout;
    cols->addLayout(left, 3);
    Naziv = lineEdit(this, "Naziv", 50);
    Naslov = lineEdit(this, "Naslov", 50);
    Postnestevilke = new DropDownCombo(this);
    Postnestevilke->setObjectName(QStringLiteral("Postnestevilke"));
    // The widths and heights given to toPixels() are in twips, 1440 to the inch: 1200 comes to 80
    // pixels at 96 dpi.
    Postnestevilke->setFixedWidth(grid::toPixels(1200));
    imekraja = new DropDownCombo(this);
    imekraja->setObjectName(QStringLiteral("imekraja"));
    Poste = new QToolButton(this);
    Poste->setObjectName(QStringLiteral("Poste"));
    Poste->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Poste->setToolTip(QStringLiteral("Poštne številke"));
    // Without focus of its own, the button can be clicked while the postal box holds an unknown
    // code, and the box is not left, so its check does not start.
    Poste->setFocusPolicy(Qt::NoFocus);
    davcna = lineEdit(this, "davcna", 10);
    maticna = lineEdit(this, "maticna", 13);
    Dejavnost = lineEdit(this, "Dejavnost", 10);
    ziro = lineEdit(this, "ziro", 150);
    direktor = lineEdit(this, "direktor", 35);
    odgovorni = lineEdit(this, "odgovorni", 35);
    drugi_podatki = new QPlainTextEdit(this);
    drugi_podatki->setObjectName(QStringLiteral("drugi_podatki"));
    drugi_podatki->setFixedHeight(grid::toPixels(900));
    // Tab moves on instead of typing a tab character. The event filter relies on this, as it turns
    // Enter in this box into a Tab.
    drugi_podatki->setTabChangesFocus(true);

    int r = 0;
    // Places a caption and its box in the current grid row and advances r, which is captured by
    // reference. The postal line holds three widgets, so it is laid out by hand below and has to
    // advance r itself.
    auto row = [&](const char *caption, QWidget *w) {
        left->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        left->addWidget(w, r, 1);
        ++r;
    };
    row("Naziv:", Naziv);
    row("Ulica:", Naslov);
    auto *postRow = new QHBoxLayout;
    postRow->addWidget(Postnestevilke);
    postRow->addWidget(Poste);
    postRow->addWidget(imekraja, 1);
    left->addWidget(new QLabel(QStringLiteral("Posta:"), this), r, 0);
    left->addLayout(postRow, r, 1);
    ++r;
    row("ID številka za DDV:", davcna);
    row("Matična številka:", maticna);
    row("Dejavnost:", Dejavnost);
    row("Žiro račun:", ziro);
    row("Direktor:", direktor);
    row("Odgovorni:", odgovorni);
    row("Drugi podatki:", drugi_podatki);

    auto *right = new QVBoxLayout;
    cols->addLayout(right, 2);
    frameDdv = new QGroupBox(QStringLiteral("DDV"), this);
    frameDdv->setObjectName(QStringLiteral("frameDdv"));
    auto *gd = new QGridLayout(frameDdv);
    Zavezanec = new QCheckBox(QStringLiteral("Zavezanec za DDV"), frameDdv);
    Zavezanec->setObjectName(QStringLiteral("Zavezanec"));
    Faktorddv = lineEdit(frameDdv, "Faktorddv", 0);
    Faktorddv->setAlignment(Qt::AlignRight);
    ZastopnikDDV = new QCheckBox(QStringLiteral("Zastopniki za DDV "), frameDdv);
    ZastopnikDDV->setObjectName(QStringLiteral("ZastopnikDDV"));
    // The box is hidden but still loaded and compared with the rest. As its tick does not change
    // while hidden, its column is left as it was found.
    ZastopnikDDV->setVisible(false);
    gd->addWidget(Zavezanec, 0, 0, 1, 2);
    gd->addWidget(new QLabel(QStringLiteral("Faktor odb.DDV:"), frameDdv), 1, 0);
    gd->addWidget(Faktorddv, 1, 1);
    right->addWidget(frameDdv);

    frameEp = new QGroupBox(QStringLiteral("Virmani po EP"), this);
    frameEp->setObjectName(QStringLiteral("frameEp"));
    auto *ge = new QGridLayout(frameEp);
    Stmedija = lineEdit(frameEp, "Stmedija", 0);
    potvorbo = lineEdit(frameEp, "potvorbo", 0);
    ge->addWidget(new QLabel(QStringLiteral("Št.medija:"), frameEp), 0, 0);
    ge->addWidget(Stmedija, 0, 1);
    ge->addWidget(new QLabel(QStringLiteral("Pot za Vorbo:"), frameEp), 1, 0);
    ge->addWidget(potvorbo, 1, 1);
    right->addWidget(frameEp);

    frameTecaj = new QGroupBox(QStringLiteral("Menjalni tečaj "), this);
    frameTecaj->setObjectName(QStringLiteral("frameTecaj"));
    auto *gt = new QGridLayout(frameTecaj);
    eurtecaj = lineEdit(frameTecaj, "eurtecaj", 7);
    eurtecaj->setAlignment(Qt::AlignRight);
    EURSIT = new QComboBox(frameTecaj);
    EURSIT->setObjectName(QStringLiteral("EURSIT"));
    // The order is fixed: loadHomeCurrency() selects by position, 0 for SIT and 1 for EUR, and
    // store() compares and saves the text of the item.
    EURSIT->addItems({QStringLiteral("SIT"), QStringLiteral("EUR")});
    gt->addWidget(new QLabel(QStringLiteral("1 EUR ="), frameTecaj), 0, 0);
    gt->addWidget(eurtecaj, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Osnovna valuta:"), frameTecaj), 1, 0);
    gt->addWidget(EURSIT, 1, 1);
    right->addWidget(frameTecaj);
    right->addStretch(1);

    frameIzpisi = new QGroupBox(QStringLiteral("Podatki za izpise:"), this);
    frameIzpisi->setObjectName(QStringLiteral("frameIzpisi"));
    top->addWidget(frameIzpisi);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    zapri = new QPushButton(QStringLiteral("&Shrani in zapri"), this);
    zapri->setObjectName(QStringLiteral("zapri"));
    Preklici = new QPushButton(QStringLiteral("&Opusti"), this);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    // Cancelling does not wait for the check of the box being left.
    Preklici->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(zapri);
    buttons->addWidget(Preklici);
    top->addLayout(buttons);

    connect(zapri, &QPushButton::clicked, this, [this] { save(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { cancel(); });
    // The flag makes the next entry into the postal box read the list again, so codes edited in
    // the other window turn up in the picker.
    connect(Poste, &QToolButton::clicked, this, [this] {
        shell::WindowRegistry::instance().show(QStringLiteral("sifposte"));
        Posteosvezi = true;
    });
    Postnestevilke->onDropDown = [this] { openPostalPicker(); };
    imekraja->onDropDown = [this] { openPlacePicker(); };
    // A true result lets the focus leave. Once closing_ is set the check is passed over, so an
    // unknown code cannot hold up a window that is already closing.
    Postnestevilke->onValidate = [this] { return closing_ || Postnestevilke_Validate(); };
    // Runs the pending refresh. If the query fails the error is swallowed, and the flag is cleared
    // either way, so the attempt is not repeated at each entry.
    Postnestevilke->onGotFocus = [this] {
        if (Posteosvezi && krajiList) {
            try {
                krajiList->Requery();
            } catch (const vb::Error &) {
            }
        }
        Posteosvezi = false;
    };
}

void Vmaticni::buildEditor()
{
    auto *g = new QGridLayout(frameIzpisi);
    logo = new QPlainTextEdit(frameIzpisi);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setTabChangesFocus(true);
    logo->setFixedHeight(grid::toPixels(1300));
    glava = new QRadioButton(QStringLiteral("Glava dokumentov"), frameIzpisi);
    glava->setObjectName(QStringLiteral("glava"));
    registracija = new QRadioButton(QStringLiteral("Podatki o registraciji"), frameIzpisi);
    registracija->setObjectName(QStringLiteral("registracija"));
    auto *options = new QVBoxLayout;
    options->addWidget(glava);
    options->addWidget(registracija);
    options->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Naziv podjetja :"), frameIzpisi), 0, 0);
    g->addWidget(logo, 1, 0);
    g->addLayout(options, 1, 1);

    KLavtlb = new grid::Toolbar(frameIzpisi);
    KLavtlb->setObjectName(QStringLiteral("KLavtlb"));
    auto *place = new QWidget(KLavtlb);
    place->setFixedWidth(grid::toPixels(4000));
    auto *pl = new QHBoxLayout(place);
    pl->setContentsMargins(0, 0, 0, 0);
    Barve = new QComboBox(place);
    Barve->setObjectName(QStringLiteral("Barve"));
    cmbFontName = new QComboBox(place);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    cmbFontName->setEditable(true);
    CmbFontsize = new QComboBox(place);
    CmbFontsize->setObjectName(QStringLiteral("CmbFontsize"));
    pl->addWidget(Barve);
    pl->addWidget(cmbFontName, 1);
    pl->addWidget(CmbFontsize);
    KLavtlb->addWidget(place);
    // The window owns the image list and the toolbar is handed a plain pointer to it, so the list
    // is a member and not a local of this method.
    slike_ = std::make_unique<grid::ImageList>();
    QStyle *st = style();
    // Bold "K" and underlined "P" for the two toggles.
    auto letter = [](QChar c, bool bold, bool underline) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        QFont f = painter.font();
        f.setPixelSize(14);
        f.setBold(bold);
        f.setUnderline(underline);
        painter.setFont(f);
        painter.drawText(pm.rect(), Qt::AlignCenter, QString(c));
        return QIcon(pm);
    };
    // The images are numbered by the order in which they are added, and the buttons below count up
    // from 1. Two letters and four standard icons make six images for six buttons; a new button
    // needs its image at the same position in both lists.
    slike_->add(letter(QLatin1Char('K'), true, false));
    slike_->add(letter(QLatin1Char('P'), false, true));
    for (auto p : {QStyle::SP_FileDialogContentsView, QStyle::SP_DialogApplyButton, QStyle::SP_DialogOpenButton,
                   QStyle::SP_DialogSaveButton})
        slike_->add(st->standardIcon(p));
    KLavtlb->setImageList(slike_.get());
    KLavtlb->setIconSize(QSize(16, 16));
    const struct {
        const char *description, *tip;
        bool toggle;
    } buttons[] = {{"Krepko", "Krepko", true},  {"Podčrtano", "Podčrtano", true}, {"Kopiraj", "Kopiraj", false},
                   {"Prilepi", "Prilepi", false}, {"Čitaj", "Čitaj", false},         {"Shrani", "Shrani", false}};
    int image = 1;
    // The buttons take no focus when clicked. EditCopy() and EditPaste() act on the widget that
    // has the focus, which must still be the box the user was working in and not the toolbar.
    for (const auto &b : buttons) {
        auto &button = KLavtlb->addButton(QString::fromUtf8(b.description), QString::fromUtf8(b.tip), image++);
        button.action()->setCheckable(b.toggle);
        if (QWidget *w = KLavtlb->widgetForAction(button.action()))
            w->setFocusPolicy(Qt::NoFocus);
    }
    // The button is a toggle, so its checked state is the format being asked for, and the handler
    // passes that state on to the selection.
    KLavtlb->onDescription(QStringLiteral("Krepko"), [this] {
        setSelectionBold(KLavtlb->buttonByDescription(QStringLiteral("Krepko"))->action()->isChecked());
    });
    KLavtlb->onDescription(QStringLiteral("Podčrtano"), [this] {
        setSelectionUnderline(KLavtlb->buttonByDescription(QStringLiteral("Podčrtano"))->action()->isChecked());
    });
    KLavtlb->onDescription(QStringLiteral("Kopiraj"), [this] { EditCopy(); });
    KLavtlb->onDescription(QStringLiteral("Prilepi"), [this] { EditPaste(); });
    KLavtlb->onDescription(QStringLiteral("Čitaj"), [this] { Gumb_RTFcitaj(); });
    KLavtlb->onDescription(QStringLiteral("Shrani"), [this] { Gumb_RTFshrani(); });

    RACTXT = new QTextEdit(frameIzpisi);
    RACTXT->setObjectName(QStringLiteral("RACTXT"));
    RACTXT->setAcceptRichText(true);
    RACTXT->setMinimumHeight(grid::toPixels(1500));
    g->addWidget(KLavtlb, 2, 0, 1, 2);
    g->addWidget(RACTXT, 3, 0, 1, 2);

    // A switch between the two options makes both buttons signal, one going off and one going on.
    // Reacting just to the one going on runs optionChosen() once per switch.
    connect(glava, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optionChosen();
    });
    connect(registracija, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optionChosen();
    });
    // The activated signals of these three boxes come from the user's choice and not from code.
    // RACTXT_SelChange() can therefore set the boxes to match the cursor without that being
    // applied back to the text.
    connect(Barve, &QComboBox::activated, this, [this](int i) {
        QTextCharFormat f;
        f.setForeground(editorColour(i));
        mergeFormat(f);
    });
    connect(cmbFontName, &QComboBox::textActivated, this, [this](const QString &name) {
        QTextCharFormat f;
        rtf::setFace(f, name);
        mergeFormat(f);
    });
    connect(CmbFontsize, &QComboBox::textActivated, this, [this](const QString &size) {
        // A size that is not a number, or is not above zero, is ignored, because
        // setFontPointSize() needs a positive value.
        bool ok = false;
        const double pt = size.toDouble(&ok);
        if (!ok || pt <= 0)
            return;
        QTextCharFormat f;
        f.setFontPointSize(pt);
        mergeFormat(f);
    });
    // Shown once the change is over (the box may be in the middle of replacing its text).
    connect(RACTXT, &QTextEdit::cursorPositionChanged, this, [this] { RACTXT_SelChange(); }, Qt::QueuedConnection);
    connect(RACTXT, &QTextEdit::selectionChanged, this, [this] { RACTXT_SelChange(); }, Qt::QueuedConnection);
}

// Opens the row with a client-side cursor and keeps rs open for the life of the window, since
// POSODOBI_ZAPIS() writes through the same recordset. Each value goes into its control and, as
// text, into loaded_ for later comparison.
void Vmaticni::loadRecord()
{
    rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from maticni"), core::connections().cnTol, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    // EOF and BOF are both true just when the recordset has no rows. The new row starts as not
    // liable for DDV and with a factor of 1, and is stored at once, so that the code below has a
    // current row to read.
    if (rs->EOF() && rs->BOF()) {
        rs->AddNew();
        rs->Fields(QStringLiteral("zavezanec")).setValue(vb::Variant(false));
        rs->Fields(QStringLiteral("faktorddv")).setValue(vb::Variant(1.0));
        rs->Update();
    }
    // Pairs columns with boxes. A field added here also needs its branch in shownText(); otherwise
    // its shown text is always empty, and a save would replace a filled column with null.
    const struct {
        const char *field;
        QWidget *control;
    } bound[] = {{"Naziv", Naziv},         {"Naslov", Naslov},       {"posta", Postnestevilke}, {"kraj", imekraja},
                 {"davcna", davcna},       {"maticna", maticna},     {"dejavnost", Dejavnost},  {"ziro", ziro},
                 {"direktor", direktor},   {"odgovorni", odgovorni}, {"drugi_podatki", drugi_podatki},
                 {"faktorddv", Faktorddv}, {"stmedija", Stmedija},   {"potvorbo", potvorbo}};
    for (const auto &b : bound) {
        const QString field = QString::fromLatin1(b.field);
        const QString text = fieldText(rs->Fields(field).Value());
        loaded_.insert(field, text);
        // The kind of control decides how the text is put in. In a line edit the cursor goes back
        // to the start, so a long value shows its beginning and not its end.
        if (auto *e = qobject_cast<QLineEdit *>(b.control)) {
            e->setText(text);
            e->setCursorPosition(0);
        }
        else if (auto *c = qobject_cast<QComboBox *>(b.control))
            c->setEditText(text);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(b.control))
            p->setPlainText(text);
    }
    Zavezanec->setChecked(core::NzBoolean(rs->Fields(QStringLiteral("zavezanec")).Value()));
    ZastopnikDDV->setChecked(core::NzBoolean(rs->Fields(QStringLiteral("zastopnikddv")).Value()));
    // Tick boxes are kept as text too, "1" for ticked and empty for not, in the same form
    // shownText() returns. A null column reads as not ticked, and stays null if the box is left
    // alone.
    loaded_.insert(QStringLiteral("zavezanec"), Zavezanec->isChecked() ? QStringLiteral("1") : QString());
    loaded_.insert(QStringLiteral("zastopnikddv"), ZastopnikDDV->isChecked() ? QStringLiteral("1") : QString());

    // 3. The exchange rate, when the table has it.
    try {
        // The rate column is optional. Its key enters loaded_ when the column exists, so
        // POSODOBI_ZAPIS() does not try to write a column the table lacks.
        if (core::FieldExists(*rs, QStringLiteral("EURTECAJ"))) {
            const vb::Variant v = rs->Fields(QStringLiteral("EURTECAJ")).Value();
            loaded_.insert(QStringLiteral("EURTECAJ"), fieldText(v));
            // A missing rate is proposed; it is stored with the next save.
            eurtecaj->setText(v.isNull() ? vb::CStr(vb::Variant(239.64)) : fieldText(v));
        } else {
            // Disabling the frame also disables the boxes inside it, eurtecaj and EURSIT. store()
            // goes by isEnabled(), so it then skips both the check of the rate and the saving of
            // the home currency.
            frameTecaj->setEnabled(false);
        }
    } catch (const vb::Error &) {
    }
}

// The currency comes from its own table in another database. When that table cannot be used, the
// program's settings supply the value and the box is locked.
void Vmaticni::loadHomeCurrency()
{
    try {
        const auto &cn = core::connections().cnGK;
        // A missing connection or table is raised as an error on purpose, so it ends in the same
        // fallback as a failed query.
        if (!cn || !core::TableExists(cn, QStringLiteral("EURSIT")))
            throw vb::Error(vb::err::TypeMismatch, QStringLiteral("Vmaticni"), QString());
        eursitRs = std::make_shared<db::Recordset>();
        eursitRs->setCursorLocation(db::adUseClient);
        eursitRs->Open(QStringLiteral("Select * from eursit"), cn, db::adOpenStatic, db::adLockOptimistic,
                       db::adCmdText);
        if (eursitRs->EOF() && eursitRs->BOF()) {
            eursitRs->AddNew();
            // An empty table gets its row from today's date, through homeCurrencyFor().
            eursitRs->Fields(QStringLiteral("EURSIT")).setValue(vb::Variant(homeCurrencyFor(QDate::currentDate())));
            eursitRs->Update();
        }
        // Blanks and letter case are ignored, so " eur " selects EUR. A value other than EUR,
        // including null, selects SIT.
        const QString v = core::NzString(eursitRs->Fields(QStringLiteral("EURSIT")).Value()).trimmed().toUpper();
        EURSIT->setCurrentIndex(v == QLatin1String("EUR") ? 1 : 0);
        EURSIT->setEnabled(true);
    } catch (const vb::Error &) {
        // Without the recordset there is nowhere to store a choice, so the box just displays the
        // setting. Being disabled, it makes store() leave both the setting and the table alone.
        eursitRs.reset();
        EURSIT->setCurrentIndex(core::settings().eurSit ? 1 : 0);
        EURSIT->setEnabled(false);
    }
}

// Opens the postal codes twice because the two uses would disturb each other: krajiList is
// filtered and sorted for the pickers, while krajiSeek looks up single codes and must not be
// limited by a picker's filter.
void Vmaticni::openPostalCodes()
{
    const auto &cn = core::connections().cnPart;
    krajiList = std::make_shared<db::Recordset>();
    krajiList->setCursorLocation(db::adUseClient);
    // The alias Pošta is the column name the pickers refer to, so the two must be changed
    // together.
    krajiList->Open(QStringLiteral("SELECT POSTA as Pošta, Kraj from kraji"), cn, db::adOpenStatic,
                    db::adLockOptimistic, db::adCmdText);
    krajiSeek = std::make_shared<db::Recordset>();
    // Two ways to prepare the lookup. This branch opens a one-row query; the other opens the table
    // directly, which ADO requires before an index can be set on a recordset.
    if (core::connections().sqlPart || core::settings().mdbIndex) {
        krajiSeek->Open(QStringLiteral("SELECT TOP 1 * FROM KRAJI"), cn, db::adOpenKeyset, db::adLockOptimistic,
                        db::adCmdText);
    } else {
        krajiSeek->Open(QStringLiteral("KRAJI"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        krajiSeek->setIndex(QStringLiteral("POSTA"));
    }
}

// Aims the shared picker window at one of the two boxes. All its targets are set on each call,
// because they may still point to the box it served before. The parameter names fit the postal
// box; for the place box codeField is "kraj" and textField is the postal code.
void Vmaticni::showPicker(DropDownCombo *combo, QWidget *text, const QString &codeField, const QString &textField)
{
    if (!krajiList)
        return;
    auto &p = dialogs::GridR::instance();
    p.rs = krajiList;
    p.xcombo = combo;
    p.Xfield = codeField;
    p.xtext = text;
    p.Tfield = textField;
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(krajiList);
    // Positions are reckoned in twips, from the window's corner on the screen plus the box's place
    // inside the window. With the window at 3000, the box at 1500 and a box height of 300, the top
    // is 1500 + 3000 + 300 + 300 = 5100.
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint at = grid::toTwips(combo->mapTo(this, QPoint(0, 0)));
    p.setTop(at.y() + form.y() + grid::toTwips(combo->height()) + 300);
    p.setLeft(at.x() + form.x() + 50);
    // The lower edge of this window less 300 twips: a top of 3000 and a height of 9000 give 11700.
    p.maxh = form.y() + grid::toTwips(frameGeometry().height()) - 300;
    p.Show();
}

// Turns the text in the box into a filter and a sort order for the list. If the recordset refuses
// either, the error is swallowed and the picker opens all the same.
void Vmaticni::openPostalPicker()
{
    if (!krajiList)
        return;
    const PostalPick pick = postalPick(Postnestevilke->currentText(), false);
    try {
        krajiList->setFilter(pick.filter);
        krajiList->setSort(pick.sort);
    } catch (const vb::Error &) {
    }
    showPicker(Postnestevilke, imekraja, QStringLiteral("Pošta"), QStringLiteral("Kraj"));
}

void Vmaticni::openPlacePicker()
{
    if (!krajiList)
        return;
    // The flag true asks for the filter and order by place name. Both pickers use krajiList, so
    // each sets its own again before showing and does not inherit the other's.
    const PostalPick pick = postalPick(imekraja->currentText(), true);
    try {
        krajiList->setFilter(pick.filter);
        krajiList->setSort(pick.sort);
    } catch (const vb::Error &) {
    }
    showPicker(imekraja, Postnestevilke, QStringLiteral("kraj"), QStringLiteral("Pošta"));
}

// Returns whether the focus may leave the postal box. A known code fills in its place name,
// replacing what stood there; an unknown one keeps the focus and brings up the picker. A failed
// lookup is treated as an unknown code.
bool Vmaticni::Postnestevilke_Validate()
{
    const QString code = Postnestevilke->currentText();
    // An empty text and a single blank do not compare greater than " ", so they pass unchecked and
    // the code may be left out. The check is also skipped when the lookup recordset was never
    // created.
    if (!(code > QStringLiteral(" ")) || !krajiSeek)
        return true;
    try {
        if (core::FindPostCode(*krajiSeek, code.trimmed())) {
            imekraja->setEditText(core::NzString(krajiSeek->Fields(QStringLiteral("Kraj")).Value()));
            return true;
        }
    } catch (const vb::Error &) {
    }
    // The picker opens once the focus is back in the box.
    QTimer::singleShot(0, this, [this] { openPostalPicker(); });
    return false;
}

// Gives the present content of a field's control as text, the one form used for every comparison
// with loaded_ and shownAtLoad_. The name is lowered first because the keys mix cases, such as
// "Naziv" and "EURTECAJ". An unknown name gives an empty string.
QString Vmaticni::shownText(const QString &field) const
{
    const QString f = field.toLower();
    if (f == QLatin1String("naziv")) return Naziv->text();
    if (f == QLatin1String("naslov")) return Naslov->text();
    if (f == QLatin1String("posta")) return Postnestevilke->currentText();
    if (f == QLatin1String("kraj")) return imekraja->currentText();
    if (f == QLatin1String("davcna")) return davcna->text();
    if (f == QLatin1String("maticna")) return maticna->text();
    if (f == QLatin1String("dejavnost")) return Dejavnost->text();
    if (f == QLatin1String("ziro")) return ziro->text();
    if (f == QLatin1String("direktor")) return direktor->text();
    if (f == QLatin1String("odgovorni")) return odgovorni->text();
    if (f == QLatin1String("drugi_podatki")) return drugi_podatki->toPlainText();
    if (f == QLatin1String("faktorddv")) return Faktorddv->text();
    if (f == QLatin1String("stmedija")) return Stmedija->text();
    if (f == QLatin1String("potvorbo")) return potvorbo->text();
    if (f == QLatin1String("eurtecaj")) return eurtecaj->text();
    if (f == QLatin1String("zavezanec")) return Zavezanec->isChecked() ? QStringLiteral("1") : QString();
    if (f == QLatin1String("zastopnikddv")) return ZastopnikDDV->isChecked() ? QStringLiteral("1") : QString();
    return QString();
}

// May run several times, since store() repeats it while the database is locked. That works because
// loaded_ is brought up to date after Update() has succeeded: a failed attempt leaves the same
// differences to be found again. Errors are thrown to the caller.
void Vmaticni::POSODOBI_ZAPIS()
{
    // What the boxes show becomes the row; a box left as loaded leaves its column as it was.
    for (auto it = loaded_.cbegin(); it != loaded_.cend(); ++it) {
        const QString &field = it.key();
        const QString shown = shownText(field);
        if (shown == it.value())
            continue;
        const QString f = field.toLower();
        vb::Variant v;
        if (f == QLatin1String("zavezanec") || f == QLatin1String("zastopnikddv")) {
            v = vb::Variant(!shown.isEmpty());
        } else if (shown.isEmpty()) {
            // A box that was emptied stores null and not an empty string, which also suits the
            // numeric columns.
            v = vb::Variant::null();
        } else if (f == QLatin1String("faktorddv") || f == QLatin1String("eurtecaj")) {
            // CDbl throws on text that is not a number; store() checks these boxes beforehand, so
            // the user is told which field is at fault.
            v = vb::Variant(vb::CDbl(vb::Variant(shown)));
        } else {
            QString t = shown;
            // The reverse of fieldText(): "a" and "b" on two lines go back with a carriage return
            // and a line feed between them.
            t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            v = vb::Variant(t);
        }
        rs->Fields(field).setValue(v);
    }
    // When no field was set there is no edit pending and the database is not touched.
    if (rs->EditMode() != db::adEditNone)
        rs->Update();
    // The row now holds what the boxes show, so both snapshots follow. This comes before the file
    // is written: if that fails, the columns already stored are not written again at the next try.
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
        it.value() = shownText(it.key());
        shownAtLoad_[it.key()] = it.value();
    }

    QString error;
    // Firma.txt is written on each save, whether or not the name block was changed. A failure is
    // raised as vb::Error, the kind store() catches and shows to the user.
    if (!writeFirmaTxt(companyFile(core::settings().delovniImenik, QStringLiteral("Firma.txt")), logo->toPlainText(),
                       &error))
        throw vb::Error(vb::err::PathNotFound, QStringLiteral("Vmaticni"), error);
}

bool Vmaticni::save()
{
    if (!store())
        return false;
    // Set once everything is stored, so that closeEvent() asks nothing more. After a failed
    // store() it stays false and the window remains open for correction.
    closing_ = true;
    close();
    return true;
}

// Writes in a fixed order: the row and Firma.txt, the home currency, the firm name, then the rich
// text. It returns false after a refusal, a cancelled wait or an error, and callers then keep the
// window open.
bool Vmaticni::store()
{
    // The number boxes and the box that holds no more than its column by the rule of every
    // editor: a value the column cannot hold is refused by the field's caption before anything
    // is written.
    const struct {
        QLineEdit *box;
        const char *caption, *field;
    } numbers[] = {{Faktorddv, "Faktor odb.DDV", "faktorddv"},
                   {eurtecaj, "Menjalni tečaj", "EURTECAJ"},
                   {Stmedija, "Št.medija", "stmedija"}};
    for (const auto &n : numbers) {
        // Disabled boxes and columns the table does not have are passed over, which covers the
        // exchange rate in a database without EURTECAJ. The first value that does not fit ends the
        // save.
        if (!rs || !n.box->isEnabled())
            continue;
        const int i = rs->fieldIndex(QString::fromLatin1(n.field));
        if (i < 0)
            continue;
        const db::ColumnDef &def = rs->fieldDef(i);
        if (const auto fault = grid::checkTyped(n.box->text(), def); fault != grid::FieldFault::None) {
            grid::refuseTyped(n.box, grid::faultMessage(fault, QString::fromUtf8(n.caption), n.box->text(), def),
                              kErrorTitle);
            return false;
        }
    }
    // The name goes into the settings file, which keeps the code page other programs read: a
    // character it cannot hold is refused by the field before anything is written.
    const QString &iniFile = core::settings().iniFile;
    // The trimmed name is tested because that is the form written to the settings file further
    // down.
    if (const QString missing = ini::missingCharacters(Naziv->text().trimmed(), iniFile); !missing.isEmpty()) {
        grid::refuseTyped(Naziv, QStringLiteral("Naziva ni mogoče shraniti v nastavitve programa (%1): znakov %2 ni v kodni tabeli Windows-1250.")
                                     .arg(QFileInfo(ini::resolvePath(iniFile)).fileName(), ini::charactersNamed(missing)), kErrorTitle);
        return false;
    }
    try {
        // Another user's write may hold the database longer than the lock wait: the user may
        // try again, or cancel and keep what was typed in the window.
        if (!core::retryWhileLocked([&] { POSODOBI_ZAPIS(); }, kErrorTitle))
            return false;
        if (EURSIT->isEnabled()) {
            // The setting changes at once for the running program, even when the table already
            // holds this currency.
            core::settings().eurSit = EURSIT->currentText() == QLatin1String("EUR");
            if (eursitRs && !eursitRs->EOF() &&
                core::NzString(eursitRs->Fields(QStringLiteral("EURSIT")).Value()) != EURSIT->currentText()) {
                // The stored text is compared exactly, unlike at loading: a stored "eur" was shown
                // as EUR and is now rewritten in that form.
                eursitRs->Fields(QStringLiteral("EURSIT")).setValue(vb::Variant(EURSIT->currentText()));
                eursitRs->Update();
            }
        }
        // An empty name leaves the entry in the settings file as it was.
        const QString name = Naziv->text().trimmed();
        if (!name.isEmpty())
            core::WriteIniValue(core::settings().firmSection, QStringLiteral("firma"), core::settings().iniFile,
                                vb::Variant(name));
        // The rich text the user changed goes to the file of its option, as its "Shrani" writes it.
        if (RACTXT->document()->isModified() && !Gumb_RTFshrani())
            return false;
    } catch (const vb::Error &e) {
        // Drops the half-made edit so that the recordset does not stay in edit mode; what was
        // typed remains in the boxes. It has its own try because cancelling can fail as well, and
        // the first error is the one to show.
        try {
            if (rs && rs->EditMode() != db::adEditNone)
                rs->CancelUpdate();
        } catch (const vb::Error &) {
        }
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, kErrorTitle);
        return false;
    }
    // Reached when every step has gone through; from here on, closing compares with the saved
    // state.
    rememberShown();
    return true;
}

void Vmaticni::cancel()
{
    closing_ = true; // nothing is saved
    close();
}

void Vmaticni::closeEvent(QCloseEvent *e)
{
    // Closed other than by "Shrani in zapri" or "Opusti" (its close button, Alt+F4, Esc) with a
    // change: the user chooses to save it, to close without it, or to stay.
    if (!closing_ && changedSinceLoad()) {
        const int answer = ui::prompter().msgBox(QStringLiteral("Podatki podjetja so spremenjeni. Jih shranim?"),
                                                 ui::vbYesNoCancel | ui::vbQuestion, windowTitle());
        // Cancel, or a save that did not succeed, keeps the window open. The answer No falls
        // through and closes without storing.
        if (answer == ui::vbCancel || (answer == ui::vbYes && !store())) {
            e->ignore();
            return;
        }
    }
    // Set for every way of closing, so that the postal box's check does not hold the focus while
    // the window goes away.
    closing_ = true;
    auto &p = dialogs::GridR::instance();
    // Other windows may be using the same picker, so it is unloaded just when it points to one of
    // this window's boxes. Those boxes are deleted with the window, and the picker must not be
    // left holding them.
    if (p.isVisible() && (p.xcombo == Postnestevilke || p.xcombo == imekraja))
        p.Unload();
    QApplication::restoreOverrideCursor();
    QWidget::closeEvent(e);
}

// Follows the radio button that is checked now. During a switch that is already the new option,
// which is why optionChosen() builds the path of the old one itself.
QString Vmaticni::rtfPath() const
{
    return companyFile(core::settings().delovniImenik,
                       registracija->isChecked() ? QStringLiteral("reg.rtf") : QStringLiteral("firmac.rtf"));
}

void Vmaticni::Gumb_RTFcitaj()
{
    // A file that is missing or not rich text leaves the box as it was.
    QTextDocument doc;
    const rtf::ReadResult r = rtf::readFile(rtfPath(), doc);
    if (!r.ok)
        return;
    // The first reading went into a scratch document and proved the file readable; this one fills
    // the editor and replaces whatever it held.
    rtf::readFile(rtfPath(), *RACTXT->document());
    RACTXT->document()->setModified(false);
}

// The path is a parameter because optionChosen() saves the text of the option being left. The
// modified flag is cleared on success alone, so after a failed write the text still counts as
// unsaved.
bool Vmaticni::writeRtf(const QString &path)
{
    QString error;
    if (!rtf::writeFile(path, *RACTXT->document(), {}, &error)) {
        ui::prompter().msgBox(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2")
                                  .arg(QDir::toNativeSeparators(path), error),
                              ui::vbOKOnly, kErrorTitle);
        return false;
    }
    RACTXT->document()->setModified(false);
    return true;
}

bool Vmaticni::Gumb_RTFshrani()
{
    return writeRtf(rtfPath());
}

// Swaps the editor's text when the user picks the other option. shownOption_ names the option
// whose text is in the box, which for a moment differs from the checked button; unsaved text
// belongs to the former.
void Vmaticni::optionChosen()
{
    QRadioButton *chosen = registracija->isChecked() ? registracija : glava;
    // Ends the call made while the button is being set back below, and the one for an option whose
    // text is already shown.
    if (switchingBack_ || chosen == shownOption_)
        return;
    // The box holds the other option's text: a change of it is stored, dropped or kept as the
    // user says before the chosen option's file is read.
    if (shownOption_ && RACTXT->document()->isModified()) {
        const QString what = shownOption_ == glava ? QStringLiteral("Podatki v glavi dokumentov")
                                                   : QStringLiteral("Podatki o registraciji");
        // Built from shownOption_ and not through rtfPath(): the button has already moved, and the
        // old text would land in the other option's file.
        const QString shownFile = companyFile(core::settings().delovniImenik, shownOption_ == registracija
                                                                                  ? QStringLiteral("reg.rtf")
                                                                                  : QStringLiteral("firmac.rtf"));
        const int answer = ui::prompter().msgBox(what + QStringLiteral(" so spremenjeni. Jih shranim?"),
                                                 ui::vbYesNoCancel | ui::vbQuestion, windowTitle());
        if (answer == ui::vbCancel || (answer == ui::vbYes && !writeRtf(shownFile))) {
            // The user stays with the old option, so its button is checked again. setChecked()
            // signals at once, and the flag keeps that signal from starting another switch.
            switchingBack_ = true;
            shownOption_->setChecked(true);
            switchingBack_ = false;
            return;
        }
        // After the answer No the edit is given up. Clearing the flag here matters if the chosen
        // file cannot be read, since Gumb_RTFcitaj() then returns before clearing it and the
        // dropped edit would count for the new option.
        RACTXT->document()->setModified(false);
    }
    shownOption_ = chosen;
    Gumb_RTFcitaj();
}

void Vmaticni::Polnifonte()
{
    Barve->clear();
    // The position is the colour's number: editorColour() and editorColourIndex() work with these
    // indexes, so the order must match theirs.
    Barve->addItems({QStringLiteral("Črno"), QStringLiteral("Modro"), QStringLiteral("Rdeče"), QStringLiteral("Zeleno")});
    Barve->setCurrentIndex(0);
    cmbFontName->clear();
    const QStringList families = QFontDatabase::families();
    // Lists at most the first 61 families, indexes 0 to 60. The box is editable, so it can also
    // show a font that is not in the list.
    for (int i = 0; i < families.size() && i <= 60; ++i)
        if (!families.at(i).isEmpty())
            cmbFontName->addItem(families.at(i));
    CmbFontsize->clear();
    // Even sizes from 8 to 72, 33 entries in all.
    for (int s = 8; s <= 72; s += 2)
        CmbFontsize->addItem(QString::number(s));
    CmbFontsize->setCurrentText(QStringLiteral("10"));
}

// Changes just the properties set in f and leaves the rest of the formatting alone. With no
// selection it applies to the text typed next, so the focus goes back to the editor for typing to
// go on.
void Vmaticni::mergeFormat(const QTextCharFormat &f)
{
    RACTXT->mergeCurrentCharFormat(f);
    RACTXT->setFocus();
}

void Vmaticni::setSelectionBold(bool on)
{
    QTextCharFormat f;
    // The weight is set in both directions, because merging an empty format would not take bold
    // off.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void Vmaticni::setSelectionUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

// Makes the toolbar show the format at the cursor. A property that varies within the selection
// leaves its control as it was.
void Vmaticni::RACTXT_SelChange()
{
    const SelectionFormat s = selectionFormat(RACTXT->textCursor());
    // The size box is not editable, so a size missing from its list, such as 11, leaves the
    // previous entry showing.
    if (s.sizeSame && s.size > 0)
        CmbFontsize->setCurrentText(QString::number(s.size));
    if (s.familySame && !s.family.isEmpty())
        cmbFontName->setEditText(s.family);
    if (s.colourSame) {
        const int i = editorColourIndex(QColor::fromRgb(s.rgb));
        // A negative index means a colour outside the four listed; the box then keeps its last
        // choice.
        if (i >= 0)
            Barve->setCurrentIndex(i);
    }
    if (s.boldSame)
        KLavtlb->buttonByDescription(QStringLiteral("Krepko"))->action()->setChecked(s.bold);
    if (s.underlineSame)
        KLavtlb->buttonByDescription(QStringLiteral("Podčrtano"))->action()->setChecked(s.underline);
}

// Copies the selection of whichever box has the focus, not just the editor's. The clipboard is
// cleared first, so copying with nothing selected leaves it empty.
void Vmaticni::EditCopy()
{
    QClipboard *cb = QApplication::clipboard();
    cb->clear();
    QWidget *w = QApplication::focusWidget();
    QString selected;
    // An editable combo box holds the focus on behalf of its inner line edit, so it needs a branch
    // of its own. QPlainTextEdit and QTextEdit are unrelated classes in Qt and are tested
    // separately too.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        selected = e->selectedText();
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        selected = c->lineEdit()->selectedText();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        selected = p->textCursor().selectedText();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        selected = t->textCursor().selectedText();
    // A text cursor returns paragraph breaks as the Unicode paragraph separator, which other
    // programs may not show as a new line.
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    if (!selected.isEmpty())
        cb->setText(selected);
}

void Vmaticni::EditPaste()
{
    // Plain text is taken from the clipboard, so pasting into the editor uses the format at the
    // cursor and not that of the source.
    const QString text = QApplication::clipboard()->text();
    QWidget *w = QApplication::focusWidget();
    // A text longer than the box's room is refused by its name, never cut.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        ui::insertPasted(e, text);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        ui::insertPasted(c->lineEdit(), text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->insertPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->insertPlainText(text);
}

// Installed on the whole application, so it sees keys before the focused box does. Returning true
// swallows the event; everything not handled goes to the base class unchanged.
bool Vmaticni::eventFilter(QObject *watched, QEvent *event)
{
    // The selection waits for the next turn of the event loop, since the box's own handling of the
    // focus or mouse press comes after this filter and could undo it.
    if (event->type() == QEvent::FocusIn && watched == Faktorddv) {
        // Entering the factor selects it.
        QTimer::singleShot(0, Faktorddv, [this] { Faktorddv->setSelection(0, 20); });
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Keys meant for other windows pass through. isAncestorOf() counts widgets of the same window
    // alone, so an opened drop-down list, a window of its own, keeps its Escape and Enter.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !(w == this || isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    // The key may arrive at the combo box or at the line edit inside it, so both are tested.
    const bool inPostal = w == Postnestevilke || Postnestevilke->isAncestorOf(w);
    const bool inPlace = w == imekraja || imekraja->isAncestorOf(w);
    switch (k->key()) {
    case Qt::Key_Escape:
        // As "Opusti", but a change is not thrown away without a word.
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the name block and the editor Enter keeps its normal meaning and starts a new line.
        if (w == logo || logo->isAncestorOf(w) || w == RACTXT || RACTXT->isAncestorOf(w))
            break;
        // In the other boxes Enter moves to the next field as Tab does, which also starts the
        // check of the box being left.
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
            w == drugi_podatki->viewport()) {
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return true;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // The picker takes the place of the combo box's own reaction to these keys; swallowing the
        // event keeps that from running as well.
        if (inPostal) {
            openPostalPicker();
            return true;
        }
        if (inPlace) {
            openPlacePicker();
            return true;
        }
        break;
    case Qt::Key_Period:
        // A typed full stop goes in as a decimal comma: the keys 1.5 give "1,5". As insert()
        // replaces the selection, typing right after entering the box overwrites the old factor.
        if (w == Faktorddv) {
            Faktorddv->insert(QStringLiteral(","));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace codelists
