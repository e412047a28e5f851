/*
 * Checks reading and writing of settings files against real files in a temporary folder. A test
 * lays down exact bytes, calls ini::readString or ini::writeString, and compares the returned text
 * or the whole file afterwards, so a change to an unrelated byte shows as well. Reading is
 * expected to fall back to the caller's default, and writing to report failure by its result.
 * Files without a byte order mark are mostly built through Windows-1250, while the marked ones are
 * built in UTF-8 or UTF-16. Tests that use a bare file name must first redirect the Windows folder
 * through the environment.
 */
#include "platform/ini/profile.h"
#include "platform/text/codepage.h"

#include "support/testsupport.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Used for the starting file and for the expected one, so the two are compared as Windows-1250
// bytes and not as decoded text.
QByteArray cp(const QString &s)
{
    return text::encodeCp1250(s);
}

// Points the Windows folder at a temporary folder for one test.
struct WindowsFolder {
    // Must stay declared before env: members are initialised in order of declaration, and env
    // takes its value from dir.path(). On destruction env goes first, while the folder still
    // exists.
    testsupport::TempDir dir;
    testsupport::EnvGuard env{"ZEV_WINDIR", dir.path()};
};

// The key Tisk stands here three times, twice under the first header and once under the repeated
// one, so a single lookup shows that the first wins in both respects. The last line has no line
// end on purpose.
const QString kFixture = QStringLiteral(
    "top=before any section\r\n"
    "[Program]\r\n"
    "; comment line\r\n"
    "  Tisk = xp \r\n"
    "tisk=second\r\n"
    "dq=\"  quoted  \"\r\n"
    "sq='single'\r\n"
    "one=\"\r\n"
    "mixed=\"abc'\r\n"
    "empty=\r\n"
    "noequals\r\n"
    "name=\u0160kofja Loka \u010D\u0161\u017E\r\n"
    "\r\n"
    "[program]\r\n"
    "later=from second header\r\n"
    "tisk=third\r\n"
    "[ Spaced ]\r\n"
    "k=v\r\n"
    "[broken\r\n"
    "b=1\r\n"
    "[Last]\r\n"
    "tail=no line end");

