/*
 * Feeds missing, broken, oversized and self-calling definitions to the section runner and checks
 * that each run ends with the right error number and a message naming the file and the place. The
 * fixture's helper runs one section by name and hands back the description, so a test writes a
 * definition, runs a section and compares texts. Harmless oddities must give an empty description.
 * The last test needs no file and checks how single numbers are read.
 */
#include "report/definition.h"
#include "report/columns.h"
#include "report/sections.h"
#include "reportfixture.h"

#include "support/vberror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

using reporttest::ReportTest;

namespace {

class DefinitionTest : public ReportTest {
protected:
    // Runs the section and returns the error's description ("" when none); asserts it ended
    // rather than went on and on (no measure of speed: a sanitized build on a busy machine is
    // slow).
    QString failure(const QString &section, long *number = nullptr)
    {
        QElapsedTimer t;
        t.start();
        QString description;
        const long n = testsupport::errorOf([&] { report::SEKCIJA(st, section); }, &description);
        EXPECT_LT(t.elapsed(), 30000) << section.toStdString();
        if (number)
            *number = n;
        return description;
    }
};

TEST_F(DefinitionTest, MissingOrUnreadableFileNamesFileAndSection)
{
    st.definitionFile = dir.file("POR_NI.INI");
    long n = 0;
    const QString missing = failure("GLAVA", &n);
    EXPECT_EQ(n, report::deferr::FileMissing);
    EXPECT_TRUE(missing.contains("POR_NI.INI")) << missing;
    EXPECT_TRUE(missing.contains("[GLAVA]")) << missing;

    // Write permission alone takes reading away from an ordinary user. Root can read the file all
    // the same, so the test tries to open it first and checks the message only when that fails.
    const QString path = define("[GLAVA]\nNT=0\n", "POR_ZAKLENJEN.INI");
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    if (!QFile(path).open(QIODevice::ReadOnly)) { // root reads every file
        const QString unreadable = failure("GLAVA", &n);
        EXPECT_EQ(n, report::deferr::Unreadable);
        EXPECT_TRUE(unreadable.contains("POR_ZAKLENJEN.INI")) << unreadable;
    }
}

TEST_F(DefinitionTest, MalformedTextsNameTheLineAndItsSection)
{
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[GLAVA]\nNT=1\nT1 brez enačaja\n", "v sekciji [GLAVA], vrstica 3"},
        {"[GLAVA\nNT=1\n", "vrstica 1 nima zaključnega oklepaja"},
        {"NT=1\n[GLAVA]\n", "pred prvo sekcijo, vrstica 1"},
        {"[A]\nNT=0\n[GLAVA]\n=5\n", "v sekciji [GLAVA], vrstica 4 nima imena ključa"},
        {"[A]\nT1=a\x01b\n", "binarne"},
        {"samo besedilo\n", "pred prvo sekcijo, vrstica 1"},
        {"\n\n", "nima nobene sekcije"},
    };
    for (const Case &c : cases) {
        define(QString::fromUtf8(c.text));
        long n = 0;
        const QString d = failure("GLAVA", &n);
        EXPECT_EQ(n, report::deferr::Malformed) << c.text;
        EXPECT_TRUE(d.contains(QString::fromUtf8(c.expected))) << c.text << " -> " << d.toStdString();
        EXPECT_TRUE(d.contains("POR_T.INI")) << d.toStdString();
    }
    // Comments, blank lines, a final DOS end-of-file mark and a BOM-less text are fine.
    define("; opomba\n\n[GLAVA]\nNT=0\n\x1A");
    EXPECT_EQ(failure("GLAVA"), "");
}

TEST_F(DefinitionTest, TenMegabytesOfGarbageEndWithTheMessageQuickly)
{
    // The bytes differ from run to run, so the checks below ask for the error number, the file and
    // the section, not for a line.
    QByteArray garbage(10 * 1024 * 1024, '\0');
    auto *rng = QRandomGenerator::global();
    for (auto &b : garbage)
        b = char(rng->bounded(256));
    st.definitionFile = dir.write("POR_SMETI.INI", garbage);
    long n = 0;
    const QString d = failure("GLAVA", &n);
    EXPECT_EQ(n, report::deferr::Malformed);
    EXPECT_TRUE(d.contains("POR_SMETI.INI")) << d;
    EXPECT_TRUE(d.contains("[GLAVA]")) << d;
    // The column routines check the file as well.
    QString description;
    EXPECT_NE(testsupport::errorOf([&] { report::DOKPostaviSirine(st, "POLJA1"); }, &description), 0);
}

TEST_F(DefinitionTest, SectionsCallingThemselvesEndWithTheNestingMessage)
{
    // A calls itself directly. B gets back to itself by way of C: 1=2 fails and runs the
    // else-section C, whose condition holds and runs B.
    define("[A]\nNT=1\nPOGOJ1=1,=,1,A\n"
           "[B]\nNT=1\nPOGOJ1=1,=,2,,C\n"
           "[C]\nNT=1\nPOGOJ1=1,=,1,B\n");
    for (const char *section : {"A", "B"}) {
        long n = 0;
        const QString d = failure(section, &n);
        EXPECT_EQ(n, report::deferr::Nesting) << section;
        EXPECT_TRUE(d.contains("v krogu")) << d.toStdString();
        EXPECT_TRUE(d.contains("POR_T.INI")) << d.toStdString();
        // The depth must be back at 0 after an error too, since the next section runs on the same
        // state.
        EXPECT_EQ(st.sectionDepth, 0);
    }
}

TEST_F(DefinitionTest, NonsenseCountsAreRefusedMissingSectionsDoNothing)
{
    // A huge count is an error, but "abc" reads as 0, so B ends quietly and its T1 is not drawn.
    define("[A]\nNT=99999999\n[B]\nNT=abc\nT1=x\n");
    long n = 0;
    const QString d = failure("A", &n);
    EXPECT_EQ(n, report::deferr::BadCount);
    EXPECT_TRUE(d.contains("NT")) << d;
    EXPECT_EQ(failure("B"), "");
    EXPECT_EQ(failure("NI_TAKE_SEKCIJE"), "");
    EXPECT_TRUE(surface->drawn.empty());
}

TEST_F(DefinitionTest, ErrorsInsideASectionNameTheInnermostSection)
{
    // The error arises in NOTRI and passes out through ZUNAJ, which must not put its own name in
    // place of the inner one or beside it.
    define("[ZUNAJ]\nNT=1\nPOGOJ1=1,=,1,NOTRI\n"
           "[NOTRI]\nSQL=4\nSQL41=SELECT 1\nCN4=CNBL\n");
    const QString d = failure("ZUNAJ");
    EXPECT_TRUE(d.contains("CNBL")) << d;
    EXPECT_TRUE(d.contains("sekcija [NOTRI]")) << d;
    EXPECT_FALSE(d.contains("[ZUNAJ]")) << d;
}

} // namespace

// The numbers of a definition as Val reads them, the plain digits too (read without the general
// reader): leading zeros, the longest plain run, a comma, a blank or a sign before them.
TEST(DefinitionNumbers, AreReadAsValReadsThem)
{
    const struct {
        const char *text;
        // Fifteen digits still fit a double exactly, so comparing for equality is sound here.
        double value;
    } cases[] = {{"8", 8},          {"0012", 12}, {"190", 190},  {"999999999999999", 999999999999999.0},
                 {"12,5", 12},      {" 8", 8},    {"-3", -3},    {"8 ", 8},
                 {"abc", 0},        {"", 0},      {"1e2", 100}};
    for (const auto &c : cases)
        EXPECT_EQ(report::defNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}
