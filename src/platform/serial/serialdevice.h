#pragma once
// A serial device of the system, as the communications control on a real port uses it. Qt's
// serial port module stands under it in a module of the program's own beside it
// (platform/serialqt), which the program loads when it first opens a port (app/ondemand.cpp), so
// that the serial port module and the device manager's library it brings are not loaded at every
// start; the tests link it directly.
#include <QByteArray>
#include <QString>

#include <functional>

namespace serial {

// How the line is set up: the device file, bits per second, parity ('N', 'E', 'O', 'M' or
// 'S'), data bits and stop bits (1, 2, or 3 for one and a half).
struct SerialLine {
    QString device;
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Called on the window's thread: bytes were received; the line took bytes written.
    virtual void setListeners(std::function<void()> received, std::function<void()> taken) = 0;
    // Opens the device for reading and writing; false with the system's reason.
    virtual bool open(const SerialLine &line, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Bytes received and not yet read.
    virtual qint64 bytesAvailable() const = 0;
    // Drops the received bytes not yet read.
    virtual void discardInput() = 0;
    // Reads at most `maxBytes` received bytes, all of them when it is 0.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual void write(const QByteArray &bytes) = 0;
    // Bytes written and not yet taken by the line.
    virtual qint64 bytesToWrite() const = 0;
};

} // namespace serial

// A new, closed device.
extern "C" serial::SerialDevice *zevNewSerialDevice();
