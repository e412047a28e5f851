/*
 * Checks section and key lookup in INI text through a Cini object: how names are matched, what is
 * trimmed from a value, and what happens on opening, replacing and closing a file. The CiniTest
 * cases write files into a temporary folder, open one with OpenINIFile and ask GetINIValue for
 * keys. Its return code is 0 for a value found, 1 for a section without the key, 2 for no such
 * section and 3 when nothing is open. Codes 2 and 3 leave the caller's value alone, while code 1
 * empties it. The section argument is rewritten by the call, so the tests set it again before they
 * look up another section.
 */
#include "core/cini.h"
#include "platform/text/codepage.h"

#include "support/testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Line ends are mixed: NT=3 ends in a lone line feed and prazen= in a lone carriage return. The NT
// and prazen cases hold only if either character ends a line by itself.
const QString kDefinition = QStringLiteral(
    "naslov=before any section\r\n"
    "[Nastavitve]\r\n"
    "   imeizpisa   =   Izpis prometa   \r\n"
    ";KOMENTAR=only in a comment\r\n"
    "\r\n"
    "NT=3\n"
    "prazen=\r"
    "\tzatab=v\r\n"
    "pika=a\u2022b\r\n"
    "narekovaji=\"  v narekovajih  \"\r\n"
    "[SQL]\r\n"
    "SQL1=SELECT * FROM PROMET\r\n"
    "[nastavitve]\r\n"
    "NT=9\r\n"
    "CP=852\r\n"
    "[Prazna]\r\n"
    "[Glava] ; opomba\r\n"
    "x=1\r\n");

struct Case {
    QString section, key;
    int code;
    QString value;
};

class CiniTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    core::Cini cini;
};

TEST_F(CiniTest, FindsValuesAsTheReportPrinterAsksForThem)
{
    // Ten thousand characters must come back whole, so a lookup that cuts at a fixed buffer size
    // fails the Dolga case.
    const QString longValue(10000, QLatin1Char('q'));
    const QString path = dir.write("POR_TEST.INI",
        text::encodeCp1250(kDefinition + "[Dolga]\r\nvrednost=" + longValue + "\r\n"));
    ASSERT_TRUE(cini.OpenINIFile(path));
    const QString untouched = "untouched";
    const Case cases[] = {
        {"NASTAVITVE", "IMEIZPISA", 0, "Izpis prometa"},   // blanks around key, "=" and value go
        {"[nastavitve]", "imeizpisa", 0, "Izpis prometa"},
        {"Nastavitve", "NT", 0, "3"},                      // first entry wins
        {"Nastavitve", "CP", 0, "852"},                    // second header of the name adds lines
        {"Nastavitve", "prazen", 0, ""},
        {"Nastavitve", "zatab", 1, ""},                    // a tab before the key stays
        {"Nastavitve", "\tzatab", 0, "v"},
        {"Nastavitve", "pika", 0, "a"},                    // cut at the separator character
        {"Nastavitve", "narekovaji", 0, "\"  v narekovajih  \""},
        {"Nastavitve", "KOMENTAR", 1, ""},
        {"Nastavitve", "naslov", 1, ""},                   // lines before the first header
        {"Nastavitve", "SQL1", 1, ""},
        {"SQL", "sql1", 0, "SELECT * FROM PROMET"},
        {"Prazna", "x", 1, ""},
        {"Glava", "x", 2, untouched},                      // the header is the whole line,
        {"[GLAVA] ; OPOMBA", "x", 2, untouched},           // which no section name can reach
        {"Dolga", "vrednost", 0, longValue},
        {"Ni", "x", 2, untouched},
    };
    for (const auto &c : cases) {
        // GetINIValue writes into both arguments, so each case works on copies; the preset text
        // shows whether the value was touched.
        QString section = c.section;
        QString value = untouched;
        EXPECT_EQ(cini.GetINIValue(section, c.key, value), c.code)
            << c.section.toStdString() << "/" << c.key.toStdString();
        EXPECT_EQ(value, c.value) << c.section.toStdString() << "/" << c.key.toStdString();
    }
}

