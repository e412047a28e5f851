// The modem dialogue on a scripted modem and a fake clock.
#include "dialerfixture.h"

namespace {

using communication::DialerSettings;
using communication::Modem;

// The port runs on the fake clock and the modem is built from settings, port and host, so the
// members must stay declared in this order. Time is read from the clock, so waits of several
// seconds can be checked to the millisecond.
struct ModemRig : ::testing::Test {
    dialertest::ClockGuard clk;
    serial::FakeCommControl port{clk.clock};
    DialerSettings settings;
    dialertest::RecordingHost host;
    Modem modem{settings, port, host};

    // Loads a definition table from memory. An entry reads name=command,accepted reply,wait, with
    // the wait in tenths of a second: "DIAL=ATDT,CONNECT,50" sends ATDT, accepts CONNECT and waits
    // up to 5 s. The last two fields may be empty or left out.
    void define(const QString &text)
    {
        QBuffer b;
        b.setData(text.toLatin1());
        b.open(QIODevice::ReadOnly);
        settings.ParseModemDefinitions(b, "MODEM.DEF");
    }
};

TEST_F(ModemRig, DtrAnswers)
{
    // A nonzero delayMs also selects the command: such a case dials ATDT1 and gets its reply
    // scripted with that delay, while the others send ATZ and get the default reply. t0 is the
    // longest wait in seconds.
    struct Case {
        const char *name;
        bool echo;
        QByteArray reply;
        int delayMs;
        double t0;
        QString answer;
        qint64 maxMs; // the wait ends before this
    } cases[] = {
        {"echo then OK", true, "OK\r\n", 0, 30, "OK", 1000},
        {"echo off: empty line first", false, "\r\nOK\r\n", 0, 30, "", 1000},
        {"ERROR ends early", true, "ERROR\r\n", 0, 30, "ERROR", 1000},
        {"busy", true, "BUSY\r\n", 500, 30, "BUSY", 2000},
        {"no answer in time", true, "", 0, 5, "TIMEOUT", 5400},
        {"voice connect", true, "VCON\r\n", 0, 30, "VCON", 1000},
        {"DLE kept", true, "\x10" "b\r\n", 0, 30, "\x10" "b", 1000},
    };
    ASSERT_TRUE(port.open());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        port.setEcho(c.echo);
        port.setDefaultReply(c.reply);
        port.clearLog();
        // Unread input must not reach the next case: the "OK" behind the empty line of the
        // echo-off case could otherwise be taken for the answer to the following command.
        port.discardInput();
        const qint64 start = clk.clock.msecs();
        if (!c.reply.isEmpty() && c.delayMs)
            port.on("ATDT", c.reply, c.delayMs);
        EXPECT_EQ(modem.dtr(c.delayMs ? "ATDT1" : "ATZ", c.t0), c.answer);
        const qint64 took = clk.clock.msecs() - start;
        EXPECT_LT(took, c.maxMs);
        EXPECT_GE(took, 200); // the pause after sending
        // Silence uses up the whole wait: 5 s plus the 0.2 s pause after sending gives about 5200
        // ms, between the two limits.
        if (c.answer == "TIMEOUT") {
            EXPECT_GT(took, 5000);
        }
        // The carriage return is added by dtr; callers pass the bare command.
        EXPECT_EQ(port.sent(), QByteArray(c.delayMs ? "ATDT1\r" : "ATZ\r"));
    }
}

TEST_F(ModemRig, DebugEchoesTheTrafficIntoTheLogEmptiedAtStartUp)
{
    define("RESET=ATZ,,10\n");
    settings.M_DEBUG = true;
    host.log = "earlier";
    modem.init();
    // RESET is the only entry, so the log holds a single exchange, and "earlier" is gone because
    // init empties the log first.
    EXPECT_EQ(host.log, "ATZ\r\r\nOK\r\n");
}

TEST_F(ModemRig, DtrOnAClosedPortAndOnCancel)
{
    // A closed port is reported at once, without any waiting, so the clock still stands at zero.
    EXPECT_EQ(modem.dtr("ATZ"), "MODEM SE NE ODZIVA");
    EXPECT_EQ(clk.clock.msecs(), 0);
    ASSERT_TRUE(port.open());
    port.setDefaultReply({});
    // The idle hook is the only way in while dtr is waiting. It raises the flag after one second,
    // and the wait has to end within the next 100 ms.
    clk.clock.onIdle = [&] {
        if (clk.clock.msecs() >= 1000)
            modem.cancelWait = true;
    };
    EXPECT_EQ(modem.dtr("ATD123"), "CANCEL");
    EXPECT_LT(clk.clock.msecs(), 1100);
    EXPECT_TRUE(modem.cancelWait); // the dialogue never clears it
}

