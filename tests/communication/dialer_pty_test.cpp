// The dialer on the real serial control, opened on the slave of a pseudo-terminal, with a
// scripted modem on the master: the start-up, a busy call and a connected one, on the real
// clock.
#include "communication/dialer.h"
#include "dialerfixture.h"
#include "support/ptymodem.h"
#include "platform/serial/commcontrol.h"
#include "support/testsupport.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <fcntl.h>

namespace {

// Answers each command line read on the master: the echo, then the reply of the latest rule
// whose command the line starts with ("OK" when none fits).
class PtyModem {
public:
    explicit PtyModem(Pty &pty) : pty_(pty)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    void on(const QByteArray &prefix, const QByteArray &reply) { rules_.prepend({prefix, reply}); }
    QByteArray received; // everything the dialer sent
    QByteArray answered; // everything the modem sent back

private:
    void poll()
    {
        const QByteArray in = pty_.readAll();
        received += in;
        for (char c : in) {
            if (c != '\r') {
                line_ += c;
                continue;
            }
            QByteArray reply = "OK\r\n";
            for (const auto &r : std::as_const(rules_)) {
                if (line_.startsWith(r.first)) {
                    reply = r.second;
                    break;
                }
            }
            const QByteArray out = line_ + "\r\r\n" + reply;
            pty_.write(out);
            answered += out;
            line_.clear();
        }
    }
    Pty &pty_;
    QTimer timer_;
    QByteArray line_;
    QList<QPair<QByteArray, QByteArray>> rules_;
};

TEST(DialerOnAPseudoTerminal, StartsTheModemAndCallsBusyThenConnected)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Held open so that the terminal stays up while the dialer closes and opens its port.
    const int keep = ::open(pty.slave().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    dialertest::ProgramFolder home;
    home.write("KLIC.INI", "PONOVITEV=1\nPONOVNI_KLIC=1\nPREKINITEV=1\nNACIN=T\n");
    home.write("MODEM.DEF", "RESET=ATZ,,20\nINIT=AT&F,,20\nDINIT=AT+FCLASS=8,,20\nIO0=AT+VLS=1,,20\n"
                            "DIAL=ATD,,50\nHANGUP=ATH,,20\n");
    testsupport::EnvGuard com("ZEV_COM1", pty.slave());
    PtyModem modem(pty);
    modem.on("ATDT", "BUSY\r\n");
    ui::TestPrompter prompts;

    communication::DIALER w;
    w.fill({"041 123 456"}, "KOVINA d.o.o.", "Janez Novak");
    w.GUMB_KLIC();
    const QByteArray busyCall = "ATZ\rAT&F\rATM0\rAT+FCLASS=8\rAT+VLS=1\rATDT041 123 456\rATH\r";
    EXPECT_EQ(modem.received, busyCall);
    EXPECT_TRUE(modem.answered.startsWith("ATZ\r\r\nOK\r\nAT&F\r\r\nOK\r\n"));
    EXPECT_TRUE(modem.answered.contains("ATDT041 123 456\r\r\nBUSY\r\n"));
    EXPECT_TRUE(w.monitor->toPlainText().contains("Zveza ni bila vzpostavljena.  \n"));
    EXPECT_FALSE(w.Comm1->isOpen());

    modem.received.clear();
    modem.on("ATDT", "VCON\r\n");
    w.GUMB_KLIC();
    EXPECT_TRUE(modem.received.startsWith("ATZ\r"));
    EXPECT_TRUE(modem.received.contains("ATDT041 123 456\rATH\r"));
    const QString log = w.monitor->toPlainText();
    EXPECT_TRUE(log.contains("Trajanje zveze: 00:00:02\n") || log.contains("Trajanje zveze: 00:00:03\n"))
        << log.toStdString();
    ::close(keep);
}

} // namespace
