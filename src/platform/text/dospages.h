#pragma once
// The DOS-era code pages that older targets (raw printers, exchange files of the DOS
// partner program) still expect:
//  - code page 852, the DOS Central European page, by an exact table of all 256 bytes;
//  - the Yugoslav 7-bit variant of ASCII, where ten punctuation codes carry the national
//    letters: @ Ž, [ Š, \ Đ, ] Ć, ^ Č, ` ž, { š, | đ, } ć, ~ č.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace text {

QChar cp852ToUnicode(unsigned char b);
// The code page 852 byte of a character, or -1 when the code page has none.
int unicodeToCp852(QChar c);
QString decodeCp852(const QByteArray &bytes);
// Characters without a code page 852 byte become the replacement byte.
QByteArray encodeCp852(const QString &s, char replacement = '?');

// Bytes above 127 have no meaning in the 7-bit variant; they decode as U+FFFD.
QChar yuAsciiToUnicode(unsigned char b);
// The 7-bit byte of a character, or -1 when the variant has none (the ten punctuation
// characters it gives up, and everything outside ASCII but the national letters).
int unicodeToYuAscii(QChar c);
QString decodeYuAscii(const QByteArray &bytes);
QByteArray encodeYuAscii(const QString &s, char replacement = '?');

} // namespace text
