#pragma once
// SQLite counts every committed change of a database file in the file's header (bytes 24-27):
// equal counts before and after, nothing was written.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace oboltest {

inline quint32 changeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = file.read(28);
    if (h.size() < 28)
        return 0;
    return (quint32(quint8(h[24])) << 24) | (quint32(quint8(h[25])) << 16) | (quint32(quint8(h[26])) << 8) | quint8(h[27]);
}

} // namespace oboltest
