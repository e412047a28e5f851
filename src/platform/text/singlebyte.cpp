/*
 * Converts between bytes and UTF-16 units through two structures filled at construction: table_
 * gives the character of a byte, reverse_ the byte of a character. decode() and encode() work unit
 * by unit, so the output is as long as the input. A character stored as a surrogate pair therefore
 * counts as two.
 */
#include "platform/text/singlebyte.h"

namespace text {

SingleByteCodec::SingleByteCodec(const Table &table) : table_(table)
{
    // The first byte of a character wins, should a page give one character two bytes.
    for (int b = 0; b < 256; ++b)
        if (table_[b] != QChar::ReplacementCharacter)
            reverse_.emplace(table_[b], static_cast<unsigned char>(b));
}

int SingleByteCodec::fromUnicode(QChar c) const
{
    const char16_t u = c.unicode();
    // The table is asked too, as a page may give an ASCII code to another letter: where 0x5B holds
    // 0x0160, '[' fails this test and the map yields -1.
    if (u < 0x80 && table_[u] == u)
        return u; // plain ASCII, without the map
    const auto it = reverse_.find(u);
    return it == reverse_.end() ? -1 : it->second;
}

QString SingleByteCodec::decode(const QByteArray &bytes) const
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = toUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray SingleByteCodec::encode(const QString &s, char replacement) const
{
    QByteArray out;
    out.resize(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = fromUnicode(s[i]);
        out[i] = b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

SingleByteCodec::Table SingleByteCodec::asciiAnd(const std::array<char16_t, 128> &high)
{
    Table t{};
    for (int b = 0; b < 128; ++b) {
        t[b] = static_cast<char16_t>(b);
        t[b + 128] = high[b];
    }
    return t;
}

} // namespace text
