/*
 * Checks the helpers for splitting, converting and padding text, for reading nullable values, and
 * for finding open windows and setting the wait cursor. Most tests run a table of inputs against
 * expected results, and failures are compared by error number through errorOf. NextToken and
 * NextLine shorten the string they are handed, so each case works on its own copy and then looks
 * at what is left. The window and cursor tests touch state shared by the whole application, so
 * each leaves it as it found it: the widget is destroyed and the override cursor removed.
 */
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::errorOf;

// A comma ends a token and leaves the rest for the next call, while a semicolon outside quotes
// ends the whole list: "a;b,c" gives "a" and nothing more. Inside quotes both are plain text, and
// an unclosed quote runs to the end. Spaces after a comma are dropped, but those at the start of
// the list or before a comma stay. Character \x01 comes out as a double quote.
TEST(NextToken, SplitsListsAsTheCallersExpect)
{
    struct Case {
        QString list;
        QStringList tokens; // every token in order, until the list is empty
    } cases[] = {
        {"ZEV.ini", {"ZEV.ini"}},
        {"a, b ,c", {"a", "b ", "c"}},
        {"a;b,c", {"a"}},
        {"'x,y';z", {"x,y"}},
        {"'x;y',z", {"x;y", "z"}},
        {"\"x,y\";z", {"x,y"}},
        {"\"x;y\",z", {"x;y", "z"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"a,,b", {"a", "", "b"}},
        {"a,   b", {"a", "b"}},
        {"'open, still; open", {"open, still; open"}},
        {"'a\" b,c", {"a b", "c"}},                  // either quote flips the same flag
        {QStringLiteral("say \x01hi\x01,x"), {"say \"hi\"", "x"}},
        {"  lead ,x", {"  lead ", "x"}},
        {"", {""}},
    };
    for (const auto &c : cases) {
        QString text = c.list;
        QStringList got;
        // The body runs before the test, so an empty list still yields one empty token. The cap of
        // 10 ends the loop should a call ever fail to shorten the text.
        do
            got << core::NextToken(text);
        while (!text.isEmpty() && got.size() < 10);
        EXPECT_EQ(got, c.tokens) << c.list.toStdString();
    }
}

TEST(NextToken, RestAfterEachToken)
{
    QString text = "a, b ,c";
    EXPECT_EQ(core::NextToken(text), "a");
    EXPECT_EQ(text, "b ,c");
    EXPECT_EQ(core::NextToken(text), "b ");
    EXPECT_EQ(text, "c");
    EXPECT_EQ(core::NextToken(text), "c");
    EXPECT_EQ(text, "");
}

// The break is a carriage return, with a line feed taken along when it follows directly. A line
// feed alone is ordinary text, so "ab\ncd" comes back whole.
TEST(NextLine, TakesTextApartAtCarriageReturns)
{
    struct Case {
        QString text, line, rest;
    } cases[] = {
        {"ab\r\ncd", "ab", "cd"},
        {"ab\ncd", "ab\ncd", ""},
        {"ab\r", "ab", ""},
        {"ab\rcd", "ab", "cd"},
        {"\r\n\r\nx", "", "\r\nx"},
        {"ab\r\n  cd ", "ab", "  cd "},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        QString text = c.text;
        EXPECT_EQ(core::NextLine(text), c.line) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
}

// The limit is inclusive: a text of exactly kMaxRoutineText characters passes and one more raises
// Overflow.
TEST(TextRoutines, LongTextsOverflow)
{
    const QString longest(core::kMaxRoutineText, QLatin1Char('x'));
    const QString tooLong = longest + QLatin1Char(',');
    QString t = longest;
    EXPECT_EQ(core::NextToken(t).size(), core::kMaxRoutineText);
    t = tooLong;
    EXPECT_EQ(errorOf([&] { core::NextToken(t); }), vb::err::Overflow);
    EXPECT_EQ(t, tooLong); // left as it was
    // Reset so that this check stands by itself, whatever the NextToken call did to t.
    t = tooLong;
    EXPECT_EQ(errorOf([&] { core::NextLine(t); }), vb::err::Overflow);
    EXPECT_EQ(errorOf([&] { core::WindowsToCodePage(tooLong, "852"); }), vb::err::Overflow);
    EXPECT_EQ(errorOf([&] { core::WindowsToYuAscii(tooLong); }), vb::err::Overflow);
    // Mode "000" hands the text back unconverted, and the length limit does not apply to it.
    EXPECT_EQ(core::WindowsToCodePage(tooLong, "000"), tooLong);
}

// Modes are matched by exact case: "scz" is not "SCZ" and falls to the code page 852 conversion,
// as do an empty and an unknown mode. "SCZ" also turns semicolons into commas, which "437" leaves
// alone.
TEST(WindowsToCodePage, ConvertsTheSlovenianLettersByMode)
{
    const QString name = QStringLiteral("\u0160i\u0161ka; \u0110ur\u0111a");
    EXPECT_EQ(core::WindowsToCodePage(name, "SCZ"), "Siska, Durda");
    EXPECT_EQ(core::WindowsToCodePage(name, "437"), "[i{ka; \\ur|a");
    EXPECT_EQ(core::WindowsToCodePage(name, "000"), name);
    // Every other mode: the code page 852 bytes, read back as Windows-1250 characters.
    for (const QString mode : {"852", "", "xyz", "scz"})
        EXPECT_EQ(text::encodeCp1250(core::WindowsToCodePage(name, mode)),
                  QByteArray("\xE6i\xE7ka; \xD1ur\xD0" "a")) << mode.toStdString();

    const QString all = QStringLiteral("\u0161\u0160\u017E\u017D\u010D\u010C\u0111\u0110;\u0107\u00E9");
    EXPECT_EQ(core::WindowsToCodePage(all, "437"), QStringLiteral("{[`@~^|\\;\u0107\u00E9"));
    EXPECT_EQ(core::WindowsToCodePage(all, "SCZ"), QStringLiteral("sSzZcCdD,\u0107\u00E9"));
    EXPECT_EQ(text::encodeCp1250(core::WindowsToCodePage(all, "852")),
              QByteArray("\xE7\xE6\xA7\xA6\x9F\xAC\xD0\xD1;\xE6\xE9"));
}

// Null and empty text become a single space in the converting modes. Mode "000" keeps empty text
// empty and raises an error on Null. A number is turned into text first, with a decimal comma.
TEST(WindowsToCodePage, NullEmptyAndOtherValues)
{
    EXPECT_EQ(core::WindowsToCodePage(vb::Variant::null(), "852"), " ");
    EXPECT_EQ(core::WindowsToCodePage(vb::Variant::null(), "437"), " ");
    EXPECT_EQ(core::WindowsToCodePage(QString(), "437"), " ");
    EXPECT_EQ(core::WindowsToCodePage(QString(), "000"), "");
    EXPECT_EQ(errorOf([] { core::WindowsToCodePage(vb::Variant::null(), "000"); }),
              vb::err::InvalidUseOfNull);
    EXPECT_EQ(core::WindowsToCodePage(vb::Variant(12.5), "SCZ"), "12,5");
}

TEST(WindowsToYuAscii, ConvertsSixLetters)
{
    EXPECT_EQ(core::WindowsToYuAscii(QStringLiteral("\u0111ak")), QStringLiteral("\u0111ak"));
    EXPECT_EQ(core::WindowsToYuAscii(QStringLiteral("\u0160i\u0161ka; \u010Ca\u010Da \u017D\u017E \u0110")),
              QStringLiteral("[i{ka; ^a~a @` \u0110"));
    EXPECT_EQ(core::WindowsToYuAscii(vb::Variant::null()), " ");
    EXPECT_EQ(core::WindowsToYuAscii(QString()), " ");
}

TEST(NullSafe, Conversions)
{
    EXPECT_EQ(core::NzCurrency(vb::Variant::null()), vb::Currency{});
    EXPECT_EQ(core::NzCurrency("abc"), vb::Currency{});
    EXPECT_EQ(core::NzCurrency(vb::Variant()), vb::Currency{});
    // Currency counts in ten-thousandths, so 12.5 is raw 125000.
    EXPECT_EQ(core::NzCurrency("12,5"), vb::Currency::fromRaw(125000));
    EXPECT_EQ(core::NzCurrency(vb::Variant(-3)), vb::Currency::fromRaw(-30000));

    EXPECT_EQ(core::NzString(vb::Variant::null()), "");
    EXPECT_EQ(core::NzString(vb::Variant()), "");
    EXPECT_EQ(core::NzString(vb::Variant(12.5)), "12,5");
    EXPECT_EQ(core::NzString("x"), "x");

    EXPECT_FALSE(core::NzBoolean(vb::Variant::null()));
    EXPECT_FALSE(core::NzBoolean(vb::Variant(0)));
    EXPECT_TRUE(core::NzBoolean(vb::Variant(5)));
    EXPECT_TRUE(core::NzBoolean(vb::Variant(true)));
    // Text that is no number is an error here, whereas NzCurrency takes it as zero.
    EXPECT_EQ(errorOf([] { core::NzBoolean("abc"); }), vb::err::TypeMismatch);

    EXPECT_TRUE(core::IsNullOrEmpty(vb::Variant::null()));
    EXPECT_TRUE(core::IsNullOrEmpty(vb::Variant()));
    // Empty means a Variant that was never given a value; a zero-length string does not count.
    EXPECT_FALSE(core::IsNullOrEmpty(QString()));
    EXPECT_FALSE(core::IsNullOrEmpty(vb::Variant(0)));
}

// PadLeft keeps the right end of the text and PadRight the left end, so "12345" cut to 3 gives
// "345" and "123". A longer fill is repeated and cut the same way: "7" to 4 with "ab" gives "bab7"
// and "7aba". Zero and negative lengths give empty text.
TEST(Pad, FillsAndCutsToTheLength)
{
    struct Case {
        QString text;
        int length;
        QString fill, left, right;
    } cases[] = {
        {"12345", 3, " ", "345", "123"},
        {"7", 3, " ", "  7", "7  "},
        {"abc", 3, " ", "abc", "abc"},
        {"", 2, " ", "  ", "  "},
        {"7", 4, "ab", "bab7", "7aba"},
        {"x", 0, " ", "", ""},
        {"x", -5, " ", "", ""},
        {"long", 2, "", "ng", "lo"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(core::PadLeft(c.text, c.length, c.fill), c.left) << c.text.toStdString() << c.length;
        EXPECT_EQ(core::PadRight(c.text, c.length, c.fill), c.right) << c.text.toStdString() << c.length;
    }
    // An empty fill fails only when padding is needed; cutting "long" to 2 with it works.
    EXPECT_EQ(errorOf([] { core::PadLeft("a", 3, ""); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { core::PadRight("a", 3, ""); }), vb::err::InvalidProcedureCall);
}

TEST(IsFormLoaded, FindsTopLevelWindowsByNameInAnyCase)
{
    EXPECT_FALSE(core::IsFormLoaded("zaslon"));
    {
        // The widget is never shown, so being loaded does not depend on being visible. Leaving
        // this scope destroys it, and the name is no longer found.
        auto w = std::make_unique<QWidget>();
        w->setObjectName("Zaslon");
        EXPECT_TRUE(core::IsFormLoaded("zaslon"));
        EXPECT_TRUE(core::IsFormLoaded("ZASLON"));
        EXPECT_FALSE(core::IsFormLoaded("Zaslon2"));
    }
    EXPECT_FALSE(core::IsFormLoaded("zaslon"));
}

TEST(Hourglass, OneOffEndsAnyNumberOfOns)
{
    core::HourglassOn();
    core::HourglassOn();
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    core::HourglassOff();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // An Off without a matching On does no harm.
    core::HourglassOff();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

TEST(FieldExists, FindsFieldsByNameInAnyCase)
{
    db::ColumnDef konto;
    konto.name = "Konto";
    db::ColumnDef opis;
    opis.name = QStringLiteral("Opis\u010Dk");
    auto rs = db::Recordset::fromRows({konto, opis}, {});
    EXPECT_TRUE(core::FieldExists(*rs, "konto"));
    EXPECT_TRUE(core::FieldExists(*rs, "KONTO"));
    EXPECT_TRUE(core::FieldExists(*rs, QStringLiteral("OPIS\u010CK")));
    EXPECT_FALSE(core::FieldExists(*rs, "Kont"));
    EXPECT_FALSE(core::FieldExists(*rs, ""));
}

TEST(NullSafe, FieldsOfARecordset)
{
    db::ColumnDef znesek;
    znesek.name = "znesek";
    db::ColumnDef opis;
    opis.name = "opis";
    auto rs = db::Recordset::fromRows({znesek, opis},
                                      {{vb::Variant::null(), vb::Variant("x")},
                                       {vb::Variant(vb::Currency::fromRaw(15000)), vb::Variant::null()}});
    EXPECT_EQ(core::NzCurrency(rs->Fields("znesek")), vb::Currency{});
    EXPECT_TRUE(core::IsNullOrEmpty(rs->Fields("znesek")));
    EXPECT_EQ(core::NzString(rs->Fields("opis")), "x");
    // The first row is current without a MoveFirst; the second swaps which field is Null, so both
    // fields are read with and without a value.
    rs->MoveNext();
    EXPECT_EQ(core::NzCurrency(rs->Fields("znesek")), vb::Currency::fromRaw(15000));
    EXPECT_EQ(core::NzString(rs->Fields("opis")), "");
    EXPECT_FALSE(core::NzBoolean(rs->Fields("opis")));
}

} // namespace
