/*
 * Pins down the text functions by example: cutting, trimming, searching, replacing, code page
 * conversion, pattern matching and alphabetical comparison. The plain forms take texts and
 * numbers, while the Variant forms convert their arguments first and let Null through. Tests that
 * need an error run the call inside errorOf and compare the number it gives. The last two tests
 * check textCompare as a sort order, first against a fixed list and then against the laws a sort
 * relies on.
 */
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vb;

namespace {

using testsupport::errorOf;

// Positions count from 1. Asking for more than the text holds gives what there is, and a start
// past the end gives an empty text, but a start of 0 or a negative length raises.
TEST(Strings, OneBasedPieces)
{
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 4), "def");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Mid("abc", 2, 10), "bc");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Right("abc", -1); }), err::InvalidProcedureCall);
    // Length is in characters, not bytes: these three letters take six bytes in UTF-8.
    EXPECT_EQ(Len("čšž"), 3);
}

TEST(Strings, TrimOnlyBlanks)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    // A tab is not a blank here, so trimming leaves it in place.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, QChar('x')), "xxx");
    // Only the first character of the text is repeated, which is why an empty text has nothing to
    // repeat and raises.
    EXPECT_EQ(String(2, "ab"), "aa");
    EXPECT_EQ(errorOf([] { String(2, ""); }), err::InvalidProcedureCall);
    EXPECT_EQ(UCase("čšž abc"), "ČŠŽ ABC");
    EXPECT_EQ(LCase("ČŠŽ"), "čšž");
    EXPECT_EQ(StrReverse("abc"), "cba");
}

TEST(Strings, InStrAndInStrRev)
{
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    // The search starts at position 4, but the result still counts from the beginning of the text:
    // 6, not 3.
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(3, "abc", ""), 3);
    // An empty search text is found at the start position as long as that lies within the text.
    // Start 3 in "abc" gives 3, start 4 gives 0, and an empty text gives 0 as well.
    EXPECT_EQ(InStr(4, "abc", ""), 0);
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(InStr(5, "abc", "a"), 0);
    EXPECT_EQ(InStr("ABC", "b"), 0);
    EXPECT_EQ(InStr(1, "ABČ", "č", CompareMode::Text), 3);
    EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), err::InvalidProcedureCall);
    EXPECT_EQ(InStrRev("abcabc", "b"), 5);
    // A match must end at or before the start position. The "b" at 5 lies beyond 4, so the one at
    // 2 is found.
    EXPECT_EQ(InStrRev("abcabc", "b", 4), 2);
    // The "bc" at 2 reaches to position 3, past the start of 2, so it does not count.
    EXPECT_EQ(InStrRev("abcabc", "bc", 2), 0);
    EXPECT_EQ(InStrRev("abc", ""), 3);
    EXPECT_EQ(InStrRev("ABC", "b", -1, CompareMode::Text), 2);
}

TEST(Strings, ReplaceSplitStrComp)
{
    EXPECT_EQ(Replace("a.b.c", ".", ","), "a,b,c");
    // The two numbers are the start position and the largest count of replacements; a count of -1,
    // as used below, replaces every match.
    EXPECT_EQ(Replace("a.b.c", ".", "", 1, 1), "ab.c");
    EXPECT_EQ(Replace("a.b.c", ".", "-", 3), "b-c"); // the result starts at `start`
    EXPECT_EQ(Replace("aAa", "a", "x", 1, -1, CompareMode::Text), "xxx");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("''", "'", "''"), "''''");
    EXPECT_EQ(Split("a,b,,c", ","), QStringList({"a", "b", "", "c"}));
    // The limit is the number of pieces, so the last piece keeps the rest of the text with its
    // separators.
    EXPECT_EQ(Split("a,b,c", ",", 2), QStringList({"a", "b,c"}));
    EXPECT_TRUE(Split("", ",").isEmpty());
    EXPECT_EQ(Join({"a", "b"}, ";"), "a;b");
    // Binary order goes by character code, where "a" (97) stands after "B" (66). Text order puts a
    // before b whatever the case.
    EXPECT_EQ(StrComp("a", "B"), 1);
    EXPECT_EQ(StrComp("a", "B", CompareMode::Text), -1);
    EXPECT_EQ(StrComp("Žaba", "žaba", CompareMode::Text), 0);
}

