#pragma once
// The communications control on a real serial device (COM<n> mapped by devicePath()).
#include "platform/serial/commcontrol.h"

#include <QByteArray>

class QSerialPort;

namespace serial {

class QtCommControl : public CommControl {
    Q_OBJECT
public:
    explicit QtCommControl(QObject *parent = nullptr);
    ~QtCommControl() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    int inBufferCount() const override;
    void discardInput() override;
    QByteArray input() override;
    void output(const QByteArray &bytes) override;
    int outBufferCount() const override;

private:
    QSerialPort *port_;
};

} // namespace serial
