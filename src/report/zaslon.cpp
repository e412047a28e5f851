#include "report/zaslon.h"

#include "report/printersurface.h"
#include "report/replay.h"
#include "core/globals.h"
#include "core/longwork.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/placement.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

Zaslon *g_current = nullptr;

int px(double twips)
{
    return int(std::lround(twips / grid::kTwipsPerPixel));
}

double tw(int pixels)
{
    return pixels * grid::kTwipsPerPixel;
}

int pageCount()
{
    return std::max(0, int(handover().previewPages.size()) - 1);
}

std::shared_ptr<PrinterSurface> newPicture(QSizeF twips)
{
    return std::make_shared<PrinterSurface>(print::makePictureSurface(twips, grid::kTwipsPerPixel));
}

// A small picture of a printer for the button that prints the page shown.
QIcon printerIcon()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 2, 10, 6);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(2, 8, 16, 7);
    p.setBrush(Qt::white);
    p.drawRect(5, 13, 10, 5);
    return QIcon(pm);
}

// Runs a step of printing or drawing; errors leave the rest to go on.
template <typename F>
void passOver(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

} // namespace

// --- PictureBox ---

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setSurface(std::shared_ptr<PrinterSurface> surface)
{
    surface_ = std::move(surface);
    refresh();
}

const QImage &PictureBox::image() const
{
    return print::imageOf(surface_->surface());
}

void PictureBox::refresh()
{
    if (!surface_)
        return;
    const QSize size = image().size();
    if (size != this->size())
        resize(size);
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (surface_)
        p.drawImage(0, 0, image());
}

// --- Zaslon ---

Zaslon *Zaslon::current()
{
    return g_current;
}

Zaslon *Zaslon::load()
{
    if (!g_current)
        new Zaslon();
    return g_current;
}

Zaslon::Zaslon(QWidget *parent) : QWidget(parent)
{
    g_current = this;
    runSerial_ = core::longWorkSerial();
    setObjectName(QStringLiteral("Zaslon"));
    setWindowTitle(QStringLiteral("Zaslonski pregled"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(px(9120), px(7350));

    tpict = new QWidget(this);
    tpict->setObjectName(QStringLiteral("tpict"));
    tpict->setAutoFillBackground(true);

    Toolbar1 = new QToolBar(tpict);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QAction *copy = Toolbar1->addAction(QStringLiteral("Kopiraj"));
    copy->setObjectName(QStringLiteral("Kopiraj"));
    copy->setToolTip(QStringLiteral("kopiraj"));
    copy->setData(QStringLiteral("kopiraj"));
    connect(copy, &QAction::triggered, this, [this, copy] { Toolbar1_ButtonClick(copy->data().toString()); });

    Frame1 = new QGroupBox(QStringLiteral("Stran:"), tpict);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Strani = new QScrollBar(Qt::Horizontal, Frame1);
    Strani->setObjectName(QStringLiteral("Strani"));
    Strani->setRange(1, 1);
    Label1 = new QLabel(QStringLiteral("0"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));

    vsc = new QComboBox(tpict);
    vsc->setObjectName(QStringLiteral("vsc"));
    vsc->addItems({QStringLiteral("1"), QStringLiteral("2")});

    Combo1 = new QComboBox(tpict);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                      QStringLiteral(" 75%"), QStringLiteral(" 50%"), QStringLiteral(" 25%")});
    Combo1->setCurrentIndex(0);

    Comboprt = new QComboBox(tpict);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    Comboprt->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    Command2 = new QPushButton(QStringLiteral("Natisni celoten dokument"), tpict);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QToolButton(tpict);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Natisni tekočo stran"));
    Command1->setIcon(printerIcon());

    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    HS = new QScrollBar(Qt::Horizontal, this);
    HS->setObjectName(QStringLiteral("HS"));
    VS = new QScrollBar(Qt::Vertical, this);
    VS->setObjectName(QStringLiteral("VS"));
    for (QScrollBar *b : {HS, VS}) {
        b->setRange(0, 0);
        b->setPageStep(50);
    }
    HS->setSingleStep(100);
    VS->setSingleStep(10);
    tpict->raise();

    // The page picture of the runs, and the hidden picture that composes several pages.
    picture_ = newPicture(QSizeF(11906, 16838));
    op_ = std::make_unique<PrinterSurface>(print::makePictureSurface(QSizeF(11906, 16838), grid::kTwipsPerPixel));
    Picture1->setSurface(picture_);
    canvas_ = std::make_shared<PreviewCanvas>();
    canvas_->picture = picture_;
    canvas_->changed = [this] { canvasChanged(); };

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Strani, &QScrollBar::valueChanged, this, [this](int v) { stranChanged(v); });
    connect(VS, &QScrollBar::valueChanged, this, [this] { placePicture(); });
    connect(HS, &QScrollBar::valueChanged, this, [this] { placePicture(); });
    connect(vsc, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        const int n = vsc->itemText(i).toInt();
        if (n < VS->maximum())
            VS->setValue(n);
    });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Picture1->installEventFilter(this);
    VS->installEventFilter(this);
    layoutWindow();
}

