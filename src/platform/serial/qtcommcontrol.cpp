/*
 * Joins a SerialDevice to the control's interface. open() copies the parsed settings into a
 * SerialLine, and device() creates the device on first use; the reading and counting calls treat a
 * missing or closed one as empty. The device's listeners come back as activity(), and bytes taken
 * by the line also reach bytesLeft(), which may raise the send event.
 */
#include "platform/serial/qtcommcontrol.h"

#include "platform/serial/serialdevice.h"

namespace serial {

QtCommControl::QtCommControl(QObject *parent) : CommControl(parent) {}

QtCommControl::~QtCommControl()
{
    close();
}

SerialDevice &QtCommControl::device()
{
    if (!device_) {
        device_.reset(zevNewSerialDevice());
        device_->setListeners([this] { Q_EMIT activity(); },
                              [this] {
                                  Q_EMIT activity();
                                  bytesLeft();
                              });
    }
    return *device_;
}

bool QtCommControl::open()
{
    const LineSettings l = line();
    SerialLine s;
    s.device = devicePath(commPort());
    s.baud = l.baud;
    s.parity = l.parity;
    s.dataBits = l.dataBits;
    s.stopBits = l.stopBits;
    // An open port keeps the settings it was opened with; changed ones need close() and then
    // open().
    if (device().isOpen())
        return true;
    QString error;
    if (!device().open(s, &error)) {
        setErrorString(error);
        return false;
    }
    setErrorString({});
    return true;
}

void QtCommControl::close()
{
    if (device_ && device_->isOpen())
        device_->close();
}

bool QtCommControl::isOpen() const
{
    return device_ && device_->isOpen();
}

int QtCommControl::inBufferCount() const
{
    return isOpen() ? static_cast<int>(device_->bytesAvailable()) : 0;
}

void QtCommControl::discardInput()
{
    if (!isOpen())
        return;
    device_->discardInput();
}

QByteArray QtCommControl::input()
{
    if (!isOpen())
        return {};
    return device_->read(inputLen());
}

void QtCommControl::output(const QByteArray &bytes)
{
    if (isOpen() && !bytes.isEmpty())
        device_->write(bytes);
    // Runs even if nothing was written: on a closed port the count is 0, which disarms the send
    // event.
    noteOutput();
}

int QtCommControl::outBufferCount() const
{
    return isOpen() ? static_cast<int>(device_->bytesToWrite()) : 0;
}

} // namespace serial
