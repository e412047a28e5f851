/*
 * Prints a partner's address onto an envelope and shows the same layout as a scaled preview.
 * Measures travel from the layout file into text boxes, each paired with a scroll bar holding the
 * negated millimetres; a change in either redraws the picture. The partner cursor and the position
 * bar follow each other: moving the bar moves the cursor, and a cursor move reports back through
 * MoveComplete. The preview and the printer both go through addressLines and drawAddress, in
 * millimetres, so the printer's scale mode must be set before sizes are read. The flags opening_,
 * validating_ and closed_ hold back handlers that the window's own steps would otherwise set off.
 */
#include "communication/kuverta.h"

#include "communication/letters.h"

#include "core/globals.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/print/pagesetup.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace communication {

namespace {

// Positions and sizes are laid out in twips, as the window was designed, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

// The window's frame around its client area, in twips (the window's width counts it).
constexpr int kFrameTwips = 120;
// A millimetre is 1440 / 25.4 = 56.69 twips, rounded here to 56.7, so a width of 220 mm becomes
// 12474 twips.
constexpr double kTwipsPerMm = 56.7;

// A whole number for a spin bar: rounded half to even, kept within its range.
int whole(double v)
{
    // An infinite or NaN measure must not reach the conversion to int, which is undefined for it.
    if (!std::isfinite(v))
        return 0;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. Half of the int range as the
    // limit leaves room for the negation the callers apply.
    return int(std::clamp(std::nearbyint(v), double(INT_MIN / 2), double(INT_MAX / 2)));
}

// A null field and a field that cannot be read both come back as an empty string, so the caller
// cannot tell them apart.
QString fieldText(db::Recordset &rs, const char *name)
{
    try {
        const vb::Variant v = rs.Fields(QString::fromLatin1(name)).Value();
        return v.isNull() ? QString() : v.toString();
    } catch (const vb::Error &) {
        return QString();
    }
}

// Qt reports a point size of -1 for a font sized in pixels; such a font is taken as 10 points.
print::FontSpec specOf(const QFont &f)
{
    print::FontSpec s;
    s.name = f.family();
    s.size = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    return s;
}

} // namespace

// --- StateBox ---

int StateBox::state() const
{
    switch (checkState()) {
    case Qt::Checked: return BoxTicked;
    case Qt::PartiallyChecked: return BoxGrey;
    default: return BoxClear;
    }
}

