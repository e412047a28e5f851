#pragma once
// The dialer's files of the demo installation: MODEM.DEF, KLIC.INI and a short outgoing
// message SPOROCILA/OUT.GSM.
#include <QDir>
#include <QStringList>

namespace demo {

// The names of those files, relative to the installation's folder.
QStringList modemFileNames();
void writeModemFiles(const QDir &dir);

} // namespace demo
