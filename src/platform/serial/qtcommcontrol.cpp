#include "platform/serial/qtcommcontrol.h"

#include <QSerialPort>

namespace serial {

QtCommControl::QtCommControl(QObject *parent) : CommControl(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, &CommControl::activity);
    connect(port_, &QSerialPort::bytesWritten, this, [this](qint64) {
        Q_EMIT activity();
        bytesLeft();
    });
}

QtCommControl::~QtCommControl()
{
    close();
}

bool QtCommControl::open()
{
    if (port_->isOpen())
        return true;
    port_->setPortName(devicePath(commPort()));
    const LineSettings l = line();
    port_->setBaudRate(l.baud);
    port_->setDataBits(static_cast<QSerialPort::DataBits>(l.dataBits));
    switch (l.parity) {
    case 'E': port_->setParity(QSerialPort::EvenParity); break;
    case 'O': port_->setParity(QSerialPort::OddParity); break;
    case 'M': port_->setParity(QSerialPort::MarkParity); break;
    case 'S': port_->setParity(QSerialPort::SpaceParity); break;
    default: port_->setParity(QSerialPort::NoParity); break;
    }
    port_->setStopBits(l.stopBits == 2   ? QSerialPort::TwoStop
                       : l.stopBits == 3 ? QSerialPort::OneAndHalfStop
                                         : QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        setErrorString(port_->errorString());
        return false;
    }
    setErrorString({});
    return true;
}

void QtCommControl::close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtCommControl::isOpen() const
{
    return port_->isOpen();
}

int QtCommControl::inBufferCount() const
{
    return port_->isOpen() ? static_cast<int>(port_->bytesAvailable()) : 0;
}

void QtCommControl::discardInput()
{
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::Input);
    port_->readAll();
}

QByteArray QtCommControl::input()
{
    if (!port_->isOpen())
        return {};
    return inputLen() == 0 ? port_->readAll() : port_->read(inputLen());
}

void QtCommControl::output(const QByteArray &bytes)
{
    if (port_->isOpen() && !bytes.isEmpty())
        port_->write(bytes);
    noteOutput();
}

int QtCommControl::outBufferCount() const
{
    return port_->isOpen() ? static_cast<int>(port_->bytesToWrite()) : 0;
}

} // namespace serial
