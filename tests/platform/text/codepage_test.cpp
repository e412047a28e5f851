/*
 * Tests the conversions between Unicode and three 8-bit or 7-bit character sets, both for single
 * characters and for whole strings. The round trips run over the 256 byte values, and the tables
 * of letters and symbols then pin down which character a byte stands for, which a round trip alone
 * would not show. Characters without a byte give -1 singly and a substitute in a string.
 */
#include "platform/text/codepage.h"
#include "platform/text/dospages.h"

#include <gtest/gtest.h>

namespace {

// Byte i stands at index i, so after decoding s[i] is the character of byte i.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

TEST(Cp1250, AllBytesSurviveARoundTrip)
{
    const QByteArray bytes = allBytes();
    const QString s = text::decodeCp1250(bytes);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(text::encodeCp1250(s), bytes);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text::unicodeToCp1250(text::cp1250ToUnicode(static_cast<unsigned char>(i))), i)
            << "byte " << i;
}

TEST(Cp852, AllBytesSurviveARoundTrip)
{
    const QByteArray bytes = allBytes();
    const QString s = text::decodeCp852(bytes);
    // One character per byte is asserted first because the loop below indexes s up to 255.
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(text::encodeCp852(s), bytes);
    // No two bytes share a character.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text::unicodeToCp852(s[i]), i) << "byte " << i;
}

// The Slovenian and Croatian letters: their bytes in Windows-1250, code page 852 and the
// 7-bit variant.
struct Letter {
    char16_t unicode;
    int cp1250;
    int cp852;
    int yu;
};

TEST(CodePages, NationalLettersHaveTheirBytesInEveryPage)
{
    const Letter letters[] = {
        {0x0161, 0x9A, 0xE7, '{'}, // š
        {0x0160, 0x8A, 0xE6, '['}, // Š
        {0x017E, 0x9E, 0xA7, '`'}, // ž
        {0x017D, 0x8E, 0xA6, '@'}, // Ž
        {0x010D, 0xE8, 0x9F, '~'}, // č
        {0x010C, 0xC8, 0xAC, '^'}, // Č
        {0x0111, 0xF0, 0xD0, '|'}, // đ
        {0x0110, 0xD0, 0xD1, '\\'}, // Đ
        {0x0107, 0xE6, 0x86, '}'}, // ć
        {0x0106, 0xC6, 0x8F, ']'}, // Ć
    };
    // A failure prints the code point as a decimal number, for instance 353 for 0x0161.
    for (const auto &l : letters) {
        const QChar c(l.unicode);
        EXPECT_EQ(text::unicodeToCp1250(c), l.cp1250) << int(l.unicode);
        EXPECT_EQ(text::unicodeToCp852(c), l.cp852) << int(l.unicode);
        EXPECT_EQ(text::unicodeToYuAscii(c), l.yu) << int(l.unicode);
        EXPECT_EQ(text::cp852ToUnicode(static_cast<unsigned char>(l.cp852)), c);
        EXPECT_EQ(text::yuAsciiToUnicode(static_cast<unsigned char>(l.yu)), c);
    }
}

TEST(CodePages, OtherCharactersOfTheTables)
{
    EXPECT_EQ(text::cp1250ToUnicode(0x80), QChar(0x20AC)); // euro sign
    EXPECT_EQ(text::cp1250ToUnicode(0x95), QChar(0x2022)); // bullet
    EXPECT_EQ(text::cp852ToUnicode(0xC4), QChar(0x2500));  // box drawing
    EXPECT_EQ(text::cp852ToUnicode(0xFF), QChar(0x00A0));
    EXPECT_EQ(text::unicodeToCp1250(QChar(0x2500)), -1);
    EXPECT_EQ(text::unicodeToCp852(QChar(0x20AC)), -1);
    // The euro sign has no byte in this page, so the encoder puts '?' in its place and the length
    // stays 3.
    EXPECT_EQ(text::encodeCp852(QStringLiteral("a\u20ACb")), QByteArray("a?b"));
}

TEST(YuAscii, PlainAsciiPassesAndTheGivenUpPunctuationDoesNot)
{
    EXPECT_EQ(text::encodeYuAscii(QStringLiteral("Šiška 12, Čačak")), QByteArray("[i{ka 12, ^a~ak"));
    EXPECT_EQ(text::decodeYuAscii("[i{ka"), QStringLiteral("Šiška"));
    // The byte of '{' already means š, so the brace itself cannot be encoded.
    EXPECT_EQ(text::unicodeToYuAscii(QChar('{')), -1);
    EXPECT_EQ(text::unicodeToYuAscii(QChar(0x00E9)), -1); // é
    // The second argument replaces the default '?' as the substitute.
    EXPECT_EQ(text::encodeYuAscii(QStringLiteral("a{b"), '#'), QByteArray("a#b"));
    EXPECT_EQ(text::yuAsciiToUnicode(0xE8), QChar(QChar::ReplacementCharacter));
}

} // namespace
