/*
 * Shows a print dialog for a finished chart picture: printer, orientation, top margin and size in
 * millimetres, with a small preview of the page. The text boxes hold the values that count; a
 * scroll bar writes into its box, and a changed box redraws the preview through prikaz. Choosing
 * an orientation goes through setprinter, which proposes the size anew and resets the limits of
 * the bars. Printing first checks the boxes, then shrinks the chart if needed and paints it. The
 * current printer is shared state, so its orientation and scale mode must be set before its page
 * size is read.
 */
#include "graphs/graftisk.h"

#include "platform/fonts/facenames.h"
#include "platform/grid/fieldcheck.h"
#include "graphs/frmgraf.h"
#include "graphs/layout.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/numberread.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace graphs {
namespace {

// An inch has 1440 twips and 25.4 mm, which gives about 56.7; 100 mm are 5670 twips.
constexpr double kTwipsPerMm = 56.7;

// A box's millimetres as they are typed, for the picture of the page: a number no Double holds is
// 0 here (the boxes' rules refuse it before it is used).
double value(const QLineEdit *box)
{
    return vb::readNumber(box->text(), vb::NumberType::Double, vb::NumberSyntax::Leading).number();
}

QString whole(double v) { return vb::Format(vb::Variant(v), QStringLiteral("0")); }

// Swallows vb::Error only; other exceptions pass through. What follows the failing call inside f
// is not done.
template <typename F>
void ignoreErrors(F &&f)
{
    try {
        f();
    } catch (const vb::Error &) {
    }
}

// The chart's size on the page: as given when it fits the printable area below the top
// margin, else made smaller, its proportions kept, until it does.
QSizeF fitted(double top, QSizeF size, QSizeF printable)
{
    const double room = printable.height() - std::max(0.0, top);
    // Written as a negated comparison so that a NaN is caught too. A size of zero or less, or a
    // margin that leaves no room, gives the size back unchanged and avoids dividing by zero.
    if (!(size.width() > 0) || !(size.height() > 0) || room <= 0)
        return size;
    // The 1.0 keeps a small chart from being enlarged. A chart of 12000 by 6000 on a printable
    // 10000 by 15000 with no margin gets the factor 10000/12000 and becomes 10000 by 5000.
    const double k = std::min({1.0, printable.width() / size.width(), room / size.height()});
    return size * k;
}

QSizeF printableTwips()
{
    print::PrintSurface &p = print::Printer();
    return QSizeF(p.ScaleX(p.ScaleWidth(), 0, print::vbTwips), p.ScaleY(p.ScaleHeight(), 0, print::vbTwips));
}

} // namespace

// Takes the picture and its size from the open FRMGRAF window. They must be in place before
// Form_Load, whose proposed size is worked out from chartTwips_. If that window is not found, both
// members keep their initial values.
GrafTISK::GrafTISK(QWidget *parent) : QDialog(parent)
{
    if (auto *full = dynamic_cast<FRMGRAF *>(shell::WindowRegistry::instance().openWindow(QStringLiteral("FRMGRAF")))) {
        picture_ = full->picture();
        chartTwips_ = QSize(grid::toTwips(full->GRAPH1->width()), grid::toTwips(full->GRAPH1->height()));
    }
    build();
    Form_Load();
}

GrafTISK::GrafTISK(const QImage &picture, QSize chartTwips, QWidget *parent)
    : QDialog(parent), picture_(picture), chartTwips_(chartTwips)
{
    build();
    Form_Load();
}

GrafTISK::~GrafTISK() = default;

