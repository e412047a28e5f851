/*
 * Builds the dialer window and ties its controls to calls, playback and recording. The constructor
 * makes the port, hands it with the settings and the window itself to a Modem, builds the
 * controls, and load then reads the settings files and fills the device list. Window and modem
 * share flags: the window raises cancelWait, stopCall or stopPlayback to ask for a stop, and
 * callActive decides which buttons listio_Click enables. The message names live in OUTDAT and
 * INDAT; TextDAT shows the one Option1 selects, and edits are written back to it.
 */
#include "communication/dialer.h"

#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/serial/commcontrol.h"
#include "platform/serial/qtcommcontrol.h"
#include "platform/ui/filelistbox.h"
#include "platform/vb/files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace communication {

namespace {

// Positions and sizes are laid out in twips, as the window was designed, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

// Pixels, not twips: the window's own controls are shifted down by it and the window is made that
// much taller.
constexpr int kMenuHeight = 22;

// The static is created at its first use, so the initialisation order of global objects does not
// matter. While it is empty the constructor makes a QtCommControl.
std::function<serial::CommControl *()> &portFactory()
{
    static std::function<serial::CommControl *()> f;
    return f;
}

struct Device {
    const char *text;
    int code;
};
// The position in this table is the position in listio, and TEL_ENOTA relies on it. Codes 5, 7 and
// 8 do not occur, so code 6 sits at position 5 and code 9 at position 6.
const Device kDevices[] = {
    {"Telefonska linija", 0},
    {"Telefon priključen v modem", 1},
    {"Slušalke/zvočnik", 2},
    {"Mikrofon", 3},
    {"Telefonska linija in zvočnik", 4},
    {"Slušalke/zvočnik in mikrofon", 6},
    {"zvočna kartica", 9},
};

} // namespace

void DIALER::setPortFactory(std::function<serial::CommControl *()> factory)
{
    portFactory() = std::move(factory);
}

