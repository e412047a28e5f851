#include "platform/text/dospages.h"

#include <array>
#include <unordered_map>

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

const std::unordered_map<char16_t, unsigned char> &reverse852()
{
    static const std::unordered_map<char16_t, unsigned char> table = [] {
        std::unordered_map<char16_t, unsigned char> t;
        for (int i = 0; i < 128; ++i)
            t.emplace(k852High[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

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

} // namespace

QChar cp852ToUnicode(unsigned char b)
{
    return b < 0x80 ? QChar(b) : QChar(k852High[b - 0x80]);
}

int unicodeToCp852(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    const auto &t = reverse852();
    const auto it = t.find(u);
    return it == t.end() ? -1 : it->second;
}

QString decodeCp852(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = cp852ToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray encodeCp852(const QString &s, char replacement)
{
    QByteArray out;
    out.resize(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = unicodeToCp852(s[i]);
        out[i] = b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

QChar yuAsciiToUnicode(unsigned char b)
{
    if (b >= 0x80)
        return QChar(QChar::ReplacementCharacter);
    for (const auto &y : kYu)
        if (y.code == b)
            return QChar(y.letter);
    return QChar(b);
}

int unicodeToYuAscii(QChar c)
{
    const char16_t u = c.unicode();
    for (const auto &y : kYu) {
        if (y.letter == u)
            return y.code;
        if (y.code == u)
            return -1; // the punctuation the variant gave up for a letter
    }
    return u < 0x80 ? u : -1;
}

QString decodeYuAscii(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = yuAsciiToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray encodeYuAscii(const QString &s, char replacement)
{
    QByteArray out;
    out.resize(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = unicodeToYuAscii(s[i]);
        out[i] = b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

} // namespace text