void GrafTISK::build()
{
    setObjectName(QStringLiteral("GrafTISK"));
    setWindowTitle(QStringLiteral("Izpis na tiskalnik"));
    setModal(false);
    QFont f(fonts::family(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    setFixedSize(grid::toPixelsTruncated(7200), grid::toPixelsTruncated(4200));

    Frame1 = new QGroupBox(QStringLiteral("IZBIRA TISKALNIKA"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    grid::place(Frame1, 120, 120, 3960, 1320, kRounding);
    Comboprt = new QComboBox(Frame1);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    grid::place(Comboprt, 120, 300, 3720, 330, kRounding);
    Pokoncno = new QRadioButton(QStringLiteral("Pokončno"), Frame1);
    Pokoncno->setObjectName(QStringLiteral("Pokoncno"));
    grid::place(Pokoncno, 120, 840, 1700, 300, kRounding);
    Lezece = new QRadioButton(QStringLiteral("Ležeče"), Frame1);
    Lezece->setObjectName(QStringLiteral("Lezece"));
    grid::place(Lezece, 2040, 840, 1700, 300, kRounding);

    Frame2 = new QGroupBox(QStringLiteral("Dimenzije"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    grid::place(Frame2, 120, 1560, 3960, 1800, kRounding);
    // The five arrays run in parallel: index i picks the caption, the object names and the members
    // that receive the box and the bar.
    const char *captions[] = {"Zgornji rob:", "Višina:", "Širina:"};
    const char *boxes[] = {"TextTOP", "TextDY", "TextDX"};
    const char *bars[] = {"VScrollTOP", "VScrollDY", "VScrollDX"};
    QLineEdit **boxFields[] = {&TextTOP, &TextDY, &TextDX};
    QScrollBar **barFields[] = {&VScrollTOP, &VScrollDY, &VScrollDX};
    for (int i = 0; i < 3; ++i) {
        const int top = 360 + i * 480;
        auto *label = new QLabel(QString::fromUtf8(captions[i]), Frame2);
        grid::place(label, 120, top, 1440, 300, kRounding);
        auto *box = new QLineEdit(Frame2);
        box->setObjectName(QString::fromLatin1(boxes[i]));
        grid::place(box, 1680, top, 960, 300, kRounding);
        box->installEventFilter(this);
        auto *bar = new QScrollBar(Qt::Vertical, Frame2);
        bar->setObjectName(QString::fromLatin1(bars[i]));
        grid::place(bar, 2640, top, 255, 300, kRounding);
        // Bars run in negative millimetres, from minus the page size up to 0: a value of -30 means
        // 30 mm. Moving up lowers the value and so raises the number in the box. The lower ends
        // come from scrollLimits.
        bar->setMaximum(0);
        bar->setSingleStep(1);
        auto *mm = new QLabel(QStringLiteral("mm"), Frame2);
        grid::place(mm, 3000, top, 600, 300, kRounding);
        *boxFields[i] = box;
        *barFields[i] = bar;
        connect(box, &QLineEdit::textChanged, this, [this] { prikaz(); });
        // Only the box is written; its own textChanged then redraws the preview.
        connect(bar, &QScrollBar::valueChanged, this, [box](int v) { box->setText(whole(-v)); });
    }

    Commandtisk = new QPushButton(QStringLiteral("Tiskaj"), this);
    Commandtisk->setObjectName(QStringLiteral("Commandtisk"));
    Commandtisk->setDefault(true);
    grid::place(Commandtisk, 120, 3600, 1800, 420, kRounding);
    CommandCancel = new QPushButton(QStringLiteral("Prekliči"), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    grid::place(CommandCancel, 2280, 3600, 1800, 420, kRounding);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setEnabled(false);
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(pal);
    Picture1->setFrameShape(QFrame::Box);
    grid::place(Picture1, 4320, 360, 2175, 2535, kRounding);
    ImageGRAF = new QLabel(Picture1);
    ImageGRAF->setObjectName(QStringLiteral("ImageGRAF"));
    ImageGRAF->setScaledContents(true);

    // activated comes only from the user's choice, so filling the list and setting its index in
    // Form_Load does not change the printer.
    connect(Comboprt, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        print::setCurrentPrinter(Comboprt->itemText(i));
    });
    connect(Pokoncno, &QRadioButton::clicked, this, [this] { Pokoncno_Click(); });
    connect(Lezece, &QRadioButton::clicked, this, [this] { Lezece_Click(); });
    connect(Commandtisk, &QPushButton::clicked, this, [this] { Commandtisk_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { close(); });
}

// setprinter has to come first: it gives the boxes their texts and the bars their ranges, and the
// loop below carries the texts over to the bars.
void GrafTISK::Form_Load()
{
    for (const print::PrinterInfo &p : print::Printers())
        Comboprt->addItem(p.deviceName);
    Comboprt->setCurrentIndex(print::currentPrinterIndex());
    setprinter();
    ignoreErrors([this] {
        for (auto [box, bar] : {std::pair{TextTOP, VScrollTOP}, std::pair{TextDY, VScrollDY}, std::pair{TextDX, VScrollDX}}) {
            const int v = -static_cast<int>(std::lround(value(box)));
            if (v < bar->minimum() || v > bar->maximum())
                continue; // a chart larger than the page: that bar keeps its value
            // Without the blocker, the bar would write its whole number back into the box it was
            // just read from.
            const QSignalBlocker quiet(bar);
            bar->setValue(v);
        }
        // setChecked does not emit clicked, so the handler is called directly for the orientation
        // the printer already has.
        if (print::Printer().Orientation() == print::vbPRORLandscape) {
            Lezece->setChecked(true);
            Lezece_Click();
        } else {
            Pokoncno->setChecked(true);
            Pokoncno_Click();
        }
    });
    prikaz();
}

// Divides the page size by twips per millimetre, so the printer must already measure in twips, as
// setprinter arranges. A height of 16838 twips gives a minimum of -297.
void GrafTISK::scrollLimits()
{
    print::PrintSurface &p = print::Printer();
    const int height = static_cast<int>(std::lround(p.ScaleHeight() / kTwipsPerMm));
    const int width = static_cast<int>(std::lround(p.ScaleWidth() / kTwipsPerMm));
    for (QScrollBar *bar : {VScrollTOP, VScrollDY, VScrollDX}) {
        // Raising the minimum can move the bar's value, and the signal would then overwrite the
        // box.
        const QSignalBlocker quiet(bar);
        bar->setMinimum(bar == VScrollDX ? -width : -height);
    }
}

// Proposes margin 0 and the chart's own size, replacing what was typed. It runs again on each
// change of orientation, since the page's width and height change with it.
void GrafTISK::setprinter()
{
    print::Printer().setScaleMode(print::vbTwips);
    TextTOP->setText(QStringLiteral("0"));
    // A chart larger than the page is proposed at the largest size that fits it.
    const QSizeF size = fitted(0, QSizeF(chartTwips_), printableTwips());
    if (size == QSizeF(chartTwips_)) {
        TextDY->setText(whole(size.height() / kTwipsPerMm));
        TextDX->setText(whole(size.width() / kTwipsPerMm));
    } else {
        // Whole millimetres not beyond the page.
        TextDY->setText(whole(std::floor(size.height() / kTwipsPerMm)));
        TextDX->setText(whole(std::floor(size.width() / kTwipsPerMm)));
    }
    scrollLimits();
}

void GrafTISK::Pokoncno_Click()
{
    // The orientation is set before setprinter, which reads the page size. The preview sheet then
    // changes only in width; its height is the same for both orientations.
    print::Printer().setOrientation(print::vbPRORPortrait);
    setprinter();
    Picture1->resize(grid::toPixelsTruncated(2175), Picture1->height());
    ImageGRAF->resize(grid::toPixelsTruncated(1935), ImageGRAF->height());
}

void GrafTISK::Lezece_Click()
{
    print::Printer().setOrientation(print::vbPRORLandscape);
    setprinter();
    Picture1->resize(grid::toPixelsTruncated(3190), Picture1->height());
    ImageGRAF->resize(grid::toPixelsTruncated(2950), ImageGRAF->height());
}

// Scales the page down to the preview sheet, with a separate factor for each direction. On a page
// 11906 twips wide and a sheet of 2175, a chart of 100 mm is 5670 twips and is shown about 1036
// wide.
void GrafTISK::prikaz()
{
    if (!ImageGRAF)
        return;
    print::PrintSurface &p = print::Printer();
    const double rx = grid::toTwips(Picture1->width()) / std::floor(p.Width());
    // The sheet's height goes to pixels and back so that it carries the same pixel rounding as the
    // drawn label.
    const double ry = grid::toTwips(grid::toPixelsTruncated(2535)) / std::floor(p.Height());
    const double top = ry * value(TextTOP) * kTwipsPerMm;
    const double width = rx * value(TextDX) * kTwipsPerMm;
    const double height = ry * value(TextDY) * kTwipsPerMm;
    ImageGRAF->setGeometry(grid::toPixels(120, static_cast<int>(std::lround(top)), static_cast<int>(std::lround(width)),
                                          static_cast<int>(std::lround(height)), kRounding));
    // Keeps the values before they are rounded to pixels, readable as properties of the label.
    ImageGRAF->setProperty("twipsTop", top);
    ImageGRAF->setProperty("twipsWidth", width);
    ImageGRAF->setProperty("twipsHeight", height);
    ImageGRAF->setPixmap(QPixmap::fromImage(picture_));
}

// Checks stop at the first refused box, so the later ones are not tried. For height and width only
// the presence of a number counts, so a 0 is accepted here.
bool GrafTISK::boxesAccepted()
{
    return TextTOP_Validate() && grid::typedLeadingNumber(TextDY, QStringLiteral("Višina"), vb::NumberType::Double,
                                                          QStringLiteral("Napaka pri vnosu"))
        && grid::typedLeadingNumber(TextDX, QStringLiteral("Širina"), vb::NumberType::Double,
                                    QStringLiteral("Napaka pri vnosu"));
}

// Accepts a margin from 0 up to the page height, both included, and passes it to the bar. A
// refused text is replaced by the bar's value, which serves as the last good margin. An empty box
// is accepted and leaves the bar alone.
bool GrafTISK::TextTOP_Validate()
{
    if (TextTOP->text().isEmpty())
        return true;
    const std::optional<double> typed = grid::typedLeadingNumber(TextTOP, QStringLiteral("Zgornji rob"),
                                                                 vb::NumberType::Double, QStringLiteral("Napaka pri vnosu"));
    if (!typed) {
        TextTOP->setText(whole(-VScrollTOP->value()));
        TextTOP->selectAll();
        return false;
    }
    const double v = *typed;
    if (v < 0 || v > -VScrollTOP->minimum()) {
        ui::prompter().msgBox(QStringLiteral("Vrednost mora biti manjša od dimenzije papirja"), ui::vbExclamation,
                              QStringLiteral("Napaka pri vnosu"));
        TextTOP->setText(whole(-VScrollTOP->value()));
        TextTOP->setFocus();
        return false;
    }
    // With its signal on, the bar would rewrite the box as a whole number, turning a typed 12.4
    // into 12.
    const QSignalBlocker quiet(VScrollTOP);
    VScrollTOP->setValue(-static_cast<int>(std::lround(v)));
    return true;
}

bool GrafTISK::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The selection waits until the current event is finished; a mouse press that gives the
        // focus would otherwise set the cursor and undo it. The box is the timer's context, so
        // nothing runs if it is destroyed first.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::FocusOut && watched == TextTOP) {
        // The result is not used: leaving the box corrects its text but does not hold the focus by
        // itself.
        TextTOP_Validate();
    }
    return QDialog::eventFilter(watched, event);
}

void GrafTISK::Commandtisk_Click()
{
    // A value a box refuses is never printed: the rules of the boxes come before the print.
    if (!boxesAccepted())
        return;
    print::PrintSurface &p = print::Printer();
    try {
        const double top = value(TextTOP) * kTwipsPerMm;
        // A size that does not fit the page is shrunk to fit: nothing of the chart is cut off.
        const QSizeF size = fitted(top, QSizeF(value(TextDX) * kTwipsPerMm, value(TextDY) * kTwipsPerMm),
                                   printableTwips());
        const double height = size.height();
        const double width = size.width();
        p.setCurrentX(0);
        p.setCurrentY(0);
        p.Print(QStringLiteral(" "));
        p.PaintPicture(picture_, 0, top, width, height, QStringLiteral("GRAF"));
        p.setScaleMode(print::vbTwips);
        p.EndDoc();
    } catch (const vb::Error &e) {
        // An error while dropping the job is ignored, so the message below still reports the one
        // that stopped the print.
        ignoreErrors([&p] { p.KillDoc(); });
        ui::prompter().msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
    }
    // Reached after a print and after a failed one; only refused boxes keep the dialog open.
    close();
}

} // namespace graphs
