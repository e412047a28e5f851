/*
 * Checks two readers of key text by the exact events they yield. Each table case goes through
 * parseEmulated or parseSendKeys, describe writes the events out, and the result is compared with
 * a literal, so a lost release or a wrong order shows in the failure. The readers disagree on some
 * input, so expectations can't be copied between the tables: "{~}" is key 13 for parseEmulated but
 * a typed tilde for parseSendKeys. The last tests look at the key names going in and the keysym
 * names coming out.
 */
#include "platform/keys/notation.h"
#include "platform/keys/window.h"
#include "platform/vb/error.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace keys;

namespace {

// Events written compactly: "S" Shift, "C" Ctrl, "A" Alt, "<n>" virtual key n, a character
// itself; "+" before it for a press, "-" for a release.
QString describe(const KeyEvents &events)
{
    QStringList parts;
    for (const KeyEvent &e : events) {
        QString what;
        // Modifiers are tested before the general branch, which would otherwise write them as
        // numbers. The character counts only when vk is zero.
        if (e.vk == vk::Shift) what = QStringLiteral("S");
        else if (e.vk == vk::Control) what = QStringLiteral("C");
        else if (e.vk == vk::Alt) what = QStringLiteral("A");
        else if (e.vk) what = QStringLiteral("<%1>").arg(e.vk);
        else what = QString(e.ch);
        parts << (e.down ? QStringLiteral("+") : QStringLiteral("-")) + what;
    }
    return parts.join(QLatin1Char(' '));
}

struct Case {
    const char *keys;
    const char *expected;
};

} // namespace

TEST(EmulatedNotation, ReadsItemsAsTheEmulationDoes)
{
    // Brackets don't group here: in "+(ab)" the prefix covers only "(", and a and b arrive without
    // Shift. A brace that never closes is typed itself, and a count of 0 drops the key but keeps
    // its prefix, so "+{TAB 0}" is a bare Shift.
    const Case cases[] = {
        {"~", "+<13> -<13>"},
        {"{~}", "+<13> -<13>"},
        {"{tab}", "+<9> -<9>"},
        {"{Tab}{TAB}", "+<9> -<9> +<9> -<9>"},
        {"%vG", "+A +v -v -A +S +G -G -S"},
        {"+{tab}", "+S +<9> -<9> -S"},
        {"{Home}+{End}", "+<36> -<36> +S +<35> -<35> -S"},
        {"A", "+S +A -A -S"},
        {"+A", "+S +A -A -S"},
        {"+(ab)", "+S +( -( -S +a -a +b -b +S +) -) -S"},
        {"{TAB 3}", "+<9> -<9> +<9> -<9> +<9> -<9>"},
        {"{a 3}", "+a -a +a -a +a -a"},
        {"{xy 2}", "+x -x +y -y +x -x +y -y"},
        {"{F12}", "+<123> -<123>"},
        {"{ 5}", "+  -  +5 -5"},
        {"{TAB 0}", ""},
        {"+{TAB 0}", "+S -S"},
        {"{abc}", "+a -a +b -b +c -c"},
        {"{+}", "++ -+"},
        {"{%}{^}", "+S +% -% -S +C +A +^ -^ -C -A"},
        {"{(}", "+S +( -( -S"},
        {"{{}", "+C +A +{ -{ -C -A"},
        {"{ab", "+C +A +{ -{ -C -A +a -a +b -b"},
        {"abc+", "+a -a +b -b +c -c +S -S"},
        {"{}", ""},
        {"{}}", "+C +A +} -} -C -A"},
        {"{a 99999999999}", "+a -a"},
        {"{DOWN}{HOME}", "+<40> -<40> +<36> -<36>"},
        {"^{INSERT}", "+C +<45> -<45> -C"},
        {"{NUMPAD7}{F1}{ESC}", "+<103> -<103> +<112> -<112> +<27> -<27>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(parseEmulated(QString::fromUtf8(c.keys))), QString::fromUtf8(c.expected))
            << c.keys;
}

TEST(EmulatedNotation, CharacterTheLayoutCannotTypeIsSentWithAllModifiers)
{
    EXPECT_EQ(describe(parseEmulated(QString(QChar(1)))), QStringLiteral("+S +C +A +<255> -<255> -S -C -A"));
}

TEST(PlatformNotation, GroupsHoldThePrefixAndEscapesAreLiteral)
{
    // A prefix holds through its whole group, so "+(ab)" has one Shift around both letters, and
    // nested groups release the innermost modifier first.
    const Case cases[] = {
        {"+(ab)", "+S +a -a +b -b -S"},
        {"^(+(x))", "+C +S +x -x -S -C"},
        {"{~}", "+C +A +~ -~ -C -A"},
        {"~", "+<13> -<13>"},
        {"{}}{{}", "+C +A +} -} -C -A +C +A +{ -{ -C -A"},
        {"{+}{(}", "++ -+ +S +( -( -S"},
        {"{TAB 2}", "+<9> -<9> +<9> -<9>"},
        {"{h 3}", "+h -h +h -h +h -h"},
        {"%E%N", "+A +S +E -E -S -A +A +S +N -N -S -A"},
        {"+{INSERT}", "+S +<45> -<45> -S"},
        {"ČŽ", "+S +Č -Č -S +S +Ž -Ž -S"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(parseSendKeys(QString::fromUtf8(c.keys))), QString::fromUtf8(c.expected))
            << c.keys;
}

TEST(PlatformNotation, MalformedTextRaisesInvalidProcedureCall)
{
    // "{abc}" and "{}" are accepted by parseEmulated; only this reader must throw on them.
    for (const char *bad : {"{TAB", "(ab", "ab)", "}", "{abc}", "{}"}) {
        try {
            parseSendKeys(QString::fromUtf8(bad));
            ADD_FAILURE() << bad << " was accepted";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), vb::err::InvalidProcedureCall) << bad;
        }
    }
}

TEST(KeyNames, AreCaseInsensitiveAndCoverTheTable)
{
    EXPECT_EQ(namedKey(QStringLiteral("tab")), 9);
    // PrtSc and snapshot are different keys, not two spellings of one.
    EXPECT_EQ(namedKey(QStringLiteral("PrtSc")), 42);
    EXPECT_EQ(namedKey(QStringLiteral("snapshot")), 44);
    // Function keys count up from F1 at 112, so F16 is 112 + 15 = 127.
    EXPECT_EQ(namedKey(QStringLiteral("F16")), 127);
    EXPECT_EQ(namedKey(QStringLiteral("numpad0")), 96);
    EXPECT_EQ(namedKey(QStringLiteral("Bksp")), 8);
    EXPECT_FALSE(namedKey(QStringLiteral("F17")));
    EXPECT_FALSE(namedKey(QStringLiteral("abc")));
}

TEST(KeysForOtherWindows, KeysymNames)
{
    EXPECT_EQ(keysymName({true, 9, {}}), QStringLiteral("Tab"));
    EXPECT_EQ(keysymName({true, vk::Shift, {}}), QStringLiteral("shift"));
    // A character is named by U and its code in four hex digits, zero-padded.
    EXPECT_EQ(keysymName({true, 0, QChar(u'č')}), QStringLiteral("U010D"));
    EXPECT_EQ(keysymName({true, 0, QChar('a')}), QStringLiteral("U0061"));
    EXPECT_EQ(keysymName({true, 115, {}}), QStringLiteral("F4"));
}
