/*
 * Output waits in out_ until a clock move calls tick(), which drains it at the line's rate and
 * hands each byte to take(). There it counts as voice data, completes a byte rule or builds a
 * command line, and command() queues the scripted answer through deliver(). Queued bytes reach in_
 * on the first tick at or after their due time while the port is open.
 */
#include "support/fakecommcontrol.h"

#include "support/fakeclock.h"

#include <QPointer>

#include <algorithm>

namespace serial {

FakeCommControl::FakeCommControl(FakeClock &clock, QObject *parent)
    : CommControl(parent), clock_(clock), last_(clock.msecs())
{
    // The clock has no way to drop one listener, so the guarded pointer makes the callback do
    // nothing once this control is destroyed.
    QPointer<FakeCommControl> self(this);
    clock_.addListener([self] {
        if (self)
            self->tick();
    });
}

void FakeCommControl::on(const QByteArray &command, const QByteArray &reply, int delayMs)
{
    Rule r;
    r.command = command;
    r.reply = reply;
    r.delayMs = delayMs;
    rules_.append(r);
}

void FakeCommControl::onBytes(const QByteArray &bytes, const QByteArray &reply, int delayMs)
{
    byteRules_.append({bytes, reply, delayMs});
}

void FakeCommControl::deliver(const QByteArray &bytes, int delayMs)
{
    pending_.append({clock_.msecs() + delayMs, bytes});
    // The stable sort keeps an echo ahead of its reply when both fall due in the same millisecond.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending &a, const Pending &b) { return a.at < b.at; });
}

void FakeCommControl::stream(const QByteArray &bytes, int chunk, int everyMs)
{
    int delay = 0;
    // Ten bytes with chunk 4 and everyMs 20 arrive as 4, 4 and 2 bytes after 0, 20 and 40 ms;
    // chunk must be positive for the loop to end.
    for (int i = 0; i < bytes.size(); i += chunk) {
        deliver(bytes.mid(i, chunk), delay);
        delay += everyMs;
    }
}

void FakeCommControl::clearLog()
{
    sent_.clear();
    commands_.clear();
    voice_.clear();
}

bool FakeCommControl::open()
{
    if (openFails_) {
        setErrorString(QStringLiteral("COM%1 ni na voljo").arg(commPort()));
        return false;
    }
    if (!open_) {
        open_ = true;
        ++opens_;
        last_ = clock_.msecs();
    }
    return true;
}

void FakeCommControl::close()
{
    open_ = false;
    out_.clear();
    in_.clear();
}

QByteArray FakeCommControl::input()
{
    const int n = inputLen() == 0 ? static_cast<int>(in_.size()) : std::min<int>(inputLen(), in_.size());
    QByteArray r = in_.left(n);
    in_.remove(0, n);
    return r;
}

void FakeCommControl::output(const QByteArray &bytes)
{
    if (open_)
        out_.append(bytes);
    noteOutput();
}

void FakeCommControl::tick()
{
    const qint64 now = clock_.msecs();
    const qint64 ms = now - last_;
    // Updated even while closed, so that time does not count as sending time after reopening.
    last_ = now;
    if (!open_)
        return;
    bool took = false;
    if (ms > 0 && !out_.isEmpty()) {
        const qint64 n = std::min<qint64>(out_.size(), ms * bytesPerMs_);
        const QByteArray chunk = out_.left(n);
        out_.remove(0, n);
        sent_.append(chunk);
        for (char c : chunk)
            take(c);
        took = true;
    }
    bool arrived = false;
    // Undelayed replies queued by take() above are already due and arrive in this same tick.
    while (!pending_.isEmpty() && pending_.first().at <= now) {
        in_.append(pending_.takeFirst().bytes);
        arrived = true;
    }
    if (took || arrived)
        Q_EMIT activity();
    if (took)
        bytesLeft();
}

void FakeCommControl::take(char c)
{
    if (voice_mode_) {
        voice_.append(c);
        for (const QByteArray &end : std::as_const(voiceEnds_)) {
            if (voice_.endsWith(end))
                voice_mode_ = false;
        }
        return;
    }
    raw_.append(c);
    for (const ByteRule &b : std::as_const(byteRules_)) {
        // A match also drops the partial command line, so a stop code does not become the start of
        // the next command.
        if (raw_.endsWith(b.bytes)) {
            deliver(b.reply, b.delayMs);
            raw_.clear();
            line_.clear();
            return;
        }
    }
    if (raw_.size() > 64)
        raw_.remove(0, raw_.size() - 64);
    if (c == '\n')
        return; // a line feed between commands is no part of them
    if (c == '\r') {
        const QByteArray l = line_;
        line_.clear();
        command(l);
        return;
    }
    line_.append(c);
}

void FakeCommControl::command(const QByteArray &line)
{
    commands_.append(line);
    if (onCommand && onCommand(line))
        return;
    const QByteArray echo = echo_ ? line + "\r\r\n" : QByteArray();
    for (Rule &r : rules_) {
        // A used-up rule is passed over, so a rule with times 1 can answer first and a later one
        // with the same prefix from then on.
        if (r.times == 0 || !line.startsWith(r.command))
            continue;
        if (r.times > 0)
            --r.times;
        if (!echo.isEmpty())
            deliver(echo);
        deliver(r.reply, r.delayMs);
        if (r.voiceData)
            voice_mode_ = true;
        return;
    }
    if (!echo.isEmpty())
        deliver(echo);
    deliver(defaultReply_);
}

} // namespace serial
