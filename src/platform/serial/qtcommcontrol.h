#pragma once
// The communications control on a real serial device (COM<n> mapped by devicePath()).
#include "platform/serial/commcontrol.h"

#include <QByteArray>

#include <memory>

namespace serial {

class SerialDevice;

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
    // Made on the first open, so that a window that never opens its port loads no device code.
    SerialDevice &device();

    std::unique_ptr<SerialDevice> device_;
};

} // namespace serial
