/*
 * Turns the options on the form into a GraphChoice, opens a query over the period's ledgers, has
 * the result filled in and draws it on GRAPH1. The graph buttons store their kind in graftip
 * before building, and GRAF repeats that kind when an option changes. Only one build runs at a
 * time: a graph or a close asked for meanwhile is noted in a flag and carried out at the end of
 * build, where a close wins over a graph. The constructor ends in Form_Load, which sets the period
 * and builds the first graph.
 */
#include "graphs/rukgrafi.h"

#include "graphs/frmgraf.h"
#include "graphs/graffill.h"
#include "graphs/io.h"
#include "graphs/layout.h"
#include "graphs/modruk.h"
#include "graphs/renderer.h"
#include "graphs/graftisk.h"
#include "graphs/rukgpod.h"
#include "graphs/rukizbira.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/period.h"
#include "core/keys.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/ui/guardedapp.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace graphs {
namespace {

const QString kRukgrafi = QStringLiteral("RUKGRAFI");

// A button whose caption breaks into lines where it does not fit, as the old buttons did.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The style draws the button without its text; otherwise the caption would appear twice,
        // once on a single line and once wrapped.
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

QComboBox *digitCombo(QWidget *parent, const char *name, const QString &text)
{
    // The list offers 2 to 8, but the box is editable and can hold any text, which is why
    // placesAccepted checks it before a build.
    auto *c = grid::makeCaptioned<QComboBox>(parent, name);
    c->setEditable(true);
    for (int i = 2; i <= 8; ++i)
        c->addItem(QString::number(i));
    c->setEditText(text);
    return c;
}

// Runs a step of the load: an error shows the error box and the load goes on.
template <typename F>
void loadStep(F &&f)
{
    // Only vb::Error is caught here; another exception would leave the load and the constructor.
    try {
        f();
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
}

} // namespace

// The default options are checked before their signals are connected, so setting up the form
// starts no build. New defaults belong above the connections for the same reason.
RUKGRAFI::RUKGRAFI(QWidget *parent) : QWidget(parent)
{
    setObjectName(kRukgrafi);
    setWindowTitle(QStringLiteral("GRAFIČNI PRIKAZ STROŠKOV/PRIHODKOV"));
    // A close under a running build stops it and comes after it (closeEvent).
    ui::guardsItsOwnWork(this);
    resize(grid::toPixelsTruncated(11250), grid::toPixelsTruncated(6435));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    // Copied after the size was set, so the bold captions keep the 8 points.
    QFont bold = font();
    bold.setBold(true);
    Label1 = grid::makeCaptioned<QLabel>(this, "Label1", QStringLiteral("Obdobje od:"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(bold);
    grid::place(Label1, 0, 120, 1095, 255, kRounding);
    datumod = grid::makeCaptioned<grid::MaskedDateBox>(this, "datumod");
    datumod->setMask(QStringLiteral("##.##.####"));
    grid::place(datumod, 1200, 120, 1095, 300, kRounding);
    Label2 = grid::makeCaptioned<QLabel>(this, "Label2", QStringLiteral("do:"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setFont(bold);
    grid::place(Label2, 720, 480, 375, 255, kRounding);
    datumdo = grid::makeCaptioned<grid::MaskedDateBox>(this, "datumdo");
    datumdo->setMask(QStringLiteral("##.##.####"));
    grid::place(datumdo, 1200, 480, 1095, 300, kRounding);
    datumod->setFieldName(QStringLiteral("Obdobje od"));
    datumdo->setFieldName(QStringLiteral("Obdobje do"));

    Frame3 = grid::makeCaptioned<QGroupBox>(this, "Frame3", QStringLiteral("VSEBINA:"));
    Frame3->setFont(bold);
    grid::place(Frame3, 240, 780, 2055, 975, kRounding);
    // Radio buttons exclude one another only under the same parent, so each group box has to be
    // the parent of its own options for the choices to stay independent.
    Ops = grid::makeCaptioned<QRadioButton>(Frame3, "Ops", QStringLiteral("&Stroški"));
    OpP = grid::makeCaptioned<QRadioButton>(Frame3, "OpP", QStringLiteral("&Prihodki"));
    OpR = grid::makeCaptioned<QRadioButton>(Frame3, "OpR", QStringLiteral("Razmerje"));
    grid::place(Ops, 120, 240, 1800, 240, kRounding);
    grid::place(OpP, 120, 480, 1800, 240, kRounding);
    grid::place(OpR, 120, 720, 1800, 240, kRounding);
    OpR->setChecked(true);

    Frame1 = grid::makeCaptioned<QGroupBox>(this, "Frame1", QStringLiteral("Stroškovna mesta - stroškovni nosilci"));
    grid::place(Frame1, 2520, 120, 3015, 1635, kRounding);
    Opstm1 = grid::makeCaptioned<QRadioButton>(Frame1, "Opstm1", QStringLiteral("&Vsa stroškovna mesta in nosilci"));
    Opstm2 = grid::makeCaptioned<QRadioButton>(Frame1, "Opstm2", QStringLiteral("Samo &1 nivo"));
    Opstm3 = grid::makeCaptioned<QRadioButton>(Frame1, "Opstm3", QStringLiteral("Samo &izbrano št. mest"));
    Opstm4 = grid::makeCaptioned<QRadioButton>(Frame1, "Opstm4", QStringLiteral("Po &Izbiri"));
    grid::place(Opstm1, 120, 240, 2850, 240, kRounding);
    grid::place(Opstm2, 120, 480, 1950, 240, kRounding);
    grid::place(Opstm3, 120, 720, 1950, 240, kRounding);
    grid::place(Opstm4, 120, 1020, 960, 240, kRounding);
    Opstm1->setChecked(true);
    strmMEST = digitCombo(Frame1, "strmMEST", QStringLiteral("4"));
    grid::place(strmMEST, 2160, 690, 735, 315, kRounding);
    gumbstm = grid::makeCaptioned<QPushButton>(Frame1, "gumbstm", QStringLiteral("Pregled izbranih "));
    grid::place(gumbstm, 1080, 960, 1815, 420, kRounding);
    gumbstm->setEnabled(false);

    Frame4 = grid::makeCaptioned<QGroupBox>(this, "Frame4", QStringLiteral("Vrste P/O po kontnem planu"));
    grid::place(Frame4, 5760, 120, 3015, 1635, kRounding);
    const QString kontoCaptions[4] = {QStringLiteral("&Vsi konti 4 in 7"), QStringLiteral("Samo &1 nivo"),
                                      QStringLiteral("Samo &izbrano št. mest"), QStringLiteral("Po &Izbiri")};
    const int kontoTops[4] = {240, 480, 720, 1020};
    for (int i = 0; i < 4; ++i) {
        OpKONTO[i] = new QRadioButton(kontoCaptions[i], Frame4);
        OpKONTO[i]->setObjectName(QStringLiteral("OpKONTO(%1)").arg(i));
        // The fourth option ends at 120 + 960 = 1080, just where Gumbkonti begins; the middle two
        // end at 2070, short of KONTOMEST at 2160.
        grid::place(OpKONTO[i], 120, kontoTops[i], i == 0 ? 2850 : i == 3 ? 960 : 1950, 240, kRounding);
    }
    OpKONTO[0]->setChecked(true);
    KONTOMEST = digitCombo(Frame4, "KONTOMEST", QStringLiteral("3"));
    grid::place(KONTOMEST, 2160, 690, 735, 315, kRounding);
    Gumbkonti = grid::makeCaptioned<QPushButton>(Frame4, "Gumbkonti", QStringLiteral("Pregled izbranih "));
    grid::place(Gumbkonti, 1080, 960, 1815, 420, kRounding);
    Gumbkonti->setEnabled(false);

    Frame2 = grid::makeCaptioned<QGroupBox>(this, "Frame2", QStringLiteral("Vrste stroškov "));
    grid::place(Frame2, 8880, 840, 2175, 915, kRounding);
    Opvs1 = grid::makeCaptioned<QRadioButton>(Frame2, "Opvs1", QStringLiteral("Vsi stroški/prihodki"));
    grid::place(Opvs1, 120, 300, 1950, 240, kRounding);
    Opvs1->setChecked(true);
    Tabela = grid::makeCaptioned<QPushButton>(this, "Tabela", QStringLiteral("TABELA S PODATKI"));
    grid::place(Tabela, 9480, 240, 1575, 495, kRounding);

    Command2 = grid::makeCaptioned<WrapButton>(this, "Command2", QStringLiteral("Graf stroškov/prihodkov    po mescih"));
    Command1 = grid::makeCaptioned<WrapButton>(this, "Command1", QStringLiteral("Graf stroškov/prihodkov glede na stroškovna mesta"));
    Command3 = grid::makeCaptioned<WrapButton>(this, "Command3", QStringLiteral("Graf stroškov/prihodkov    glede na kontni plan"));
    Command5 = grid::makeCaptioned<WrapButton>(this, "Command5", QStringLiteral("Graf stroškov/prihodkov    glede na vrste stroškov"));
    grid::place(Command2, 240, 1860, 2055, 600, kRounding);
    grid::place(Command1, 3000, 1860, 2055, 600, kRounding);
    grid::place(Command3, 6360, 1860, 1935, 600, kRounding);
    grid::place(Command5, 9000, 1860, 1935, 600, kRounding);

    chkleg = grid::makeCaptioned<QCheckBox>(this, "chkleg", QStringLiteral("Legende"));
    chkleg->setChecked(true);
    grid::place(chkleg, 9360, 2505, 1695, 255, kRounding);
    GRAPH1 = new chart::ChartView(this);
    GRAPH1->setObjectName(QStringLiteral("GRAPH1"));
    grid::place(GRAPH1, 0, 2775, 11055, 3465, kRounding);
    GRAPH1->onClick = [this] { GRAPH1_Click(); };
    GRAPH1->onDoubleClick = [this] { GRAPH1_DblClick(); };

    // Date fields: the whole text selected on entry, Enter goes on, a non-date keeps the focus.
    for (grid::MaskedDateBox *box : {datumod, datumdo}) {
        box->installEventFilter(this);
        core::EnterAsTab::install(box);
        box->setValidation([this, box] { return checkDate(box); });
    }

    // Buttons and options.
    connect(Command5, &QPushButton::clicked, this, [this] { graftip = QStringLiteral("VS"); grafVS(); });
    connect(Command1, &QPushButton::clicked, this, [this] { graftip = QStringLiteral("STRM"); grafSTRM(); });
    connect(Command3, &QPushButton::clicked, this, [this] { graftip = QStringLiteral("KONTI"); grafKONTI(); });
    connect(Command2, &QPushButton::clicked, this, [this] { graftip = QStringLiteral("MES"); grafMES(); });
    // A change toggles two buttons, the one going off and the one coming on; acting only on the
    // latter gives one build per change.
    for (QRadioButton *o : {Ops, OpP, OpR})
        connect(o, &QRadioButton::toggled, this, [this](bool on) { if (on) GRAF(); });
    for (QRadioButton *o : {Opstm1, Opstm2, Opstm3})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            gumbstm->setEnabled(false);
            GRAF();
        });
    // Unlike the other three, this option builds nothing by itself; it only opens the way to the
    // selection, and the choice counts from the next build.
    connect(Opstm4, &QRadioButton::toggled, this, [this](bool on) { if (on) gumbstm->setEnabled(true); });
    for (int i = 0; i < 4; ++i)
        connect(OpKONTO[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            // Here the fourth option both enables its selection button and builds at once.
            Gumbkonti->setEnabled(i == 3);
            GRAF();
        });
    connect(gumbstm, &QPushButton::clicked, this, [this] { openSelection(false); });
    connect(Gumbkonti, &QPushButton::clicked, this, [this] { openSelection(true); });
    connect(Tabela, &QPushButton::clicked, this, [] { shell::WindowRegistry::instance().show(QStringLiteral("RukGpod")); });
    // RISIgraf only ever turns the legend on, so hiding it has to be done here. The redraw uses
    // the definition already in memory and runs no query.
    connect(chkleg, &QCheckBox::clicked, this, [this] {
        GRAPH1->setLegendVisible(chkleg->isChecked());
        RISIgraf();
    });

    // Comes last because it writes to the date boxes and draws on GRAPH1, which must exist by
    // then.
    Form_Load();
}

RUKGRAFI::~RUKGRAFI() = default;

// Each part is a step of its own, so that a failure in placing the window or setting the dates
// does not keep the first graph from being tried.
void RUKGRAFI::Form_Load()
{
    loadStep([this] {
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - (height() + grid::toPixelsTruncated(100)) / 2);
        }
    });
    loadStep([this] {
        // The last month ended, within the years the ledger files hold.
        const vb::Date today = vb::Today();
        // Day 0 of a month is the last day of the month before: on 15 March 2024 this gives 29
        // February 2024, and in January it gives 31 December of the previous year. The start is
        // taken from the year of the result, so in January the whole previous year is shown.
        const vb::Date end = core::WithinLedgerYears(vb::DateSerial(vb::Year(today), vb::Month(today), 0));
        const vb::Date start = vb::DateSerial(vb::Year(end), 1, 1);
        datumdo->setMaskedText(vb::Format(vb::Variant(end), QStringLiteral("dd.mm.yyyy")));
        datumod->setMaskedText(vb::Format(vb::Variant(start), QStringLiteral("dd.mm.yyyy")));
        // Set by hand, since checkDate stores the end date only when the field is validated.
        konecObdobja_ = end;
    });
    legendShown() = false;
    // Set before the build, so that an option changed later repeats the monthly graph through
    // GRAF.
    graftip = QStringLiteral("MES");
    loadStep([this] { grafMES(); });
}

// Gathers the state of the controls in one value. build takes it once at its start, so options
// changed while the build runs do not mix into it.
GraphChoice RUKGRAFI::choice() const
{
    GraphChoice c;
    c.mode = OpR->isChecked() ? QLatin1Char('R') : OpP->isChecked() ? QLatin1Char('P') : QLatin1Char('O');
    c.datumod = datumod->Text();
    c.datumdo = datumdo->Text();
    // Cost centres are numbered from 1 and accounts below from 0: the option for a chosen number
    // of places is 3 here but 2 in konto.
    c.stm = Opstm4->isChecked() ? 4 : Opstm3->isChecked() ? 3 : Opstm2->isChecked() ? 2 : 1;
    c.strmMEST = strmMEST->currentText();
    c.konto = 0;
    for (int i = 0; i < 4; ++i)
        if (OpKONTO[i]->isChecked())
            c.konto = i;
    c.KONTOMEST = KONTOMEST->currentText();
    return c;
}

// Only the box that the asked graph will read is checked. A bad entry in the other box, or in
// either box for the graphs by month and by kind of cost, does not stop the build.
bool RUKGRAFI::placesAccepted(GraphKind kind)
{
    // The digit box the graph reads (the places of the cost centre for the graph by cost centre,
    // of the account for the graph by account) is taken by the one rule of typed numbers or
    // refused by its option's caption, the focus back in the box.
    QComboBox *box = kind == GraphKind::STRM && Opstm3->isChecked() ? strmMEST
                   : kind == GraphKind::KONTI && OpKONTO[2]->isChecked() ? KONTOMEST
                                                                         : nullptr;
    if (!box)
        return true;
    const std::optional<QString> refusal =
        grid::wholeNumberRefusal(box->currentText(), QStringLiteral("Samo izbrano št. mest"), 1, 15);
    if (!refusal) {
        // As the graph's query takes it: digits only (" 4" and "4,0" are 4).
        box->setEditText(QString::number(int(vb::readNumber(box->currentText().trimmed(), vb::NumberType::Double).number())));
        return true;
    }
    grid::refuseTyped(box, *refusal);
    return false;
}

void RUKGRAFI::grafVS() { build(GraphKind::VS); }
void RUKGRAFI::grafSTRM() { build(GraphKind::STRM); }
void RUKGRAFI::grafKONTI() { build(GraphKind::KONTI); }
void RUKGRAFI::grafMES() { build(GraphKind::MES); }

// A kind other than the three tested falls to the graph by kind of cost.
void RUKGRAFI::GRAF()
{
    const GraphKind kind = kindOf(graftip);
    if (kind == GraphKind::MES)
        grafMES();
    else if (kind == GraphKind::STRM)
        grafSTRM();
    else if (kind == GraphKind::KONTI)
        grafKONTI();
    else
        grafVS();
}

void RUKGRAFI::RISIgraf()
{
    // The namespace has to be named: inside the class a plain RISIgraf means this method, which
    // takes no arguments.
    graphs::RISIgraf(*GRAPH1, chkleg->isChecked(), ChartWindow::Graphs);
}

void RUKGRAFI::setGraphButtons(bool enabled)
{
    for (QPushButton *b : {Command1, Command2, Command3, Command5})
        b->setEnabled(enabled);
}

void RUKGRAFI::build(GraphKind kind)
{
    // A build lets events through: a graph asked for meanwhile waits for its end.
    if (busy_) {
        // One flag is enough for several requests, because GRAF reads the controls afresh at the
        // end and so builds the latest choice.
        grafPending_ = true;
        return;
    }
    // Stands before busy_ is set and the buttons are disabled, so a refusal can return with
    // nothing to restore.
    if (!placesAccepted(kind))
        return;
    busy_ = true;
    ++builds_;
    setGraphButtons(false);
    const bool eur = core::settings().eurSit;
    // Both handlers below fall through to the common end of the method, which enables the buttons
    // and clears busy_. A return inside this block would skip that and leave later requests
    // waiting.
    try {
        const GraphChoice c = choice();
        const core::PeriodDates period = core::ReadPeriod(c.datumod, c.datumdo, QStringLiteral("RUKGRAFI"));
        // Months no ledger file holds would be drawn as nothing under the period's heading.
        const bool refused =
            core::RefuseLedgerPeriod(period.od, period.dd, periodRefusalHead(period.od, period.dd));
        if (refused) {
            // Neither the chart nor its legend (printed and exported) keeps another period's graph.
            clearLegend();
            clearGraph(*GRAPH1, chkleg->isChecked(), ChartWindow::Graphs);
        }
        // Stays null for a refused period, so the message about missing data does not follow the
        // refusal.
        std::shared_ptr<db::Recordset> rs;
        bool drawn = false;
        // Takes rs by reference because the query is opened only later; when a fill function calls
        // this, rs already holds the recordset.
        auto progress = [&rs] {
            shell::Grafstat *st = shell::Grafstat::open(rs, QStringLiteral("PRIPRAVA GRAFA"));
            st->show();
        };
        if (!refused && kind == GraphKind::MES) {
            const QString query = monthlyQuery(c);
            rs = openGraphQuery(periodLedgers(period.od, period.dd), query, kind);
            drawn = fillMonthly(*rs, c, eur, progress);
        } else if (!refused) {
            const QString query = rankedQuery(kind, c);
            const auto describe = keyDescriptions(kind);
            rs = openGraphQuery(periodLedgers(period.od, period.dd), query, kind);
            drawn = fillRanked(*rs, kind, c, eur, describe, progress);
        }
        // Three outcomes: a finished fill is drawn, an empty result clears the chart, and a fill
        // that ends undrawn although there are records is neither drawn nor cleared here.
        if (drawn) {
            RISIgraf();
        } else if (rs && rs->RecordCount() == 0) {
            // A period without data: the previous graph must not stay as if it were this one.
            clearGraph(*GRAPH1, chkleg->isChecked(), ChartWindow::Graphs);
            if (shell::Grafstat *st = shell::Grafstat::current())
                st->close();
            // Said to a user who asked; the first graph of the window's load stays silent.
            if (isVisible())
                ui::prompter().msgBox(QStringLiteral("Ni podatkov"), ui::vbInformation, QStringLiteral("Opozorilo"));
        }
    } catch (const db::SumNotHeld &e) {
        if (shell::Grafstat *st = shell::Grafstat::current())
            st->close();
        // Amounts that cannot be added: told by their column and rows in a plain box.
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    } catch (const vb::Error &e) {
        if (shell::Grafstat *st = shell::Grafstat::current())
            st->close();
        core::showError(e);
    }
    // Reached after success and after a handled error alike. current() is asked again because the
    // progress window may never have been opened or may already be closed.
    if (shell::Grafstat *st = shell::Grafstat::current())
        st->close();
    setGraphButtons(true);
    busy_ = false;
    if (closePending_) {
        closePending_ = false;
        grafPending_ = false;
        // Put off to the event loop, so that the window is not closed, and possibly destroyed,
        // while this method is still running on it.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (grafPending_) {
        // Cleared before the call, because GRAF enters build again and that build may need to set
        // the flag anew.
        grafPending_ = false;
        GRAF();
    }
}

// Refuses a text that is not a date and then leaves konecObdobja_ at its last valid value. Only
// datumdo changes it.
bool RUKGRAFI::checkDate(grid::MaskedDateBox *box)
{
    const vb::TypedDate d = box->typedDate();
    if (!d.ok())
        return false;
    if (box == datumdo)
        konecObdobja_ = d.date;
    return true;
}

bool RUKGRAFI::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == datumod || watched == datumdo)) {
        auto *box = static_cast<grid::MaskedDateBox *>(watched);
        // The filter sees FocusIn before the box does, so a selection made now could be undone by
        // the box's own handling. The timer runs it afterwards, and with box as its context it is
        // dropped if the box is destroyed. Ten characters cover dd.mm.yyyy.
        QTimer::singleShot(0, box, [box] {
            box->setSelStart(0);
            box->setSelLength(10);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void RUKGRAFI::openSelection(bool accounts)
{
    // One window serves both selections, so the tree is filled again on each opening with either
    // accounts or cost centres.
    QWidget *w = shell::WindowRegistry::instance().show(QStringLiteral("RUKizbira"));
    if (auto *tree = dynamic_cast<RUKizbira *>(w)) {
        if (accounts)
            tree->polnikonte();
        else
            tree->polniSTRM();
    }
}

void RUKGRAFI::GRAPH1_Click()
{
    shell::WindowRegistry::instance().show(QStringLiteral("FRMGRAF"));
}

void RUKGRAFI::GRAPH1_DblClick()
{
    GRAPH1->copyToClipboard();
    ui::prompter().msgBox(QStringLiteral("GRAF JE BIL KOPIRAN"), ui::vbOKOnly);
}

void RUKGRAFI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the designed margins. At 15 twips to the pixel the window is 750 by 429, GRAPH1 starts
    // at 185 and the margin is 13, which gives 737 by 231, the size set in the constructor. The
    // constructor's own resize comes before GRAPH1 exists, but Qt holds that event back until the
    // window is first shown.
    const int w = width() - grid::toPixelsTruncated(200);
    const int h = height() - GRAPH1->y() - grid::toPixelsTruncated(200);
    if (w > 0 && h > 0)
        GRAPH1->resize(w, h);
}

void RUKGRAFI::closeEvent(QCloseEvent *event)
{
    if (busy_) {
        // Closed under a running build: the build stops at its next row, then the window goes.
        core::runState().stopRequested = true;
        // The end of build sees this flag and calls close again; by then busy_ is false and the
        // event takes the normal path below.
        closePending_ = true;
        event->ignore();
        return;
    }
    // The legend goes with this window, since its swatches take their colours from GRAPH1.
    if (legendShown())
        if (QWidget *legend = shell::WindowRegistry::instance().openWindow(QStringLiteral("RukGpod")))
            legend->close();
    QWidget::closeEvent(event);
}

// These names are the keys used with show and openWindow. A changed name must be changed there
// too; the legend, for one, finds the chart under RUKGRAFI and otherwise falls back to default
// colours.
void registerWindows()
{
    shell::registerWindow(kRukgrafi, [] { return new RUKGRAFI; });
    shell::registerWindow(QStringLiteral("FRMGRAF"), [] { return new FRMGRAF; });
    shell::registerWindow(QStringLiteral("RUKizbira"), [] { return new RUKizbira; });
    shell::registerWindow(QStringLiteral("RukGpod"), [] { return new RukGpod; });
    shell::registerWindow(QStringLiteral("GrafTISK"), [] { return new GrafTISK; });
}

} // namespace graphs