DIALER::DIALER(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DIALER"));
    setWindowTitle(QStringLiteral("KLICI"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    Comm1 = portFactory() ? portFactory()() : new serial::QtCommControl;
    Comm1->setParent(this);
    Comm1->setObjectName(QStringLiteral("Comm1"));
    // The modem has to exist before load, whose listio_Click reads its flags.
    modem = new Modem(settings, *Comm1, *this, this);
    buildControls();
    load();
}

DIALER::~DIALER()
{
    // Child objects are destroyed after this body, so Comm1 can still be used here. images_ was
    // made without a parent and is deleted by hand.
    if (Comm1->isOpen())
        Comm1->close();
    delete images_;
}

void DIALER::buildControls()
{
    // Converts a twip rectangle to pixels and moves it below the menu. The check boxes in Frame1
    // are placed without it, since their positions count from the frame.
    auto at = [](int x, int y, int w, int h) { return grid::toPixels(x, y, w, h, kRounding).translated(0, kMenuHeight); };
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setGeometry(0, 0, grid::toPixels(0, 0, 8300, 0, kRounding).width(), kMenuHeight);
    QMenu *datoteka = menu->addMenu(QStringLiteral("&Datoteka"));
    mnuNastavitve = datoteka->addAction(QStringLiteral("Nastavitve"));
    mnuNastavitve->setObjectName(QStringLiteral("mnuNastavitve"));
    mnuZapri = datoteka->addAction(QStringLiteral("Zapri"));
    mnuZapri->setObjectName(QStringLiteral("mnuZapri"));
    connect(mnuZapri, &QAction::triggered, this, [this] { close(); });

    // The window was laid out for an 8-point face.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    QFont bold = font();
    bold.setBold(true);
    Lfirma = new QLabel(QStringLiteral("Firma"), this);
    Lfirma->setObjectName(QStringLiteral("Lfirma"));
    Lfirma->setFont(bold);
    Lfirma->setGeometry(at(240, 0, 4335, 255));
    Loseba = new QLabel(QStringLiteral("Klicana oseba"), this);
    Loseba->setObjectName(QStringLiteral("Loseba"));
    Loseba->setFont(bold);
    Loseba->setGeometry(at(240, 240, 2775, 255));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(at(240, 480, 2775, 645));
    // itemClicked is needed beside currentRowChanged: a click on the row that is already current
    // changes no row, yet puts its number back into STEVILKA after an edit.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    STEVILKA = new QLineEdit(this);
    STEVILKA->setObjectName(QStringLiteral("STEVILKA"));
    STEVILKA->setGeometry(at(240, 1200, 2775, 285));
    connect(STEVILKA, &QLineEdit::returnPressed, this, [this] { GUMB_KLIC(); });
    Status = new QLabel(QStringLiteral("Izberi številko za klic"), this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setFont(bold);
    Status->setFrameShape(QFrame::Box);
    Status->setGeometry(at(240, 1560, 2775, 255));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setGeometry(at(240, 1560, 2775, 255));
    PBar->setTextVisible(false);
    PBar->hide();

    images_ = new grid::ImageList;
    QStyle *st = style();
    // The order matters: the toolbars refer to these icons by number, Toolbar1 to 1 to 3 and
    // Toolbar2 to 4 to 6.
    for (QStyle::StandardPixmap p : {QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton, QStyle::SP_BrowserStop,
                                     QStyle::SP_MediaPlay, QStyle::SP_MediaStop, QStyle::SP_MediaVolume})
        images_->add(st->standardIcon(p));
    Toolbar1 = new grid::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setImageList(images_);
    Toolbar1->setGeometry(at(240, 1920, 1815, 630));
    Toolbar2 = new grid::Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setImageList(images_);
    Toolbar2->setGeometry(at(240, 2520, 1815, 630));
    for (int i = 1; i <= 3; ++i) {
        Toolbar1->addButton(QStringLiteral("Gumb%1").arg(i), QString(), i);
        Toolbar2->addButton(QStringLiteral("Gumb%1").arg(i), QString(), i + 3);
    }
    Toolbar2->Buttons(2).setEnabled(false); // stop: while a playback or recording runs
    Toolbar1->setIconSize(QSize(28, 28));
    Toolbar2->setIconSize(QSize(28, 28));
    connect(Toolbar1, &grid::Toolbar::ButtonClick, this,
            [this](grid::ToolbarButton *b) { Toolbar1_ButtonClick(b->Index()); });
    connect(Toolbar2, &grid::Toolbar::ButtonClick, this,
            [this](grid::ToolbarButton *b) { Toolbar2_ButtonClick(b->Index()); });

    Label1 = new QLabel(QStringLiteral("Vhodno izhodna enota:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(at(2160, 2040, 2175, 255));
    listio = new QComboBox(this);
    listio->setObjectName(QStringLiteral("listio"));
    listio->setGeometry(at(2160, 2280, 2415, 315));
    // activated comes only from the user's own choice, not from setCurrentIndex, which is why
    // TEL_ENOTA calls listio_Click itself.
    connect(listio, &QComboBox::activated, this, [this](int) { listio_Click(); });
    const char *options[2] = {"Oddajno sporočilo", "Sprejemno sporočilo"};
    const int optionX[2] = {2160, 3240};
    for (int i = 0; i < 2; ++i) {
        // The caption wraps under the button, as the window was designed.
        Option1[i] = new QRadioButton(QString::fromUtf8(options[i]).replace(QLatin1Char(' '), QLatin1Char('\n')), this);
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option1[i]->setGeometry(at(optionX[i], 2640, 1215, 495));
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    TextDAT = new QLineEdit(this);
    TextDAT->setObjectName(QStringLiteral("TextDAT"));
    TextDAT->setGeometry(at(240, 3240, 1815, 285));
    TextDAT->installEventFilter(this);
    connect(TextDAT, &QLineEdit::textChanged, this, [this] { TextDAT_Change(); });
    File1 = new ui::FileListBox(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(at(240, 3600, 1815, 870));
    connect(File1, &ui::FileListBox::fileDoubleClicked, this, &DIALER::File1_DblClick);
    Frame1 = new QGroupBox(QStringLiteral("Avtomatski klic"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(at(2520, 3240, 2055, 1455));
    Check1 = new QCheckBox(QStringLiteral("Oddaj sporočilo"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(grid::toPixels(120, 240, 1875, 255, kRounding));
    Check2 = new QCheckBox(QStringLiteral("Sprejmi sporočilo"), Frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(grid::toPixels(120, 600, 1875, 255, kRounding));
    Check3 = new QCheckBox(QStringLiteral("Dovoli krmiljenje s\ntonskim telefonom"), Frame1);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(grid::toPixels(120, 840, 1875, 495, kRounding));
    Dnevnik = new QCheckBox(QStringLiteral("Dnevnik:"), this);
    Dnevnik->setObjectName(QStringLiteral("Dnevnik"));
    Dnevnik->setLayoutDirection(Qt::RightToLeft);
    Dnevnik->setGeometry(at(3700, 360, 1115, 255));
    Dnevnik->setChecked(true);
    connect(Dnevnik, &QCheckBox::clicked, this, [this] { Dnevnik_Click(); });
    brisi = new QPushButton(QStringLiteral("Briši"), this);
    brisi->setObjectName(QStringLiteral("brisi"));
    brisi->setGeometry(at(6840, 0, 1215, 375));
    connect(brisi, &QPushButton::clicked, this, [this] { brisi_Click(); });
    monitor = new QPlainTextEdit(this);
    monitor->setObjectName(QStringLiteral("monitor"));
    monitor->setReadOnly(true);
    monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    monitor->setGeometry(at(4920, 600, 3135, 3975));
    setFixedSize(grid::toPixels(0, 0, 8175, 4875, kRounding).size() + QSize(0, kMenuHeight));
}

void DIALER::load()
{
    if (const QScreen *scr = QGuiApplication::primaryScreen())
        move(scr->availableGeometry().center() - rect().center());
    settings.ReadCallSettings();
    // Read second, so a PORT, MODEM or TIP_DATOTEKE line here wins over the same key in klic.ini.
    settings.ReadModemDefinitions(QStringLiteral("MODEM.DEF"));
    for (const Device &d : kDevices)
        listio->addItem(QString::fromUtf8(d.text), d.code);
    TEL_ENOTA();
    modem->lastDeviceIndex = listio->currentIndex();
    Option1[0]->setChecked(true);
    Option1_Click(0);
    TextDAT->setText(OUTDAT);
    Option1[0]->setChecked(true);
    Option1_Click(0);
    modem->callActive = false;
    Comm1->setPollingInterval(55);
}

// The three values are taken from properties of the window, which have to be set before this call;
// an unset one reads as empty, and fill then shows an empty list or caption.
void DIALER::fillFromPartner()
{
    fill(property("dialerNumbers").toStringList(), property("dialerFirma").toString(),
         property("dialerOseba").toString());
}

void DIALER::fill(const QStringList &numbers, const QString &firma, const QString &oseba)
{
    List1->blockSignals(true);
    List1->clear();
    for (const QString &n : numbers) {
        if (!n.trimmed().isEmpty())
            List1->addItem(n);
    }
    List1->blockSignals(false);
    Lfirma->setText(firma);
    Loseba->setText(oseba);
    if (List1->count() > 0) {
        List1->setCurrentRow(0);
        List1_Click();
    }
    INDAT = QStringLiteral("IN.GSM");
    OUTDAT = QStringLiteral("OUT.GSM");
    Option1[0]->setChecked(true);
    Option1_Click(0);
    TEL_ENOTA();
}

int DIALER::deviceCode() const
{
    return listio->currentIndex() < 0 ? -1 : listio->currentData().toInt();
}

QString DIALER::deviceText() const
{
    return listio->currentText();
}

bool DIALER::button(grid::Toolbar *bar, int index) const
{
    return bar->Buttons(index).Enabled();
}

void DIALER::setButton(grid::Toolbar *bar, int index, bool enabled)
{
    bar->Buttons(index).setEnabled(enabled);
}

void DIALER::TEL_ENOTA()
{
    const int io = settings.Klic_iotel;
    // Turns a device code into a list position: 0 to 4 stay as they are, 9 gives 6, other codes
    // above 4 give 5, and negative ones give 0.
    const int pos = io > 4 ? (io == 9 ? 6 : 5) : (io >= 0 ? io : 0);
    listio->setCurrentIndex(pos);
    listio_Click();
}

// Sets the buttons for the chosen device and, when the device was changed during a call, switches
// the modem over as well.
void DIALER::listio_Click()
{
    const int pos = listio->currentIndex();
    if (pos >= 0) {
        const int m = deviceCode();
        const bool call = modem->callActive;
        // Playback is off for code 3 and, without a call, for code 0. Recording is off for code 2
        // and, without a call, for 0 and 4. So code 4 with no call can play but not record.
        setButton(Toolbar2, 1, m == 1 || m == 2 || m == 4 || m == 6 || m == 9 || (m == 0 && call));
        setButton(Toolbar2, 3, m == 1 || m == 3 || m == 6 || m == 9 || ((m == 0 || m == 4) && call));
        if (call) {
            setButton(Toolbar1, 1, false);
            setButton(Toolbar1, 3, true);
        } else {
            const bool dial = m == 0 || m == 4 || m == 6;
            setButton(Toolbar1, 1, dial);
            setButton(Toolbar1, 3, !dial);
        }
        setButton(Toolbar1, 2, true);
    }
    // Commands go out only for a changed device with the port open and a call running. For codes 4
    // and 6 two are sent and the status shows the answer to the second; codes 1, 2 and 3 send
    // none.
    if (pos != modem->lastDeviceIndex && modem->portOpen() && modem->callActive) {
        QString answer;
        switch (deviceCode()) {
        case 0:
            answer = modem->dtrUKAZ(QStringLiteral("IOONLINE0"));
            break;
        case 4:
            modem->dtrUKAZ(QStringLiteral("IOONLINE4"));
            answer = modem->dtrUKAZ(QStringLiteral("PLAYONLINE"));
            break;
        case 6:
            modem->dtrUKAZ(QStringLiteral("IOONLINE6"));
            answer = modem->dtrUKAZ(QStringLiteral("PLAYONLINE"));
            break;
        case 9:
            answer = modem->dtrUKAZ(QStringLiteral("IO9"), QStringLiteral("A"));
            break;
        default:
            break;
        }
        setStatus(deviceText() + QLatin1Char(' ') + answer);
    }
    // Kept up to date without a call too, so a device chosen beforehand is not taken for a change
    // later.
    modem->lastDeviceIndex = pos;
}

void DIALER::List1_Click()
{
    if (QListWidgetItem *it = List1->currentItem())
        STEVILKA->setText(Pretvori_stevilko(it->text(), settings));
}

void DIALER::List1_DblClick()
{
    List1_Click();
    GUMB_KLIC();
}

// The option must already be checked when this runs, because setText starts TextDAT_Change, which
// looks at Option1[0] to decide where the text goes. With option 0 still checked, an index of 1
// would copy INDAT over OUTDAT. An empty folder setting lists the program folder.
void DIALER::Option1_Click(int index)
{
    const QString folder = index == 1 ? settings.Klic_indir : settings.Klic_outdir;
    TextDAT->setText(index == 1 ? INDAT : OUTDAT);
    const QString path = DialerSettings::folderPath(folder);
    File1->setPath(path.isEmpty() ? vb::appPath() : path);
}

void DIALER::TextDAT_Change()
{
    if (Option1[0]->isChecked())
        OUTDAT = TextDAT->text();
    else
        INDAT = TextDAT->text();
}

// Adds the default file type when the name has no dot: "HELLO" with an MFTIP of "GSM" becomes
// "HELLO.GSM", and setText passes it on to OUTDAT or INDAT.
void DIALER::TextDAT_LostFocus()
{
    if (!TextDAT->text().contains(QLatin1Char('.')))
        TextDAT->setText(TextDAT->text() + QLatin1Char('.') + settings.MFTIP);
}

void DIALER::File1_DblClick(const QString &name)
{
    TextDAT->setText(name);
}

// Narrows the window so that the log area on the right is gone, or widens it again. Only the
// display changes: appendLog goes on filling the hidden log.
void DIALER::Dnevnik_Click()
{
    const bool on = Dnevnik->isChecked();
    monitor->setVisible(on);
    monitor->setEnabled(on);
    brisi->setVisible(on);
    brisi->setEnabled(on);
    setFixedSize(grid::toPixels(0, 0, on ? 8300 : 5000, 4875, kRounding).size() + QSize(0, kMenuHeight));
}

void DIALER::brisi_Click()
{
    clearLog();
}

void DIALER::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case 1:
        GUMB_KLIC();
        break;
    case 2:
        // Button 2 has two meanings: during a call it raises both flags, otherwise it only hides
        // the window, which does not go through requestUnload and so leaves the port as it is.
        if (modem->callActive) {
            modem->cancelWait = true;
            modem->stopCall = true;
        } else {
            hide();
        }
        break;
    case 3:
        modem->cancelWait = true;
        break;
    default:
        break;
    }
}

void DIALER::Toolbar2_ButtonClick(int index)
{
    switch (index) {
    case 1:
        gumb_play();
        break;
    case 2:
        modem->gumb_STOP();
        break;
    case 3:
        gumb_rec();
        break;
    default:
        break;
    }
}

// Refuses while a call, playback or recording runs and raises the stop flags instead, so the port
// is not closed under a running operation. A later attempt succeeds once the three activity flags
// are down.
bool DIALER::requestUnload()
{
    if (modem->callActive || modem->playing || modem->recording) {
        modem->stopPlayback = true;
        modem->cancelWait = true;
        modem->stopCall = true;
        return false;
    }
    modem->closePort();
    return true;
}

void DIALER::closeEvent(QCloseEvent *e)
{
    if (requestUnload())
        e->accept();
    else
        e->ignore();
}

bool DIALER::eventFilter(QObject *watched, QEvent *event)
{
    // FocusOut also comes when another window is activated, so the file type can be added then
    // too.
    if (watched == TextDAT && event->type() == QEvent::FocusOut)
        TextDAT_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void DIALER::setStatus(const QString &text)
{
    Status->setText(text);
}

void DIALER::appendLog(const QString &text)
{
    QString t = text;
    // A CR LF pair can arrive split over two calls. "OK" with a CR is shown with a line break at
    // once and noted in lastWasCr_; the LF that opens the next text is then dropped, or an empty
    // line would appear.
    if (lastWasCr_ && t.startsWith(QLatin1Char('\n')))
        t.remove(0, 1);
    if (!text.isEmpty())
        lastWasCr_ = text.endsWith(QLatin1Char('\r'));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A copy of the cursor, so a selection the user made in the log is not replaced by the new
    // text.
    QTextCursor c = monitor->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(t);
    monitor->verticalScrollBar()->setValue(monitor->verticalScrollBar()->maximum());
}

void DIALER::clearLog()
{
    monitor->clear();
    // Otherwise an LF at the start of the next text would be dropped although the log is empty.
    lastWasCr_ = false;
}

} // namespace communication
