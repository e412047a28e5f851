#pragma once
// The dialer's files of the demo installation: MODEM.DEF, KLIC.INI and a short outgoing
// message SPOROCILA/OUT.GSM.
#include <QDir>

namespace demo {

void writeModemFiles(const QDir &dir);

} // namespace demo