TEST_F(ModemRig, DtrUkazChecksTheAnswer)
{
    define("RESET=ATZ,,50\nDIAL=ATDT,CONNECT,50\nHANGUP=ATH,ERROR,10\n");
    ASSERT_TRUE(port.open());
    port.on("ATDT", "CONNECT\r\n");
    port.on("ATH", "ERROR\r\n");
    port.on("ATZ", "K\r\n");
    struct Case {
        const char *name, *suffix;
        QString answer;
        bool error;
    } cases[] = {
        {"RESET", "", "K", false},       // part of "OKVCON"
        {"DIAL", "P123", "CONNECT", false},
        {"HANGUP", "", "ERROR", false},  // its reply accepts "ERROR"
        {"NIC", "", "", false},          // not in the table: nothing sent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is cleared for each case, so that a value left by one case cannot pass for the
        // result of the next.
        modem.MERROR = false;
        port.clearLog();
        EXPECT_EQ(modem.dtrUKAZ(c.name, c.suffix), c.answer);
        EXPECT_EQ(modem.MERROR, c.error);
    }
    // The log was last cleared before the "NIC" case, so this shows that an unknown name sends
    // nothing.
    EXPECT_TRUE(port.commands().isEmpty());
    port.setDefaultReply("ERROR\r\n");
    // ATR has no scripted reply of its own, so it gets the default "ERROR"; ATZ would still be
    // answered with "K". With the reply field empty, "ERROR" is not accepted and raises MERROR,
    // unlike for HANGUP above.
    define("RESET=ATR,,50\n");
    modem.MERROR = false;
    EXPECT_EQ(modem.dtrUKAZ("RESET"), "ERROR");
    EXPECT_TRUE(modem.MERROR);
    modem.MERROR = true;
    EXPECT_EQ(modem.dtrUKAZ("NIC"), "");
    EXPECT_TRUE(modem.MERROR); // untouched
}

TEST_F(ModemRig, DtrUkazWaitsTheEntrysTime)
{
    // The 50 means 5 s, and with the 0.2 s pause after sending the call takes about 5200 ms. NOW
    // names no wait, so only the pause of 200 ms is left before it reports TIMEOUT.
    define("DIAL=ATDT,,50\nNOW=ATX\n");
    ASSERT_TRUE(port.open());
    port.setDefaultReply({});
    EXPECT_EQ(modem.dtrUKAZ("DIAL", "123"), "TIMEOUT");
    EXPECT_NEAR(clk.clock.msecs(), 5200, 60);
    const qint64 t = clk.clock.msecs();
    EXPECT_EQ(modem.dtrUKAZ("NOW"), "TIMEOUT");
    EXPECT_NEAR(clk.clock.msecs() - t, 200, 30);
}

TEST_F(ModemRig, InitRunsEveryStepWhenResetIsMissing)
{
    define("INIT=AT&F\nVINIT1=AT+FCLASS=8\nVINIT2=AT+VSM=1\nVINIT3=AT+VLS=0\nVINIT4=AT+VIT=10\n");
    settings.MPORT = 2;
    // A failure left over from earlier must not survive a successful init, so the flag starts out
    // raised.
    modem.MERROR = true;
    modem.init();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.commPort(), 2);
    EXPECT_EQ(port.settings(), "19200,N,8,1");
    EXPECT_FALSE(modem.MERROR);
    EXPECT_EQ(port.commands(),
              (QList<QByteArray>{"AT&F", "AT+FCLASS=8", "AT+VSM=1", "AT+VLS=0", "AT+VIT=10"}));
    EXPECT_EQ(host.statuses, (QStringList{"INIT  ", "INIT  OK", "VINIT1  OK", "VINIT2OK", "VINIT3OK", "VINIT4OK"}));
}

TEST_F(ModemRig, InitWithAModemThatDoesNotAnswerClosesThePort)
{
    define("RESET=ATZ,,10\nINIT=AT&F\n");
    port.setDefaultReply({});
    modem.init();
    EXPECT_TRUE(modem.MERROR);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(host.statuses, QStringList{"MODEM SE NE ODZIVA"});
    // The run ends at the first unanswered step: AT&F is defined too but is never sent.
    EXPECT_EQ(port.commands(), QList<QByteArray>{"ATZ"});
    EXPECT_GE(clk.clock.msecs(), 4200); // 1 s wait, 0.2 s pause, 3 s pause
}