TEST(Strings, AscChrInWindows1250)
{
    EXPECT_EQ(Asc("A"), 65);
    // Asc gives the byte in the code page, 232 for this letter, while AscW further down gives its
    // Unicode value, 0x10D.
    EXPECT_EQ(Asc("č"), 232);
    EXPECT_EQ(Asc("Š"), 138);
    EXPECT_EQ(Asc("€"), 128);
    EXPECT_EQ(Asc(QString(QChar(0x4E2D))), 63); // no byte in the code page
    EXPECT_EQ(Chr(232), "č");
    EXPECT_EQ(Chr(142), "Ž");
    // Each of the 256 byte values must survive the trip to a character and back, including those
    // to which Windows-1250 assigns no character, such as 129.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Asc(Chr(b)), b) << b;
    EXPECT_EQ(errorOf([] { Chr(256); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Asc(""); }), err::InvalidProcedureCall);
    EXPECT_EQ(AscW("č"), 0x10D);
    EXPECT_EQ(ChrW(0x17E), "ž");
}

// Null as the text gives Null back, but Null as a start position raises. Numbers are turned into
// text first, with a decimal comma: 1.5 becomes "1,5", hence length 3.
TEST(Strings, VariantFormsPropagateNull)
{
    const Variant null = Variant::null();
    EXPECT_TRUE(Mid(null, 1).isNull());
    EXPECT_TRUE(Left(null, 2).isNull());
    EXPECT_TRUE(Right(null, 2).isNull());
    EXPECT_TRUE(Len(null).isNull());
    EXPECT_TRUE(Trim(null).isNull());
    EXPECT_TRUE(UCase(null).isNull());
    EXPECT_TRUE(InStr(null, Variant("a")).isNull());
    EXPECT_TRUE(StrComp(Variant("a"), null).isNull());
    EXPECT_EQ(Mid(Variant(12345), 2, 2).stringValue(), "23");
    EXPECT_EQ(Len(Variant(1.5)).intValue(), 3);
    EXPECT_EQ(Left(Variant("abc"), 2).stringValue(), "ab");
    EXPECT_EQ(Right(Variant("abc"), Variant(2)).stringValue(), "bc");
    EXPECT_EQ(InStr(Variant(2), Variant("abab"), Variant("a")).intValue(), 3);
    EXPECT_TRUE(Left(null, Variant(1)).isNull());
    // An empty Variant as the length means no length was given, so the piece runs to the end of
    // the text.
    EXPECT_EQ(Mid(Variant("abc"), Variant(2), Variant()).stringValue(), "bc");
    EXPECT_EQ(errorOf([&] { Mid(Variant("abc"), null, Variant()); }), err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([&] { Mid(Variant("abc"), Variant(1), Variant(-1)); }), err::InvalidProcedureCall);
    // string literals still pick the text forms
    EXPECT_EQ(Mid("abc", 2), "bc");
}

// One text and pattern with the answer expected in binary mode and in text mode.
struct LikeCase {
    const char *text;
    const char *pattern;
    bool binary;
    bool text_;
};

