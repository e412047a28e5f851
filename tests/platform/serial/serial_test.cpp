/*
 * Tests the serial port layer at two levels: a scripted port on a clock that the test moves by
 * hand, so rates, delays and events can be checked to the millisecond, and the Qt port talking to
 * a pseudo-terminal in real time. The scripted port is built on a clock, so the clock is made
 * first; its traffic then moves with advance() or yieldOnce(). A test that sets a ZEV_COM variable
 * unsets it again, because the environment belongs to the whole process.
 */
#include "support/fakeclock.h"
#include "support/fakecommcontrol.h"
#include "platform/serial/qtcommcontrol.h"
#include "support/ptymodem.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using serial::CommControl;

TEST(CommControl, SettingsTextIsCheckedBeforeItIsTaken)
{
    struct Case {
        const char *text;
        bool ok;
    } cases[] = {
        {"19200,N,8,1", true}, {"9600,e,7,2", true}, {"2400,O,8,1.5", true},
        {"19200,N,8", false},  {"abc,N,8,1", false}, {"19200,X,8,1", false},
        {"19200,N,9,1", false}, {"19200,N,8,3", false},
    };
    for (const Case &c : cases) {
        // A fresh port per case means a refused text is compared with the default 9600,N,8,1 and
        // not with what an earlier case set.
        serial::FakeClock clk;
        serial::FakeCommControl port(clk);
        EXPECT_EQ(port.setSettings(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(port.settings(), c.ok ? QString::fromLatin1(c.text) : QStringLiteral("9600,N,8,1"));
    }
}

TEST(CommControl, ComPortsMapToTheirDeviceOrTheEnvironment)
{
    // A value inherited from the shell would hide the default path. Ports count from 1 and devices
    // from 0, so port 3 is ttyS2.
    qunsetenv("ZEV_COM3");
    EXPECT_EQ(CommControl::devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(CommControl::devicePath(3), "/dev/ttyS2");
    qputenv("ZEV_COM3", "/dev/ttyUSB0");
    EXPECT_EQ(CommControl::devicePath(3), "/dev/ttyUSB0");
    qunsetenv("ZEV_COM3");
}

TEST(FakeCommControl, LineTakesTheBufferAtItsRateAndRaisesTheSendEventBelowTheThreshold)
{
    serial::FakeClock clk;
    serial::FakeCommControl port(clk);
    port.setDefaultReply({});
    port.setEcho(false);
    ASSERT_TRUE(port.open());
    int events = 0;
    // The comparison adds 1 for a send event and 0 for another event.
    QObject::connect(&port, &CommControl::onComm, [&](int e) { events += e == serial::comEvSend; });
    port.output(QByteArray(4000, 'x'));
    EXPECT_EQ(port.outBufferCount(), 4000);
    clk.advance(500); // 1000 bytes at 2 a millisecond
    EXPECT_EQ(port.outBufferCount(), 3000);
    EXPECT_EQ(events, 0); // no threshold set
    port.setSThreshold(2500);
    clk.advance(100);
    EXPECT_EQ(events, 0); // 2800 is not below 2500
    // 800 ms have now passed, so 1600 bytes are gone and 2400 remain, which is below 2500.
    clk.advance(200);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(port.sent().size(), 1600);
    clk.advance(200);
    EXPECT_EQ(events, 1); // once when it falls below, not again while it stays below
    // 2000 bytes were left, so this lifts the buffer back over the threshold and arms the event
    // again; 200 ms later 2600 remain, and after another 100 ms 2400.
    port.output(QByteArray(1000, 'y')); // 3000 again
    clk.advance(200);
    EXPECT_EQ(events, 1);
    clk.advance(100);
    EXPECT_EQ(events, 2);
}

TEST(FakeCommControl, ScriptedModemEchoesAndAnswersCommandLines)
{
    serial::FakeClock clk;
    serial::FakeCommControl port(clk);
    port.on("ATDT", "BUSY\r\n", 300);
    ASSERT_TRUE(port.open());
    port.output("ATZ\rATDT123\r");
    clk.advance(10);
    EXPECT_EQ(port.commands(), (QList<QByteArray>{"ATZ", "ATDT123"}));
    // Length 0 makes input() take everything that waits; length 1, further down, makes it take a
    // single byte.
    port.setInputLen(0);
    EXPECT_EQ(port.input(), QByteArray("ATZ\r\r\nOK\r\nATDT123\r\r\n"));
    clk.advance(300);
    port.setInputLen(1);
    EXPECT_EQ(port.inBufferCount(), 6);
    EXPECT_EQ(port.input(), QByteArray("B"));
    port.discardInput();
    EXPECT_EQ(port.inBufferCount(), 0);
}

TEST(Clock, YieldIdlesOnTheClockButNotWhenTheCallerReadsWaitingBytes)
{
    serial::FakeClock clk;
    // The clock is shared by the process, so the previous one is kept and put back at the end.
    serial::Clock *before = serial::setClock(&clk);
    serial::FakeCommControl port(clk);
    ASSERT_TRUE(port.open());
    serial::yieldOnce(&port);
    EXPECT_EQ(clk.msecs(), 10);
    port.deliver("x");
    serial::yieldOnce(&port, true);
    EXPECT_EQ(clk.msecs(), 20); // the byte arrives during this idle
    serial::yieldOnce(&port, true);
    EXPECT_EQ(clk.msecs(), 20); // it waits: no idle
    // With false the unread byte does not count, and the clock moves on another 10 ms.
    serial::yieldOnce(&port, false);
    EXPECT_EQ(clk.msecs(), 30);
    serial::setClock(before);
}

TEST(Clock, SteadyIdleReturnsOnPortActivityBeforeItsTime)
{
    serial::SteadyClock clk;
    serial::FakeClock fake;
    serial::FakeCommControl port(fake);
    QElapsedTimer t;
    t.start();
    clk.idle(&port, 30);
    EXPECT_GE(t.elapsed(), 25);
    t.restart();
    // Queued, so the signal is emitted from the event loop while idle() waits and not before it
    // starts.
    QMetaObject::invokeMethod(&port, [&] { Q_EMIT port.activity(); }, Qt::QueuedConnection);
    clk.idle(&port, 2000);
    EXPECT_LT(t.elapsed(), 1000);
}

// The real control on the slave of a pseudo-terminal: bytes pass unchanged both ways
// (a control byte, a carriage return, byte 0 and byte 255 included).
TEST(QtCommControl, TalksToAModemOnAPseudoTerminal)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    qputenv("ZEV_COM2", pty.slave().toLocal8Bit());
    serial::QtCommControl port;
    port.setCommPort(2);
    ASSERT_TRUE(port.setSettings("19200,N,8,1"));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    qunsetenv("ZEV_COM2");

    const QByteArray out("AT+VTX\r\x10\x03\n\x00\xff", 11);
    port.output(out);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The time limit turns a lost byte into a failed comparison instead of an endless loop.
    while (got.size() < out.size() && t.elapsed() < 3000) {
        serial::yieldOnce(&port);
        got += pty.readAll();
    }
    EXPECT_EQ(got, out);
    EXPECT_EQ(port.outBufferCount(), 0);

    // The explicit length keeps the zero byte and the one after it; a plain C string would end
    // there.
    const QByteArray in("OK\r\n\x10\x10\x00\xfe", 8);
    pty.write(in);
    t.restart();
    while (port.inBufferCount() < in.size() && t.elapsed() < 3000)
        serial::yieldOnce(&port);
    port.setInputLen(1);
    EXPECT_EQ(port.input(), QByteArray("O"));
    port.setInputLen(0);
    EXPECT_EQ(port.input(), in.mid(1));
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST(QtCommControl, MissingDeviceDoesNotOpen)
{
    qputenv("ZEV_COM4", "/nonexistent/ttyZEV");
    serial::QtCommControl port;
    port.setCommPort(4);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.errorString().isEmpty());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.input().isEmpty());
    qunsetenv("ZEV_COM4");
}

} // namespace
