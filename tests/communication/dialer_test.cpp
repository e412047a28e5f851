// The dialer window on a scripted modem and a fake clock: the device list, the call loop and
// the voice messages.
#include "communication/dialer.h"
#include "dialerfixture.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/filelistbox.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QProcess>
#include <QPushButton>

#include <memory>

namespace {

using communication::DIALER;

// Each command line holds the command, the expected reply and the timeout in tenths of a second:
// "ATD,,300" has no reply text and waits up to 30 s. Stop bytes are decimal, and 16,33 is the
// "\x10!" that the scripted port looks for. PLAYEND and RECEND get the otherwise unused ATE0 and
// ATE1, so the tests can tell them apart in the command log.
const char *kModemDef = R"(; a test modem
DEBUG=0
PLAYSTOP=16,33
RECSTOP=16,33
RESET=ATZ,,10
INIT=AT&F,,10
DINIT=AT+FCLASS=8,,10
DINIT6=AT+FCLASS=8;+VSP=1,,10
IO0=AT+VLS=1,,10
IO1=AT+VLS=0,,10
IO2=AT+VLS=3,,10
IO3=AT+VLS=2,,10
IO4=AT+VLS=7,,10
IO6=AT+VLS=6,,10
IO9=AT+VLS=9,,10
IOONLINE0=AT+VLS=1,,10
IOONLINE4=AT+VLS=7,,10
IOONLINE6=AT+VLS=6,,10
PLAYONLINE=AT+VTX,CONNECT,10
DIAL=ATD,,300
HANGUP=ATH,,10
PLAY=AT+VTX,CONNECT,10
PLAYEND=ATE0,,10
RECINIT=AT+VSM=130,,10
RECORD=AT+VRX,CONNECT,10
RECEND=ATE1,,10
BEEP1=AT+VTS=1,,10
BEEP2=AT+VTS=2,,10
)";

struct DialerRig : ::testing::Test {
    dialertest::ProgramFolder home;
    dialertest::ClockGuard clk;
    // Set by the factory inside open() and null before it. The rig does not delete it; a second
    // open() makes it point to the new port.
    serial::FakeCommControl *port = nullptr;
    std::unique_ptr<ui::TestPrompter> prompts = std::make_unique<ui::TestPrompter>();
    std::unique_ptr<DIALER> w;

