#pragma once
// A single-byte code page given by the character of each of its 256 bytes: decoding reads the
// table, encoding looks the character up in the reverse map built once from it. Bytes that
// stand for U+FFFD (no character) are reached from no character.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <unordered_map>

namespace text {

class SingleByteCodec {
public:
    using Table = std::array<char16_t, 256>;

    explicit SingleByteCodec(const Table &table);

    QChar toUnicode(unsigned char b) const { return QChar(table_[b]); }
    // The byte of a character, or -1 when the code page has none.
    int fromUnicode(QChar c) const;
    QString decode(const QByteArray &bytes) const;
    // Characters without a byte become the replacement byte.
    QByteArray encode(const QString &s, char replacement) const;

    // ASCII in the bytes 0x00..0x7F and the given characters in 0x80..0xFF.
    static Table asciiAnd(const std::array<char16_t, 128> &high);

private:
    Table table_;
    std::unordered_map<char16_t, unsigned char> reverse_;
};

} // namespace text