TEST_F(CiniTest, SectionArgumentComesBackBracketedAndUpperCased)
{
    ASSERT_TRUE(cini.OpenINIFile(dir.write("a.ini", "[SQL]\r\nx=1\r\n")));
    for (const QString given : {"sql", "[sql", "sql]", "[Sql]"}) {
        QString section = given;
        QString value;
        EXPECT_EQ(cini.GetINIValue(section, "X", value), 0) << given.toStdString();
        EXPECT_EQ(section, "[SQL]");
    }
    // The upper-casing goes beyond ASCII (U+0161 becomes U+0160) and happens even when the section
    // is not found.
    QString section = QStringLiteral("\u0161ifre");
    QString value;
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 2);
    EXPECT_EQ(section, QStringLiteral("[\u0160IFRE]"));
}

TEST_F(CiniTest, OpenAndCloseStates)
{
    QString section = "A";
    QString value = "kept";
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 3); // nothing open yet
    EXPECT_EQ(value, "kept");

    const QString first = dir.write("first.ini", "[A]\r\nx=1\r\n");
    ASSERT_TRUE(cini.OpenINIFile(first));
    EXPECT_FALSE(cini.OpenINIFile(dir.file("missing.ini")));
    section = "A";
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 0); // still the first file
    EXPECT_EQ(value, "1");
    EXPECT_EQ(cini.filePath(), first);

    // A folder of that name exists but cannot be read as a file: the open is refused and the first
    // file stays loaded.
    QDir(dir.path()).mkdir("folder.ini");
    EXPECT_FALSE(cini.OpenINIFile(dir.file("folder.ini")));
    EXPECT_TRUE(cini.isOpen());

    ASSERT_TRUE(cini.OpenINIFile(dir.write("second.ini", "[B]\r\ny=2\r\n")));
    section = "A";
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 2); // replaced, not merged
    section = "B";
    EXPECT_EQ(cini.GetINIValue(section, "y", value), 0);

    cini.CloseINIFile();
    section = "B";
    value = "kept";
    EXPECT_EQ(cini.GetINIValue(section, "y", value), 3);
    EXPECT_EQ(value, "kept");
    // Closing drops the entries but keeps the path of the last file opened.
    EXPECT_EQ(cini.filePath(), dir.file("second.ini"));
}

TEST_F(CiniTest, FileNameInAnyLetterCaseAndBadContent)
{
    dir.write("Mixed.INI", "[A]\r\nx=1\r\n");
    ASSERT_TRUE(cini.OpenINIFile(dir.file("mixed.ini")));
    QString section = "a";
    QString value;
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 0);

    QByteArray garbage;
    // 131 is odd, so i * 131 modulo 256 runs through all 256 byte values, zero and both line-end
    // characters included.
    for (int i = 0; i < 5000; ++i)
        garbage.append(static_cast<char>((i * 131) % 256));
    EXPECT_TRUE(cini.OpenINIFile(dir.write("garbage.ini", garbage)));
    section = "A";
    EXPECT_NE(cini.GetINIValue(section, "x", value), 0);

    // A UTF-8 file with a byte order mark.
    ASSERT_TRUE(cini.OpenINIFile(dir.write("utf8.ini", "\xEF\xBB\xBF[A]\r\nx=\xC4\x8D\r\n")));
    section = "A";
    EXPECT_EQ(cini.GetINIValue(section, "x", value), 0);
    // The bytes C4 8D are U+010D in UTF-8; read as code page 1250 they would give two characters.
    EXPECT_EQ(value, QStringLiteral("\u010D"));
}

TEST(CiniShared, OneInstanceAndItsPath)
{
    EXPECT_EQ(&core::iniCache(), &core::iniCache());
    EXPECT_TRUE(core::iniCachePath().isEmpty());
}

} // namespace
