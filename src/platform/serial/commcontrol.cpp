/*
 * Checks and stores the line settings, names the device file and decides when the send event is
 * raised. The event hangs on armed_: noteOutput() sets it from the buffer level after a write or a
 * new threshold, and bytesLeft() clears it as it emits. One fall below the threshold thus gives
 * one event.
 */
#include "platform/serial/commcontrol.h"

#include <QStringList>

namespace serial {

CommControl::~CommControl() = default;

bool CommControl::setSettings(const QString &s)
{
    const QStringList parts = s.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    LineSettings l;
    l.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || l.baud <= 0)
        return false;
    const QString p = parts[1].trimmed().toUpper();
    // The length test is needed because contains() would also accept a run such as "NE".
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
        return false;
    l.parity = p.at(0).toLatin1();
    l.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || l.dataBits < 5 || l.dataBits > 8)
        return false;
    const QString st = parts[3].trimmed();
    if (st == QLatin1String("1"))
        l.stopBits = 1;
    else if (st == QLatin1String("2"))
        l.stopBits = 2;
    else if (st == QLatin1String("1.5"))
        l.stopBits = 3;
    else
        return false;
    line_ = l;
    settings_ = s;
    return true;
}

QString CommControl::devicePath(int n)
{
    const QByteArray env = qgetenv("ZEV_COM" + QByteArray::number(n));
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

void CommControl::setSThreshold(int n)
{
    sThreshold_ = n < 0 ? 0 : n;
    noteOutput();
}

void CommControl::noteOutput()
{
    armed_ = sThreshold_ > 0 && outBufferCount() >= sThreshold_;
}

void CommControl::bytesLeft()
{
    if (sThreshold_ <= 0)
        return;
    if (outBufferCount() >= sThreshold_) {
        armed_ = true;
        return;
    }
    if (armed_) {
        // Cleared before the emit, since a slot that writes at once may arm it again through
        // noteOutput().
        armed_ = false;
        Q_EMIT onComm(comEvSend);
    }
}

} // namespace serial
