#include "report/xlsxexport.h"
#include "reportfixture.h"

#include "core/export.h"
#include "platform/office/opener.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/ui/testprompter.h"
#include "support/xlsxcontent.h"

#include <QDir>

using reporttest::ReportTest;

namespace {

const char *kDefinition = R"([Ime]
imeizpisa=Seznam
[NASTAVITVE]
NVAR=3
CP=
DEBUG=
CSV=%CSV%
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[GLAVA]
NT=2
T1=Seznam artiklov
T2=Leto 2026
[TELO]
NRS=1
[TELO1]
RS=1
[POLJA1]
NP=4
P1=Šifra
P2="Naziv,artikla"
P3=Znesek
P4=Na zalogi
P1D=RS1.sifra
P2D=RS1.naziv
P3D=RS1.znesek,0.00
P4D=RS1.znesek>5,BOOL,da,ne
%MORE%)";

class XlsxExportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        core::setExportFolder(out.path());
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("sifra"), db::adVarWChar}, {QStringLiteral("naziv"), db::adVarWChar},
             {QStringLiteral("znesek"), db::adDouble}},
            {{QStringLiteral("007"), QStringLiteral("Čaj zeleni"), 12.5}, {QStringLiteral("120"), QStringLiteral("Miza"), 3.0}});
    }
    void TearDown() override
    {
        office::setFileOpener({});
        core::setExportFolder(QString());
        ReportTest::TearDown();
    }
    void defineSheet(const QString &more = QString(), const QString &csv = QString())
    {
        define(QString::fromUtf8(kDefinition).replace(QLatin1String("%CSV%"), csv).replace(QLatin1String("%MORE%"), more));
    }

    testsupport::TempDir out;
    QStringList opened;
    report::ExportCaller caller;
    ui::ScriptedPrompter prompter;
};

TEST_F(XlsxExportTest, HeaderSheetCaptionsAndTypedCells)
{
    defineSheet();
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam artiklov po skladiščih 2026"), prompter);
    ASSERT_EQ(opened, QStringList{r.file});
    EXPECT_TRUE(r.closeWindow);

    // The header added a sheet before the new workbook's own, and it got the title's first 31
    // characters.
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.sheetNames, (QStringList{QStringLiteral("Seznam artiklov po skladiščih 2"), QStringLiteral("Sheet1")}));
    EXPECT_TRUE(testsupport::zipEntries(r.file).value("xl/workbook.xml").contains("activeTab=\"0\"")
                || !testsupport::zipEntries(r.file).value("xl/workbook.xml").contains("activeTab"));

    EXPECT_TRUE(s.cells.value("A1").bold);
    EXPECT_EQ(s.cells.value("A2").value, "Seznam artiklov");
    EXPECT_EQ(s.cells.value("A3").value, "Leto 2026");
    const char *captions[][2] = {{"A4", "Šifra"}, {"B4", "Naziv\nartikla"}, {"C4", "Znesek"}, {"D4", "Na zalogi"}};
    for (const auto &c : captions) {
        EXPECT_EQ(s.cells.value(c[0]).value, QString::fromUtf8(c[1])) << c[0];
        EXPECT_TRUE(s.cells.value(c[0]).bold) << c[0];
    }
    struct Cell {
        const char *ref, *type, *value, *format;
    } cells[] = {
        {"A5", "s", "007", "@"},      // a text without format keeps its leading zeros
        {"B5", "s", "Čaj zeleni", "@"},
        {"C5", "n", "12.5", "0.00"},  // the value itself with the column's format
        {"D5", "s", "da", ""},        // a formatted text that is no number goes in as text
        {"A6", "s", "120", "@"},
        {"C6", "n", "3", "0.00"},
        {"D6", "s", "ne", ""},
    };
    for (const Cell &c : cells) {
        const testsupport::XlsxCell got = s.cells.value(QString::fromUtf8(c.ref));
        EXPECT_EQ(got.type, c.type) << c.ref;
        EXPECT_EQ(got.value, QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(got.format, c.format) << c.ref;
        EXPECT_FALSE(got.bold) << c.ref;
    }
    // Columns from B on are fitted; A keeps its width.
    EXPECT_FALSE(s.widths.contains(1));
    EXPECT_TRUE(s.widths.contains(2) && s.widths.contains(3) && s.widths.contains(4));
    EXPECT_GT(s.widths.value(2), s.widths.value(3));
}

TEST_F(XlsxExportTest, ColumnsBeyondZWithoutHeaderSheet)
{
    QString def = QStringLiteral("[Ime]\nimeizpisa=Široka\n[NASTAVITVE]\nNVAR=1\n[RS]\nRS(0)=\nRSNUM=1\nRS1=RS0\n"
                                 "[TELO]\nNRS=1\n[TELO1]\nRS=1\n[POLJA1]\nNP=28\n");
    for (int i = 1; i <= 28; ++i)
        def += QStringLiteral("P%1=S%1\nP%1D=RS1.sifra\n").arg(i);
    define(def);
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Široka"), prompter);
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    ASSERT_TRUE(s.valid);
    // No header text: no sheet added, the caption row is row 1 of the workbook's own sheet.
    EXPECT_EQ(s.sheetNames, QStringList{QStringLiteral("Široka")});
    EXPECT_EQ(s.cells.value("Z1").value, "S26");
    EXPECT_EQ(s.cells.value("AA1").value, "S27");
    EXPECT_EQ(s.cells.value("AB1").value, "S28");
    EXPECT_TRUE(s.cells.value("AB1").bold);
    EXPECT_EQ(s.cells.value("AB3").value, "120");
}

TEST_F(XlsxExportTest, DefinitionsOwnCsvFileReplacesTheWorkbook)
{
    defineSheet(QString(), QStringLiteral("izvoz.csv"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(out.path());
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    QDir::setCurrent(before);
    EXPECT_FALSE(r.closeWindow);
    EXPECT_EQ(r.file, QDir(out.path()).absoluteFilePath(QStringLiteral("izvoz.csv")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(out.read(QStringLiteral("izvoz.csv")).startsWith("Seznam artiklov\r\n"));
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
}

TEST_F(XlsxExportTest, RunErrorStillOpensWhatWasWritten)
{
    defineSheet(QStringLiteral("[KONEC_GRUPE1]\nNT=999999999\n"));
    prompter.answer(ui::vbOK);
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    EXPECT_EQ(prompter.calls().front().text, "MED TISKOM JE PRIŠLO DO NAPAKE!");
    ASSERT_EQ(opened, QStringList{r.file});
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    EXPECT_EQ(s.cells.value("A5").value, "007");
    EXPECT_FALSE(s.cells.contains("A6"));
}

TEST_F(XlsxExportTest, CopiesAndLevelOneWithoutItems)
{
    defineSheet();
    caller.copies = QStringLiteral("2");
    caller.DOKBREZPOSTAVK = true;
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    // Each copy's header adds a sheet; the last one added is first and carries the title.
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    EXPECT_EQ(s.sheetNames, (QStringList{QStringLiteral("Seznam"), QStringLiteral("Sheet2"), QStringLiteral("Sheet1")}));
    // Level 1 rows stay empty but still count.
    EXPECT_EQ(s.cells.value("A4").value, "Šifra");
    EXPECT_FALSE(s.cells.contains("A5"));
    EXPECT_FALSE(s.cells.contains("A6"));
    EXPECT_FALSE(s.cells.contains("A7"));
    const testsupport::XlsxSheet first = testsupport::readXlsx(r.file, 2);
    EXPECT_EQ(first.cells.value("A2").value, "Seznam artiklov");
}

} // namespace
