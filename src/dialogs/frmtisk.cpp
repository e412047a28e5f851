/*
 * Runs the one print window, from the hand-over by a list to the finished printout. printList
 * fills the shared printTargets() and then creates or reuses the window, whose buttons change
 * state_ and the program's printer. The print command builds a short-lived GridPrinter over both
 * and measures the columns before it draws, because the question about a too wide table needs the
 * widths. Closing the window deletes it and gives up the recordset copy, and ListWatch closes it
 * when its list goes away.
 */
#include "dialogs/frmtisk.h"

#include "core/tols.h"
#include "platform/ui/escape.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QCloseEvent>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace dialogs {

namespace {

// The window was laid out rounding twips to pixels as (twips + 7) / 15.
constexpr grid::Rounding kRounding = grid::Rounding::HalfUp;

} // namespace

GridPrintTargets &printTargets()
{
    // One set of targets for the whole program: printList writes it, the window prints from it and
    // ListWatch empties it.
    static GridPrintTargets t;
    return t;
}

// Becomes null by itself when the window is deleted, so the next instance() builds a fresh one
// with the default font.
QPointer<frmTISK> frmTISK::loaded_;

frmTISK *frmTISK::instance()
{
    if (!loaded_)
        loaded_ = new frmTISK();
    return loaded_;
}

bool frmTISK::isLoaded()
{
    return !loaded_.isNull();
}

