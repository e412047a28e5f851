// The dialer's call loop: one dial command places one call (or answers a ringing line), with
// redials after a busy line, automatic playing and recording, touch-tone control, a forced
// hang-up, and a record of the call in the log.
#include "communication/dialer.h"

#include "platform/grid/toolbar.h"
#include "platform/serial/clock.h"
#include "platform/serial/commcontrol.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace communication {

namespace {

// Elapsed milliseconds as "HH:MM:SS".
QString hhmmss(qint64 ms)
{
    // Adding half a second before the integer division rounds to the nearest second: 3,725,600 ms
    // becomes 3726 s, which the three fields turn into 01:02:06. The hours have no upper limit,
    // since the width of 2 is only a minimum.
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Text without a leading number counts as 0, and so does a number that CInt refuses because it
// does not fit 16 bits.
int16_t intOf(const QString &text)
{
    try {
        return vb::CInt(vb::Variant(vb::Val(text)));
    } catch (const vb::Error &) {
        return 0;
    }
}

} // namespace

// KLICI returns only when the whole call, redials included, is over, so the lines after it are the
// clean-up. The early returns do nothing if the call button is disabled or the number is blank.
void DIALER::GUMB_KLIC()
{
    if (!button(Toolbar1, 1))
        return;
    const QString number = STEVILKA->text().trimmed();
    if (number.isEmpty())
        return;
    modem->callActive = true;
    setButton(Toolbar1, 1, false);
    setButton(Toolbar1, 2, true);
    const QString saved = Status->text();
    setStatus(QStringLiteral("kličem - ") + number);
    // Flags left from an earlier operation would end the new call at once or hide the window after
    // it, so they are cleared before the loop starts.
    modem->MERROR = false;
    modem->cancelWait = false;
    modem->stopCall = false;
    KLICI(number);
    setStatus(saved);
    modem->callActive = false;
    listio_Click();
}

// Runs the call in one pass of the outer loop per dialling: choose the sound path, dial, poll
// until the call ends, log, hang up and, after a busy line, count down. The modem's latest answer
// stays in `last`, which decides how the polling loop goes on. The loop yields so that buttons can
// set the flags it tests.
void DIALER::KLICI(const QString &number)
{
    Modem &m = *modem;
    serial::CommControl *port = Comm1;
    serial::Clock &clk = serial::clock();
    int autoplay = intOf(settings.Klic_autoplay);
    m.init();
    setStatus(QStringLiteral("INIT "));
    if (settings.Klic_zvok == 0)
        m.dtr(QStringLiteral("ATM0"));
    setStatus(QStringLiteral("INIT "));
    const vb::Variant now(vb::Now());
    appendLog(QStringLiteral("\r\n") + vb::Format(now, QStringLiteral("Short Date")) + QStringLiteral(" - ") +
              vb::Format(now, QStringLiteral("Long Time")) + QStringLiteral(" Št.: ") + number +
              QStringLiteral("\r\n") + Lfirma->text().trimmed() + QStringLiteral("\r\n") +
              Loseba->text().trimmed() + QStringLiteral("\r\n"));

    // The first dialling counts too: a setting of 3 gives at most three diallings, and 0 gives
    // none, so that only the log entry's head and closing line are written.
    int attempts = settings.Klic_ponovitev;
    bool redial = true;
    QString last;
    while (redial && attempts >= 1) {
        redial = false;
        --attempts;
        const int code = deviceCode();
        m.dtrUKAZ(code == 6 ? QStringLiteral("DINIT6") : QStringLiteral("DINIT"));
        QString device;
        switch (code) {
        case 0: device = QStringLiteral("IO0"); break;
        case 2: device = QStringLiteral("IO2"); break;
        case 4: device = QStringLiteral("IO4"); break;
        case 6: device = QStringLiteral("IO6"); break;
        case 9: device = QStringLiteral("IO9"); break;
        default: return; // no sound path for a call
        }
        const QString answer = m.dtrUKAZ(device);
        setStatus(deviceText() + QLatin1Char(' ') + answer);
        // The number "a" or "A" stands for answering a ringing line: ATA is sent and nothing is
        // dialled.
        if (number != QLatin1String("a") && number != QLatin1String("A"))
            last = m.dtrUKAZ(QStringLiteral("DIAL"), settings.Klic_nacin + number + settings.Dial_suffix);
        else
            last = m.dtr(QStringLiteral("ATA"));
        setStatus(last);

        QByteArray received;
        // Time runs from the modem's answer to the dial command, so the dialling itself is not
        // part of the logged duration or of the forced hang-up limit.
        const qint64 start = clk.msecs();
        bool connected = false;
        while (last != QLatin1String("CANCEL")) {
            serial::yieldOnce(port, true);
            // Tested before the connection state, because a busy tone code read further down also
            // sets `last` to BUSY. Even a call already taken as connected then ends as busy and is
            // redialled.
            if (last.contains(QLatin1String("BUSY"))) {
                setStatus(QStringLiteral("ZASEDENO"));
                redial = true;
                m.PAUSA(1);
                break;
            }
            if (!connected) {
                if (last == QLatin1String("TIMEOUT") || last.contains(QLatin1String("NO ANSWER"))) {
                    QApplication::beep();
                    setStatus(QStringLiteral("NI ODGOVORA"));
                    redial = false;
                    m.PAUSA(1);
                    break;
                }
                if (last.contains(QLatin1String("OK")) || last.contains(QLatin1String("VCON"))) {
                    connected = true;
                    listio_Click();
                    setButton(Toolbar1, 2, true);
                    setButton(Toolbar1, 3, true);
                    if (settings.Klic_pokazi == 1 && isMinimized()) {
                        showNormal();
                        show();
                    }
                } else if (!m.cancelWait) {
                    // Any other answer ends the attempt with `redial` still false, so the number
                    // is not dialled again.
                    break;
                }
            }
            if (connected) {
                const qint64 elapsed = clk.msecs() - start;
                setStatus(hhmmss(elapsed));
                bool endWait = false;
                // `autoplay` drops by one per started message. With 2 and no recording wanted, the
                // second start brings it to 0, clears Check1 and ends the call. It is set once per
                // KLICI, so a redial goes on with what is left.
                if (Check1->isChecked()) {
                    if (button(Toolbar2, 1) && !m.playing) {
                        Option1[0]->setChecked(true);
                        Option1_Click(0);
                        gumb_play();
                        --autoplay;
                    }
                    if (autoplay < 1) {
                        Check1->setChecked(false);
                        if (!Check2->isChecked())
                            endWait = true;
                    }
                }
                // Recording waits until automatic playing is done. Check2 is cleared first so that
                // it starts only once, and the call ends when the recording does.
                if (!endWait && !Check1->isChecked() && Check2->isChecked() && !m.recording) {
                    Check2->setChecked(false);
                    Option1[1]->setChecked(true);
                    Option1_Click(1);
                    gumb_rec();
                    m.PAUSA(1);
                    while (m.recording)
                        serial::yieldOnce(port);
                    endWait = true;
                }
                if (endWait)
                    break;
                // Whole seconds are compared with "greater than", so a limit of 60 takes effect at
                // 61,000 ms; 0 or less means no limit.
                if (settings.Klic_prekinitev > 0 && (clk.msecs() - start) / 1000 > settings.Klic_prekinitev) {
                    setStatus(QStringLiteral("PRIKINITEV ZVEZE"));
                    m.cancelWait = true;
                }
            }
            if (port->isOpen() && port->inBufferCount() > 0) {
                received += port->input();
                // The literal is split because "\x10b" would be read as one longer hex escape. The
                // codes must be tested before logCodes, which removes them and keeps only a
                // trailing DLE, so that a code cut between two reads is still recognised.
                if (received.contains(QByteArray("\x10" "b")))
                    last = QStringLiteral("BUSY");
                if (Check3->isChecked()) {
                    if (received.contains(QByteArray("\x10*")))
                        gumb_rec();
                    if (received.contains(QByteArray("\x10#")))
                        gumb_play();
                    if (received.contains(QByteArray("\x10" "0")))
                        m.cancelWait = true;
                }
                logCodes(received);
            }
            if (m.cancelWait) {
                m.cancelWait = false;
                break;
            }
        }
        if (connected && !last.contains(QLatin1String("BUSY")))
            appendLog(QStringLiteral("Trajanje zveze: ") + hhmmss(clk.msecs() - start) + QStringLiteral("\r\n"));
        else
            appendLog(QStringLiteral("Zveza ni bila vzpostavljena.  \r\n"));

        // The polling loop can also be left without reaching the check that clears this flag, so a
        // cancel may still be set here.
        m.cancelWait = false;
        const qint64 hangStart = clk.msecs();
        // HANGUP is sent at least once and repeated until OK. The 15 seconds are checked only
        // between commands, so a slow last answer can exceed them.
        for (;;) {
            if (m.dtrUKAZ(QStringLiteral("HANGUP")) == QLatin1String("OK"))
                break;
            if (clk.msecs() - hangStart > 15000)
                break;
            serial::yieldOnce(port); // a missing HANGUP or a closed port answers at once
        }
        if (!redial)
            continue;
        m.cancelWait = false;
        const qint64 countStart = clk.msecs();
        double n = 0;
        do {
            // Rounding ends the wait half a second early: with 30 seconds set, 0.5 left at 29.5
            // rounds to 0.
            n = std::nearbyint(settings.Klic_ponovni - (clk.msecs() - countStart) / 1000.0);
            setStatus(QStringLiteral("Ponovni klic čez ") + QString::number(n, 'f', 0) + QStringLiteral("s"));
            serial::yieldOnce(port);
        } while (n > 0 && !m.cancelWait);
        // Cancelling the countdown gives up the remaining redials, and clearing stopCall keeps the
        // window visible at the end.
        if (m.cancelWait) {
            m.stopCall = false;
            break;
        }
    }
    appendLog(QString(59, QLatin1Char('-')) + QStringLiteral("\r\n"));
    m.closePort();
    setButton(Toolbar1, 3, false);
    listio_Click();
    m.callActive = false;
    if (last != QLatin1String("CANCEL") && m.stopCall)
        hide();
}

} // namespace communication