TEST_F(ModemRig, InitOnAPortThatCannotOpenShowsTheBoxAndWaitsForNothing)
{
    define("RESET=ATZ\n");
    settings.MPORT = 3;
    port.setOpenFails(true);
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    modem.MERROR = false;
    modem.init();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "NAPAKA PRI INICIALIZACIJI!! COM3: NI NA RAZPOLAGO");
    EXPECT_EQ(prompts.last().style, ui::vbOKOnly);
    EXPECT_FALSE(modem.MERROR); // keeps its value
    EXPECT_TRUE(port.sent().isEmpty());
    EXPECT_EQ(clk.clock.msecs(), 0);
}

TEST_F(ModemRig, InitStopsARunningPlaybackFirst)
{
    // Nothing in this test clears the playing flag, so init must ask for the stop and go on after
    // a limited wait, not wait for the flag to fall.
    modem.playing = true;
    modem.init();
    EXPECT_TRUE(modem.stopPlayback);
    EXPECT_EQ(host.statuses.first(), "STOP");
    EXPECT_GE(clk.clock.msecs(), 2000);
}

TEST_F(ModemRig, StopDuringARecordingSendsTheStopBytes)
{
    settings.Mrecstop = "\x10!";
    ASSERT_TRUE(port.open());
    modem.gumb_STOP(); // nothing runs: nothing happens
    EXPECT_TRUE(host.statuses.isEmpty());
    modem.recording = true;
    modem.gumb_STOP();
    EXPECT_TRUE(modem.recordingDone);
    EXPECT_EQ(host.statuses, QStringList{"konec snemanja"});
    clk.clock.advance(10);
    // The stop bytes go out exactly as set, without the carriage return that a command gets.
    EXPECT_EQ(port.sent(), QByteArray("\x10!"));
}

TEST_F(ModemRig, PauseAcrossMidnightEndsOnTime)
{
    // The clock is monotonic: a start just before midnight of the time of day changes nothing.
    clk.clock.setMsecs(24LL * 3600 * 1000 - 300);
    // The start is at 86,399,700 ms, so a pause of one second runs past the 86,400,000 ms of a
    // full day and ends just after 86,400,700.
    const qint64 start = clk.clock.msecs();
    modem.PAUSA(1);
    EXPECT_GT(clk.clock.msecs() - start, 1000);
    EXPECT_LE(clk.clock.msecs() - start, 1010);
    modem.PAUSA(0);
    EXPECT_GT(clk.clock.msecs() - start, 1010); // at least one yield
}

// The number is trimmed and upper-cased, and "GSM" is dropped. A slash becomes a space, a hyphen
// and a leading plus vanish, and an opening bracket becomes a comma. The user's own country and
// area codes are left out: with area code "1", "+386(1) 234 56 78" gives " 234 56 78". A space
// before the bracket prevents that match, so "+386 (1) 234" keeps both codes as "386 ,1 234".
TEST(PretvoriStevilko, NumbersToDialStrings)
{
    DialerSettings s;
    s.Klic_omrezna = "01";
    s.Klic_mednarodna = "386";
    struct Case {
        QString in, out, omrezna;
    } cases[] = {
        {"01 234 56 78", "234 56 78", "01"},
        {"(01) 234 56 78", " 234 56 78", "01"},
        {"+386(1) 234 56 78", " 234 56 78", "1"},
        {"+49(89) 12 34", "49,89 12 34", "01"},
        {"041/123-456", "041 123456", "01"},
        {"041 123 456 GSM", "041 123 456", "01"},
        {" a ", "A", "01"},
        {"+386 (1) 234", "386 ,1 234", "01"},
        {"GSM", "", "01"},
    };
    for (const Case &c : cases) {
        // The area code is set per case because it decides what is cut off: "01" does not match
        // the "(1)" of an international number.
        s.Klic_omrezna = c.omrezna;
        EXPECT_EQ(communication::Pretvori_stevilko(c.in, s), c.out) << c.in.toStdString();
    }
    // The local prefix is put in front of the converted number, even when that number is empty.
    s.Klic_lokalno = "0,";
    EXPECT_EQ(communication::Pretvori_stevilko("041 123 456", s), "0,041 123 456");
    EXPECT_EQ(communication::Pretvori_stevilko("", s), "0,");
}

} // namespace