TEST(Like, Patterns)
{
    // Inside brackets a star is an ordinary character, and so is a hyphen that ends the list. A
    // leading exclamation mark turns the list round. Ranges follow the order of the compare mode,
    // so "f" falls in [A-Z] in text mode but not by character code.
    const LikeCase cases[] = {
        {"abc", "a*", true, true},
        {"abc", "*c", true, true},
        {"abc", "a?c", true, true},
        {"abc", "a?", false, false},
        {"", "*", true, true},
        {"", "?", false, false},
        {"a1b", "a#b", true, true},
        {"axb", "a#b", false, false},
        {"F", "[A-Z]", true, true},
        {"f", "[A-Z]", false, true},
        {"č", "[a-d]", false, true}, // Slovenian order in text mode
        {"x", "[!a-c]", true, true},
        {"b", "[!a-c]", false, false},
        {"-", "[a-]", true, true},
        {"*", "[*]", true, true},
        {"a*c", "a[*]c", true, true},
        {"ABC", "abc", false, true},
        {"mississippi", "*sip*", true, true},
        {"mississippi", "m*s*p?i", true, true},
        {"aaa", "*a*a*a*", true, true},
        {"aa", "*a*a*a*", false, false},
        {"3000-0001", "3###-####", true, true},
    };
    // The same pair goes through both modes, so a case fails separately for the mode that is
    // wrong.
    for (const LikeCase &c : cases) {
        EXPECT_EQ(Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.binary) << c.text << " " << c.pattern;
        EXPECT_EQ(Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), CompareMode::Text), c.text_)
            << c.text << " " << c.pattern << " (text)";
    }
    // A bracket that is never closed raises error 93 rather than simply not matching.
    EXPECT_EQ(errorOf([] { Like("a", "[a"); }), 93);
}

TEST(TextCompare, SlovenianAlphabetWithoutCase)
{
    // each text sorts strictly before the next
    const QStringList ordered = {"", " ", "-", ":", "@", "~", "§", "0", "09", "1", "9", "A", "a b", "ab", "Áb", "ac", "b", "C", "cz", "Č", "čz",
                                 "Ć", "D", "Đ", "E", "Éa", "S", "sz", "Š", "šz", "T", "Z", "zz", "Ž", "ž ž",
                                 "Ω"};
    // Only neighbours are compared, in both directions. That the order also holds between distant
    // texts rests on transitivity, which the next test checks on its own words.
    for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(textCompare(ordered[i], ordered[i + 1]), 0) << ordered[i].toStdString() << " < " << ordered[i + 1].toStdString();
        EXPECT_GT(textCompare(ordered[i + 1], ordered[i]), 0);
    }
    EXPECT_EQ(textCompare("Kranj", "KRANJ"), 0);
    EXPECT_EQ(textCompare("ČŠŽ", "čšž"), 0);
    // accents decide only between texts that are otherwise equal
    EXPECT_LT(textCompare("ab", "áb"), 0);
    // Base letters are compared through the whole text before accents count: a, a against a, b is
    // already decided at the second letter, so the accent on the first has no say.
    EXPECT_LT(textCompare("áa", "ab"), 0);
}

// std::sort has undefined behaviour when its comparison breaks these laws, so they are tried on
// every pair and triple of a list that mixes case, accents, digits, signs and foreign letters.
TEST(TextCompare, IsAStrictWeakOrdering)
{
    const QStringList words = {"a", "A", "á", "Á", "b", "ab", "aB", "áb", "ač", "aC", "ć", "č", "c", "",
                               "z", "Ž", "ž", "zz", "1", "10", "2", "-", " ", "a a", "đ", "dž", "dz",
                               "Š", "s", "ß", "ω", "Ω"};
    for (const QString &x : words) {
        EXPECT_EQ(textCompare(x, x), 0);
        for (const QString &y : words) {
            const int xy = textCompare(x, y), yx = textCompare(y, x);
            // Swapping the arguments must swap the sign, and a tie must be a tie both ways.
            EXPECT_EQ(xy < 0, yx > 0) << x.toStdString() << " " << y.toStdString();
            EXPECT_EQ(xy == 0, yx == 0);
            for (const QString &z : words) {
                if (xy < 0 && textCompare(y, z) < 0) {
                    EXPECT_LT(textCompare(x, z), 0) << x.toStdString() << y.toStdString() << z.toStdString();
                }
                // Ties must carry over as well: if x ties with y and y with z, then x ties with z.
                if (xy == 0 && textCompare(y, z) == 0) {
                    EXPECT_EQ(textCompare(x, z), 0);
                }
            }
        }
    }
    // Sorting ends the test because the checks above establish what the comparison owes std::sort.
    QStringList sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return textCompare(a, b) < 0; });
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return textCompare(a, b) < 0; }));
}

} // namespace
