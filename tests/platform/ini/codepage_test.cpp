// Settings files are Windows-1250, read by other programs in that code page: a value with
// characters the code page has not is refused by its key and leaves the file as it was, instead of
// being written with "?" in their place. Files with a byte order mark hold every character.
#include "platform/ini/profile.h"
#include "platform/text/codepage.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

const QByteArray kFirm = text::encodeCp1250(QStringLiteral("[FIRMA1]\r\nfirma=Stara d.o.o.\r\npot=C:\\ZEV\r\n"));

TEST(IniCodePage, AValueTheCodePageCannotHoldIsRefusedByItsKeyAndNothingIsWritten)
{
    testsupport::TempDir dir;
    const struct {
        QString value, named;
    } cases[] = {
        {QStringLiteral("Podjetje \u0416\u2192 d.o.o."), QStringLiteral("\u0416, \u2192")}, // Ж→
        {QStringLiteral("\u0416\u0416 in \u0416"), QStringLiteral("\u0416")},               // named once
        {QStringLiteral("Kava \u2615 \U0001F600"), QStringLiteral("\u2615, \U0001F600")},   // a pair of units named whole
        {QStringLiteral("\u65E5\u672C"), QStringLiteral("\u65E5, \u672C")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const QString file = dir.write("ZEV.ini", kFirm);
        QString why;
        EXPECT_FALSE(ini::writeString("FIRMA1", "firma", c.value, file, &why));
        EXPECT_EQ(why, QStringLiteral("vrednosti ključa \"firma\" ni mogoče zapisati, ker znakov %1 ni v kodni tabeli "
                                      "Windows-1250")
                           .arg(c.named));
        EXPECT_EQ(dir.read("ZEV.ini"), kFirm);
        EXPECT_EQ(ini::missingCharacters(c.value, file).isEmpty(), false);
        EXPECT_EQ(ini::readString("FIRMA1", "firma", "", 255, file), "Stara d.o.o.");
    }
    // A file that does not exist yet is a Windows-1250 file: it is not made.
    QString why;
    EXPECT_FALSE(ini::writeString("A", "x", QStringLiteral("\u0416"), dir.file("nov.ini"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("nov.ini")));
    EXPECT_EQ(ini::missingCharacters(QStringLiteral("a\u0416b"), dir.file("nov.ini")), QStringLiteral("\u0416"));
}

// The value as "?" would read back as the value the file already holds: it is no success.
TEST(IniCodePage, AValueWhoseQuestionMarksTheFileHoldsIsStillRefused)
{
    testsupport::TempDir dir;
    const QString file = dir.write("ZEV.ini", "[FIRMA1]\r\nfirma=Podjetje ?? d.o.o.\r\n");
    EXPECT_FALSE(ini::writeString("FIRMA1", "firma", QStringLiteral("Podjetje \u0416\u2192 d.o.o."), file));
    EXPECT_EQ(dir.read("ZEV.ini"), QByteArray("[FIRMA1]\r\nfirma=Podjetje ?? d.o.o.\r\n"));
}

// Every character of the code page is written as its own byte and read back as it was typed.
TEST(IniCodePage, TheCodePagesOwnCharactersAreWrittenAndReadBack)
{
    testsupport::TempDir dir;
    const QString file = dir.write("ZEV.ini", kFirm);
    const QString name = QStringLiteral("\u010C\u0160\u017D \u010D\u0161\u017E \u0106\u0107\u0110\u0111 \u20AC \u2013 \u201E\u201C \u00A7 Ärger");
    EXPECT_TRUE(ini::missingCharacters(name, file).isEmpty());
    ASSERT_TRUE(ini::writeString("FIRMA1", "firma", name, file));
    EXPECT_EQ(dir.read("ZEV.ini"), text::encodeCp1250(QStringLiteral("[FIRMA1]\r\nfirma=") + name
                                                      + QStringLiteral("\r\npot=C:\\ZEV\r\n")));
    EXPECT_FALSE(dir.read("ZEV.ini").contains('?'));
    EXPECT_EQ(ini::readString("FIRMA1", "firma", "", 255, file), name);
}

// A file with a byte order mark holds any character: nothing is refused there.
TEST(IniCodePage, FilesWithAByteOrderMarkTakeEveryCharacter)
{
    testsupport::TempDir dir;
    const QString value = QStringLiteral("Podjetje \u0416\u2192 \U0001F600");
    {
        const QString file = dir.write("u8.ini", QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n"));
        EXPECT_TRUE(ini::missingCharacters(value, file).isEmpty());
        ASSERT_TRUE(ini::writeString("A", "firma", value, file));
        EXPECT_EQ(ini::readString("A", "firma", "", 255, file), value);
    }
    {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        const QString file = dir.write("u16.ini", QByteArray("\xFF\xFE") + QByteArray(enc.encode(u"[A]\r\nx=1\r\n")));
        ASSERT_TRUE(ini::writeString("A", "firma", value, file));
        EXPECT_EQ(ini::readString("A", "firma", "", 255, file), value);
    }
}

// A file saved as UTF-8 by an editor that writes no byte order mark is read as UTF-8, and a
// value written to it keeps it UTF-8; a Windows-1250 file whose bytes are no UTF-8 stays what
// it is.
TEST(IniCodePage, AFileSavedAsUtf8WithoutAMarkIsReadAsUtf8)
{
    testsupport::TempDir dir;
    const QString name = QStringLiteral("Čebelarstvo Šumi – Žalec d.o.o.");
    const QString file = dir.write("utf8.ini", (QStringLiteral("[FIRMA1]\r\nfirma=") + name + QStringLiteral("\r\n")).toUtf8());
    EXPECT_EQ(ini::readString("FIRMA1", "firma", "", 255, file), name);
    ASSERT_TRUE(ini::writeString("FIRMA1", "kraj", QStringLiteral("Žalec"), file));
    EXPECT_EQ(dir.read("utf8.ini"),
              (QStringLiteral("[FIRMA1]\r\nfirma=") + name + QStringLiteral("\r\nkraj=Žalec\r\n")).toUtf8());

    const QString cp = dir.write("cp.ini", text::encodeCp1250(QStringLiteral("[FIRMA1]\r\nfirma=") + name + QStringLiteral("\r\n")));
    EXPECT_EQ(ini::readString("FIRMA1", "firma", "", 255, cp), name);
    // Bytes that begin a UTF-8 character without its continuation are Windows-1250.
    const QString odd = dir.write("odd.ini", QByteArray("[A]\r\nx=Ra\xE8un \xC3\r\n"));
    EXPECT_EQ(ini::readString("A", "x", "", 255, odd), QStringLiteral("Račun Ă"));
}

} // namespace

