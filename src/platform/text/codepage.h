#pragma once
// Windows-1250 (the Central European ANSI code page) <-> Unicode, by an exact table.
// The five bytes that Windows-1250 leaves undefined map to the C1 controls of the same
// number, so every byte survives a round trip.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace text {

QChar cp1250ToUnicode(unsigned char b);
// The Windows-1250 byte of a character, or -1 when the code page has none.
int unicodeToCp1250(QChar c);

QString decodeCp1250(const QByteArray &bytes);
// Characters without a Windows-1250 byte become the replacement byte.
QByteArray encodeCp1250(const QString &s, char replacement = '?');

} // namespace text