    void open(const QString &klic = "PONOVITEV=1\nPONOVNI_KLIC=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n",
              const QString &def = QString::fromLatin1(kModemDef))
    {
        // The settings are written before the window is built, as its device and port depend on
        // them.
        home.write("KLIC.INI", klic);
        home.write("MODEM.DEF", def);
        // The port is made inside the DIALER constructor, so the factory is needed for that one
        // statement and is cleared right after it.
        DIALER::setPortFactory([this] {
            port = new serial::FakeCommControl(clk.clock);
            serial::FakeCommControl::Rule play;
            play.command = "AT+VTX";
            play.reply = "CONNECT\r\n";
            play.voiceData = true; // voice data follows until DLE ETX or the stop bytes
            port->addRule(play);
            port->on("AT+VRX", "CONNECT\r\n");
            // These are the bytes of PLAYSTOP. On seeing them the port leaves voice data and reads
            // command lines again.
            port->addVoiceEnd("\x10!");
            return port;
        });
        w = std::make_unique<DIALER>();
        DIALER::setPortFactory({});
        w->fill({"01 234 56 78", "041 123 456"}, "KOVINA d.o.o.", "Janez Novak");
    }
    void TearDown() override
    {
        // The window goes before the clock's listeners are dropped, while the clock and the port
        // are both still usable.
        w.reset();
        clk.clock.clearListeners();
    }
    // Rules belong to the current port, so this has to come after open(). A command matches by its
    // beginning: "ATD" also answers "ATDT01 234 56 78".
    void rule(const QByteArray &cmd, const QByteArray &reply, bool voice = false, int delay = 0)
    {
        serial::FakeCommControl::Rule r;
        r.command = cmd;
        r.reply = reply;
        r.voiceData = voice;
        r.delayMs = delay;
        port->addRule(r);
    }
    // Buttons count from 1. In Toolbar1 button 1 dials and button 2 hangs up; in Toolbar2 they are
    // play, stop and record.
    bool enabled(grid::Toolbar *bar, int i) const { return bar->Buttons(i).Enabled(); }
    QString log() const { return w->monitor->toPlainText(); }
    // Command lines the modem read that start with `prefix`.
    int count(const QByteArray &prefix) const
    {
        int n = 0;
        // Adds true as 1, so the prefix "ATD" counts tone and pulse dialling together.
        for (const QByteArray &c : port->commands())
            n += c.startsWith(prefix);
        return n;
    }
    // Call it after open(): the SPOROCILA folder is created when the settings that name it are
    // read, and without it the file cannot be opened.
    void writeMessage(const QString &name, const QByteArray &bytes)
    {
        QFile f(home.path("SPOROCILA/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(DialerRig, OpensWithTheDeviceOfTheSettingsAndThePartnersNumbers)
{
    // IOTEL is a device code and not a row of the list: 9 selects the sound card, which is row 6.
    // Code 2 is read as 6, so these two rows expect the same device.
    struct Case {
        QString klic;
        QString device;
    } cases[] = {
        {"IOTEL=9", "zvočna kartica"},
        {"IOTEL=6", "Slušalke/zvočnik in mikrofon"},
        {"IOTEL=2", "Slušalke/zvočnik in mikrofon"},
        {"", "Telefonska linija"},
    };
    for (const Case &c : cases) {
        // Each pass replaces the window. The new one is complete before the old one is destroyed.
        open(c.klic);
        EXPECT_EQ(w->findChild<QComboBox *>("listio")->currentText(), c.device) << c.klic.toStdString();
    }
    EXPECT_EQ(w->windowTitle(), "KLICI");
    EXPECT_EQ(w->findChild<QListWidget *>("List1")->count(), 2);
    EXPECT_EQ(w->findChild<QLineEdit *>("STEVILKA")->text(), "01 234 56 78"); // no own area code set
    EXPECT_EQ(w->findChild<QLabel *>("Lfirma")->text(), "KOVINA d.o.o.");
    EXPECT_EQ(w->findChild<QLineEdit *>("TextDAT")->text(), "OUT.GSM");
    EXPECT_TRUE(w->findChild<QRadioButton *>("Option1(0)")->isChecked());
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(enabled(w->Toolbar2, 2)); // stop: nothing plays or records
}

TEST_F(DialerRig, DeviceChoiceSetsTheButtons)
{
    open();
    auto *listio = w->findChild<QComboBox *>("listio");
    // The four flags after pos and call are the expected states of dial, cancel, play and record.
    // On the telephone line (row 0) playing and recording need a call, while dialling needs there
    // to be none; the microphone can record without a call.
    struct Case {
        int pos;
        bool call;
        bool dial, cancel, play, record;
    } cases[] = {
        {3, false, false, true, false, true},  // Mikrofon
        {0, false, true, false, false, false}, // Telefonska linija
        {0, true, false, true, true, true},
        {4, false, true, false, true, false},
        {4, true, false, true, true, true},
        {6, false, false, true, true, true},   // zvočna kartica
    };
    for (const Case &c : cases) {
        // The flag is set by hand, so the button logic is checked without any modem traffic to
        // bring a call about.
        w->modem->callActive = c.call;
        listio->setCurrentIndex(c.pos);
        w->listio_Click();
        SCOPED_TRACE(listio->currentText().toStdString() + (c.call ? " in a call" : ""));
        EXPECT_EQ(enabled(w->Toolbar1, 1), c.dial);
        EXPECT_EQ(enabled(w->Toolbar1, 3), c.cancel);
        EXPECT_TRUE(enabled(w->Toolbar1, 2));
        EXPECT_EQ(enabled(w->Toolbar2, 1), c.play);
        EXPECT_EQ(enabled(w->Toolbar2, 3), c.record);
    }
    // Left set, it would tell the window that a call still runs when TearDown destroys it.
    w->modem->callActive = false;
}

TEST_F(DialerRig, DeviceChangeDuringACallSwitchesTheModem)
{
    open();
    auto *listio = w->findChild<QComboBox *>("listio");
    // Switching sends commands at once, so the port has to be open as it would be in a real call.
    ASSERT_TRUE(port->open());
    w->modem->callActive = true;
    listio->setCurrentIndex(4);
    w->listio_Click();
    // The chosen device is set first, and then voice data is started; the CONNECT of that second
    // command ends up in the status line.
    EXPECT_EQ(port->commands(), (QList<QByteArray>{"AT+VLS=7", "AT+VTX"}));
    EXPECT_EQ(w->Status->text(), "Telefonska linija in zvočnik CONNECT");
    port->output(QByteArray("\x10\x03", 2)); // the modem back from voice data
    // Lets the bytes put out above arrive before the log is cleared.
    clk.clock.advance(10);
    port->clearLog();
    w->listio_Click(); // the same entry again
    listio->setCurrentIndex(6);
    w->listio_Click();
    // One command for two clicks: choosing the entry that is already active sends nothing. No line
    // of kModemDef holds this text.
    EXPECT_EQ(port->commands(), (QList<QByteArray>{"AT+VLS=9A"}));
    port->clearLog();
    // The table has no IOONLINE1, so nothing is sent, yet the status still changes to the new
    // device.
    listio->setCurrentIndex(1);
    w->listio_Click();
    EXPECT_TRUE(port->commands().isEmpty());
    EXPECT_EQ(w->Status->text(), "Telefon priključen v modem ");
    w->modem->callActive = false;
    port->close();
    listio->setCurrentIndex(0);
    w->listio_Click(); // no call: nothing is sent
    EXPECT_TRUE(port->commands().isEmpty());
}

TEST_F(DialerRig, MessageFieldsKeepOneNamePerKindAndGetTheType)
{
    // INDIR is missing on purpose: the incoming side then shows the program folder and the
    // outgoing side SPOROCILA, which makes the two paths differ.
    open("OUTDIR=SPOROCILA\nTIP_DATOTEKE=GSM\n");
    auto *text = w->findChild<QLineEdit *>("TextDAT");
    w->Option1[1]->click();
    EXPECT_EQ(text->text(), "IN.GSM");
    EXPECT_EQ(w->File1->path(), home.path());
    text->setText("odgovor");
    // Leaving the field adds the type from TIP_DATOTEKE to a name that has none.
    w->TextDAT_LostFocus();
    EXPECT_EQ(text->text(), "odgovor.GSM");
    w->Option1[0]->click();
    EXPECT_EQ(text->text(), "OUT.GSM");
    EXPECT_EQ(w->File1->path(), home.path("SPOROCILA"));
    // Switching sides stored the typed name, so it is still there when the user comes back.
    EXPECT_EQ(w->INDAT, "odgovor.GSM");
    // The name goes to OUTDAT because the outgoing side is the one selected at this moment.
    w->File1_DblClick("POZDRAV.GSM");
    EXPECT_EQ(w->OUTDAT, "POZDRAV.GSM");
}

TEST_F(DialerRig, LogCheckBoxNarrowsTheWindow)
{
    open();
    const int wide = w->width();
    w->Dnevnik->click();
    // Whole-number division: 5000 / 15 is 333 pixels without the log, and 8300 / 15 is 553 with
    // it.
    EXPECT_EQ(w->width(), 5000 / 15);
    EXPECT_TRUE(w->monitor->isHidden());
    EXPECT_TRUE(w->brisi->isHidden());
    w->Dnevnik->click();
    EXPECT_EQ(w->width(), 8300 / 15);
    EXPECT_GE(w->width(), wide);
    EXPECT_FALSE(w->monitor->isHidden());
}

TEST_F(DialerRig, NoDialAttemptWithoutRepetitions)
{
    // PONOVITEV is the number of dial attempts, not of extra ones. With 0 the modem is still
    // started and the log headed, but no number is dialled.
    open("PONOVITEV=0");
    w->GUMB_KLIC();
    EXPECT_EQ(count("ATD"), 0);
    EXPECT_EQ(count("ATZ"), 1);
    EXPECT_EQ(count("ATM0"), 1);
    const QStringList lines = log().split('\n');
    // Guards the fixed indexes below, which would run past a shorter log.
    ASSERT_GE(lines.size(), 6);
    // The heading starts with a line break, so the first piece is empty and the date line is the
    // second.
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].endsWith(" Št.: 01 234 56 78")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "KOVINA d.o.o.");
    EXPECT_EQ(lines[3], "Janez Novak");
    EXPECT_EQ(lines[4], QString(59, '-'));
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(w->modem->callActive);
    EXPECT_EQ(w->Status->text(), "Izberi številko za klic");
}

TEST_F(DialerRig, BusyEveryTimeRedialsAfterEachCountdown)
{
    open("PONOVITEV=3\nPONOVNI_KLIC=1\nNACIN=T\n");
    rule("ATD", "BUSY\r\n", false, 400);
    QStringList countdowns;
    // GUMB_KLIC does not return between attempts, so the countdown has to be watched from the idle
    // hook. A text is noted when it differs from the last one, which keeps the many idle passes
    // within one second from counting several times.
    clk.clock.onIdle = [&] {
        const QString s = w->Status->text();
        if (s.startsWith("Ponovni klic") && (countdowns.isEmpty() || countdowns.last() != s))
            countdowns << s;
    };
    w->GUMB_KLIC();
    EXPECT_EQ(count("ATDT01 234 56 78"), 3);
    EXPECT_EQ(log().count("Zveza ni bila vzpostavljena.  \n"), 3);
    // Three countdowns for three attempts: the last failure is followed by one as well, although
    // no dialling comes after it.
    EXPECT_EQ(countdowns.count("Ponovni klic čez 1s"), 3);
    EXPECT_EQ(count("ATH"), 3);
}

TEST_F(DialerRig, ConnectedCallHungUpByTheButtonIsTimedAndHidesTheWindow)
{
    open();
    w->show();
    rule("ATD", "VCON\r\n", false, 100);
    // -1 means not connected yet; the clock may stand at any value from 0 up when the timer text
    // first appears.
    qint64 connectedAt = -1;
    clk.clock.onIdle = [&] {
        if (connectedAt < 0 && w->Status->text() == "00:00:00")
            connectedAt = clk.clock.msecs();
        // The button is pressed from the idle hook because the click that dials does not return
        // until the call is over. Five seconds after the timer text first appeared give the
        // 00:00:05 in the log.
        if (connectedAt >= 0 && clk.clock.msecs() - connectedAt >= 5000)
            w->Toolbar1->click(w->Toolbar1->Buttons(2));
    };
    w->Toolbar1->click(w->Toolbar1->Buttons(1));
    EXPECT_TRUE(log().contains("Trajanje zveze: 00:00:05\n")) << log().toStdString();
    // The hook may click again while the call winds down; still a single hang-up goes out.
    EXPECT_EQ(count("ATH"), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->modem->callActive);
    EXPECT_TRUE(enabled(w->Toolbar1, 1));
}

TEST_F(DialerRig, ForcedHangUpAfterTheLimit)
{
    open("PONOVITEV=1\nPREKINITEV=2\n");
    rule("ATD", "VCON\r\n");
    QStringList seen;
    // Collects every new status text, since this one is replaced before GUMB_KLIC returns.
    clk.clock.onIdle = [&] { if (seen.isEmpty() || seen.last() != w->Status->text()) seen << w->Status->text(); };
    w->GUMB_KLIC();
    EXPECT_TRUE(seen.contains("PRIKINITEV ZVEZE"));
    // With a limit of 2 the call is logged with 3 seconds: it is cut once the time has passed the
    // limit, not on reaching it.
    EXPECT_TRUE(log().contains("Trajanje zveze: 00:00:03\n")) << log().toStdString();
}

TEST_F(DialerRig, ToneKeyAcrossTwoPassesHangsUp)
{
    open();
    w->Check3->setChecked(true);
    // Returning false leaves the line to the port's ordinary rules; true means that the hook has
    // answered it.
    port->onCommand = [&](const QByteArray &line) {
        if (!line.startsWith("ATD"))
            return false;
        port->deliver(line + "\r\r\nVCON\r\n");
        // The dialer has to remember the DLE from one read to the next. Taken alone, the later "0"
        // would be plain text and the call would go on.
        port->deliver("\x10", 1500); // DLE in one pass, its code in a later one
        port->deliver("0", 2500);
        return true;
    };
    w->GUMB_KLIC();
    EXPECT_TRUE(log().contains("<0>Trajanje zveze: 00:00:0")) << log().toStdString();
    EXPECT_EQ(count("ATH"), 1);
    // The early end shows that the key closed the call and not some time limit.
    EXPECT_LT(clk.clock.msecs(), 10000);
}

TEST_F(DialerRig, BusyToneAfterConnectingRedials)
{
    open("PONOVITEV=2\nPONOVNI_KLIC=1\n");
    int dials = 0;
    port->onCommand = [&](const QByteArray &line) {
        if (!line.startsWith("ATD"))
            return false;
        ++dials;
        port->deliver(line + "\r\r\nVCON\r\n");
        // The literal is split because the b would otherwise be read as a further hex digit of the
        // escape.
        port->deliver("\x10" "b", 1000);
        return true;
    };
    w->GUMB_KLIC();
    // A busy tone after VCON counts as a failed attempt, so the second of the two attempts is
    // used, and each is logged as not connected.
    EXPECT_EQ(dials, 2);
    EXPECT_EQ(log().count("Zveza ni bila vzpostavljena.  \n"), 2);
    EXPECT_EQ(log().count("<b>"), 2);
}

TEST_F(DialerRig, NoModemStillEndsTheCall)
{
    open("PONOVITEV=1\nPORT=3");
    // Possible from here on, as open() has built the port but not opened it.
    port->setOpenFails(true);
    prompts->answer(ui::vbOK);
    w->GUMB_KLIC();
    EXPECT_EQ(prompts->last().text, "NAPAKA PRI INICIALIZACIJI!! COM3: NI NA RAZPOLAGO");
    EXPECT_TRUE(log().contains("Zveza ni bila vzpostavljena.  \n"));
    // Dialling and hanging up find the port closed, so no byte may reach it.
    EXPECT_TRUE(port->sent().isEmpty());
    EXPECT_LT(clk.clock.msecs(), 20000); // the hang-up gives up after 15 s
}

TEST_F(DialerRig, AutomaticPlayThenRecordThenHangUp)
{
    open("PONOVITEV=1\nAUTOPLAY=1\nMAXCAS=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    writeMessage("OUT.GSM", QByteArray(300, 'v'));
    rule("ATD", "VCON\r\n");
    // The modem's side of ending a recording: on the stop bytes it closes the voice data with DLE
    // ETX and reports VCON.
    port->onBytes("\x10!", "\x10\x03VCON\r\n");
    w->Check1->setChecked(true);
    w->Check2->setChecked(true);
    w->GUMB_KLIC();
    QList<QByteArray> order;
    // Keeps the five commands that mark the steps and drops the start-up ones. The comparison is
    // exact, so other AT+V commands do not slip in.
    for (const QByteArray &c : port->commands()) {
        for (const char *k : {"AT+VTX", "ATE0", "AT+VRX", "ATE1", "ATH"})
            if (c == k)
                order << c;
    }
    EXPECT_EQ(order, (QList<QByteArray>{"AT+VTX", "ATE0", "AT+VRX", "ATE1", "ATH"}));
    // Both boxes are cleared once their step has run, so the next call does not repeat it.
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_TRUE(log().contains("Predvajanje: " + home.path("SPOROCILA/OUT.GSM")));
    EXPECT_TRUE(log().contains("Snemanje: " + home.path("SPOROCILA/IN.GSM")));
    EXPECT_TRUE(QFile::exists(home.path("SPOROCILA/IN.GSM")));
}

TEST_F(DialerRig, PlaybackSendsEveryByteOnceAndTheEnd)
{
    open("INDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    // 5000 bytes are more than one block of 4096, so the join between blocks is tested too. The
    // values run through 0 to 250, and i = 74 gives 518 % 251 = 16, a DLE inside the message that
    // must go out as it is, not doubled.
    QByteArray msg(5000, '\0');
    for (int i = 0; i < msg.size(); ++i)
        msg[i] = static_cast<char>(i * 7 % 251);
    writeMessage("OUT.GSM", msg);
    w->listio->setCurrentIndex(2); // Slušalke/zvočnik
    w->listio_Click();
    w->Toolbar2->click(w->Toolbar2->Buttons(1));
    const QByteArray expected = msg + QByteArray("\x10\x03\x0a", 3);
    const QByteArray sent = port->sent();
    // The whole message in one unbroken run, once: a lost, repeated or swapped block would make
    // this 0.
    EXPECT_EQ(sent.count(expected), 1);
    // The port stops collecting voice at DLE ETX, so the line feed sent after it is missing here.
    EXPECT_EQ(port->voiceData(), msg + QByteArray("\x10\x03", 2));
    EXPECT_EQ(count("ATE0"), 1);
    EXPECT_EQ(count("ATH"), 1);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(w->Status->text(), "PRIPRAVLJEN");
    EXPECT_TRUE(enabled(w->Toolbar2, 1));
    EXPECT_TRUE(w->PBar->isHidden());
}

TEST_F(DialerRig, StopAfterTheFirstBlockSendsTheStopBytesAndNoMore)
{
    open("INDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    // 9000 bytes are two full blocks and 808 more, which leaves plenty unsent when the stop comes.
    const QByteArray msg(9000, 'm');
    writeMessage("OUT.GSM", msg);
    w->listio->setCurrentIndex(2);
    w->listio_Click();
    bool stopped = false;
    clk.clock.onIdle = [&] {
        // The flag limits the hook to one click. The status text "1" is the sign that playback is
        // under way.
        if (!stopped && w->modem->playing && w->Status->text() == "1") {
            stopped = true;
            w->Toolbar2->click(w->Toolbar2->Buttons(2));
        }
    };
    w->gumb_play();
    ASSERT_TRUE(stopped);
    const QByteArray sent = port->sent();
    // The commands are in capitals, so the first small m is the first byte of the message.
    const qsizetype start = sent.indexOf('m');
    ASSERT_GE(start, 0);
    EXPECT_EQ(sent.count('m'), 4096); // the first block only
    EXPECT_EQ(sent.mid(start + 4096, 2), QByteArray("\x10!"));
}

TEST_F(DialerRig, RecordingWritesTheModemsBytes)
{
    open("MAXCAS=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    w->listio->setCurrentIndex(3); // Mikrofon
    w->listio_Click();
    w->Option1[1]->click();
    QByteArray voice;
    // The values run from 20 to 219 and so never hit 16; the one DLE in the data is the pair added
    // below.
    for (int i = 0; i < 1200; ++i)
        voice += static_cast<char>(i % 200 + 20);
    voice += QByteArray("\x10\x10", 2); // a data byte 16
    port->onCommand = [&](const QByteArray &line) {
        if (line != "AT+VRX")
            return false;
        port->deliver("AT+VRX\r\r\nCONNECT\r\n");
        port->stream(voice, 40, 20);
        return true;
    };
    port->onBytes("\x10!", "\x10\x03\r\nVCON\r\n", 50);
    w->Toolbar2->click(w->Toolbar2->Buttons(3));
    QFile f(home.path("SPOROCILA/IN.GSM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // The file holds the bytes as they came: the doubled DLE is not reduced to one, and the
    // modem's closing bytes are kept as well.
    EXPECT_EQ(file, voice + QByteArray("\x10\x03\r\nVCON\r\n"));
    EXPECT_EQ(count("AT+VLS=2"), 1); // IO3
    EXPECT_EQ(count("ATE1"), 1);      // RECEND
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(w->Status->text(), "PRIPRAVLJEN");
    EXPECT_TRUE(enabled(w->Toolbar2, 3));
}

TEST_F(DialerRig, RecordingEndsOnTheOtherSidesZeroKey)
{
    // The limit is set far away, so that the key and not the time ends the recording.
    open("MAXCAS=60\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    w->listio->setCurrentIndex(3);
    w->listio_Click();
    w->Option1[1]->click();
    port->onCommand = [&](const QByteArray &line) {
        if (line != "AT+VRX")
            return false;
        port->deliver("AT+VRX\r\r\nCONNECT\r\n");
        // The literals are split after each \x10 because the d, and later the 0, would be taken as
        // hex digits of the escape.
        port->stream(QByteArray("abc\x10\x10" "def\x10" "0ghi", 14), 1, 30);
        return true;
    };
    port->onBytes("\x10!", "\x10\x03\r\nVCON\r\n");
    w->gumb_rec();
    EXPECT_LT(clk.clock.msecs(), 15000); // long before the 60 s
    QFile f(home.path("SPOROCILA/IN.GSM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Ten bytes up to and including the key: abc, DLE DLE, def, DLE 0. What was still on its way
    // after the key is left open by the check.
    EXPECT_TRUE(f.readAll().startsWith(QByteArray("abc\x10\x10" "def\x10" "0", 10)));
    EXPECT_FALSE(log().contains("<")); // DLE DLE is data, the 0 key is no logged code
}

TEST_F(DialerRig, RecordingIntoAReadOnlyFolderKeepsTheOldFile)
{
    open("MAXCAS=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    writeMessage("IN.GSM", "star");
    // A folder nobody may add files to (for the superuser too: the immutable attribute).
    const QString folder = home.path("SPOROCILA");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    bool immutable = false;
    // Probes whether the permissions hold. A superuser can still create the file, and then the
    // immutable attribute is tried instead.
    if (QFile f(folder + "/x"); f.open(QIODevice::WriteOnly)) {
        f.remove();
        immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
        if (!immutable) {
            // Writing is allowed again before the skip, so that the temporary folder can be
            // removed.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "the folder stays writable for this user";
        }
    }
    // A failed ASSERT leaves the test early, and the destructor still runs then. The attribute has
    // to go first, as an immutable folder refuses a change of its permissions.
    struct Restore {
        QString folder;
        bool immutable;
        ~Restore()
        {
            if (immutable)
                QProcess::execute("chattr", {"-i", folder});
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{folder, immutable};
    w->listio->setCurrentIndex(3);
    w->listio_Click();
    w->Option1[1]->click();
    port->onBytes("\x10!", "\x10\x03VCON\r\n");
    prompts->answer(ui::vbOK);
    w->gumb_rec();
    ASSERT_EQ(prompts->calls().size(), 1u);
    EXPECT_EQ(prompts->last().title, "Napaka");
    QFile f(home.path("SPOROCILA/IN.GSM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "star");
    // After the failure the window has to be usable again, not stuck in the recording state.
    EXPECT_TRUE(enabled(w->Toolbar2, 3));
    EXPECT_TRUE(enabled(w->Toolbar1, 2));
}

// A recording onto a disk that takes nothing more (full, or read-only): the old message keeps
// every byte, and the window names the file and what stands in the way.
TEST_F(DialerRig, RecordingOntoABlockedDiskKeepsTheOldMessage)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        // Made anew in each pass and declared outside the window's lifetime: the window is reset
        // at the end of the body, before the disk goes.
        testsupport::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        open("MAXCAS=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
        const QString folder = home.path("SPOROCILA");
        // The folder that open() created gives way to a link of the same name, so the dialer
        // writes to the small disk without knowing it.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QFile::link(disk.path(), folder));
        {
            // The inner block closes the file, and the old message is on the disk before the disk
            // is filled or made read-only.
            QFile f(disk.file("IN.GSM"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("star");
        }
        if (full)
            disk.fill();
        else
            ASSERT_TRUE(disk.makeReadOnly());
        w->listio->setCurrentIndex(3); // Mikrofon
        w->listio_Click();
        w->Option1[1]->click();
        port->onCommand = [&](const QByteArray &line) {
            if (line != "AT+VRX")
                return false;
            port->deliver("AT+VRX\r\r\nCONNECT\r\n");
            port->stream(QByteArray(1200, 'g'), 40, 20);
            return true;
        };
        port->onBytes("\x10!", "\x10\x03\r\nVCON\r\n", 50);
        // Drops the prompt of the first pass; the count of 1 below would fail in the second.
        prompts->clear();
        prompts->answer(ui::vbOK);
        w->Toolbar2->click(w->Toolbar2->Buttons(3));
        ASSERT_EQ(prompts->calls().size(), 1u);
        EXPECT_EQ(prompts->last().title, "Napaka");
        const QString why = full ? QStringLiteral("na disku ni dovolj prostora")
                                 : QStringLiteral("mapa %1 je samo za branje").arg(folder);
        EXPECT_EQ(prompts->last().text, "Sporočila ni mogoče zapisati v datoteko " + folder + "/IN.GSM: " + why)
            << prompts->last().text.toStdString();
        // Read from the disk itself and not through the link, to see what is really stored there.
        QFile f(disk.file("IN.GSM"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "star");
        w.reset();
        // Removes the link and not its target; the folder name is free again for the next pass.
        QFile::remove(folder);
    }
}

TEST_F(DialerRig, UnloadIsRefusedWhileACallRuns)
{
    open();
    // Refusing is not all: the three flags asked for below make the waits, the call and the
    // playback end, so that a later request can succeed.
    w->modem->callActive = true;
    EXPECT_FALSE(w->requestUnload());
    EXPECT_TRUE(w->modem->cancelWait);
    EXPECT_TRUE(w->modem->stopCall);
    EXPECT_TRUE(w->modem->stopPlayback);
    w->modem->callActive = false;
    // Opened by hand to show that a granted unload closes the port.
    ASSERT_TRUE(port->open());
    EXPECT_TRUE(w->requestUnload());
    EXPECT_FALSE(port->isOpen());
}

TEST_F(DialerRig, Screenshot)
{
    open("PONOVITEV=1\nINDIR=SPOROCILA\nOUTDIR=SPOROCILA\n");
    writeMessage("OUT.GSM", "x");
    writeMessage("POZDRAV.GSM", "x");
    w->Option1_Click(0);
    rule("ATD", "VCON\r\n");
    // Nobody hangs up here, so the hook ends the call once the clock has passed 20 s; otherwise
    // GUMB_KLIC would go on.
    clk.clock.onIdle = [&] {
        if (clk.clock.msecs() > 20000)
            w->modem->cancelWait = true;
    };
    w->show();
    w->GUMB_KLIC();
    // The clock stays past 20 s, so the old hook would set cancelWait on every further idle pass.
    clk.clock.onIdle = nullptr;
    // A finished call hides the window, so it has to be shown again for the picture.
    w->show();
    w->setStatus("Izberi številko za klic");
    EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("dialer"))));

    // During a playback: the progress bar over the status line, the stop button enabled.
    writeMessage("OUT.GSM", QByteArray(8000, 'x'));
    w->listio->setCurrentIndex(2);
    w->listio_Click();
    bool grabbed = false;
    clk.clock.onIdle = [&] {
        // Waits for 2000 of the 8000 bytes, so that the bar is visibly part of the way along.
        if (!grabbed && w->modem->playing && w->modem->playbackPos > 2000) {
            grabbed = true;
            EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("dialer_playing"))));
        }
    };
    w->gumb_play();
    // Fails if playback ended without the hook ever taking its picture.
    EXPECT_TRUE(grabbed);
}

} // namespace
