#pragma once
// The serial communications control of a window: a port opened on demand with a settings
// text such as "19200,N,8,1", bytes read a given number at a time, bytes written through an
// output buffer of fixed size, and a send event when that buffer falls below a threshold.
// One interface with two implementations: the real port (qtcommcontrol.h) and a scripted
// fake modem that the tests keep (tests/support/fakecommcontrol.h).
#include <QByteArray>
#include <QObject>
#include <QString>

namespace serial {

// Event codes of the control's event (onComm).
enum CommEvent : int {
    comEvSend = 1, // the output buffer holds fewer bytes than the send threshold
};

class CommControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommControl() override;

    // Port number, 1 for COM1 and so on; used by the next open.
    void setCommPort(int n) { commPort_ = n; }
    int commPort() const { return commPort_; }
    // "baud,parity,data bits,stop bits"; false (and nothing changed) when the text is not valid.
    bool setSettings(const QString &s);
    QString settings() const { return settings_; }
    // Bytes a read takes: 0 all waiting bytes, n at most n.
    void setInputLen(int n) { inputLen_ = n < 0 ? 0 : n; }
    int inputLen() const { return inputLen_; }
    // Kept for the windows that set them; the control reads by polling only.
    void setPollingInterval(int ms) { pollingInterval_ = ms; }
    int pollingInterval() const { return pollingInterval_; }
    void setParityReplace(const QString &s) { parityReplace_ = s; }
    QString parityReplace() const { return parityReplace_; }

    // Opens the port; false with errorString() when it cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    QString errorString() const { return error_; }

    // Bytes received and not yet read.
    virtual int inBufferCount() const = 0;
    // Drops the received bytes not yet read (InBufferCount = 0).
    virtual void discardInput() = 0;
    // Reads waiting bytes: inputLen() of them, or all when it is 0. Empty when none wait.
    virtual QByteArray input() = 0;
    // Hands bytes to the output buffer. The buffer never refuses bytes: a writer that keeps to
    // the free room (outBufferSize() - outBufferCount()) keeps it within its size.
    virtual void output(const QByteArray &bytes) = 0;

    int outBufferSize() const { return outBufferSize_; }
    void setOutBufferSize(int n) { outBufferSize_ = n; }
    // Bytes in the output buffer that the line has not yet taken.
    virtual int outBufferCount() const = 0;
    // Send threshold: 0 raises no send event; n raises it when the output buffer holds fewer
    // than n bytes after the line took some.
    void setSThreshold(int n);
    int sThreshold() const { return sThreshold_; }

    // The device file COM<n> stands for: $ZEV_COM<n> when set, else /dev/ttyS<n-1>.
    static QString devicePath(int n);

Q_SIGNALS:
    void onComm(int event);
    // New bytes were received, or the line took bytes from the output buffer: a waiting loop
    // may go on at once.
    void activity();

protected:
    // Raises the send event when the output buffer has just fallen below the threshold; the
    // implementations call it after the line took bytes, and noteOutput() after a write.
    void bytesLeft();
    void noteOutput();
    void setErrorString(const QString &s) { error_ = s; }

    struct LineSettings {
        int baud = 19200;
        char parity = 'N';
        int dataBits = 8;
        int stopBits = 1; // 1, 2, or 3 for one and a half
    };
    LineSettings line() const { return line_; }

private:
    int commPort_ = 1;
    QString settings_ = QStringLiteral("9600,N,8,1");
    LineSettings line_{9600, 'N', 8, 1};
    int inputLen_ = 0;
    int pollingInterval_ = 50;
    QString parityReplace_ = QStringLiteral("?");
    int outBufferSize_ = 4096;
    int sThreshold_ = 0;
    bool armed_ = false; // the buffer held at least the threshold since the last send event
    QString error_;
};

} // namespace serial
