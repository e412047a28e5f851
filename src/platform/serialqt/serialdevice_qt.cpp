// The serial device on Qt's serial port: the program's module libzevserial.so, and a library of
// its own for the tests (see platform/serial/serialdevice.h).
#include "platform/serial/serialdevice.h"

#include <QSerialPort>

#include <memory>

namespace {

// Keeps one QSerialPort for its whole life, so listeners set before the first open stay connected
// through close() and a later open().
class QtSerialDevice final : public serial::SerialDevice {
public:
    QtSerialDevice() : port_(std::make_unique<QSerialPort>()) {}

    void setListeners(std::function<void()> received, std::function<void()> taken) override
    {
        // Makes a second call replace the listeners; without it each signal would reach the old
        // ones as well.
        QObject::disconnect(port_.get(), nullptr, nullptr, nullptr);
        QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), std::move(received));
        QObject::connect(port_.get(), &QSerialPort::bytesWritten, port_.get(),
                         [taken = std::move(taken)](qint64) { taken(); });
    }

    bool open(const serial::SerialLine &line, QString *error) override
    {
        if (port_->isOpen())
            return true;
        port_->setPortName(line.device);
        port_->setBaudRate(line.baud);
        // The DataBits enumerators have the values 5 to 8, so the number converts directly; the
        // control's setSettings() accepts no others.
        port_->setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits));
        switch (line.parity) {
        case 'E': port_->setParity(QSerialPort::EvenParity); break;
        case 'O': port_->setParity(QSerialPort::OddParity); break;
        case 'M': port_->setParity(QSerialPort::MarkParity); break;
        case 'S': port_->setParity(QSerialPort::SpaceParity); break;
        default: port_->setParity(QSerialPort::NoParity); break;
        }
        // The field is a code, not a count: "9600,N,8,1.5" arrives as 3, and a value other than 2
        // or 3 gives one stop bit.
        port_->setStopBits(line.stopBits == 2   ? QSerialPort::TwoStop
                           : line.stopBits == 3 ? QSerialPort::OneAndHalfStop
                                                : QSerialPort::OneStop);
        port_->setFlowControl(QSerialPort::NoFlowControl);
        if (!port_->open(QIODevice::ReadWrite)) {
            if (error) *error = port_->errorString();
            return false;
        }
        return true;
    }

    void close() override
    {
        if (port_->isOpen())
            port_->close();
    }

    bool isOpen() const override { return port_->isOpen(); }
    qint64 bytesAvailable() const override { return port_->bytesAvailable(); }

    void discardInput() override
    {
        // clear() discards the pending input of the driver, and readAll() takes out what Qt's own
        // buffer may still hold.
        port_->clear(QSerialPort::Input);
        port_->readAll();
    }

    // Zero needs its own branch: QIODevice::read(0) returns nothing, while the interface means all
    // waiting bytes by it.
    QByteArray read(qint64 maxBytes) override { return maxBytes == 0 ? port_->readAll() : port_->read(maxBytes); }
    void write(const QByteArray &bytes) override { port_->write(bytes); }
    qint64 bytesToWrite() const override { return port_->bytesToWrite(); }

private:
    std::unique_ptr<QSerialPort> port_;
};

} // namespace

extern "C" serial::SerialDevice *zevNewSerialDevice()
{
    // The caller owns the object; QtCommControl holds it in a unique_ptr.
    return new QtSerialDevice;
}
