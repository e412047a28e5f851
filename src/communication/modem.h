#pragma once
// The dialer's dialogue with the voice modem on its serial port: a line sent and the one-line
// answer awaited (dtr), named commands of the table with their answers checked (dtrUKAZ), the
// modem's start-up (init), a pause that keeps the window alive (PAUSA), the stop of a running
// playback or recording (gumb_STOP) and the port's send event that feeds a playback.
// Every wait polls on the window's thread and yields to its events (serial::yieldOnce), so
// the window's buttons act during a wait by setting the flags below.
#include "communication/callsettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace serial {
class CommControl;
}

namespace communication {

// What the dialogue shows in its window.
class ModemHost {
public:
    virtual ~ModemHost();
    virtual void setStatus(const QString &text) = 0;
    virtual void appendLog(const QString &text) = 0;
    virtual void clearLog() = 0;
};

// The texts the modem's answers are turned into.
inline const QString kNoModem = QStringLiteral("MODEM SE NE ODZIVA");

class Modem : public QObject {
    Q_OBJECT
public:
    Modem(DialerSettings &settings, serial::CommControl &port, ModemHost &host, QObject *parent = nullptr);

    serial::CommControl &port() { return port_; }
    DialerSettings &settings() { return s_; }

    // Sends s (when not empty) with a carriage return and returns the modem's answer after at
    // most t0 seconds: "OK", "BUSY", "NO ANSWER", "VCON", "CANCEL", "TIMEOUT" or the answer's
    // own text; "MODEM SE NE ODZIVA" at once when the port is closed.
    QString dtr(const QString &s, double t0 = 30);
    // Sends the named command of the table with `suffix` appended; sets MERROR when the answer
    // is empty or no part of "OKVCON" and the entry's reply. Empty, and nothing sent, for a
    // name the table lacks.
    QString dtrUKAZ(const QString &name, const QString &suffix = {});
    // Opens the port when it is closed and starts the modem; MERROR tells the outcome.
    void init();
    // Waits T1 seconds handling the window's events (at least one yield).
    void PAUSA(double seconds);
    // Stops a running playback or recording.
    void gumb_STOP();
    // The port's event: code 1 refills the output buffer from playbackRest.
    void onComm(int event);

    // Closes the port when it is open.
    void closePort();
    bool portOpen() const;

    bool MERROR = false;
    bool callActive = false;
    bool playing = false;
    bool recording = false;
    bool cancelWait = false;
    bool stopCall = false;
    bool stopPlayback = false;
    bool recordingDone = false;
    int lastDeviceIndex = 0;
    QByteArray messageData;
    QByteArray playbackRest;
    qint32 playbackPos = 0;
    QByteArray receivedData;

private:
    DialerSettings &s_;
    serial::CommControl &port_;
    ModemHost &host_;
};

// A partner's phone number as a dial string, by the own area and country codes and the local
// prefix of the settings; " a " gives "A" (answer a ringing line).
QString Pretvori_stevilko(const QString &s, const DialerSettings &settings);

} // namespace communication
