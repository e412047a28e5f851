#pragma once
// A communications control with a scripted modem behind it, for tests. It runs on a FakeClock:
// the line takes `bytesPerMs` bytes of the output buffer per millisecond, and the modem
// answers the command lines it reads (ended by a carriage return) by the rules given, after
// their delay. A rule may switch the modem to voice data (it then takes bytes without reading
// commands until DLE ETX) and may stream bytes to the port.
#include "platform/serial/commcontrol.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace serial {

class FakeClock;

class FakeCommControl : public CommControl {
    Q_OBJECT
public:
    explicit FakeCommControl(FakeClock &clock, QObject *parent = nullptr);

    struct Rule {
        QByteArray command;    // a command line starting with this text (CR not included)
        QByteArray reply;      // bytes sent back after the echo
        int delayMs = 0;       // when the reply arrives, counted from the end of the command
        bool voiceData = false; // the modem then takes voice data until DLE ETX
        int times = -1;        // how often the rule answers; -1 always
    };

    // Answers to command lines: the first rule whose command the line starts with.
    void on(const QByteArray &command, const QByteArray &reply, int delayMs = 0);
    void addRule(const Rule &r) { rules_.append(r); }
    // The reply of a command no rule knows ("OK\r\n" by default).
    void setDefaultReply(const QByteArray &r) { defaultReply_ = r; }
    // The modem repeats each command line before its answer ("AT...\r\r\n"); on by default.
    void setEcho(bool on) { echo_ = on; }
    // Bytes that reach the modem outside a command line (a stop code): the reply they give.
    void onBytes(const QByteArray &bytes, const QByteArray &reply, int delayMs = 0);
    // Custom hook for each command line; returning true means it was handled.
    std::function<bool(const QByteArray &line)> onCommand;

    // Bytes arriving at the port after `delayMs` (from now on the fake clock).
    void deliver(const QByteArray &bytes, int delayMs = 0);
    // Bytes arriving in pieces of `chunk` bytes every `everyMs`, from now on.
    void stream(const QByteArray &bytes, int chunk, int everyMs);

    // Bytes that end voice data besides DLE ETX (a stop code).
    void addVoiceEnd(const QByteArray &bytes) { voiceEnds_.append(bytes); }
    void setOpenFails(bool f) { openFails_ = f; }
    void setBytesPerMs(int n) { bytesPerMs_ = n; }

    // What the line has taken from the output buffer, in order.
    QByteArray sent() const { return sent_; }
    // The command lines the modem read, without their carriage return.
    QList<QByteArray> commands() const { return commands_; }
    // Voice data the modem took (between a voice-data rule and DLE ETX, both ends included).
    QByteArray voiceData() const { return voice_; }
    int openCount() const { return opens_; }
    void clearLog();

    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    int inBufferCount() const override { return static_cast<int>(in_.size()); }
    void discardInput() override { in_.clear(); }
    QByteArray input() override;
    void output(const QByteArray &bytes) override;
    int outBufferCount() const override { return static_cast<int>(out_.size()); }

private:
    void tick();
    void take(char c);
    void command(const QByteArray &line);

    struct Pending {
        qint64 at;
        QByteArray bytes;
    };
    struct ByteRule {
        QByteArray bytes;
        QByteArray reply;
        int delayMs;
    };
    FakeClock &clock_;
    qint64 last_ = 0;
    bool open_ = false;
    bool openFails_ = false;
    bool echo_ = true;
    bool voice_mode_ = false;
    int bytesPerMs_ = 2;
    int opens_ = 0;
    QByteArray in_, out_, sent_, line_, voice_, raw_;
    QByteArray defaultReply_ = "OK\r\n";
    QList<Rule> rules_;
    QList<ByteRule> byteRules_;
    QList<QByteArray> voiceEnds_{QByteArray("\x10\x03", 2)};
    QList<Pending> pending_;
    QList<QByteArray> commands_;
};

} // namespace serial
