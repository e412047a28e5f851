/*
 * Holds the command dialogue with a modem on a serial port, feeds a playback to it and turns phone
 * numbers into dial strings. init opens the port and sends the start-up commands through dtrUKAZ,
 * which takes command and timeout from the settings and has dtr send the line and gather the
 * answer byte by byte. The waits yield to events, so flags such as cancelWait can change while dtr
 * is still running. During a playback, onComm refills the output buffer from playbackRest, with
 * playbackPos as the 1-based place of the next byte.
 */
#include "communication/modem.h"

#include "platform/serial/clock.h"
#include "platform/serial/commcontrol.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"

namespace communication {

ModemHost::~ModemHost() = default;

Modem::Modem(DialerSettings &settings, serial::CommControl &port, ModemHost &host, QObject *parent)
    : QObject(parent), s_(settings), port_(port), host_(host)
{
    connect(&port_, &serial::CommControl::onComm, this, &Modem::onComm);
}

bool Modem::portOpen() const
{
    return port_.isOpen();
}

void Modem::closePort()
{
    if (port_.isOpen())
        port_.close();
}

QString Modem::dtr(const QString &s, double t0)
{
    if (!port_.isOpen())
        return kNoModem;
    if (!s.isEmpty())
        port_.output(text::encodeCp1250(s) + '\r');
    PAUSA(0.2);
    QString answer;
    serial::Clock &clk = serial::clock();
    const qint64 start = clk.msecs();
    // One byte per input() call: the loop looks only at b.at(0), and reading can stop at the line
    // feed with later bytes left in the port.
    port_.setInputLen(1);
    bool timedOut = false;
    for (;;) {
        serial::yieldOnce(&port_, true);
        if (port_.inBufferCount() > 0) {
            const QByteArray b = port_.input();
            if (!b.isEmpty()) {
                const auto c = static_cast<unsigned char>(b.at(0));
                if (s_.M_DEBUG)
                    host_.appendLog(QString(text::cp1250ToUnicode(c)));
                // Control characters, the carriage return and line feed among them, stay out of
                // the answer, so it can be compared as plain text.
                if (c > 15)
                    answer += text::cp1250ToUnicode(c);
                if (c == 10) {
                    // A line that begins with AT is the echo of the command; it is dropped and the
                    // wait goes on for the modem's own line.
                    if (answer.startsWith(QLatin1String("AT")))
                        answer.clear();
                    else
                        break;
                }
            }
        }
        // The start is taken once, so an echo or slowly arriving bytes do not lengthen the wait.
        if (clk.msecs() - start > t0 * 1000)
            timedOut = true;
        // Bytes already received are read before the wait is given up, so an answer waiting in the
        // buffer still counts after a cancel or a timeout. ERROR ends the wait without its line
        // feed.
        if ((answer == QLatin1String("ERROR") || cancelWait || timedOut) && port_.inBufferCount() == 0)
            break;
    }
    // The known answers are looked for before the flags, so an OK that arrived together with a
    // cancel or timeout is returned as OK.
    if (answer.contains(QLatin1String("OK")))
        return QStringLiteral("OK");
    if (answer.contains(QLatin1String("BUSY")))
        return QStringLiteral("BUSY");
    if (answer.contains(QLatin1String("NO ANSWER")))
        return QStringLiteral("NO ANSWER");
    if (answer.contains(QLatin1String("VCON")))
        return QStringLiteral("VCON");
    if (cancelWait)
        return QStringLiteral("CANCEL");
    if (timedOut)
        return QStringLiteral("TIMEOUT");
    return answer;
}

QString Modem::dtrUKAZ(const QString &name, const QString &suffix)
{
    const TUKAZ *t = s_.find(name);
    if (!t)
        return {};
    const QString answer = dtr(t->command + suffix, t->timeoutTenths / 10.0);
    // Emptiness needs its own test, because every string contains the empty one. MERROR is only
    // raised here and never lowered, so a caller clears it before a series of commands, as init
    // does.
    if (answer.isEmpty() || !(QStringLiteral("OKVCON") + t->reply).contains(answer))
        MERROR = true;
    return answer;
}

void Modem::init()
{
    if (s_.M_DEBUG)
        host_.clearLog();
    if (recording || playing) {
        gumb_STOP();
        // The pause yields, so a send event can still act on the stop before the port is used for
        // the reset.
        PAUSA(2);
    }
    if (!port_.isOpen()) {
        port_.setCommPort(s_.MPORT);
        port_.setSettings(QStringLiteral("19200,N,8,1"));
        port_.setInputLen(0);
        port_.setParityReplace(QString());
        if (!port_.open()) {
            ui::prompter().msgBox(QStringLiteral("NAPAKA PRI INICIALIZACIJI!! COM") + QString::number(s_.MPORT) +
                                      QStringLiteral(": NI NA RAZPOLAGO"),
                                  ui::vbOKOnly);
            return;
        }
    }
    // Drops bytes left from before, which dtr would otherwise take for the answer to RESET.
    port_.discardInput();
    MERROR = false;
    QString answer = dtrUKAZ(QStringLiteral("RESET"));
    if (MERROR) {
        host_.setStatus(kNoModem);
        closePort();
        PAUSA(3);
        return;
    }
    host_.setStatus(QStringLiteral("INIT  ") + answer);
    const struct {
        const char *name;
        const char *status;
    } steps[] = {{"INIT", "INIT  "}, {"VINIT1", "VINIT1  "}, {"VINIT2", "VINIT2"},
                 {"VINIT3", "VINIT3"}, {"VINIT4", "VINIT4"}};
    // All steps are sent even when one fails; MERROR stays set from any of them and is judged once
    // after the loop.
    for (const auto &st : steps) {
        answer = dtrUKAZ(QString::fromLatin1(st.name));
        host_.setStatus(QString::fromLatin1(st.status) + answer);
    }
    if (MERROR) {
        host_.setStatus(kNoModem);
        closePort();
        PAUSA(3);
    }
}

void Modem::PAUSA(double seconds)
{
    serial::Clock &clk = serial::clock();
    const qint64 start = clk.msecs();
    do {
        serial::yieldOnce(&port_);
    } while (clk.msecs() - start <= seconds * 1000);
}

void Modem::gumb_STOP()
{
    if (playing) {
        // A playback is stopped only by the flag, and onComm sends the stop command at the next
        // send event. A recording has no such event to wait for, so its command goes out directly.
        stopPlayback = true;
        host_.setStatus(QStringLiteral("STOP"));
    } else if (recording) {
        port_.output(s_.Mrecstop);
        host_.setStatus(QStringLiteral("konec snemanja"));
        recordingDone = true;
    }
}

void Modem::onComm(int event)
{
    if (event != serial::comEvSend)
        return;
    const qint32 len = static_cast<qint32>(playbackRest.size());
    if (stopPlayback) {
        port_.output(s_.Mplaystop);
        // One past the last byte marks the playback as finished; the range test below turns such a
        // position away.
        playbackPos = len + 1;
        return;
    }
    if (playbackPos < 1 || playbackPos > len)
        return;
    const qint32 room = port_.outBufferSize() - port_.outBufferCount();
    // With 1000 bytes, position 401 and room for 512, 600 bytes remain: 512 are sent and the
    // position becomes 913. The next event finds 88 left, sends them and sets 1001.
    const qint32 remaining = len - playbackPos + 1;
    if (remaining > room) {
        if (room > 0)
            port_.output(playbackRest.mid(playbackPos - 1, room));
        playbackPos += room;
    } else {
        port_.output(playbackRest.mid(playbackPos - 1));
        playbackPos = len + 1;
    }
}

QString Pretvori_stevilko(const QString &s, const DialerSettings &st)
{
    if (s.trimmed().toUpper() == QLatin1String("A"))
        return QStringLiteral("A");
    static const QString kept = QStringLiteral("+()0123456789, ");
    QString r;
    for (QChar c : s) {
        // A blank or slash ends a group of digits. If what was gathered so far is the own area
        // code, it is dropped: with 061 as own code, 061/123 leaves 123.
        if (c == QLatin1Char(' ') || c == QLatin1Char('/')) {
            if (r.trimmed() == st.Klic_omrezna)
                r.clear();
            c = QLatin1Char(' ');
        }
        // Once three characters are gathered, a letter ends the number, so an added remark is not
        // dialled. Letters before that are merely skipped, as in "tel 123456".
        if (c.unicode() > u'9' && r.size() >= 3)
            break;
        if (kept.contains(c))
            r += c;
    }
    r = r.trimmed();
    if (r.isEmpty())
        return st.Klic_lokalno;
    QString prefix;
    int p = 1; // 1-based, as the positions of the text
    if (r.startsWith(QLatin1Char('+'))) {
        p = 2;
        const int q = static_cast<int>(r.indexOf(QLatin1Char('('), 1)) + 1;
        // With 386 as own country and 61 as own area, +386(61)123 leaves just 123 after the local
        // prefix, while +49(89)123 gives 49,89123 after it. The positions are 1-based, so 0 means
        // that no bracket was found.
        if (q > 0) {
            const QString country = r.mid(1, q - 2);
            if (country != st.Klic_mednarodna)
                prefix = country + QLatin1Char(',');
            p = q;
        }
    }
    const int open = static_cast<int>(r.indexOf(QLatin1Char('('), p - 1)) + 1;
    if (open > 0) {
        p = p + 1;
        const int e = static_cast<int>(r.indexOf(QLatin1Char(')'), p - 1)) + 1;
        if (e > 0) {
            const QString area = r.mid(p - 1, e - p);
            if (area != st.Klic_omrezna)
                prefix += area;
            p = e + 1;
        }
    }
    return st.Klic_lokalno + prefix + r.mid(p - 1);
}

} // namespace communication
