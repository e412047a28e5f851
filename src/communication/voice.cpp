// The dialer's voice messages: recording the modem's voice data into a message file and
// playing a message file through the modem, in a call or from a device of the modem.
#include "communication/dialer.h"

#include "platform/files/replacefile.h"
#include "platform/grid/toolbar.h"
#include "platform/serial/clock.h"
#include "platform/serial/commcontrol.h"
#include "platform/ui/filelistbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <cmath>

namespace communication {

namespace {
// DLE announces that the next byte is a code and not sound; DLE followed by ETX marks the end of a
// message.
constexpr char DLE = 16;
constexpr char ETX = 3;
} // namespace

// Recording and playing both build the path here, so a message recorded under a name and folder
// choice is found again under the same choice.
QString DIALER::messagePath() const
{
    return messageFilePath(Option1[0]->isChecked() ? settings.Klic_outdir : settings.Klic_indir, TextDAT->text());
}

void DIALER::LoadMessageFile()
{
    const QString path = messagePath();
    loadMessageFile(path, modem->messageData);
    if (modem->callActive)
        appendLog(QStringLiteral("Predvajanje: ") + path + QStringLiteral("\r\n"));
}

bool DIALER::writeMessage(const QString &path, const QByteArray &data)
{
    // The new message replaces the old one only when it is written whole, so a failing write
    // (a full disk, a read-only folder) leaves the old message.
    QString why;
    if (files::replaceFile(path, data, &why))
        return true;
    ui::prompter().msgBox(QStringLiteral("Sporočila ni mogoče zapisati v datoteko ") + path + QStringLiteral(": ") + why,
                          ui::vbExclamation, QStringLiteral("Napaka"));
    return false;
}

// Records in one of two situations: in a call on the port that is already open, or without a call
// on a closed port, which this method then opens and closes itself. In any other combination only
// the buttons change. A missing name returns before anything is touched.
void DIALER::gumb_rec()
{
    const QString name = TextDAT->text();
    if (name.isEmpty() || name == QLatin1String(" "))
        return;
    // From here on every way out passes through listio_Click().
    setButton(Toolbar2, 1, false);
    for (int i = 1; i <= 3; ++i)
        setButton(Toolbar1, i, false);
    const int code = deviceCode();
    if (modem->callActive && modem->portOpen()) {
        QString command;
        // In a call, codes 4 and 6 share one command. A code not listed leaves the command empty,
        // and the method ends before anything is sent to the modem.
        switch (code) {
        case 0: command = QStringLiteral("IOONLINE0"); break;
        case 2: command = QStringLiteral("IO2"); break;
        case 4:
        case 6: command = QStringLiteral("IOONLINE4"); break;
        default: break;
        }
        if (command.isEmpty()) {
            listio_Click();
            return;
        }
        QString answer = modem->dtrUKAZ(command);
        setStatus(deviceText() + QLatin1Char(' ') + answer);
        // The flag and the second button of Toolbar2 cover the beeps as well as the recording.
        // POSNAMI() returns only when the recording is over, so BEEP2 follows the recorded
        // message.
        modem->recording = true;
        setButton(Toolbar2, 2, true);
        answer = modem->dtrUKAZ(QStringLiteral("BEEP1"));
        setStatus(QStringLiteral("START BEEP  ") + answer);
        POSNAMI();
        answer = modem->dtrUKAZ(QStringLiteral("BEEP2"));
        setStatus(QStringLiteral("STOP BEEP  ") + answer);
        modem->recording = false;
        // Code 6 was recorded with the command of code 4, so its own command IOONLINE6 is sent
        // only now, with half a second before RECONLINE.
        if (code == 6) {
            modem->dtrUKAZ(QStringLiteral("IOONLINE6"));
            modem->PAUSA(0.5);
            modem->dtrUKAZ(QStringLiteral("RECONLINE"));
        }
    } else if (!modem->callActive && !modem->portOpen()) {
        modem->init();
        QString command;
        // Without a call the same device codes map to other commands: code 6 now shares IO3 with
        // code 3, and codes 0, 2 and 4 record nothing.
        switch (code) {
        case 1: command = QStringLiteral("IO1"); break;
        case 3:
        case 6: command = QStringLiteral("IO3"); break;
        case 9: command = QStringLiteral("IO9"); break;
        default: break;
        }
        if (modem->portOpen() && !modem->MERROR && !command.isEmpty()) {
            const QString answer = modem->dtrUKAZ(command);
            setStatus(deviceText() + QLatin1Char(' ') + answer);
            modem->recording = true;
            setButton(Toolbar2, 2, true);
            POSNAMI();
            modem->recording = false;
        }
        // Runs even when nothing was recorded, since init() above may have opened the port.
        modem->closePort();
        setStatus(QStringLiteral("PRIPRAVLJEN"));
    }
    setButton(Toolbar2, 2, false);
    listio_Click();
}

// Records into modem->receivedData and blocks until done, while yieldOnce() gives other work a
// turn. A stop code from the modem or the limit of Klic_maxcas seconds ends the main loop, and
// both send Mrecstop. A second loop then collects the closing answer, and the result is stored in
// messageData and written to the file of messagePath(). The caller must have selected the device
// first.
void DIALER::POSNAMI()
{
    serial::CommControl *port = Comm1;
    QString answer = modem->dtrUKAZ(QStringLiteral("RECINIT"));
    setStatus(QStringLiteral("REC INIT  ") + answer);
    modem->messageData.clear();
    modem->receivedData.clear();
    const double maxcas = vb::Val(settings.Klic_maxcas);
    PBar->show();
    PBar->setEnabled(true);
    // Clamped to 0 up to 2e9 before the cast, so that an odd setting cannot overflow an int.
    PBar->setMaximum(static_cast<int>(std::max(0.0, std::min(maxcas, 2e9))));
    PBar->setValue(0);
    QByteArray lastRead, scan, batch;
    // Cleared before RECORD goes out, or the flag left by the previous recording would end the
    // loop at once.
    modem->recordingDone = false;
    answer = modem->dtrUKAZ(QStringLiteral("RECORD"));
    setStatus(QStringLiteral("REC  ") + answer);
    // With a length of 0, input() returns everything that is waiting.
    port->setInputLen(0);
    serial::Clock &clk = serial::clock();
    const qint64 start = clk.msecs();
    double shown = 0;
    while (!modem->recordingDone) {
        lastRead = port->input();
        // The bytes go two ways: batch collects them unchanged for the message, while scan is a
        // working copy used only to look for codes. Cutting scan therefore loses no recorded data.
        batch += lastRead;
        serial::yieldOnce(port);
        if (batch.size() > 250) {
            modem->receivedData += batch;
            batch.clear();
        }
        scan += lastRead;
        if (scan.size() >= 3) {
            const qsizetype i = scan.indexOf(DLE);
            if (i < 0) {
                scan.clear();
            } else if (i == scan.size() - 1) {
                // A DLE at the very end has lost its partner to the next read, so it alone is
                // kept. When "s" and one more byte then arrive, scan holds DLE, "s" and that byte,
                // and the stop code is recognised.
                scan = QByteArray(1, DLE);
            } else {
                const char code = scan.at(i + 1);
                // Only one pair is taken in each pass; the bytes behind it stay in scan for the
                // next one.
                scan = scan.mid(i + 2);
                if (code == ETX || code == 'q' || code == 's' || code == '0') {
                    port->output(settings.Mrecstop);
                    modem->recordingDone = true;
                    if (settings.M_DEBUG)
                        appendLog(QStringLiteral("\n\r<STOP") + QChar::fromLatin1(code) + QLatin1Char('>'));
                } else if (code != DLE) {
                    // Other codes are only logged. A doubled DLE is passed over in silence.
                    appendLog(QLatin1Char('<') + QChar::fromLatin1(code) + QLatin1Char('>'));
                }
            }
        }
        // A clock that is set back counts as zero seconds and not as a negative time.
        const double elapsed = std::max<qint64>(0, clk.msecs() - start) / 1000.0;
        // Leaves before the time check, so Mrecstop is not sent a second time.
        if (modem->recordingDone)
            continue;
        if (elapsed > maxcas) {
            port->output(settings.Mrecstop);
            modem->recordingDone = true;
        } else if (elapsed > shown) {
            // Whole seconds are shown: 1.6 becomes 2, and the bar then rests until more than 2
            // seconds have passed.
            shown = std::nearbyint(elapsed);
            PBar->setValue(static_cast<int>(std::min<double>(shown, PBar->maximum())));
        }
    }
    // The last batch, at most 250 bytes, was never large enough to be moved inside the loop.
    modem->receivedData += batch;
    const qint64 endStart = clk.msecs();
    for (;;) {
        serial::yieldOnce(port);
        modem->receivedData += port->input();
        // Waits for the modem's closing VCON line, but gives up after 5 seconds so that a silent
        // modem cannot hold the dialer here.
        if (modem->receivedData.endsWith("VCON\r\n") || clk.msecs() - endStart > 5000)
            break;
        setStatus(QStringLiteral("KONEC SNEMANJA"));
    }
    modem->receivedData += port->input();
    modem->PAUSA(1);
    answer = modem->dtrUKAZ(QStringLiteral("RECEND"));
    setStatus(QStringLiteral("REC STOP  ") + answer);
    modem->messageData = modem->receivedData;
    const QString path = messagePath();
    if (writeMessage(path, modem->messageData) && modem->callActive)
        appendLog(QStringLiteral("Snemanje: ") + path + QStringLiteral("\r\n"));
    // Lists the folder again so that a newly written message appears.
    File1->refresh();
    PBar->hide();
}

// Plays the chosen message in a call on the open port, or without a call for the device codes
// listed below, in which case the port is opened and closed here. The device list stays disabled
// meanwhile, so the user cannot change the device that play() reads from it.
void DIALER::gumb_play()
{
    setButton(Toolbar2, 1, false);
    setButton(Toolbar2, 3, false);
    setButton(Toolbar1, 2, false);
    listio->setEnabled(false);
    // Shared by both branches. The file is loaded before play() because that method sends whatever
    // messageData holds; the playing flag stays up exactly as long as play() runs.
    auto playLoaded = [this] {
        setStatus(QStringLiteral("čitanje"));
        LoadMessageFile();
        setStatus(QStringLiteral("play"));
        modem->playing = true;
        setButton(Toolbar2, 2, true);
        play();
        modem->playing = false;
        setButton(Toolbar2, 2, false);
    };
    const int code = deviceCode();
    if (modem->callActive && modem->portOpen()) {
        playLoaded();
    } else if (!modem->callActive && (code == 1 || code == 2 || code == 4 || code == 6 || code == 9)) {
        setStatus(QStringLiteral("PREDVAJANJE SPOROČILA"));
        modem->init();
        if (modem->portOpen() && !modem->MERROR)
            playLoaded();
        modem->dtrUKAZ(QStringLiteral("HANGUP"));
        modem->closePort();
        setStatus(QStringLiteral("PRIPRAVLJEN"));
    }
    setButton(Toolbar1, 2, true);
    listio->setEnabled(true);
    listio_Click();
}

// Sends messageData to the modem and returns when the playback has ended. The first piece fills
// the free part of the output buffer and the remainder waits in playbackRest; the loop ends when
// the buffer is empty and playbackPos has passed the end of that remainder, or when the port
// closes. Meanwhile it reads the modem's codes, some of which set stopPlayback.
void DIALER::play()
{
    serial::CommControl *port = Comm1;
    if (settings.M_DEBUG)
        clearLog();
    const int code = deviceCode();
    QString command;
    // In a call the device code does not matter here. Without one, 0 and 4 share a command, as do
    // 2 and 6, and an unlisted code returns with nothing sent.
    if (modem->callActive) {
        command = QStringLiteral("IOONLINE0");
    } else {
        switch (code) {
        case 0:
        case 4: command = QStringLiteral("IO0"); break;
        case 1: command = QStringLiteral("IO1"); break;
        case 2:
        case 6: command = QStringLiteral("IO2"); break;
        case 9: command = QStringLiteral("IO9"); break;
        default: break;
        }
    }
    if (command.isEmpty())
        return;
    modem->dtrUKAZ(command);
    modem->stopPlayback = false;
    QByteArray &data = modem->messageData;
    // A message without DLE ETX in its last 8 bytes gets the end mark added. As data refers to
    // messageData itself, the bar's maximum below counts these bytes too: 1000 becomes 1003.
    if (!data.right(8).contains(QByteArray("\x10\x03", 2)))
        data.append("\x10\x03\x0a", 3);
    PBar->show();
    PBar->setEnabled(true);
    PBar->setMaximum(static_cast<int>(data.size()));
    PBar->setValue(0);
    QByteArray received;
    const QString answer = modem->dtrUKAZ(QStringLiteral("PLAY"));
    setStatus(QStringLiteral("PLAY ") + answer);
    // With 4096 bytes free, a message of 10000 bytes sends 4096 now and leaves 5904 in
    // playbackRest.
    const int room = port->outBufferSize() - port->outBufferCount();
    QByteArray first;
    if (data.size() < room) {
        first = data;
        modem->playbackRest.clear();
    } else {
        first = data.left(room);
        modem->playbackRest = data.mid(room);
        // Asks for a send event once more than 1024 bytes of the output buffer are free.
        port->setSThreshold(port->outBufferSize() - 1024);
    }
    // The position counts from 1, so with an empty rest the loop's test 1 <= 0 fails and only the
    // output buffer keeps it running.
    modem->playbackPos = 1;
    port->output(first);
    // One byte for each input(), so a code may need two passes; received holds its first half
    // until then.
    port->setInputLen(1);
    setStatus(QString::number(data.size()));
    // Until the port has sent everything, the last byte of the rest included.
    while ((port->outBufferCount() > 0 || modem->playbackPos <= modem->playbackRest.size()) && port->isOpen()) {
        serial::yieldOnce(port);
        setStatus(QString::number(modem->playbackPos));
        PBar->setValue(std::min<int>(modem->playbackPos, PBar->maximum()));
        if (port->inBufferCount() > 0) {
            received += port->input();
            if (settings.M_DEBUG)
                appendLog(QString::fromLatin1(received));
            // The codes * and # stop the playback only while Check3 is checked, and they also set
            // Check1 and Check2. Code 0 below stops it in either case.
            if (Check3->isChecked()) {
                if (received.contains(QByteArray("\x10*"))) {
                    modem->stopPlayback = true;
                    Check2->setChecked(true);
                    Check1->setChecked(false);
                }
                if (received.contains(QByteArray("\x10#"))) {
                    modem->stopPlayback = true;
                    Check1->setChecked(true);
                }
            }
            // The literal is in two parts because a hex escape swallows every hex digit after it:
            // written together, the 0 would belong to the escape.
            if (received.contains(QByteArray("\x10" "0")))
                modem->stopPlayback = true;
            // Must come after the tests above, since it empties received; this way each code is
            // acted on once.
            logCodes(received);
        }
    }
    PBar->setValue(PBar->maximum());
    port->setSThreshold(0);
    modem->PAUSA(0.5);
    port->setInputLen(0);
    // Drops what is still waiting, so that it is not taken for the answer to PLAYEND.
    port->input();
    modem->dtrUKAZ(QStringLiteral("PLAYEND"));
    port->input();
    if (code == 6 && modem->callActive) {
        modem->dtrUKAZ(QStringLiteral("IOONLINE6"));
        modem->PAUSA(0.5);
        modem->dtrUKAZ(QStringLiteral("PLAYONLINE"));
    }
    PBar->hide();
}

// Logs each complete pair and then empties the buffer, except for a DLE at its end. That one stays
// so that the next byte completes it: DLE alone logs nothing, and a following * gives <*>.
void DIALER::logCodes(QByteArray &received)
{
    for (qsizetype i = 0; i + 1 < received.size(); ++i) {
        if (received.at(i) == DLE)
            appendLog(QLatin1Char('<') + QChar::fromLatin1(received.at(i + 1)) + QLatin1Char('>'));
    }
    received = received.endsWith(DLE) ? QByteArray(1, DLE) : QByteArray();
}

} // namespace communication
