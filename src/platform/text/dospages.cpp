#include "platform/text/dospages.h"

#include "platform/text/singlebyte.h"

#include <array>

namespace text {
namespace {

// Unicode code points of the code page 852 bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> k852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// The national letters of the 7-bit variant and the codes they take.
struct YuLetter {
    unsigned char code;
    char16_t letter;
};
constexpr std::array<YuLetter, 10> kYu = {{
    {'@', 0x017D}, // Ž
    {'[', 0x0160}, // Š
    {'\\', 0x0110}, // Đ
    {']', 0x0106}, // Ć
    {'^', 0x010C}, // Č
    {'`', 0x017E}, // ž
    {'{', 0x0161}, // š
    {'|', 0x0111}, // đ
    {'}', 0x0107}, // ć
    {'~', 0x010D}, // č
}};

const SingleByteCodec &cp852()
{
    static const SingleByteCodec codec(SingleByteCodec::asciiAnd(k852High));
    return codec;
}

// ASCII with the ten national letters in place of their punctuation; nothing above 127.
const SingleByteCodec &yuAscii()
{
    static const SingleByteCodec codec([] {
        SingleByteCodec::Table t;
        t.fill(QChar::ReplacementCharacter);
        for (int b = 0; b < 0x80; ++b)
            t[b] = static_cast<char16_t>(b);
        for (const YuLetter &y : kYu)
            t[y.code] = y.letter;
        return t;
    }());
    return codec;
}

} // namespace

QChar cp852ToUnicode(unsigned char b)
{
    return cp852().toUnicode(b);
}

int unicodeToCp852(QChar c)
{
    return cp852().fromUnicode(c);
}

QString decodeCp852(const QByteArray &bytes)
{
    return cp852().decode(bytes);
}

QByteArray encodeCp852(const QString &s, char replacement)
{
    return cp852().encode(s, replacement);
}

QChar yuAsciiToUnicode(unsigned char b)
{
    return yuAscii().toUnicode(b);
}

int unicodeToYuAscii(QChar c)
{
    // The punctuation the variant gave up for a letter has no byte.
    return yuAscii().fromUnicode(c);
}

QString decodeYuAscii(const QByteArray &bytes)
{
    return yuAscii().decode(bytes);
}

QByteArray encodeYuAscii(const QString &s, char replacement)
{
    return yuAscii().encode(s, replacement);
}

} // namespace text