// A value other than BoxTicked or BoxGrey clears the box. Qt signals stateChanged only when the
// state really changes, so setting the present state again does not run the line rules.
void StateBox::setState(int state)
{
    setCheckState(state == BoxTicked ? Qt::Checked : state == BoxGrey ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Replaces Qt's own cycle, which on a tristate box would step from clear to grey: here clear and
// grey both go to ticked, and ticked goes to clear.
void StateBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// --- EnvelopePreview ---

EnvelopePreview::EnvelopePreview(QWidget *parent)
    : QWidget(parent), surface_(print::makePictureSurface(QSizeF(6615, 2175)))
{
    surface_->setBackColor(Qt::white);
    surface_->Cls();
}

EnvelopePreview::~EnvelopePreview() = default;

// The negated test also catches NaN, which would pass a plain "less than 15". The minimum of 15
// twips is one pixel; 6615 twips make 441 pixels. The height is left as it is.
void EnvelopePreview::setWidthTwips(double twips)
{
    if (!(twips >= 15))
        twips = 15;
    surface_->setWidth(twips);
    resize(int(std::lround(twips / 15)), height());
}

// Only copies the finished picture, so a drawing on the surface shows up after the next update().
// The border comes last, over the picture, and is drawn one pixel smaller because the pen would
// otherwise fall outside the right and bottom edges.
void EnvelopePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(QPoint(0, 0), print::imageOf(*surface_));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- kuverta ---

kuverta::kuverta(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kuverta"));
    setWindowTitle(QStringLiteral("Kuverta"));
    // The window deletes itself once it is closed, so it must be created with new, and a plain
    // pointer to it is not valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The design width counts the frame, the widget's does not: (6885 - 120) / 15 = 451 pixels,
    // and 4650 / 15 = 310 for the height.
    resize((6885 - kFrameTwips) / 15, 4650 / 15);

    Frame1 = new QGroupBox(QStringLiteral("Oblika kuverte"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(grid::toPixels(120, 60, 3135, 1935, kRounding));
    const char *labels[4] = {"Širina:", "Višina:", "Levi rob:", "Zgornji rob:"};
    const char *fields[4] = {"TextDX", "TextDY", "TextLEFT", "TextTOP"};
    const char *spins[4] = {"VScrollDX", "VScrollDY", "VScrollleft", "VScrollTOP"};
    QLineEdit **fieldOf[4] = {&TextDX, &TextDY, &TextLEFT, &TextTOP};
    QScrollBar **spinOf[4] = {&VScrollDX, &VScrollDY, &VScrollleft, &VScrollTOP};
    // The five arrays are read in parallel, so their order must stay the same. The rows lie 405
    // twips apart, at 300, 705, 1110 and 1515.
    for (int i = 0; i < 4; ++i) {
        const int y = 300 + i * 405;
        auto *l = new QLabel(QString::fromUtf8(labels[i]), Frame1);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setGeometry(grid::toPixels(120, y + 30, 1215, 285, kRounding));
        auto *f = new QLineEdit(Frame1);
        f->setObjectName(QString::fromLatin1(fields[i]));
        f->setGeometry(grid::toPixels(1380, y, 855, 330, kRounding));
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f->installEventFilter(this);
        *fieldOf[i] = f;
        auto *s = new QScrollBar(Qt::Vertical, Frame1);
        s->setObjectName(QString::fromLatin1(spins[i]));
        s->setGeometry(grid::toPixels(2250, y, 255, 330, kRounding));
        // The bar holds the measure negated, because the upper arrow of a vertical bar lowers its
        // value: from -220 it goes to -221 and the field shows 221.
        s->setRange(-1000, 0);
        s->installEventFilter(this);
        *spinOf[i] = s;
        auto *mm = new QLabel(QStringLiteral("mm"), Frame1);
        mm->setObjectName(QStringLiteral("Label%1").arg(i + 5));
        mm->setGeometry(grid::toPixels(2580, y + 30, 450, 285, kRounding));
    }

    Check1 = new StateBox(QStringLiteral("Podjetje"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(grid::toPixels(3420, 180, 1935, 300, kRounding));
    Check2 = new StateBox(QStringLiteral("Kontaktna oseba"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(grid::toPixels(3420, 540, 1935, 300, kRounding));
    Check3 = new StateBox(QStringLiteral("Podajelec kuvert"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(grid::toPixels(3420, 900, 1935, 300, kRounding));
    for (StateBox *b : {Check1, Check2, Check3})
        b->setTristate(true);

    izpis = new QPushButton(QStringLiteral("Izpiši"), this);
    izpis->setObjectName(QStringLiteral("izpis"));
    izpis->setGeometry(grid::toPixels(5400, 120, 1335, 375, kRounding));
    VSE = new QPushButton(QStringLiteral("Izpiši &vse"), this);
    VSE->setObjectName(QStringLiteral("VSE"));
    VSE->setGeometry(grid::toPixels(5400, 540, 1335, 375, kRounding));
    konec = new QPushButton(QStringLiteral("Konec"), this);
    konec->setObjectName(QStringLiteral("konec"));
    konec->setGeometry(grid::toPixels(5400, 960, 1335, 375, kRounding));

    Comboprt = new QComboBox(this);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    Comboprt->setGeometry(grid::toPixels(3420, 1320, 3315, 330, kRounding));
    Command1 = new QPushButton(QStringLiteral("Izbira pisave"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(grid::toPixels(3420, 1680, 1695, 345, kRounding));

    RECPOZ = new QScrollBar(Qt::Horizontal, this);
    RECPOZ->setObjectName(QStringLiteral("RECPOZ"));
    RECPOZ->setGeometry(grid::toPixels(120, 2100, 6615, 255, kRounding));
    RECPOZ->setRange(0, 0);

    Picture1 = new EnvelopePreview(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(grid::toPixels(120, 2415, 6615, 2175, kRounding));

    // Typing and a text set by the program both arrive here. While the constructor fills the
    // boxes, opening_ makes prikaz return at once.
    for (QLineEdit *f : {TextDX, TextDY, TextLEFT, TextTOP})
        connect(f, &QLineEdit::textChanged, this, [this] { prikaz(); });
    connect(Check1, &QCheckBox::stateChanged, this, [this] { boxChanged(Check1, Check2); });
    connect(Check2, &QCheckBox::stateChanged, this, [this] { boxChanged(Check2, Check1); });
    connect(Check3, &QCheckBox::stateChanged, this, [this] { PRIKAZ1(); });
    connect(VScrollDX, &QScrollBar::valueChanged, this, [this] { spinChanged(VScrollDX, TextDX); });
    connect(VScrollDY, &QScrollBar::valueChanged, this, [this] { spinChanged(VScrollDY, TextDY); });
    connect(VScrollleft, &QScrollBar::valueChanged, this, [this] { spinChanged(VScrollleft, TextLEFT); });
    connect(VScrollTOP, &QScrollBar::valueChanged, this, [this] { spinChanged(VScrollTOP, TextTOP); });
    connect(RECPOZ, &QScrollBar::valueChanged, this, [this] { RECPOZ_Change(); });
    connect(Comboprt, qOverload<int>(&QComboBox::activated), this, [this] { Comboprt_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(izpis, &QPushButton::clicked, this, [this] { izpis_Click(); });
    connect(VSE, &QPushButton::clicked, this, [this] { VSE_Click(); });
    connect(konec, &QPushButton::clicked, this, [this] { konec_Click(); });

    previewFont_ = print::FontSpec{};
    previewFont_.name = QStringLiteral("MS Sans Serif");
    previewFont_.size = 8.25;

    partner_.open();

    // 1. The layout.
    citajKUV();
    // 2. The measures.
    TextDY->setText(read_.height);
    TextDX->setText(read_.width);
    TextTOP->setText(read_.top);
    TextLEFT->setText(read_.left);
    // 3. The boxes, each change running the line rules.
    Check1->setState(read_.firm);
    // Check1 was restored first, so its rules ran while this box was still clear; this change then
    // runs them with both states known. The window therefore shows what lineChoice leaves, which
    // need not equal the states read.
    Check2->setState(read_.contact);
    Check3->setState(read_.bin);
    // 4. The position bar over the partner list.
    followCursor();
    // 5. The printers, the current one chosen.
    for (const print::PrinterInfo &p : print::Printers())
        Comboprt->addItem(p.deviceName);
    // The combo box is connected by activated, which Qt sends only for a user's choice, so this
    // selection does not run Comboprt_Click.
    Comboprt->setCurrentIndex(print::currentPrinterIndex());
    // 6. Millimetres on the printer and in the preview.
    try {
        print::Printer().setScaleMode(print::vbMillimeters);
    } catch (const vb::Error &) {
    }
    Picture1->surface().setScaleMode(print::vbMillimeters);
    // 7. The spin ranges, then each spin at its measure.
    double printableW = 0, printableH = 0;
    // A size that cannot be read stays 0, and the ranges below then rest on the measures in the
    // boxes alone.
    try {
        printableW = print::Printer().ScaleWidth();
        printableH = print::Printer().ScaleHeight();
    } catch (const vb::Error &) {
    }
    VScrollTOP->setRange(-1000, 0);
    VScrollleft->setRange(-1000, 0);
    // The range must reach both the stored measure and the printable size, since a scroll bar cuts
    // a value outside its range: 220 mm on a printer 200 mm wide gives -220 to 0. The ranges
    // therefore come before the setSpin calls.
    VScrollDX->setRange(-whole(std::max(measure(TextDX->text()), printableW)), 0);
    VScrollDY->setRange(-whole(std::max(measure(TextDY->text()), printableH)), 0);
    setSpin(VScrollTOP, measure(TextTOP->text()));
    setSpin(VScrollleft, measure(TextLEFT->text()));
    setSpin(VScrollDX, measure(TextDX->text()));
    setSpin(VScrollDY, measure(TextDY->text()));
    // From here on changes draw the preview; the call below makes the first drawing, with the
    // measures, boxes and scales in place.
    opening_ = false;
    prikaz();
}

std::shared_ptr<db::Recordset> kuverta::cursor()
{
    return partner_.cursor();
}

bool kuverta::hasPartner()
{
    return hasCurrentRow(cursor());
}

void kuverta::followCursor()
{
    auto rs = cursor();
    long count = 0, position = 0;
    try {
        if (rs && rs->State() != 0) {
            count = rs->RecordCount();
            position = rs->AbsolutePosition();
        }
    } catch (const vb::Error &) {
    }
    // Without the blocker, setting the bar would run RECPOZ_Change and move the cursor that is
    // only being followed. Positions count from 1: the third of 12 partners gives the range 0 to
    // 12 and the value 3. The value 0 stands for no current partner, as after a closed or failing
    // recordset or a position below 1.
    const QSignalBlocker block(RECPOZ);
    RECPOZ->setRange(0, int(std::clamp<long>(count, 0, INT_MAX)));
    RECPOZ->setValue(position > 0 ? int(std::min<long>(position, INT_MAX)) : 0);
}

// Runs when the cursor has moved, whether by the bar here or by another user of the same list, and
// brings the bar and the preview to the new partner.
void kuverta::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    followCursor();
    PRIKAZ1();
}

// Takes the texts as they stand, without checking them; the print buttons go through boxesAccepted
// first, closing the window does not.
EnvelopeLayout kuverta::layout() const
{
    EnvelopeLayout l;
    l.width = TextDX->text();
    l.height = TextDY->text();
    l.left = TextLEFT->text();
    l.top = TextTOP->text();
    l.firm = Check1->state();
    l.contact = Check2->state();
    l.bin = Check3->state();
    return l;
}

void kuverta::citajKUV()
{
    // What was read is kept in read_ after the boxes are filled, because SHRANI_KUV hands it to
    // storableLayout together with the present layout.
    read_ = readEnvelopeLayout(envelopeLayoutFile());
}

bool kuverta::SHRANI_KUV()
{
    // A layout that cannot be written (a full disk, a read-only folder) keeps the old file; the
    // user learns that it was not saved.
    const QString file = envelopeLayoutFile();
    QString why;
    if (writeEnvelopeLayout(file, storableLayout(layout(), read_), &why))
        return true;
    ui::prompter().msgBox(QStringLiteral("Nastavitve ni bilo mogoče shraniti v datoteko %1: %2.")
                              .arg(QDir::toNativeSeparators(file), why),
                          ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
    return false;
}

// The states of Check1 and Check2 go to envelopeLines, which builds the lines; Check3 concerns the
// paper bin and has no part in them.
QStringList kuverta::addressLines()
{
    if (!hasPartner())
        return {};
    db::Recordset &rs = *partner_.listened();
    const EnvelopeAddress a{fieldText(rs, "naziv"), fieldText(rs, "Konos1"), fieldText(rs, "Ulica"),
                            fieldText(rs, "posta"), fieldText(rs, "Kraj")};
    return envelopeLines(a, Check1->state(), Check2->state());
}

void kuverta::prikaz()
{
    if (opening_)
        return;
    print::PrintSurface &box = Picture1->surface();
    // This width serves when the printer's own cannot be read, and keeps the division below away
    // from zero.
    double pageWidth = 11906;
    try {
        pageWidth = print::Printer().Width();
    } catch (const vb::Error &) {
    }
    // A page as wide as the printer's takes the window's width less 1200 twips. At 451 pixels that
    // is 6765 + 120 - 1200 = 5685 twips; over a page of 11906 the ratio is 0.4775, and an envelope
    // of 220 mm becomes 5956 twips, or 397 pixels.
    const double ratio = (width() * 15 + kFrameTwips - 1200) / pageWidth;
    const double w = measure(TextDX->text());
    const double h = measure(TextDY->text());
    try {
        // A smaller width leaves the box and its scale as they were, so typing 220 does not shrink
        // the preview at 2 and 22.
        if (w > 100) {
            Picture1->setWidthTwips(ratio * w * kTwipsPerMm);
            // The box now counts w units across, so drawAddress can take the same millimetres as
            // on the printer.
            box.setScaleLeft(0);
            box.setScaleWidth(w);
        }
        // Only the scale follows the height; the box keeps its pixels, so the preview is not in
        // proportion vertically.
        if (h > 20) {
            box.setScaleTop(0);
            box.setScaleHeight(h);
        }
    } catch (const vb::Error &) {
    }
    PRIKAZ1();
}

// Redraws the address on the scales prikaz has set. The picture is cleared first, so without a
// current partner it stays empty.
void kuverta::PRIKAZ1()
{
    if (opening_)
        return;
    print::PrintSurface &box = Picture1->surface();
    box.Cls();
    box.setFont(previewFont_);
    const QStringList lines = addressLines();
    if (!lines.isEmpty())
        drawAddress(box, lines, measure(TextLEFT->text()), measure(TextTOP->text()), true);
    Picture1->update();
}

// setState signals at once, so this method is entered again for the changed box, with the roles
// swapped, before it goes on. That is why the other box's state is read anew for the second
// comparison. The chain ends when lineChoice leaves both states alone.
void kuverta::boxChanged(StateBox *clicked, StateBox *other)
{
    int c = clicked->state(), o = other->state();
    lineChoice(c, o);
    // A change made here runs the rules again for the box it changes.
    if (c != clicked->state())
        clicked->setState(c);
    if (o != other->state())
        other->setState(o);
    PRIKAZ1();
}

// Moving the bar signals spinChanged, which writes the whole number back into the field: 12.5 sets
// the bar to -12 and the field to 12. When the bar already stands there no signal comes and the
// text stays as typed.
void kuverta::setSpin(QScrollBar *spin, double mm)
{
    spin->setValue(-whole(mm));
}

void kuverta::spinChanged(QScrollBar *spin, QLineEdit *field)
{
    field->setText(QString::number(-spin->value()));
}

bool kuverta::boxesAccepted()
{
    const std::pair<QLineEdit *, QString> sizes[] = {{TextDX, QStringLiteral("Širina")},
                                                     {TextDY, QStringLiteral("Višina")}};
    for (const auto &[box, name] : sizes)
        if (!measureHeld(box->text())) {
            // The refusal takes the focus away from the fields; the flag keeps eventFilter from
            // answering that with a second check and message.
            validating_ = true;
            grid::refuseTyped(box, grid::tooLargeMessage(name), QStringLiteral("Napaka pri vnosu"));
            validating_ = false;
            return false;
        }
    // The left margin comes first and a refusal ends the check, so the user sees one message at a
    // time. Accepted margins also move their bars.
    return marginLeft(TextLEFT) && marginLeft(TextTOP);
}

// Expects TextTOP or TextLEFT; another field would be treated as the left margin.
bool kuverta::marginLeft(QLineEdit *field)
{
    QScrollBar *spin = field == TextTOP ? VScrollTOP : VScrollleft;
    if (!marginAccepted(field->text())) {
        validating_ = true;
        if (!measureHeld(field->text()))
            ui::prompter().msgBox(grid::tooLargeMessage(field == TextTOP ? QStringLiteral("Zgornji rob")
                                                                         : QStringLiteral("Levi rob")),
                                  ui::vbExclamation, QStringLiteral("Napaka pri vnosu"));
        else
            ui::prompter().msgBox(QStringLiteral("Vrednost mora biti manjša od dimenzije papirja"), ui::vbExclamation,
                                  QStringLiteral("Napaka pri vnosu"));
        // The bar still holds the last value it was given, so a refused text goes back to it: at
        // -15 the field shows 15 again.
        field->setText(QString::number(-spin->value()));
        field->setFocus();
        field->selectAll();
        validating_ = false;
        return false;
    }
    // Brings the bar to the accepted value, which is then the one a later refusal restores.
    setSpin(spin, measure(field->text()));
    return true;
}

bool kuverta::eventFilter(QObject *watched, QEvent *e)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && e->type() == QEvent::FocusIn) {
        // Entering a measure selects its whole text (once the click has placed the cursor).
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
    } else if (field && e->type() == QEvent::FocusOut && !validating_ && !closed_
               && (field == TextTOP || field == TextLEFT)) {
        // Switching to another window or opening a popup menu is not leaving the field, so a
        // half-typed margin is not refused then.
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            marginLeft(field);
    } else if (watched == VScrollDY && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on the height's bar leads back to the first field. Returning true keeps the
            // key from the bar itself.
            TextDX->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// At 0 there is no partner to go to and only the preview is redrawn; from 1 upwards the value is
// the cursor's position.
void kuverta::RECPOZ_Change()
{
    const int v = RECPOZ->value();
    auto rs = cursor();
    if (v > 0 && rs) {
        // A new partner not yet saved in the editor is dropped before the cursor leaves it; a
        // typed change of the partner is written first, or the cursor and the bar stay.
        if (!partner_.leaveRow()) {
            try {
                // Putting the bar back must not run this method again for the row that was never
                // left.
                const QSignalBlocker block(RECPOZ);
                RECPOZ->setValue(static_cast<int>(rs->AbsolutePosition()));
            } catch (const vb::Error &) {
            }
            PRIKAZ1();
            return;
        }
        try {
            const QSignalBlocker block(RECPOZ);
            rs->setAbsolutePosition(v);
        } catch (const vb::Error &) {
        }
    }
    PRIKAZ1();
}

// The font lives in the shared settings and is created at its first use, so this const method can
// still change the settings.
print::FontSpec kuverta::envelopeFont() const
{
    auto &f = core::settings().envelopeFont;
    if (!f) {
        f = std::make_shared<QFont>(QStringLiteral("Arial CE"));
        f->setPointSize(10);
    }
    return specOf(*f);
}

void kuverta::Command1_Click()
{
    auto &shared = core::settings().envelopeFont;
    // Called only to make sure the font exists; shared refers to the settings' own pointer, so the
    // dereference below finds it.
    envelopeFont();
    const std::optional<QFont> chosen = ui::prompter().chooseFont(*shared, QStringLiteral("Izbira pisave"));
    if (chosen) {
        // Starting from a copy keeps the properties not listed here. A chosen font without a point
        // size leaves the former size.
        QFont f(*shared);
        f.setFamily(chosen->family());
        f.setBold(chosen->bold());
        f.setItalic(chosen->italic());
        f.setUnderline(chosen->underline());
        if (chosen->pointSizeF() > 0)
            f.setPointSizeF(chosen->pointSizeF());
        *shared = f;
    }
    previewFont_ = envelopeFont();
    prikaz();
}

void kuverta::Comboprt_Click()
{
    const int i = Comboprt->currentIndex();
    if (i < 0)
        return;
    try {
        print::setCurrentPrinter(i);
        // The newly chosen printer needs millimetres too, since the margins are placed and its
        // printable size compared in them.
        print::Printer().setScaleMode(print::vbMillimeters);
    } catch (const vb::Error &) {
    }
    prikaz();
}

bool kuverta::izpis_Click()
{
    // A value a box refuses is never printed: the boxes' rules come before every envelope.
    if (!boxesAccepted())
        return false;
    const QStringList lines = addressLines();
    if (lines.isEmpty())
        return false;
    print::PrintSurface &p = print::Printer();
    // The envelope feeder (ticked, not grey): the paper and its bin for the print only.
    const bool feeder = Check3->state() == BoxTicked;
    // Read before the feeder's settings are applied, so that they can be put back after the print,
    // whatever its outcome.
    int oldSize = p.PaperSize(), oldBin = p.PaperBin(), oldOrientation = p.Orientation();
    if (feeder) {
        // The layout measures the envelope with its long edge across: a portrait #10 page
        // would leave the address beyond its right edge.
        try {
            p.setOrientation(print::vbPRORLandscape);
        } catch (const vb::Error &) {
        }
        // Each setting has its own try, so a printer that refuses one of them still gets the
        // others.
        try {
            p.setPaperSize(print::vbPRPSEnv10);
        } catch (const vb::Error &) {
        }
        try {
            p.setPaperBin(print::vbPRBNEnvelope);
        } catch (const vb::Error &) {
        }
    }
    bool ok = true, kept = true;
    QString reason; // why the print failed
    // The address must land on the envelope and on the paper it is printed on, or the page
    // comes out empty.
    const QString refused = envelopeRefusal(measure(TextLEFT->text()), measure(TextTOP->text()), measure(TextDX->text()),
                                            measure(TextDY->text()), p.ScaleWidth(), p.ScaleHeight());
    // The refusal was worked out after the feeder's paper was set, so it compares with the page
    // that would really be printed. With a refusal nothing is sent to the printer.
    if (refused.isEmpty()) {
        try {
            // A blank at the top left in the printer's own font opens the page.
            p.setCurrentX(0);
            p.setCurrentY(0);
            p.Print(QStringLiteral(" "));
            p.setFont(envelopeFont());
            drawAddress(p, lines, measure(TextLEFT->text()), measure(TextTOP->text()), false);
            p.EndDoc();
            // A part of a joined run is kept until the run's end decides.
            kept = p.joining() || p.device().documentKept();
            p.setScaleMode(print::vbMillimeters);
        } catch (const vb::Error &e) {
            ok = false;
            reason = e.description();
            // Nothing of the broken envelope is left to come out with the next one.
            try {
                if (p.documentOpen())
                    p.KillDoc();
                p.setScaleMode(print::vbMillimeters);
            } catch (const vb::Error &) {
            }
        }
    }
    // The settings go back before a message is shown or the bar moves on, so neither the next
    // envelope nor an early return finds the feeder's paper still set.
    if (feeder) {
        try {
            p.setPaperSize(oldSize);
        } catch (const vb::Error &) {
        }
        try {
            p.setPaperBin(oldBin);
        } catch (const vb::Error &) {
        }
        try {
            p.setOrientation(oldOrientation);
        } catch (const vb::Error &) {
        }
    }
    if (!refused.isEmpty()) {
        ui::prompter().msgBox(refused, ui::vbExclamation, QStringLiteral("Kuverta"));
        return false;
    }
    if (!ok) {
        ui::prompter().msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + reason, ui::vbOKOnly);
        return false;
    }
    // The user chose not to keep the envelope (a PDF file not named): nothing printed, the
    // partner stays and a run of all envelopes ends here.
    if (!kept)
        return false;
    // Moving the bar runs RECPOZ_Change, which takes the cursor to the next partner. At the last
    // one the bar stays and the print still counts as successful.
    if (RECPOZ->value() < RECPOZ->maximum())
        RECPOZ->setValue(RECPOZ->value() + 1);
    return true;
}

void kuverta::VSE_Click()
{
    if (!boxesAccepted() || !hasPartner())
        return;
    // The envelopes of the run make one PDF file.
    const bool join = beginJoinedRun(QStringLiteral("kuverte.pdf"));
    for (;;) {
        // Both values are taken before printing, because izpis_Click moves the bar on. At 9 of 10
        // it prints and goes to 10; the next round finds last true, prints 10 and ends. An
        // unchanged bar means the next partner was not reached, and going on would print the same
        // envelope again.
        const int before = RECPOZ->value();
        const bool last = before >= RECPOZ->maximum();
        // A failed envelope ends the run there, after its message.
        if (!izpis_Click() || last || RECPOZ->value() == before)
            break;
        ui::settle();
    }
    // Each way out of the loop comes through here, so a run that was joined is also ended after a
    // failed envelope.
    if (join)
        endJoinedRun(print::Printer(), false);
}

void kuverta::konec_Click()
{
    close();
}

void kuverta::closeEvent(QCloseEvent *e)
{
    if (!closed_) {
        // Set before saving: a message from SHRANI_KUV takes the focus, and eventFilter must not
        // check a margin by then. It also keeps a second close from saving again.
        closed_ = true;
        try {
            // The window had switched the shared printer to millimetres; it is handed back in
            // twips.
            print::Printer().setScaleMode(print::vbTwips);
        } catch (const vb::Error &) {
        }
        // The result is not used: after a failed save and its message the window closes all the
        // same.
        SHRANI_KUV();
    }
    QWidget::closeEvent(e);
}

void kuverta::changeEvent(QEvent *e)
{
    // The printer may have been changed while another window was active, so its page width is read
    // again and the preview redrawn.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        prikaz();
    QWidget::changeEvent(e);
}

} // namespace communication