frmTISK::frmTISK() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmTISK"));
    // Deletion on close is what runs the destructor and so releases the recordset.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Izpis na tiskalnik"));
    QFont f(print::installedFamily(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    // With the rounding above, 5910 by 2760 twips come to 394 by 184 pixels.
    setFixedSize(grid::toPixelsHalfUp(5910), grid::toPixelsHalfUp(2760));

    Comboprt = new QComboBox(this);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    grid::place(Comboprt, 120, 120, 5640, 315, kRounding);

    lblTiskalniki = new QLabel(this);
    lblTiskalniki->setObjectName(QStringLiteral("lblTiskalniki"));
    lblTiskalniki->setWordWrap(true);
    QFont small = f;
    small.setBold(false);
    lblTiskalniki->setFont(small);
    grid::place(lblTiskalniki, 120, 450, 5640, 360, kRounding);

    Frame1 = new QGroupBox(QStringLiteral("Parametri izpisa"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    grid::place(Frame1, 120, 840, 2400, 1020, kRounding);
    Pokoncno = new QRadioButton(QStringLiteral("Pokončno"), Frame1);
    Pokoncno->setObjectName(QStringLiteral("Pokoncno"));
    grid::place(Pokoncno, 180, 300, 2040, 285, kRounding);
    Lezece = new QRadioButton(QStringLiteral("Ležeče"), Frame1);
    Lezece->setObjectName(QStringLiteral("Lezece"));
    grid::place(Lezece, 180, 630, 2040, 285, kRounding);

    Command1 = new QPushButton(QStringLiteral("Pisava"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    grid::place(Command1, 2760, 960, 1380, 375, kRounding);
    Commandtisk = new QPushButton(QStringLiteral("Tiskaj"), this);
    Commandtisk->setObjectName(QStringLiteral("Commandtisk"));
    Commandtisk->setDefault(true);
    Commandtisk->setAutoDefault(true);
    grid::place(Commandtisk, 4380, 960, 1380, 375, kRounding);
    CommandCancel = new QPushButton(QStringLiteral("Prekliči"), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    grid::place(CommandCancel, 4380, 1440, 1380, 375, kRounding);

    Label1 = new QLabel(QStringLiteral("Naslov izpisa:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    grid::place(Label1, 120, 1920, 5640, 255, kRounding);
    Naslov = new QPlainTextEdit(this);
    Naslov->setObjectName(QStringLiteral("Naslov"));
    Naslov->setFont(small);
    Naslov->setTabChangesFocus(true);
    Naslov->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid::place(Naslov, 120, 2160, 5640, 480, kRounding);

    // activated fires only for a choice by the user, so filling the list in Form_Load does not
    // select the printer again.
    connect(Comboprt, qOverload<int>(&QComboBox::activated), this, [this](int) { Comboprt_Click(); });
    // toggled fires for the button switched off as well as the one switched on; only the latter
    // may set the orientation.
    connect(Pokoncno, &QRadioButton::toggled, this, [](bool on) {
        if (on)
            print::Printer().setOrientation(print::vbPRORPortrait);
    });
    connect(Lezece, &QRadioButton::toggled, this, [](bool on) {
        if (on)
            print::Printer().setOrientation(print::vbPRORLandscape);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Commandtisk, &QPushButton::clicked, this, [this] { Commandtisk_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { close(); });
    ui::cancelOnEscape(CommandCancel);

    // Last, because it fills the controls created above.
    Form_Load();
}

frmTISK::~frmTISK()
{
    GridPrintTargets &t = printTargets();
    if (t.printRecordset) {
        // An error on closing must not leave the destructor, as that would end the program.
        try {
            if (t.printRecordset->State() != 0)
                t.printRecordset->Close();
        } catch (const vb::Error &) {
        }
        t.printRecordset.reset();
    }
}

void frmTISK::closeEvent(QCloseEvent *event)
{
    event->accept();
}

void frmTISK::Form_Load()
{
    state_.resetFont();
    Comboprt->clear();
    for (const print::PrinterInfo &p : print::Printers())
        Comboprt->addItem(p.deviceName);
    Comboprt->setCurrentIndex(print::currentPrinterIndex());
    const QString note = print::printerListNote();
    lblTiskalniki->setText(note);
    lblTiskalniki->setVisible(!note.isEmpty());
    Pokoncno->setChecked(true);
    // The program's printer outlives this window and may still be set to landscape from an earlier
    // printout.
    print::Printer().setOrientation(print::vbPRORPortrait);
}

void frmTISK::Comboprt_Click()
{
    const int index = Comboprt->currentIndex();
    if (index < 0)
        return;
    print::setCurrentPrinter(index, false);
    // The orientation is set again after the change of printer, so the newly chosen one follows
    // the radio buttons.
    print::Printer().setOrientation(Lezece->isChecked() ? print::vbPRORLandscape : print::vbPRORPortrait);
}

QString frmTISK::naslov() const
{
    QString t = Naslov->toPlainText();
    // The editor gives line breaks as a single LF; the title goes to the printer with CR LF.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void frmTISK::setNaslov(const QString &text)
{
    QString t = text;
    // The pairs go first: replacing single CRs before them would turn each CR LF into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Naslov->setPlainText(t);
}

// Binds the shared recordset and state_ by reference, so it must not outlive them. Throws when no
// recordset was handed over; a grid that is gone gives a table without columns.
GridPrinter frmTISK::printer()
{
    GridPrintTargets &t = printTargets();
    if (!t.printRecordset)
        throw vb::Error(91, QStringLiteral("frmTISK"), QStringLiteral("Izpis nima podatkov."));
    std::vector<GridPrintColumn> columns;
    if (t.printGrid)
        columns = gridPrintColumns(*t.printGrid);
    return GridPrinter(print::Printer(), state_, std::move(columns), *t.printRecordset, naslov());
}

void frmTISK::SETFONT()
{
    // Each of these four calls works on a new GridPrinter. Widths, gap and page number still carry
    // over from one to the next because they live in state_.
    printer().SETFONT();
}

void frmTISK::PostaviSirine()
{
    printer().PostaviSirine();
}

void frmTISK::glava()
{
    printer().glava();
}

void frmTISK::PisiVrstico()
{
    printer().PisiVrstico();
}

void frmTISK::Command1_Click()
{
    QFont preset(state_.font.name);
    preset.setPointSizeF(state_.font.size);
    preset.setBold(state_.font.bold);
    preset.setItalic(state_.font.italic);
    preset.setUnderline(state_.font.underline);
    const std::optional<QFont> chosen = ui::prompter().chooseFont(preset, QStringLiteral("Pisava"));
    if (!chosen)
        return;
    state_.font.name = chosen->family();
    // A font sized in pixels reports -1 points; the former size is kept then.
    state_.font.size = chosen->pointSizeF() > 0 ? chosen->pointSizeF() : state_.font.size;
    state_.font.bold = chosen->bold();
    state_.font.italic = chosen->italic();
    state_.font.underline = chosen->underline();
}

// Prints and closes the window, also after an error. The window stays open only when the user
// chooses to change the font, and the print command must then be given again.
void frmTISK::Commandtisk_Click()
{
    GridPrintTargets &t = printTargets();
    if (t.listClosed) {
        // The list was closed while the printer waited: its rows are not there to print.
        ui::prompter().msgBox(QStringLiteral("Seznam »%1« je zaprt. Odprite ga znova in ga natisnite.").arg(t.listCaption),
                              ui::vbExclamation, QStringLiteral("Izpis na tiskalnik"));
        // Emptied only after the message has used the caption; this also clears listClosed.
        t = GridPrintTargets{};
        close();
        return;
    }
    print::PrintSurface &p = print::Printer();
    bool started = false;
    try {
        // The result is not needed: without a readable file the logo text stays as it was, empty
        // in a new window.
        readLogo(state_.logo);
        GridPrinter gp = printer();
        // Must come before the measuring, since widths are kept in twips.
        p.setScaleMode(print::vbTwips);
        gp.SETFONT();
        core::HourglassOn();
        gp.PostaviSirine();
        core::HourglassOff();
        // The answer No prints on with the table width cut to the page, and cells that do not fit
        // are left out.
        if (gp.fitTableToPage()) {
            const bool changeFont = ui::prompter().askYesNo(
                QStringLiteral("Z izbrano pisavo ni mogoče izpisati celotne tabele!\rŽelite spremeniti pisavo?"),
                QStringLiteral("Širina izpisa"));
            if (changeFont) {
                activateWindow();
                setFocus();
                Command1_Click();
                return;
            }
        }
        // From here on a document may have been begun; an error in the measuring before it has
        // none to discard.
        started = true;
        core::HourglassOn();
        gp.printRows();
        core::HourglassOff();
    } catch (const vb::Error &e) {
        // An error in PostaviSirine or printRows skips the HourglassOff after it.
        core::HourglassOff();
        // Whatever of the document was drawn goes nowhere: a later printout must not carry it.
        if (started && p.documentOpen())
            p.KillDoc();
        ui::prompter().msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
    }
    close();
}

namespace {

// Closes the grid printer when the list it prints closes (a close by the program or by the
// user, not a minimized window) or goes away.
class ListWatch : public QObject {
public:
    static void watch(QWidget *list)
    {
        static ListWatch self;
        // Taking the filter off first keeps it installed once when the same list is printed again.
        list->removeEventFilter(&self);
        list->installEventFilter(&self);
        QObject::connect(list, &QObject::destroyed, &self, [list] { closed(list); });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A hide coming from the window system is spontaneous and leaves the list open; hide() and
        // close() in the program are not.
        if (e->type() == QEvent::Hide && !e->spontaneous())
            closed(o);
        return false;
    }

private:
    static void closed(QObject *list)
    {
        GridPrintTargets &t = printTargets();
        // A closed list is handled once, though hiding and destruction may both report it. When
        // destroyed is emitted the guarded pointer may already be null, so a null window with a
        // caption still noted counts as this list. With no caption there is nothing to close.
        if (t.listClosed || (t.listWindow.data() != list && !(t.listWindow.isNull() && !t.listCaption.isNull())))
            return;
        t.printGrid = nullptr;
        t.printRecordset.reset();
        // Set before the window closes, so a print command still arriving gets the message and not
        // an error.
        t.listClosed = true;
        if (frmTISK::isLoaded())
            frmTISK::instance()->close();
    }
};

} // namespace

// The targets are filled before the window is shown, as its buttons read them. rs must not be
// null; a null grid is accepted and leaves no list window to watch.
frmTISK *printList(grid::DataGrid *grid, const std::shared_ptr<db::Recordset> &rs,
                   const QString &caption, bool landscape)
{
    GridPrintTargets &t = printTargets();
    t.printGrid = grid;
    t.listWindow = grid ? grid->window() : nullptr;
    t.listCaption = caption;
    t.listClosed = false;
    if (t.listWindow)
        ListWatch::watch(t.listWindow);
    std::shared_ptr<db::Recordset> copy = rs->Clone();
    const vb::Variant filter = rs->Filter();
    // Only a filter given as non-empty text is carried over and shown in the title; one of another
    // type is left out of both.
    const bool filtered = filter.isString() && !filter.toString().isEmpty();
    if (filtered)
        copy->setFilter(filter.toString());
    // Filter and sort are set on the copy so that the printout has the rows of the list in the
    // same order.
    copy->setSort(rs->Sort());
    t.printRecordset = copy;
    // A window already open is reused with its font and printer; only the title and the targets
    // change.
    frmTISK *w = frmTISK::instance();
    w->setNaslov(caption + (filtered ? QStringLiteral("   ") + filter.toString() : QString()));
    // Without the request the orientation stays: portrait in a new window, the user's last choice
    // in an open one.
    if (landscape)
        w->Lezece->setChecked(true);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace dialogs
