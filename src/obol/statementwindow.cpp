/*
 * Runs a statement window from its first showing to its close: it makes the controls, has a
 * statement built and filled into the grid, and keeps the cost-centre list, the grid and the two
 * sums in step. Most handlers run through guarded, which turns their errors into message boxes.
 * Both kinds of fill go through runFill, which puts off a second fill while one is running. Builds
 * and fills let events run, so the shared flags filling_, opening_ and busy_ decide what a click
 * may do meanwhile. A close asked for during such work is remembered in closePending_ and carried
 * out when the last Busy ends.
 */
#include "obol/statementwindow.h"

#include "obol/allocationhooks.h"
#include "obol/comparisongrid.h"
#include "obol/datefield.h"
#include "obol/drilldown.h"
#include "obol/kreirajtab.h"
#include "obol/levels.h"
#include "obol/printhooks.h"
#include "obol/realization.h"
#include "obol/shellprogress.h"
#include "obol/statementexport.h"

#include "core/formmemory.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"

#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/settle.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>

#include <optional>
#include <utility>

namespace obol {

namespace {

bool isDateText(const QString &t) { return vb::readTypedDate(t).ok(); }

// False for a missing, closed or empty recordset and for one moved past either end, so after a
// true a caller may read a field or the position at once.
bool standsOnRecord(const std::shared_ptr<db::Recordset> &rs)
{
    return rs && rs->State() == db::adStateOpen && !rs->EOF() && !rs->BOF();
}

const QString kBusy = QStringLiteral("Tabela se še polni; počakajte, da se konča.");

// A command refused while the statement is being built or filled: told in words, as a notice,
// not as an error with its number and source. Caught where a vb::Error is, should it pass a
// handler that catches only those.
class StillWorking : public vb::Error {
public:
    explicit StillWorking(const QString &source) : vb::Error(5, source, kBusy) {}
};

// The rectangle is in twips, not pixels. Fractions of a pixel are cut off, as they are for the
// window's own size in the constructor.
void placeTwips(QWidget *w, const QRect &r)
{
    grid::place(w, r.x(), r.y(), r.width(), r.height(), grid::Rounding::Truncated);
}

// The caption is a QString because captions hold letters outside Latin-1; the object name is
// converted from Latin-1 and has to stay within it.
template <class W>
W *captioned(QWidget *parent, const char *name, const QString &caption, const QRect &r)
{
    auto *w = grid::makeCaptioned<W>(parent, QString::fromLatin1(name), caption);
    placeTwips(w, r);
    return w;
}

template <class W>
W *plain(QWidget *parent, const char *name, const QRect &r)
{
    auto *w = grid::make<W>(parent, QString::fromLatin1(name));
    placeTwips(w, r);
    return w;
}

// The window of each mode opened last (cleared when it goes).
StatementWindow *&openedWindow(Mode mode)
{
    // Returned by reference so that the constructor and the destructor can write the slot as well
    // as read it. Slot 0 is for the cumulative mode and slot 1 for the other.
    static StatementWindow *windows[2] = {nullptr, nullptr};
    return windows[mode == Mode::Cumulative ? 0 : 1];
}

} // namespace


// These calls read the boxes at the moment they are made, so a build that lets events run gets the
// text as it stands then, not as it stood at the start.
QString StatementWindow::Choices::datumod() const { return w.datumod->Text(); }
QString StatementWindow::Choices::datumdo() const { return w.datumdo->Text(); }
void StatementWindow::Choices::setDatumod(const QString &t) { w.datumod->setMaskedText(t); }
void StatementWindow::Choices::setDatumdo(const QString &t) { w.datumdo->setMaskedText(t); }
QString StatementWindow::Choices::datumodP() const { return w.datumodP->Text(); }
QString StatementWindow::Choices::datumdop() const { return w.datumdop->Text(); }
bool StatementWindow::Choices::primerjava() const { return w.Check3->isChecked(); }
Level StatementWindow::Choices::level() const { return w.level(); }
// Gives the length last accepted by acceptedPlaces, not the text in the box, which may be half
// typed or refused.
QString StatementWindow::Choices::nzbir() const { return w.placesAccepted_; }
// Events let in here can start other handlers of the same window in the middle of a build, which
// is why refuseWhileWorking and runAllocation look at opening_.
void StatementWindow::Choices::yield() { ui::yieldToUser(); }

namespace {

// Passes every prompt on to the prompter installed before, keeping the texts of the boxes that
// only tell (an OK button alone): the refusals a handler of the window showed.
class RefusalRecorder : public ui::Prompter {
public:
    // Both references must outlive the recorder. Busy passes the prompter it found and the
    // window's own text list, and destroys the recorder before either is needed elsewhere.
    RefusalRecorder(ui::Prompter &next, QStringList &texts) : next_(next), texts_(texts) {}
    int msgBox(const QString &text, int style, const QString &title) override
    {
        // The low four bits of the style hold the set of buttons and the icon lies above them. An
        // exclamation box with OK alone is 48, and 48 & 15 is 0, so it is kept; a Yes/No box has 4
        // there and is not.
        if ((style & 0xF) == ui::vbOKOnly)
            texts_ << text;
        return next_.msgBox(text, style, title);
    }
    bool askYesNo(const QString &text, const QString &title, bool defaultNo) override
    {
        return next_.askYesNo(text, title, defaultNo);
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        return next_.inputBox(prompt, title, defaultText);
    }
    QString openFileName(const ui::FileDialogOptions &o) override { return next_.openFileName(o); }
    QString saveFileName(const ui::FileDialogOptions &o) override { return next_.saveFileName(o); }
    std::optional<QFont> chooseFont(const QFont &initial, const QString &title) override
    {
        return next_.chooseFont(initial, title);
    }
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override
    {
        return next_.chooseColor(initial, title);
    }
    QString choosePrinter(const QStringList &printers, const QString &current, const QString &title) override
    {
        return next_.choosePrinter(printers, current, title);
    }

private:
    ui::Prompter &next_;
    QStringList &texts_;
};

} // namespace

// Handlers can nest, so just the step from 0 to 1 clears the texts and installs the recorder. A
// nested Busy raises the count alone: it neither loses the refusals gathered so far nor wraps the
// recorder in a second one.
StatementWindow::Busy::Busy(StatementWindow &w) : w(w)
{
    if (w.busy_++ == 0) {
        w.refusalTexts_.clear();
        w.promptsBefore_ = &ui::prompter();
        w.refusals_ = std::make_unique<RefusalRecorder>(*w.promptsBefore_, w.refusalTexts_);
        ui::setPrompter(w.refusals_.get());
    }
}

// The earlier prompter goes back before the recorder is destroyed, otherwise the installed
// prompter would be a dangling reference for a moment. afterHandler comes last, when the texts are
// complete and the count is already 0.
StatementWindow::Busy::~Busy()
{
    if (--w.busy_ == 0) {
        ui::setPrompter(w.promptsBefore_);
        w.refusals_.reset();
        w.afterHandler();
    }
    if (w.busy_ == 0 && w.closePending_) {
        w.closePending_ = false;
        // The close is left to the event loop because this destructor runs with the handler still
        // on the stack. With the window as the timer's context, the call is dropped if the window
        // goes first.
        QTimer::singleShot(0, &w, [p = &w] { p->close(); });
    }
}

// Decides whether a refusal should replace the grid. With the statement of January shown and
// January still in the boxes the grid stays; with February typed and refused, it would show
// figures that do not belong to the dates above it, so it is emptied. The texts are taken out of
// the list, so none is used twice.
void StatementWindow::afterHandler()
{
    const QStringList told = std::exchange(refusalTexts_, QStringList());
    if (told.isEmpty() || closePending_)
        return;
    // The statement shown is of the dates in the boxes: the refusal was about something else.
    const auto &sh = state_.shown;
    if (sh.opened && sh.od == datumod->Text() && sh.dd == datumdo->Text())
        return;
    showNothing(told.last());
}

// Empties the grid, its kept figures and the two sums, and lays the reason over the grid. During a
// fill it does nothing, because the fill is writing the same cells.
void StatementWindow::showNothing(const QString &why)
{
    if (filling_)
        return;
    // One row stays below the fixed ones and still holds the text of the old first line, so the
    // loop blanks it cell by cell.
    Gridpod->setRows(Gridpod->FixedRows() + 1);
    for (int c = 0; c < Gridpod->Cols(); ++c)
        Gridpod->setTextMatrix(Gridpod->FixedRows(), c, QString());
    figures_->clear();
    Vrow->clear();
    Vcol->clear();
    // The printouts still go out under the period of the statement last shown, as their
    // headers say.
    state_.obolOdprt = false;
    // Line feeds stay and carriage returns go, so a CR LF pair in a message makes a single line
    // break in the label.
    Lrazlog->setText(QStringLiteral("Obol ni prikazan.\n") + QString(why).replace(QLatin1Char('\r'), QString()));
    const QRect g = Gridpod->geometry();
    // The label takes the middle half of the grid's height with 8 pixels free at each side: over a
    // grid 400 pixels high it runs from 100 to 300. It is a separate widget and must be raised to
    // be seen above the grid.
    Lrazlog->setGeometry(g.x() + 8, g.y() + g.height() / 4, g.width() - 16, g.height() / 2);
    Lrazlog->show();
    Lrazlog->raise();
}

// Makes no controls. build must follow before the window is shown or asked for a date or a level,
// since those methods use the control pointers without a test.
StatementWindow::StatementWindow(Mode mode, const QString &name, const QString &caption, int widthTwips,
                                 int heightTwips, QWidget *parent)
    : QWidget(parent), mode_(mode)
{
    setObjectName(name);
    setWindowTitle(caption);
    // An accepted close destroys the window, so closeEvent refuses one while a handler is running;
    // the handler would otherwise return into a deleted object.
    setAttribute(Qt::WA_DeleteOnClose);
    // A close while a handler works stops the fill and comes after it (closeEvent).
    ui::guardsItsOwnWork(this);
    resize(grid::toPixelsTruncated(widthTwips), grid::toPixelsTruncated(heightTwips));
    openedWindow(mode) = this;
}

StatementWindow::~StatementWindow()
{
    // A newer window of the same mode may have taken the slot since; its entry must then stay.
    if (openedWindow(mode_) == this)
        openedWindow(mode_) = nullptr;
}

StatementWindow *StatementWindow::opened(Mode mode) { return openedWindow(mode); }

void StatementWindow::build()
{
    // The controls come first because connecting the menu entries also connects Poste, which is
    // one of them.
    buildControls();
    buildMenu();
    Form_Load();
}

bool StatementWindow::checked(const QCheckBox *box) { return box->isChecked(); }
QString StatementWindow::nzbirText() const { return placesAccepted_; }

// The typed length matters at the level Zbirno alone; at the other levels the box is not read and
// the length accepted earlier stays in force. A refused text is told at the box itself and
// PlacesRefused is thrown, which guarded catches without a second message. placesAccepted_ is set
// after the check, so a refused text does not reach it.
int StatementWindow::acceptedPlaces()
{
    if (level() == Level::Zbirno) {
        const QString typed = nzbir->currentText();
        if (const std::optional<QString> refusal = zbirRefusal(typed)) {
            grid::refuseTyped(nzbir, *refusal);
            throw PlacesRefused{};
        }
        placesAccepted_ = typed.trimmed();
    }
    return zbirLength(placesAccepted_);
}
std::shared_ptr<db::Recordset> StatementWindow::listRecordset() const { return DATA2->Recordset(); }

// On false the caller's string is left untouched, so a caller has to test the result before using
// it.
bool StatementWindow::currentNalog(QString &nalog) const
{
    const auto &list = DATA2->Recordset();
    if (!standsOnRecord(list))
        return false;
    nalog = core::NzString(list->Fields(QStringLiteral("nalog")).Value());
    return true;
}

void StatementWindow::makePeriodFields(const QRect &label1, const QRect &od, const QRect &label2, const QRect &dd)
{
    QFont bold = font();
    bold.setBold(true);
    Label1 = captioned<QLabel>(this, "Label1", QStringLiteral("Obdobje od:"), label1);
    Label1->setFont(bold);
    datumod = plain<grid::MaskedDateBox>(this, "datumod", od);
    Label2 = captioned<QLabel>(this, "Label2", QStringLiteral("do:"), label2);
    Label2->setFont(bold);
    datumdo = plain<grid::MaskedDateBox>(this, "datumdo", dd);
    datumod->setFieldName(QStringLiteral("Obdobje od"));
    datumdo->setFieldName(QStringLiteral("Obdobje do"));
}

void StatementWindow::makeComparisonFields(const QString &caption, const QRect &frame, const QRect &odP,
                                           const QRect &ddP)
{
    Frame2 = captioned<QGroupBox>(this, "Frame2", caption, frame);
    datumodP = plain<grid::MaskedDateBox>(Frame2, "datumodP", odP);
    datumdop = plain<grid::MaskedDateBox>(Frame2, "datumdop", ddP);
    // The mnemonic sign and the colon are dropped before the caption becomes part of a name: a
    // caption "&Primerjava:" gives the fields "Primerjava od" and "Primerjava do".
    const QString compared = QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    datumodP->setFieldName(compared + QStringLiteral(" od"));
    datumdop->setFieldName(compared + QStringLiteral(" do"));
}

void StatementWindow::makePlanControls(const QRect &plan, const QRect &poste)
{
    ChKPLAN = captioned<QCheckBox>(this, "ChKPLAN", QStringLiteral("Plan"), plan);
    Poste = grid::make<QPushButton>(this, QStringLiteral("Poste"));
    Poste->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Poste->setToolTip(QStringLiteral("Plan"));
    placeTwips(Poste, poste);
}

void StatementWindow::makeFixedColumnsBox(const QRect &check2)
{
    Check2 = captioned<QCheckBox>(this, "Check2", QStringLiteral("Stalen opis VS"), check2);
    Check2->setChecked(true);
}

void StatementWindow::makeSums(const QRect &label3, const QRect &vrow, const QRect &label4, const QRect &vcol)
{
    Label3 = captioned<QLabel>(this, "Label3", QStringLiteral("Vsota (VS):"), label3);
    Vrow = plain<QLabel>(this, "Vrow", vrow);
    Vrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = captioned<QLabel>(this, "Label4", QStringLiteral("Vsota (STRM):"), label4);
    Vcol = plain<QLabel>(this, "Vcol", vcol);
    Vcol->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Hidden, but still in use: gridpod_SelChange reads Check1, proposePeriod writes Davek,
// Form_Activate puts the summation sign into Picture1, and showNothing brings Lrazlog into view.
void StatementWindow::makeHiddenControls()
{
    Check1 = grid::makeCaptioned<QCheckBox>(this, QStringLiteral("Check1"),
                                            QStringLiteral("Upoštevanje zbirnih podatkov"));
    Check1->hide();
    Davek = grid::make<QLineEdit>(this, QStringLiteral("Davek"));
    Davek->hide();
    Picture1 = grid::make<QLabel>(this, QStringLiteral("Picture1"));
    Picture1->hide();
    Lrazlog = grid::make<QLabel>(this, QStringLiteral("Lrazlog"));
    // The label shows texts taken from messages, so a "<" or "&" in them must appear as written
    // and not be read as markup.
    Lrazlog->setTextFormat(Qt::PlainText);
    Lrazlog->setWordWrap(true);
    Lrazlog->setAlignment(Qt::AlignCenter);
    Lrazlog->setFrameShape(QFrame::StyledPanel);
    // A label has no background of its own by default, and the grid's lines would show through the
    // words.
    Lrazlog->setAutoFillBackground(true);
    Lrazlog->hide();
}

void StatementWindow::makeLevelFrame(const QRect &frame, int optionWidth, const QRect &length, const QRect &aktivni)
{
    Frame1 = captioned<QGroupBox>(this, "Frame1", QStringLiteral("Stroškovni  nosilci"), frame);
    Option1 = captioned<QRadioButton>(Frame1, "Option1", QStringLiteral("Analitično"),
                                      QRect(120, 240, optionWidth, 255));
    Option2 = captioned<QRadioButton>(Frame1, "Option2", QStringLiteral("Zbirno"), QRect(120, 510, 1000, 255));
    nzbir = grid::make<QComboBox>(Frame1, QStringLiteral("nzbir"));
    nzbir->setEditable(true);
    // The offered lengths are suggestions: the box is editable, so any text can come out of it and
    // acceptedPlaces has to check it.
    for (int i = 2; i <= 8; ++i)
        nzbir->addItem(QString::number(i));
    // Sets the box alone. placesAccepted_ takes over the value when acceptedPlaces runs at the
    // level Zbirno.
    nzbir->setEditText(QStringLiteral("4"));
    placeTwips(nzbir, length);
    Option3 = captioned<QRadioButton>(Frame1, "Option3", QStringLiteral("Enomestno"),
                                      QRect(120, 780, optionWidth, 255));
    Chaktivni = captioned<QCheckBox>(Frame1, "Chaktivni", QStringLiteral("Samo aktivni"), aktivni);
    Chaktivni->setChecked(true);
}

void StatementWindow::makeList(QWidget *parent, const QRect &opis, const QRect &list)
{
    Lopis = plain<QLabel>(parent, "Lopis", opis);
    tdbgrids2 = plain<grid::DataGrid>(parent, "tdbgrids2", list);
}

void StatementWindow::bindListControls()
{
    // The code and the description of each cost centre: a narrow code column leaves the
    // description in view within the list's width.
    const struct {
        const char *field;
        int width;
    } columns[] = {{"Nalog", 800}, {"Opis", 2200}};
    for (int i = 0; i < 2; ++i) {
        grid::Column &c = tdbgrids2->Columns().Add(i);
        c.setCaption(QString::fromLatin1(columns[i].field));
        c.setDataField(QString::fromLatin1(columns[i].field));
        c.setWidth(columns[i].width);
    }
    tdbgrids2->setDataSource(DATA2);
    DATA2->bindLabel(Lopis, QStringLiteral("Opis"));
}

// Just datumdo is given an action on leaving. Leaving datumod applies nothing, so both dates can
// be typed before a statement is opened for them.
void StatementWindow::attachDateFields()
{
    attachStatementDateField(*datumod, true);
    attachStatementDateField(*datumdo, true, [this](Qt::FocusReason reason, QWidget *to) {
        // A click on the update button leaves the period to the request it makes: applying it
        // here as well would build the period first and then have the request ask whether to
        // replace the table just made.
        if (reason == Qt::MouseFocusReason && to == Command1)
            return;
        guarded([this] { datumdo_LostFocus(); });
    });
    attachStatementDateField(*datumodP, false);
    attachStatementDateField(*datumdop, false);
}

// The boxes and options are connected by clicked, which setChecked does not emit. Code can
// therefore change them, as Form_Activate and Check3_Click do, without starting a handler; whoever
// does so must call the handler where its work is wanted.
void StatementWindow::connectControls()
{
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

void StatementWindow::startMenu()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuobol = menuBar->addMenu(QStringLiteral("Obol"));
    menuobol->setObjectName(QStringLiteral("menuobol"));
    menuposodobi = addEntry("menuposodobi", QStringLiteral("&Posodobi"));
    menutiskaj = addEntry("menutiskaj", QStringLiteral("&Tiskaj"));
    mnuMASizpis = addEntry("mnuMASizpis", QStringLiteral("&Masovni izpis"));
    mnusibobol = addEntry("mnusibobol", QStringLiteral("Direktne &knjižbe"));
    mnuDELITEV = addEntry("mnuDELITEV", QStringLiteral("&Delitev režijskih stroškov"));
}

void StatementWindow::addSectorEntry()
{
    relitevsektorja = addEntry("relitevsektorja", QStringLiteral("Delitev stroškov sektorja"));
    relitevsektorja->setVisible(false);
    relitevsektorja->setEnabled(false);
}

// The object name is more than a label: the print hook receives it to tell which entry was chosen,
// so renaming an entry changes what the hook is asked for.
QAction *StatementWindow::addEntry(const char *name, const QString &caption)
{
    QAction *a = menuobol->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The entries named here, menuzapri among them, must exist before the call; startMenu does not
// make that one. Whether an entry is enabled is settled once, at this call, so the hooks and the
// editors must be registered earlier.
void StatementWindow::connectEntries(std::initializer_list<QAction *> allocation,
                                     std::initializer_list<QAction *> print)
{
    connect(menuposodobi, &QAction::triggered, this, [this] { guarded([this] { Command1_Click(); }); });
    connect(menuzapri, &QAction::triggered, this, [this] { close(); });
    // The allocation: through the hooks its subsystem sets at start-up; an entry whose run is
    // not there stays disabled. The sector entry stays hidden and disabled.
    for (QAction *a : allocation) {
        if (a != relitevsektorja)
            a->setEnabled(allocationAvailable(delitevRun(a)));
        connect(a, &QAction::triggered, this, [this, a] { runAllocation(delitevRun(a)); });
    }
    // The printouts: through the hook their subsystem sets at start-up.
    for (QAction *a : print) {
        a->setEnabled(bool(printEntryHook()));
        connect(a, &QAction::triggered, this, [this, a] {
            // The hook is looked up again at the click, not kept from the time the menu was made.
            if (const auto &hook = printEntryHook())
                guarded([&] {
                    // The sheet prints the comparison with the plan as the grid shows it: a plan
                    // whose sums were refused is refused again, never printed as an empty sheet.
                    if (a == menutiskaj && ChKPLAN->isChecked())
                        requirePlanSums(planRows_);
                    hook(this, a->objectName());
                });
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

// Ignores the request without a word while a build or a fill is under way, unlike
// refuseWhileWorking, which throws. Availability is asked again because the run can also be
// started by the methods below, which pass no menu entry and so no disabled state.
void StatementWindow::runAllocation(const QString &run)
{
    if (filling_ || opening_ || run.isEmpty() || !allocationAvailable(run))
        return;
    guarded([&] { allocationHooks().run(this, run); });
}

void StatementWindow::VGPDELITEV() { runAllocation(QStringLiteral("VGPDELITEV")); }
void StatementWindow::VGPsektorDELITEV() { runAllocation(QStringLiteral("VGPsektorDELITEV")); }
void StatementWindow::KVTDELITEV() { runAllocation(QStringLiteral("KVTDELITEV")); }
void StatementWindow::mnuDELITEV_Click() { runAllocation(delitevRun(mnuDELITEV)); }
void StatementWindow::relitevsektorja_Click() { runAllocation(delitevRun(relitevsektorja)); }

// Runs a handler and tells its errors. Each catch gives the controls back, unless a fill still
// under way holds them disabled, and ends the hourglass before a box opens. StillWorking derives
// from vb::Error, so its catch has to stand before the general one or it would not be reached.
// Exceptions of other types pass on to the caller once Busy is undone.
void StatementWindow::guarded(const std::function<void()> &f)
{
    // Declared outside the try so that it still stands while the catches show their boxes: those
    // texts are recorded too, and afterHandler then sees them.
    Busy busy(*this);
    try {
        f();
    } catch (const PlacesRefused &) {
        // Told by the box's refusal; the window stays as it was.
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
    } catch (const StillWorking &e) {
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
        ui::prompter().msgBox(e.description(), ui::vbInformation, QStringLiteral("Opozorilo"));
    } catch (const db::SumNotHeld &e) {
        // Stored amounts that cannot be added: told by their column and rows, in a plain box.
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    } catch (const vb::Error &e) {
        // A handler refused during a fill leaves the fill its controls.
        if (!filling_)
            setFillControls(true);
        core::HourglassOff();
        ui::showErrorBox(e);
    }
}

int StatementWindow::unitTwips() const
{
    return grid::toTwips(QFontMetrics(font()).horizontalAdvance(QLatin1Char('H')));
}

// The zero timer lets the showing finish before the long work of Form_Activate begins. Two
// showings in quick succession can queue two timers, so Form_Activate tests prviPrikaz again.
void StatementWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (prviPrikaz)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void StatementWindow::Form_Activate()
{
    if (!prviPrikaz)
        return;
    // Cleared before events are let in below, so that a second queued call finds it false and
    // returns.
    prviPrikaz = false;
    // Holds off a close that arrives during the yield: closeEvent sees the count above 0 and sets
    // closePending_, which is tested right after.
    Busy busy(*this);
    sigma_ = sigmaPicture();
    Picture1->setPixmap(sigma_);
    ui::yieldToUser();
    // Closed meanwhile: nothing is opened for a window about to go.
    if (closePending_)
        return;
    // Checking the option from code emits no click, so its handler is called by hand below.
    Option3->setChecked(true);
    firstShowing_ = true;
    guarded([this] { Option3_Click(); });
    firstShowing_ = false;
    // Reached also when the handler was refused, since guarded has by then turned the refusal into
    // a message.
    firstStatementShown();
}

void StatementWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Form_DblClick();
}

vb::Currency StatementWindow::Mccur(const QString &t) const { return cellAmount(t); }

Level StatementWindow::level() const
{
    if (Option1->isChecked())
        return Level::Analiticno;
    if (Option2->isChecked())
        return Level::Zbirno;
    return Level::Enomestno;
}

std::unique_ptr<BuildProgress> StatementWindow::newProgress() const
{
    return progressFactory_ ? progressFactory_() : std::make_unique<ShellBuildProgress>();
}

void StatementWindow::refuseWhileWorking() const
{
    if (filling_ || opening_)
        throw StillWorking(objectName());
}

// The order matters: a build started from within another is refused first, then a bad length, both
// before anything has changed. opening_ falls back even when the build throws. The progress is
// declared last and so goes first, while the window still counts as busy.
void StatementWindow::runBuild(const std::function<void(BuildProgress &)> &build)
{
    refuseWhileWorking();
    acceptedPlaces();
    Busy busy(*this);
    const QScopedValueRollback<bool> opening(opening_, true);
    std::unique_ptr<BuildProgress> progress = newProgress();
    build(*progress);
}

QStringList StatementWindow::rebuildInTransaction(vb::Date from, vb::Date to)
{
    Busy busy(*this);
    std::unique_ptr<BuildProgress> progress = newProgress();
    return rebuildStatementInTransaction(state_, *progress, mode_, from, to);
}

// Returns false and stores nothing if either box holds a text that is no date. Both boxes are
// tested before the first assignment, so the period cannot end up half new and half old.
bool StatementWindow::applyPeriodFields()
{
    // A field holding a text that is no date gives no date: the period stays as it was (never the
    // earliest or the latest day in its place); the build refuses the field by its name.
    for (const grid::MaskedDateBox *box : {datumod, datumdo}) {
        const vb::TypedDate d = box->typedDate();
        if (!d.ok() && !d.empty())
            return false;
    }
    // A box that is empty passes the test above and stands for an open end: with both empty the
    // period runs from 1 January 1950 to 31 December 2500.
    state_.obdobjeOd = isDateText(datumod->Text()) ? vb::readTypedDate(datumod->Text()).date : vb::DateSerial(1950, 1, 1);
    state_.obdobjeDo = isDateText(datumdo->Text()) ? vb::readTypedDate(datumdo->Text()).date : vb::DateSerial(2500, 12, 31);
    return true;
}

// Sets the period, the boxes and the remembered texts zadnjiOd and zadnjiDo together. If the last
// two were left behind, merely leaving datumdo would look like a change and reopen the statement.
void StatementWindow::proposePeriod(vb::Date od, vb::Date dd)
{
    state_.obdobjeOd = od;
    state_.obdobjeDo = dd;
    zadnjiOd = vb::Format(vb::Variant(od), QStringLiteral("dd.mm.yyyy"));
    zadnjiDo = vb::Format(vb::Variant(dd), QStringLiteral("dd.mm.yyyy"));
    datumod->setMaskedText(zadnjiOd);
    datumdo->setMaskedText(zadnjiDo);
    Mdavek = vb::Currency{};
    Davek->setText(vb::Format(vb::Variant(Mdavek), QStringLiteral("##0.00")));
}

// The condition arrives as SQL text without its WHERE, which is added here; an empty condition
// selects the whole table.
void StatementWindow::openWholeList()
{
    QString sql = QStringLiteral("SELECT * FROM NALOGI ");
    const QString condition = core::statementListCondition();
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    state_.Rsnalogi = openLevelList(sql);
    DATA2->setRecordset(state_.Rsnalogi);
}

// A list without records that still has both fields, so the list's columns and the bound label
// find the names they are tied to. The fields have to be appended before the recordset is opened.
std::shared_ptr<db::Recordset> StatementWindow::emptyList()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->Fields().Append(QStringLiteral("Nalog"), db::adVarChar, 15);
    rs->Fields().Append(QStringLiteral("Opis"), db::adVarChar, 50);
    rs->Open();
    return rs;
}

// Leaving the field with both texts unchanged does nothing. The texts are remembered after the
// reopening: if that throws, the old ones stay, and leaving the field again makes another attempt.
void StatementWindow::datumdo_LostFocus()
{
    if (datumod->Text() == zadnjiOd && datumdo->Text() == zadnjiDo)
        return;
    Busy busy(*this);
    reopen();
    applyPeriodFields();
    zadnjiOd = datumod->Text();
    zadnjiDo = datumdo->Text();
}

// The state of DATA2 also serves as a signal: tdbgrids2_RowColChange does nothing while it is
// disabled, so list movements during a fill start no further work.
void StatementWindow::setFillControls(bool enabled)
{
    Frame1->setEnabled(enabled);
    tdbgrids2->setEnabled(enabled);
    Gridpod->setEnabled(enabled);
    DATA2->setEnabled(enabled);
}

// Either the comparison or the plan sends the fill to the comparison grid; the plain statement is
// filled when both boxes are clear.
void StatementWindow::polni_tab()
{
    if (Check3->isChecked() || ChKPLAN->isChecked()) {
        polni_tabp();
        return;
    }
    runFill(FillKind::Statement, [this] { return fillStatement(); });
}

void StatementWindow::polni_tabp()
{
    runFill(FillKind::Comparison, [this] { return fillComparison(); });
}

// One fill runs at a time. A request during a fill is noted in refillPending_, so three requests
// still lead to one refill afterwards. That refill goes through polni_tab, which chooses the kind
// by the boxes as they stand then, not by the kind asked for.
void StatementWindow::runFill(FillKind kind, const std::function<FillEnd()> &fill)
{
    if (filling_) {
        refillPending_ = true;
        return;
    }
    Busy busy(*this);
    filling_ = true;
    ++fills_;
    figures_->clear();
    // Cleared before anything lets events run, so that a close asked for from here on counts.
    core::runState().stopRequested = false;
    setFillControls(false);
    core::HourglassOn();
    FillEnd end = FillEnd::Filled;
    // Forgets the failure of the fill before, so that requireShownStatement lets printouts through
    // again once this one succeeds.
    fillFailure_ = nullptr;
    const auto failed = [this](std::exception_ptr why) {
        // A fill that failed shows none of its rows: a statement cut short would read as whole.
        // What reads the grid afterwards (a printout, a transfer) is refused with the same words.
        Gridpod->setRows(Gridpod->FixedRows() + 1);
        for (int c = 0; c < Gridpod->Cols(); ++c)
            Gridpod->setTextMatrix(Gridpod->FixedRows(), c, QString());
        figures_->clear();
        // Kept for requireShownStatement, which throws it again at the next attempt to read the
        // grid.
        fillFailure_ = std::move(why);
        filling_ = false;
        refillPending_ = false;
        setFillControls(true);
    };
    try {
        // The totals the grid adds itself (a row over every cost centre, a group, the company)
        // go through the sums rule: amounts that cannot be added are named by their column and
        // rows, as the statement's own sums name them.
        core::requireSumsWhileSumming([&] { end = fill(); }, [this, kind] { nameRefusedSums(kind); });
    } catch (const vb::Error &) {
        failed(std::current_exception());
        throw;
    } catch (...) {
        // For later readers a foreign exception is kept as a vb::Error in words a user can read,
        // while the original one travels on to the caller.
        failed(std::make_exception_ptr(
            vb::Error(5, objectName(), QStringLiteral("Izkaz ni prikazan, ker njegovo polnjenje ni uspelo."))));
        throw;
    }
    filling_ = false;
    // A statement in the grid: no words about why none is shown.
    if (kind == FillKind::Statement && end != FillEnd::Stopped)
        Lrazlog->hide();
    // A stopped statement fill leaves the grid and the levels disabled: the window is going.
    if (kind == FillKind::Statement && end == FillEnd::Stopped)
        DATA2->setEnabled(true);
    else
        setFillControls(true);
    if (end == FillEnd::Stopped) {
        // The window closes once the handlers under way have returned.
        refillPending_ = false;
        core::runState().stopRequested = false;
        core::HourglassOff();
        // Busy's destructor turns this into the actual close when the count reaches 0. The steps
        // below, statementFilled and a pending refill, are skipped for a window about to go.
        closePending_ = true;
        return;
    }
    // The list was disabled during the fill and a disabled widget loses the focus in Qt. Giving it
    // back lets the arrow keys go on to the next cost centre, whose comparison is then filled.
    if (kind == FillKind::Comparison)
        tdbgrids2->setFocus();
    core::HourglassOff();
    if (kind == FillKind::Statement)
        statementFilled();
    // filling_ is already false here, so the nested call really fills and is not noted as pending
    // again. The flag is cleared first, or the refill would ask for another one.
    if (refillPending_) {
        refillPending_ = false;
        polni_tab();
    }
}

// Called when an addition in the grid was refused. It checks the sums of the tables behind the
// grid, first the statement shown, then for a comparison the compared period and the plan, so that
// the refusal can name the amounts concerned.
void StatementWindow::nameRefusedSums(FillKind kind) const
{
    const auto tableOf = [](const QString &od, const QString &dd) {
        return isDateText(od) && isDateText(dd)
            ? periodTableName(vb::readTypedDate(od).date, vb::readTypedDate(dd).date)
            : QString();
    };
    // The cumulative window has one fixed table. The other takes the table of the statement shown,
    // or of the period set in state_ when none has been opened.
    const QString shown = cumulative() ? kKumulativni
        : state_.shown.opened            ? periodTableName(state_.shown.from, state_.shown.to)
                                         : periodTableName(state_.obdobjeOd, state_.obdobjeDo);
    requireStatementSums(shown);
    if (kind != FillKind::Comparison)
        return;
    if (Check3->isChecked() && !cumulative()) {
        // Texts that are no dates give an empty name, and the compared period is then left out of
        // the check.
        const QString compared = tableOf(state_.shown.odP, state_.shown.ddP);
        if (!compared.isEmpty())
            requireStatementSums(compared);
    }
    if (ChKPLAN->isChecked())
        requirePlanSums(planRows_);
}

// Throws the very failure the last fill ended with, and does nothing after a good fill. Both
// methods that make a print recordset call it first, so a grid emptied by a failure is not printed
// as a statement of nothing.
void StatementWindow::requireShownStatement() const
{
    if (fillFailure_)
        std::rethrow_exception(fillFailure_);
}

void StatementWindow::Option1Click(bool osvezi) { levelRoutine(Level::Analiticno, osvezi); }
void StatementWindow::Option2Click(bool osvezi) { levelRoutine(Level::Zbirno, osvezi); }
void StatementWindow::Option3Click(bool osvezi) { levelRoutine(Level::Enomestno, osvezi); }

void StatementWindow::selectedLevel(bool osvezi)
{
    if (Option1->isChecked())
        Option1Click(osvezi);
    else if (Option2->isChecked())
        Option2Click(osvezi);
    else
        Option3Click(osvezi);
}

void StatementWindow::tdbgrids2_RowColChange()
{
    // Not while a fill runs, nor when the list only follows the grid.
    if (!DATA2->isEnabled() || followingGrid_)
        return;
    // With a comparison or a plan in the grid, a move in the list refills it for the newly chosen
    // cost centre; in the plain statement it scrolls to that centre's column.
    Busy busy(*this);
    if (Check3->isChecked() || ChKPLAN->isChecked()) {
        ui::yieldToUser();
        polni_tabp();
        return;
    }
    const auto &rs = DATA2->Recordset();
    if (!standsOnRecord(rs))
        return;
    // Positions count from 1 and the grid's columns 0 and 1 hold code and description, so cost
    // centre p stands in column p + 1: the first in column 2, the fifth in column 6. A position
    // beyond the grid's columns moves nothing.
    const int p = int(rs->AbsolutePosition());
    if (p + 1 < Gridpod->Cols()) {
        Gridpod->setLeftCol(p + 1);
        Gridpod->setCol(p + 1);
    }
}

void StatementWindow::POKAZI_PROMET(const QString &TVSP, const QString &Tstrm)
{
    DrillDownRequest r;
    r.TVSP = TVSP;
    r.Tstrm = Tstrm;
    // Tells a typed start from an open one: for an empty box obdobjeOd holds 1 January 1950, which
    // looks like any other date.
    r.hasFrom = isDateText(datumod->Text());
    r.obdobjeOd = state_.obdobjeOd;
    r.datumdo = datumdo->Text();
    r.periodWindow = !cumulative();
    r.analiticno = Option1->isChecked();
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    obol::POKAZI_PROMET(r);
}

// Shows the postings behind the cell. The cost centre is read from the list, which
// gridpod_SelChange has moved to the grid's column in the plain statement. In the last column, the
// total, no centre is looked up and an empty one is passed on.
void StatementWindow::Gridpod_DblClick()
{
    core::HourglassOn();
    // Ends the hourglass on each way out, the early return and an exception included.
    struct Off {
        ~Off() { core::HourglassOff(); }
    } off;
    QString strm;
    // No cost centre to show the postings of: nothing is shown.
    if (Gridpod->Col() != Gridpod->Cols() - 1 && !currentNalog(strm))
        return;
    // Column 0 holds the code of the kind. Without a current row an empty code is passed instead
    // of reading a row with a negative index.
    const QString vsp = Gridpod->Row() >= 0 ? Gridpod->TextMatrix(Gridpod->Row(), 0) : QString();
    POKAZI_PROMET(vsp, strm);
}

// Two fixed columns need a third to scroll, so a grid of two columns or fewer gets one. The left
// column is read before the change and put back if it can still scroll: with two fixed columns, an
// old value of 1 is dropped.
void StatementWindow::Check2_Click()
{
    const int left = Gridpod->LeftCol();
    Gridpod->setFixedCols(Check2->isChecked() && Gridpod->Cols() > 2 ? 2 : 1);
    if (left >= Gridpod->FixedCols() && left < Gridpod->Cols())
        Gridpod->setLeftCol(left);
}

void StatementWindow::Check3_Click()
{
    if (Check3->isChecked()) {
        Frame2->setEnabled(true);
        // A missing date gets the cursor and nothing is opened; the box stays checked. The start
        // is asked for before the end.
        if (!isDateText(datumodP->Text())) {
            datumodP->setFocus();
            return;
        }
        if (!isDateText(datumdop->Text())) {
            datumdop->setFocus();
            return;
        }
        openStatement();
        // A comparison refused (its months not built, say) is not shown as one of zeros.
        if (!state_.obolOdprt) {
            // Unchecking from code emits no click, so this handler is not entered again.
            Check3->setChecked(false);
            return;
        }
        polni_tabp();
    } else if (!ChKPLAN->isChecked()) {
        polni_tab();
    }
}

void StatementWindow::ChKPLAN_Click()
{
    if (ChKPLAN->isChecked())
        polni_tabp();
    else if (!Check3->isChecked())
        polni_tab();
}

void StatementWindow::gridpod_SelChange()
{
    if (!Check3->isChecked() && !ChKPLAN->isChecked()) {
        // The list follows the grid's column without moving the grid back to the list's record
        // (the total column would otherwise jump to the last cost centre).
        const QScopedValueRollback<bool> following(followingGrid_, true);
        followColumn(*Gridpod, DATA2->Recordset().get());
    }
    // Worked out anew at each move of the selection, in the comparison grid as well as in the
    // statement.
    const SelectionSums sums = selectionSums(*Gridpod, level(), Check1->isChecked());
    Vrow->setText(formatAmount(sums.row));
    Vcol->setText(formatAmount(sums.col));
}

void StatementWindow::kreiraj_RS(int &n, const QString &maxstrm)
{
    requireShownStatement();
    const auto &rs = DATA2->Recordset();
    // Positions count from 1, so 0 stands for a list without a current record.
    const long p = standsOnRecord(rs) ? rs->AbsolutePosition() : 0;
    Rs0 = kreirajRS(*Gridpod, p, n, maxstrm, figures_.get());
}

void StatementWindow::kreiraj_RSP()
{
    requireShownStatement();
    Rs0 = printRecordsetP(*Gridpod, Check3->isChecked() && ChKPLAN->isChecked(), figures_.get());
}

// Saves the window's entries, then either lets the close through or puts it off. Saving happens in
// both cases, so a refused close leaves the entries stored too.
void StatementWindow::closeEvent(QCloseEvent *event)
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
    // The period remembered is the one of the statement shown, not dates typed (or refused)
    // since: the window opens next time with the statement it showed.
    grid::MaskedDateBox *const boxes[] = {datumod, datumdo, datumodP, datumdop};
    const QString shown[] = {state_.shown.od, state_.shown.dd, state_.shown.odP, state_.shown.ddP};
    QString typed[4];
    // SaveFormEntries is handed the window itself, so the dates to remember have to stand in the
    // boxes while it runs. The typed texts are all kept first, whether or not a statement was
    // opened, so that the restoring below needs no condition.
    for (int i = 0; i < 4; ++i) {
        typed[i] = boxes[i]->Text();
        if (state_.shown.opened)
            boxes[i]->setMaskedText(shown[i]);
    }
    // A failed save must neither keep the window open nor skip the restoring of the typed texts,
    // so its error ends here.
    try {
        core::SaveFormEntries(*this);
    } catch (const vb::Error &) {
    }
    // Matters above all for a refused close: the window stays, and the user must find the dates as
    // typed.
    for (int i = 0; i < 4; ++i)
        boxes[i]->setMaskedText(typed[i]);
    if (refuse) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace obol