Zaslon::~Zaslon()
{
    if (canvas_)
        canvas_->changed = nullptr;
    if (g_current == this)
        g_current = nullptr;
}

Surface &Zaslon::picture() const
{
    return *picture_;
}

void Zaslon::startRun()
{
    runSerial_ = core::longWorkSerial();
    if (!isVisible() && !sizedToPage_)
        sizeToPage();
    canvas_->pageCount = 0;
    canvas_->label = QStringLiteral("0");
    canvas_->changed = [this] { canvasChanged(); };
    canvasChanged();
}

void Zaslon::sizeToPage()
{
    // A window opened for the first time shows a whole page width at 100% (A4 upright or lying)
    // and is as tall as the screen lets it be.
    sizedToPage_ = true;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    QMargins frame = ui::frameMargins(*this);
    if (frame.isNull()) { // no framed window to go by: a title bar and a thin border
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
        frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    const int pageWidth = px(Lezece ? 16838 : 11906);
    const int wanted = pageWidth + VS->sizeHint().width() + 4;
    resize(std::min(wanted, avail.width() - frame.left() - frame.right()),
           avail.height() - frame.top() - frame.bottom());
}

void Zaslon::showFirstPage()
{
    const bool already = Strani->value() == 1;
    Strani->setValue(1);
    if (already)
        stranChanged(1);
}

void Zaslon::setPrinters(const QStringList &names, int current)
{
    Comboprt->clear();
    Comboprt->addItems(names);
    Comboprt->setCurrentIndex(current);
    layoutWindow();
}

void Zaslon::canvasChanged()
{
    Strani->setMaximum(std::max(1, canvas_->pageCount));
    Label1->setText(canvas_->label);
    Picture1->refresh();
    pictureResized();
}

void Zaslon::stranChanged(int value)
{
    if (value > 0)
        Combo1_Click();
    Label1->setText(QString::number(value));
}

namespace {
constexpr double kLargestZoom = 9.99;
}

double Zaslon::zoomFactor() const
{
    return vb::Val(Combo1->currentText().left(3)) / 100.0;
}

void Zaslon::Combo1_Click()
{
    const double F = zoomFactor();
    const int s = Strani->value();
    if (!(F > 0)) { // a zoom of 0 or less keeps the view
        vsc->setFocus();
        return;
    }
    // Three digits of percent say at most 999 %; a zoom past it ("9E9") would draw a picture no
    // screen holds, and is refused by the box's name with the view kept.
    if (F > kLargestZoom) {
        ui::prompter().msgBox(grid::tooLargeMessage(QStringLiteral("Povečava")), ui::vbOKOnly | ui::vbExclamation,
                              QStringLiteral("NAPAKA!"));
        Combo1->setFocus();
        return;
    }
    Surface &p = *picture_;
    auto noteSizes = [&] {
        pageWidth100 = p.Width();
        pageScaleWidth100 = p.ScaleWidth();
        pageHeight100 = p.Height();
        pageScaleHeight100 = p.ScaleHeight();
        Picture1->refresh();
        pictureResized();
        for (int v = 0; v <= VS->maximum(); v += 50)
            vsc->addItem(QString::number(v));
        firstShow = false;
    };
    if (F == 1) {
        if (zoomed) {
            passOver([&] {
                p.setWidth(pageWidth100);
                p.setScaleWidth(pageScaleWidth100);
                p.setHeight(pageHeight100);
                p.setScaleHeight(pageScaleHeight100);
            });
            zoomed = false;
        }
        pokazistran(s);
        if (firstShow)
            noteSizes();
    } else {
        if (firstShow) {
            pokazistran(s);
            noteSizes();
        }
        pokaziZOOMstran(s, F);
        zoomed = true;
    }
    Picture1->refresh();
    pictureResized();
    vsc->setFocus();
}

void Zaslon::pokazistran(int s)
{
    passOver([&] { picture_->Cls(); });
    replayPage(*picture_, s, 1.0, richTextReplayer());
    Picture1->refresh();
}

void Zaslon::gukaz(Surface &o, int s, int i)
{
    gukaz_ZOOM(o, s, i, 1.0);
}

void Zaslon::gukaz_ZOOM(Surface &o, int s, int i, double F)
{
    const auto &pages = handover().previewPages;
    if (s < 1 || size_t(s) >= pages.size() || i < 1 || size_t(i) > pages[size_t(s)].size())
        return;
    replayEntry(o, pages[size_t(s)][size_t(i - 1)], F, richTextReplayer());
}

void Zaslon::drawOnOP(int s, double F, double x, double y)
{
    const double W = pageWidth100, H = pageHeight100;
    PrinterSurface &op = *op_;
    passOver([&] {
        op.Cls();
        op.setWidth(F * W);
        op.setHeight(F * H);
        op.setScaleHeight(F * pageScaleHeight100);
        op.setScaleWidth(F * pageScaleWidth100);
    });
    replayPage(op, s, F, richTextReplayer());
    ui::yieldToUser();
    const QImage image = print::imageOf(op.surface());
    passOver([&] { picture_->surface().PaintPicture(image, x, y, F * W, F * H, QStringLiteral("OP")); });
}

void Zaslon::pokaziZOOMstran(int s, double F)
{
    // Pages drawn side by side let the user's events run between them: long work while it lasts,
    // so that the program's end, a firm switch and another task wait for it or are refused.
    const core::LongWork drawing(QStringLiteral("Prikaz strani predogleda"));
    const double W = pageWidth100, H = pageHeight100, SW = pageScaleWidth100, SH = pageScaleHeight100;
    Surface &p = *picture_;
    const int pages = pageCount();
    auto size = [&](double w, double h, double sh, double sw) {
        passOver([&] {
            p.Cls();
            p.setWidth(w);
            p.setHeight(h);
            p.setScaleHeight(sh);
            p.setScaleWidth(sw);
        });
    };
    auto separator = [&](QPointF a, QPointF b) {
        passOver([&] { p.Line(a, b, false); });
    };
    if (F == 0.5 && s + 1 <= pages) {
        if (!Lezece)
            size(W, 0.5 * H, 0.5 * SH, SW);
        else
            size(0.5 * W, H, SH, 0.5 * SW);
        drawOnOP(s, F, 0, 0);
        passOver([&] { p.setDrawWidth(2); });
        if (!Lezece) {
            drawOnOP(s + 1, F, F * W, 0);
            separator({F * W - 100, 0}, {F * W - 100, F * H});
        } else {
            drawOnOP(s + 1, F, 0, F * H);
            separator({0, F * H - 100}, {F * W, F * H - 100});
        }
        passOver([&] { p.setDrawWidth(1); });
    } else if (F == 0.25 && s + 1 <= pages) {
        size(0.5 * W, 0.5 * H, 0.5 * SH, 0.5 * SW);
        drawOnOP(s, F, 0, 0);
        drawOnOP(s + 1, F, F * W, 0);
        if (s + 2 <= pages)
            drawOnOP(s + 2, F, 0, F * H);
        if (s + 3 <= pages)
            drawOnOP(s + 3, F, F * W, F * H);
        passOver([&] { p.setDrawWidth(2); });
        separator({F * W - 100, 0}, {F * W - 100, 0.5 * H});
        separator({0, F * H - 100}, {0.5 * W, F * H - 100});
        passOver([&] { p.setDrawWidth(1); });
    } else {
        size(F * W, F * H, F * SH, F * SW);
        replayPage(p, s, F, richTextReplayer());
    }
    Picture1->refresh();
}

void Zaslon::printPages(bool all)
{
    // Printing lets the user's events run: long work from here to the end of the document. Started
    // inside the yields of other long work begun since the pages began to be made (the preview's
    // own run, another print from this window) it is refused in words, so that no pages are
    // printed that are not yet all there; the work the preview is a part of (a printout run over a
    // list that waits while the user previews its sheet) does not refuse it.
    const auto work = core::LongWork::start(all ? Command2->text() : Command1->toolTip(), runSerial_);
    if (!work)
        return;
    const int index = Comboprt->currentIndex();
    passOver([&] {
        if (index >= 0 && index < int(print::Printers().size()))
            print::setCurrentPrinter(index);
        else if (index >= 0)
            print::setCurrentPrinter(Comboprt->currentText());
    });
    ui::yieldToUser();
    // From here on errors are passed over; the document is ended in any case.
    print::PrintSurface &printer = print::Printer();
    PrinterSurface out(printer);
    passOver([&] { printer.setOrientation(Lezece ? print::vbPRORLandscape : print::vbPRORPortrait); });
    // The preview's page is the paper: its picture is laid over the whole sheet, from the
    // paper's corner, so that a page prints where the same page printed directly does.
    passOver([&] { out.setPictureScale(true); });
    const auto printPage = [&](int s) {
        // The run's set-up first: the page itself may not hold it.
        replaySetup(out);
        replayPage(out, s, 1.0, richTextReplayer());
    };
    if (all) {
        const int last = Strani->maximum();
        for (int s = 1; s <= last && s <= pageCount(); ++s) {
            if (s > 1)
                passOver([&] { printer.NewPage(); });
            printPage(s);
        }
    } else {
        printPage(int(vb::Val(Label1->text())));
    }
    passOver([&] { printer.EndDoc(); });
}

void Zaslon::Command1_Click()
{
    printPages(false);
}

void Zaslon::Command2_Click()
{
    printPages(true);
}

void Zaslon::Toolbar1_ButtonClick(const QString &description)
{
    if (description != QLatin1String("kopiraj"))
        return;
    QClipboard *c = QApplication::clipboard();
    c->clear();
    c->setImage(Picture1->image());
}

void Zaslon::placePicture()
{
    // The picture begins under the bar and moves by ten twips a step of the scroll bars.
    const double top = tw(tpict->height()) - 10.0 * VS->value();
    const double left = -10.0 * HS->value();
    Picture1->move(px(left), px(top));
}

void Zaslon::pictureResized()
{
    const double h = tw(Picture1->height()), w = tw(Picture1->width());
    // The bar and the scroll bars cover part of the window; the rest shows the picture.
    const double hidden = tw(tpict->height()) + tw(HS->height());
    VS->setMaximum(std::max(0, int(std::lround((h - tw(height()) + hidden + 150) / 10))));
    HS->setMaximum(std::max(0, int(std::lround((w - tw(width()) + tw(VS->width()) + 100) / 10))));
    placePicture();
}

void Zaslon::layoutWindow()
{
    const int W = width(), H = height();
    tpict->setGeometry(0, 0, W, 36);
    Toolbar1->setGeometry(0, 4, 58, 28);
    Frame1->setGeometry(60, 0, 140, 34);
    Strani->setGeometry(6, 15, 88, 16);
    Label1->setGeometry(98, 15, 38, 16);
    vsc->setGeometry(204, 6, 36, 24);
    // The zoom and printer boxes are as wide as their longest entry (a printer name up to a
    // limit), the button as its text; each control follows the one before.
    const int zoomWidth = std::max(54, Combo1->sizeHint().width());
    Combo1->setGeometry(244, 6, zoomWidth, 24);
    int x = 244 + zoomWidth + 4;
    const int printerWidth = std::clamp(Comboprt->sizeHint().width(), 86, 220);
    Comboprt->setGeometry(x, 6, printerWidth, 24);
    x += printerWidth + 4;
    const int buttonWidth = Command2->sizeHint().width();
    Command2->setGeometry(x, 5, buttonWidth, 26);
    x += buttonWidth + 4;
    // The print button stands at the right edge of a page narrower than the window, never over
    // the controls before it.
    double left = 8600;
    if (pageWidth100 > 0 && pageWidth100 < pageHeight100 && pageWidth100 < tw(W))
        left = pageWidth100 - tw(28);
    Command1->setGeometry(std::max(px(left), x), 5, 28, 26);
    const int vsWidth = VS->sizeHint().width(), hsHeight = HS->sizeHint().height();
    VS->setGeometry(W - vsWidth, tpict->height(), vsWidth, std::max(0, H - tpict->height() - hsHeight));
    HS->setGeometry(0, H - hsHeight, std::max(0, W - vsWidth), hsHeight);
    VS->raise();
    HS->raise();
    tpict->raise();
    pictureResized();
}

void Zaslon::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!isMinimized())
        layoutWindow();
}

bool Zaslon::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Picture1 && event->type() == QEvent::MouseButtonPress)
        || (watched == VS && event->type() == QEvent::FocusIn))
        vsc->setFocus();
    return QWidget::eventFilter(watched, event);
}

void Zaslon::closeEvent(QCloseEvent *e)
{
    // A run still drawing on the canvas stops at its next test; the canvas stays alive for it.
    core::runState().stopRequested = true;
    canvas_->changed = nullptr;
    ui::yieldToUser();
    e->accept();
}

} // namespace report
