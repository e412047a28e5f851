#include "modemfiles.h"
#include "wholefile.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// A settings file of the resources, in the code page the dialer reads.
void writeSettings(const QDir &dir, const QString &name)
{
    QFile source(QStringLiteral(":/demo/") + name);
    if (!source.open(QIODevice::ReadOnly))
        throw vb::Error(53, QStringLiteral("zev-demo"), QStringLiteral("Ni vira: ") + name);
    QString text = QString::fromUtf8(source.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    writeWholeFile(dir.filePath(name), text::encodeCp1250(text));
}

// Half a second of two short tones as a voice modem takes it with AT+VSM=1,8000 (8-bit
// linear samples): a data byte 16 doubled, DLE ETX at the end.
QByteArray outgoingMessage()
{
    QByteArray bytes;
    const int rate = 8000;
    for (int i = 0; i < rate / 2; ++i) {
        const double t = double(i) / rate;
        const double freq = i < rate / 4 ? 660.0 : 880.0;
        const double envelope = std::sin(M_PI * (i % (rate / 4)) / (rate / 4));
        const int sample = 128 + int(std::lround(60.0 * envelope * std::sin(2 * M_PI * freq * t)));
        const char b = static_cast<char>(std::clamp(sample, 0, 255));
        bytes.append(b);
        if (b == 16)
            bytes.append(b);
    }
    bytes.append("\x10\x03", 2);
    return bytes;
}

const QString kModemTable = QStringLiteral("MODEM.DEF");
const QString kCallSettings = QStringLiteral("KLIC.INI");
const QString kMessage = QStringLiteral("SPOROCILA/OUT.GSM");

} // namespace

QStringList modemFileNames()
{
    return {kModemTable, kCallSettings, kMessage};
}

void writeModemFiles(const QDir &dir)
{
    writeSettings(dir, kModemTable);
    writeSettings(dir, kCallSettings);
    dir.mkpath(QFileInfo(kMessage).path());
    writeWholeFile(dir.filePath(kMessage), outgoingMessage());
}

} // namespace demo