TEST(IniRead, ValuesOfAFileWithCommentsDuplicatesAndQuotes)
{
    testsupport::TempDir dir;
    const QString file = dir.write("fixture.ini", cp(kFixture));
    // Starts with a control character that no fixture value contains, so a returned default can't
    // be mistaken for a value read from the file, not even for an empty one.
    const QString missing = QStringLiteral("\x01missing");
    struct Case {
        const char *section, *key;
        QString expected;
    } cases[] = {
        {"PROGRAM", "TISK", "xp"},                    // case-insensitive, blanks removed, first wins
        {"program", "dq", "  quoted  "},              // double quotes removed, inner blanks kept
        {"Program", "sq", "single"},                  // single quotes removed
        {"Program", "one", "\""},                     // one quote is no pair
        {"Program", "mixed", "\"abc'"},               // quotes of two kinds are no pair
        {"Program", "empty", ""},                     // present but empty: not the default
        {"Program", "noequals", missing},             // a line without "=" is no entry
        {"Program", "name", QStringLiteral("\u0160kofja Loka \u010D\u0161\u017E")},
        {"Program", "later", "from second header"},   // a repeated header continues the section
        {"Program", "top", missing},                  // lines before the first header belong to none
        {"Program", "; comment line", missing},
        {"Spaced", "k", "v"},
        {"Spaced", "b", "1"},                         // "[broken" opens no section
        {"broken", "b", missing},
        {"Last", "tail", "no line end"},
        {"Nothing", "k", missing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini::readString(c.section, c.key, missing, 255, file), c.expected)
            << c.section << "/" << c.key;
    // A file that does not exist is no error for a reader: the default comes back.
    EXPECT_EQ(ini::readString("Program", "k", missing, 255, dir.file("absent.ini")), missing);
}

// The length counts a closing terminator as the Windows call does, so 255 leaves room for 254
// characters, 4 for three and 1 for none.
TEST(IniRead, TheBufferLengthCutsTheValue)
{
    testsupport::TempDir dir;
    // 301 characters, with the y last: it would show up if the cut came too late.
    const QString longValue = QString(300, QLatin1Char('x')) + QLatin1Char('y');
    const QString huge(10000, QLatin1Char('z'));
    const QString file = dir.write("long.ini",
        cp("[S]\r\nlong=" + longValue + "\r\nquoted=\"" + longValue + "\"\r\nhuge=" + huge + "\r\n"));
    EXPECT_EQ(ini::readString("S", "long", "", 255, file), QString(254, QLatin1Char('x')));
    // Quotes are removed before the cut. Cutting first would leave the opening quote and 253 x.
    EXPECT_EQ(ini::readString("S", "quoted", "", 255, file), QString(254, QLatin1Char('x')));
    EXPECT_EQ(ini::readString("S", "huge", "", 255, file), huge.left(254));
    EXPECT_EQ(ini::readString("S", "long", "", 4, file), "xxx");
    EXPECT_EQ(ini::readString("S", "long", "", 1, file), "");
    // The default passes through the same buffer: of "default  " a length of 5 leaves "defa". The
    // next line shows that its trailing blanks are dropped too.
    EXPECT_EQ(ini::readString("S", "none", "default  ", 5, file), "defa");
    EXPECT_EQ(ini::readString("S", "none", "def  ", 255, file), "def");
}

TEST(IniRead, BadFilesGiveTheDefault)
{
    testsupport::TempDir dir;
    QByteArray garbage;
    // 7919 is odd, so any 256 steps in a row yield all byte values once; 4096 steps give 16 such
    // rounds. The garbage is the same on each run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 256));
    const QString g = dir.write("garbage.ini", garbage);
    // What is returned does not matter here, just that odd bytes, zeros among them, raise no
    // exception.
    EXPECT_NO_THROW(ini::readString("S", "k", "d", 255, g));
    QDir(dir.path()).mkdir("folder.ini");
    EXPECT_EQ(ini::readString("S", "k", "d", 255, dir.file("folder.ini")), "d");
    EXPECT_EQ(ini::readString("S", "k", "d", 255, ""), "d");
    // A carriage return alone ends no line, so j=2 remains part of the value of k. The pair at the
    // end of the line is removed.
    const QString lone = dir.write("lone.ini", "[S]\r\nk=1\rj=2\r\n");
    EXPECT_EQ(ini::readString("S", "k", "d", 255, lone), "1\rj=2");
}

TEST(IniRead, UnicodeFilesWithAByteOrderMark)
{
    testsupport::TempDir dir;
    const QString body = QStringLiteral("[Sekcija]\r\nklju\u010D=\u010Da\u0161a\r\n");
    const QString utf8 = dir.write("utf8.ini", QByteArray("\xEF\xBB\xBF") + body.toUtf8());
    QStringEncoder enc(QStringEncoder::Utf16LE);
    const QString utf16 = dir.write("utf16.ini", QByteArray("\xFF\xFE") + QByteArray(enc.encode(body)));
    for (const QString &f : {utf8, utf16})
        EXPECT_EQ(ini::readString("SEKCIJA", QStringLiteral("KLJU\u010C"), "", 255, f),
                  QStringLiteral("\u010Da\u0161a"));
    // A UTF-8 file without the mark is read as Windows-1250: wrong letters, no failure.
    const QString plain = dir.write("plain.ini", body.toUtf8());
    EXPECT_EQ(ini::readString("Sekcija", "x", "d", 255, plain), "d");
}

TEST(IniRead, SeesEveryChangeOfTheFile)
{
    testsupport::TempDir dir;
    const QString file = dir.write("c.ini", "[A]\r\nx=1\r\n");
    EXPECT_EQ(ini::readString("A", "x", "", 255, file), "1");
    // Size and perhaps even the time stamp equal those of the first version, so a cache that
    // trusted them would still answer "1".
    dir.write("c.ini", "[A]\r\nx=2\r\n"); // same size, at once
    EXPECT_EQ(ini::readString("A", "x", "", 255, file), "2");
    ASSERT_TRUE(ini::writeString("A", "x", "3", file));
    EXPECT_EQ(ini::readString("A", "x", "", 255, file), "3");
    // Once the file is gone its old contents must not be served either.
    QFile::remove(file);
    EXPECT_EQ(ini::readString("A", "x", "gone", 255, file), "gone");
}

// Where the file system tells letter case apart, opening the name as given would find nothing; the
// lookup has to match Mixed.INI itself.
TEST(IniRead, FileNamesIgnoreLetterCase)
{
    testsupport::TempDir dir;
    dir.write("Mixed.INI", "[A]\r\nk=1\r\n");
    EXPECT_EQ(ini::readString("A", "k", "", 255, dir.file("mixed.ini")), "1");
}

// before and after are whole files, so a case also fixes where a new line goes and which line ends
// and blanks survive. name is printed when the case fails.
struct WriteCase {
    const char *name;
    QString before;
    QString section, key;
    QString value;
    QString after;
};

// Replacing keeps the indent, the spelling of the key and the blanks around "=", but not blanks
// after the old value: "  x = old  " becomes "  x = new". The line end stays as it was, while
// added lines end in a carriage return and line feed.
TEST(IniWrite, ChangesOnlyWhatItMust)
{
    const WriteCase cases[] = {
        {"replace in place keeps every other byte",
         "; head\r\n[A]\n  x = old  \r\nx=second\r\n\r\n[B]\r\ny=1",
         "a", "X", "new",
         "; head\r\n[A]\n  x = new\r\nx=second\r\n\r\n[B]\r\ny=1"},
        {"new key after the last filled line of its section",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n", "A", "z", "2",
         "[A]\r\nx=1\r\nz=2\r\n\r\n[B]\r\ny=1\r\n"},
        {"new key in an empty last section without a line end",
         "[A]\r\nx=1\r\n[B]", "b", "y", "v",
         "[A]\r\nx=1\r\n[B]\r\ny=v\r\n"},
        {"new key goes to the first of two sections of the name",
         "[A]\r\nx=1\r\n[B]\r\n[a]\r\nw=0\r\n", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n[B]\r\n[a]\r\nw=0\r\n"},
        {"a key of the second header of the name is replaced there",
         "[A]\r\nx=1\r\n[a]\r\nw=0\r\n", "A", "w", "9",
         "[A]\r\nx=1\r\n[a]\r\nw=9\r\n"},
        {"new section at the end of a file without a final line end",
         "[A]\r\nx=1", "Nov", "k", "v",
         "[A]\r\nx=1\r\n[Nov]\r\nk=v\r\n"},
        {"lone line feeds and odd lines stay",
         "junk line\n[A]\nx=1\n\x1A\n", "A", "x", "2",
         "junk line\n[A]\nx=2\n\x1A\n"},
        {"an empty value",
         "[A]\r\nx=1\r\n", "A", "x", "",
         "[A]\r\nx=\r\n"},
        {"a multi-line value keeps its first line only",
         "[A]\r\nx=1\r\n[B]\r\n", "A", "y", "first\r\n[B]\r\nx=injected",
         "[A]\r\nx=1\r\ny=first\r\n[B]\r\n"},
        {"letters of the code page",
         "[A]\r\n", "A", QStringLiteral("\u010D"), QStringLiteral("\u0161\u017E\u20AC"),
         QStringLiteral("[A]\r\n\u010D=\u0161\u017E\u20AC\r\n")},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        // Overwrites the result of the previous case, so the cases don't depend on their order.
        const QString file = dir.write("w.ini", cp(c.before));
        ASSERT_TRUE(ini::writeString(c.section, c.key, c.value, file)) << c.name;
        EXPECT_EQ(dir.read("w.ini"), cp(c.after)) << c.name;
        // section('\\r', 0, 0) takes the part before the first carriage return: "first" for the
        // multi-line value, the whole text for the others. The default "?" tells an empty value
        // that was stored from a key that is missing.
        EXPECT_EQ(ini::readString(c.section, c.key, "?", 255, file), c.value.section('\r', 0, 0)) << c.name;
    }
}

TEST(IniWrite, AllBytesOfOtherLinesSurvive)
{
    testsupport::TempDir dir;
    QByteArray comment = "; ";
    // Line feed and carriage return are left out since they could end the comment line. The rest
    // includes zero and bytes to which Windows-1250 assigns no character; decoding and encoding
    // the whole file again could lose those.
    for (int i = 0; i < 256; ++i)
        if (i != '\n' && i != '\r')
            comment.append(static_cast<char>(i));
    const QByteArray before = "[A]\r\n" + comment + "\r\nx=1\r\n";
    const QString file = dir.write("bytes.ini", before);
    ASSERT_TRUE(ini::writeString("A", "x", "2", file));
    EXPECT_EQ(dir.read("bytes.ini"), "[A]\r\n" + comment + "\r\nx=2\r\n");
}

TEST(IniWrite, BareFileNameGoesToTheWindowsFolder)
{
    // Has to live until the last check: the bare names below are resolved through the environment
    // variable it sets.
    WindowsFolder win;
    ASSERT_TRUE(ini::writeString("Forma", "polje", "12,5", "ZE_TEST.INI"));
    EXPECT_EQ(win.dir.read("ZE_TEST.INI"), QByteArray("[Forma]\r\npolje=12,5\r\n"));
    EXPECT_EQ(ini::readString("FORMA", "POLJE", "", 255, "ze_test.ini"), "12,5");
    // An existing file of another letter case is updated, not doubled.
    ASSERT_TRUE(ini::writeString("Forma", "drugo", "x", "ze_test.ini"));
    // One entry proves that the lower-case name found the existing file and that no second one was
    // made beside it.
    EXPECT_EQ(QDir(win.dir.path()).entryList(QDir::Files), QStringList{"ZE_TEST.INI"});
    EXPECT_EQ(win.dir.read("ZE_TEST.INI"), QByteArray("[Forma]\r\npolje=12,5\r\ndrugo=x\r\n"));
}

TEST(IniWrite, UnicodeFilesStayInTheirEncoding)
{
    testsupport::TempDir dir;
    QStringEncoder enc(QStringEncoder::Utf16LE);
    // The encoder writes no mark by itself, so the two bytes are put in front by hand.
    const QString file = dir.write("u.ini", QByteArray("\xFF\xFE") + QByteArray(enc.encode(u"[A]\r\nx=1\r\n")));
    // In UTF-16LE this letter is stored as the bytes 0D 01. Code that looked for line ends byte by
    // byte would take the first for a carriage return.
    ASSERT_TRUE(ini::writeString("A", "y", QStringLiteral("\u010D"), file));
    EXPECT_EQ(dir.read("u.ini"), QByteArray("\xFF\xFE") + QByteArray(enc.encode(u"[A]\r\nx=1\r\ny=\u010D\r\n")));
}

TEST(IniWrite, FailureLeavesTheFileAlone)
{
    testsupport::TempDir dir;
    // A plain file in the place of a folder blocks the path whatever rights the test runs with;
    // removed write permission would not stop root.
    const QString blocker = dir.write("blocker", "not a folder");
    EXPECT_FALSE(ini::writeString("A", "x", "1", blocker + "/x.ini"));
    EXPECT_EQ(dir.read("blocker"), QByteArray("not a folder"));
    QDir(dir.path()).mkdir("folder.ini");
    EXPECT_FALSE(ini::writeString("A", "x", "1", dir.file("folder.ini")));
    // An empty name is refused and not taken as a bare name in the Windows folder.
    EXPECT_FALSE(ini::writeString("A", "x", "1", ""));
}

} // namespace

TEST(IniWrite, AValueTheFileAlreadyHoldsIsNotWrittenAgain)
{
    testsupport::TempDir dir;
    const QString file = dir.write("z.ini", "[A]\r\nx = 1\r\nY=abc\r\n");
    // Taken before the calls that should change nothing; a rewrite with equal bytes would escape
    // the comparison of contents but can move this time.
    const QDateTime written = QFileInfo(file).lastModified();
    {
        // Nothing to write: no need to wait for another user's lock either.
        QLockFile other(file + ".lock");
        // Holds the lock a real write would need. The two calls can therefore succeed only if the
        // comparison with the stored value comes before locking. The block ends before the last
        // write, which does need the lock.
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_TRUE(ini::writeString("a", "X", "1", file));
        // Compared after the cut to the first line: "abc" is what the file holds already.
        EXPECT_TRUE(ini::writeString("A", "y", "abc\r\nnext line", file));
    }
    EXPECT_EQ(dir.read("z.ini"), QByteArray("[A]\r\nx = 1\r\nY=abc\r\n"));
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    // A change of letter case is a change.
    EXPECT_TRUE(ini::writeString("A", "y", "ABC", file));
    // The value takes its new letter case, while the key keeps the spelling of the file, Y, though
    // it was asked for as y.
    EXPECT_EQ(dir.read("z.ini"), QByteArray("[A]\r\nx = 1\r\nY=ABC\r\n"));
}
