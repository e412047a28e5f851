/*
 * Runs the spreadsheet export XGumb_Click on report definitions written in the tests and reads the
 * finished workbook back cell by cell. The layout goes in through define, the rows through
 * caller.Rs0 or a query, and what the user would be told is read from a scripted prompter. A good
 * run passes its workbook to the file opener, which the fixture replaces by one that notes the
 * path. A failed run must leave r.file and opened empty and add nothing to the export folder.
 */
#include "report/xlsxexport.h"
#include "reportfixture.h"

#include "core/export.h"
#include "platform/office/opener.h"
#include "platform/ui/scriptedprompter.h"
#include "support/testprompter.h"
#include "support/xlsxcontent.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"

#include <QDir>

using reporttest::ReportTest;

namespace {

// The definition that most tests vary by replacing text in it. RS1=RS0 makes the caller's
// recordset slot 1, TELO1 prints that slot, and P1 to P4 are the captions of the columns whose
// contents P1D to P4D give. The comma in the quoted "Naziv,artikla" becomes a line break in the
// cell. Some tests search for the P3D and P4D lines word for word; if those are reworded here,
// replace finds nothing and silently leaves the definition as it was.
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
        // Notes the path instead of starting a program, and reports success to the export.
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // The rows are chosen for their edges: 007 and 120 are digits in a text field, and 12.5
        // and 3 lie on either side of the condition znesek>5, so the fourth column gives da and
        // then ne.
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("sifra"), db::adVarWChar}, {QStringLiteral("naziv"), db::adVarWChar},
             {QStringLiteral("znesek"), db::adDouble}},
            {{QStringLiteral("007"), QStringLiteral("Čaj zeleni"), 12.5}, {QStringLiteral("120"), QStringLiteral("Miza"), 3.0}});
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it has to go before the fixture does.
        office::setFileOpener({});
        core::setExportFolder(QString());
        ReportTest::TearDown();
    }
    // Fills both marks of kDefinition. A csv name turns the export into one to that file, and more
    // is added at the end, where it can open further sections.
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
    // The title has 34 characters and Excel allows 31 in a sheet name, so the cut falls after the
    // first digit of 2026.
    EXPECT_EQ(s.sheetNames, (QStringList{QStringLiteral("Seznam artiklov po skladiščih 2"), QStringLiteral("Sheet1")}));
    // Both forms mean that the first sheet is in front: a workbook without activeTab opens on
    // sheet 0.
    EXPECT_TRUE(testsupport::zipEntries(r.file).value("xl/workbook.xml").contains("activeTab=\"0\"")
                || !testsupport::zipEntries(r.file).value("xl/workbook.xml").contains("activeTab"));

    EXPECT_TRUE(s.cells.value("A1").bold);
    // The header's texts begin in row 2, so with NT=2 they fill rows 2 and 3, the captions follow
    // in row 4 and the data starts in row 5.
    EXPECT_EQ(s.cells.value("A2").value, "Seznam artiklov");
    EXPECT_EQ(s.cells.value("A3").value, "Leto 2026");
    const char *captions[][2] = {{"A4", "Šifra"}, {"B4", "Naziv\nartikla"}, {"C4", "Znesek"}, {"D4", "Na zalogi"}};
    for (const auto &c : captions) {
        EXPECT_EQ(s.cells.value(c[0]).value, QString::fromUtf8(c[1])) << c[0];
        EXPECT_TRUE(s.cells.value(c[0]).bold) << c[0];
    }
    struct Cell {
        // Type s is a text and n a number; "@" is Excel's text format. The number 3 is stored as
        // 3, and only its format 0.00 makes it show as 3.00.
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
    // Widths are counted from 1 for column A, so 2 is B. B has to be wider than C because Čaj
    // zeleni has ten characters and the caption Znesek only six.
    EXPECT_TRUE(s.widths.contains(2) && s.widths.contains(3) && s.widths.contains(4));
    EXPECT_GT(s.widths.value(2), s.widths.value(3));
}

// Amounts of thirteen whole digits, as the database gives them (doubles), and their sums made by
// the report: the workbook holds each to the cent, as the page and the CSV file show it, not a
// ten-thousandth or more off (-7408655322280,85 as -7408655322280.8496).
TEST_F(XlsxExportTest, ThirteenDigitAmountsAndTheirSumsAreWrittenToTheCent)
{
    // Column 3 shows the stored amount and column 4 a sum worked out by the report. The format
    // stands in quotes because it holds a comma, which otherwise parts the pieces of a column
    // line.
    define(QString::fromUtf8(kDefinition)
               .replace(QLatin1String("%CSV%"), QString())
               .replace(QLatin1String("%MORE%"), QString())
               .replace(QLatin1String("P3D=RS1.znesek,0.00"), QStringLiteral("P3D=RS1.znesek,'#,##0.00'"))
               .replace(QLatin1String("P4D=RS1.znesek>5,BOOL,da,ne"), QStringLiteral("P4D=RS1.znesek+RS1.dodatek,'#,##0.00'")));
    // Amounts in cents, and what is added to each.
    const struct {
        // Whole cents in 64 bits are exact, unlike the doubles made from them: around
        // 7408655322280.85 neighbouring doubles lie about 0.001 apart. The expected texts are
        // therefore worked out from these integers alone.
        qint64 cents, added;
    } amounts[] = {{-740865532228085, -2331}, {-956766499050875, -7}, {-631701701925027, -199},
                   {-527407879097371, -50}, {-783915271066246, -1234}, {-123456789002331, 0}};
    std::vector<std::vector<vb::Variant>> rows;
    for (const auto &a : amounts)
        rows.push_back({QStringLiteral("1"), QStringLiteral("Miza"), vb::Variant(double(a.cents) / 100),
                        vb::Variant(double(a.added) / 100)});
    caller.Rs0 = reporttest::memoryRecordset({{QStringLiteral("sifra"), db::adVarWChar}, {QStringLiteral("naziv"), db::adVarWChar},
                                              {QStringLiteral("znesek"), db::adDouble}, {QStringLiteral("dodatek"), db::adDouble}},
                                             rows);
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    ASSERT_EQ(opened, QStringList{r.file});
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    ASSERT_TRUE(s.valid);
    // Writes cents as the cell should hold them, with a point and no closing zero.
    // -783915271066246 and -1234 make -783915271067480, which gives -7839152710674.8. The
    // remainder is padded to two digits, so 5 cents would be .05, and a whole amount gets no
    // point. Chopping once is enough, as a remainder other than 0 cannot end in two zeros.
    const auto decimal = [](qint64 cents) {
        const qint64 a = cents < 0 ? -cents : cents;
        QString t = QString::number(a / 100);
        if (a % 100)
            t += QLatin1Char('.') + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
        if (t.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char('.')))
            t.chop(1);
        return (cents < 0 ? QStringLiteral("-") : QString()) + t;
    };
    int row = 5; // below the header's texts and the captions
    for (const auto &a : amounts) {
        SCOPED_TRACE(a.cents);
        EXPECT_EQ(s.cells.value(QStringLiteral("C%1").arg(row)).value, decimal(a.cents));
        EXPECT_EQ(s.cells.value(QStringLiteral("D%1").arg(row)).value, decimal(a.cents + a.added)) << "the sum";
        ++row;
    }
}

TEST_F(XlsxExportTest, ColumnsBeyondZWithoutHeaderSheet)
{
    QString def = QStringLiteral("[Ime]\nimeizpisa=Široka\n[NASTAVITVE]\nNVAR=1\n[RS]\nRS(0)=\nRSNUM=1\nRS1=RS0\n"
                                 "[TELO]\nNRS=1\n[TELO1]\nRS=1\n[POLJA1]\nNP=28\n");
    // Z is the 26th column, so 28 columns reach AA and AB. Each shows the same field, and the
    // captions S1 to S28 tell which column landed where.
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
    // With the captions in row 1 the data fills rows 2 and 3, so this is the second record in the
    // last column.
    EXPECT_EQ(s.cells.value("AB3").value, "120");
}

TEST_F(XlsxExportTest, DefinitionsOwnCsvFileReplacesTheWorkbook)
{
    defineSheet(QString(), QStringLiteral("izvoz.csv"));
    const QString before = QDir::currentPath();
    // The CSV name has no folder, so the file goes to the current one. That is switched for the
    // run and set back before the checks.
    QDir::setCurrent(out.path());
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    QDir::setCurrent(before);
    // The CSV way neither calls the opener nor asks for the window to be closed, but r.file still
    // gives the full path.
    EXPECT_FALSE(r.closeWindow);
    EXPECT_EQ(r.file, QDir(out.path()).absoluteFilePath(QStringLiteral("izvoz.csv")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(out.read(QStringLiteral("izvoz.csv")).startsWith("Seznam artiklov\r\n"));
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
}

// A run that fails names its cause and writes no workbook (half a report would pass for the
// whole one).
TEST_F(XlsxExportTest, RunErrorNamesTheCauseAndWritesNoWorkbook)
{
    // NT is the number of texts in a section. This count is the only change to a definition that
    // otherwise exports well, so the failure comes from it.
    defineSheet(QStringLiteral("[KONEC_GRUPE1]\nNT=999999999\n"));
    prompter.answer(ui::vbOK);
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    ASSERT_EQ(prompter.calls().size(), 1u);
    const QString said = prompter.calls().front().text;
    EXPECT_TRUE(said.startsWith("MED TISKOM JE PRIŠLO DO NAPAKE! ")) << said.toStdString();
    // Asks for more than five characters behind the fixed opening, so a message without a cause
    // fails while the wording of the cause stays free.
    EXPECT_GT(said.size(), QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ").size() + 5) << said.toStdString();
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// A statement longer than a key of the settings files can hold is read whole, as the print run
// reads it.
TEST_F(XlsxExportTest, LongStatementsRunAsThePrintRunRunsThem)
{
    dbtest::Fixture fx;
    fx.create(QStringLiteral("ZEV.MDB"), QStringLiteral("CREATE TABLE Prazna (a INTEGER);"));
    core::connections().cnZev = fx.open(QStringLiteral("ZEV.MDB"));
    // Declared after fx and so destroyed before it: the shared connection is let go before the
    // fixture that opened it, also when an ASSERT leaves the test early.
    struct Closer {
        ~Closer() { core::connections().cnZev.reset(); }
    } closer;
    // These blanks stand in SQL11 before 'Prvi' AS naziv. If the line were cut, the column naziv
    // would be lost and the statement could not run.
    const QString padding(300, QLatin1Char(' '));
    define(QString::fromUtf8(R"([Ime]
imeizpisa=Dolg
[NASTAVITVE]
NVAR=1
[RS]
RS(0)=
RSNUM=1
SQL11=SELECT t.sifra, t.naziv FROM (SELECT sifra, naziv FROM (SELECT 'A1' AS sifra, %PAD% 'Prvi' AS naziv
SQL12=UNION ALL SELECT 'B2', 'Drugi') AS x) AS t ORDER BY t.sifra
CN1=CNZEV
[GLAVA]
NT=1
T1=Dolg
[TELO]
NRS=1
[TELO1]
RS=1
[POLJA1]
NP=2
P1=Šifra
P2=Naziv
P1D=RS1.sifra
P2D=RS1.naziv
)").replace(QLatin1String("%PAD%"), padding));
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Dolg"), prompter);
    ASSERT_FALSE(r.file.isEmpty()) << prompter.texts().join(QLatin1Char('\n')).toStdString();
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    // One header text puts the captions in row 3 and the data in rows 4 and 5. Drugi comes from
    // SQL12, so the second line was joined as well.
    EXPECT_EQ(s.cells.value("A4").value, "A1");
    EXPECT_EQ(s.cells.value("B5").value, "Drugi");
}

TEST_F(XlsxExportTest, CopiesAndLevelOneWithoutItems)
{
    defineSheet();
    caller.copies = QStringLiteral("2");
    caller.DOKBREZPOSTAVK = true;
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    // Each copy's header adds a sheet; the last one added is first and carries the title.
    const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
    // Sheet1 is the workbook's own, the first copy put Sheet2 before it, and the second copy put
    // one more in front, which then took the title.
    EXPECT_EQ(s.sheetNames, (QStringList{QStringLiteral("Seznam"), QStringLiteral("Sheet2"), QStringLiteral("Sheet1")}));
    // Level 1 is the list itself (no group): its rows stay.
    EXPECT_EQ(s.cells.value("A4").value, "Šifra");
    EXPECT_TRUE(s.cells.contains("A5"));
    EXPECT_TRUE(s.cells.contains("A6"));
    // The sheet ends after the two records, so the rows of the other copy are not added below
    // them.
    EXPECT_FALSE(s.cells.contains("A7"));
    // Sheet 2 belongs to the first copy and has the header's texts too, so the header is printed
    // for each copy.
    const testsupport::XlsxSheet first = testsupport::readXlsx(r.file, 2);
    EXPECT_EQ(first.cells.value("A2").value, "Seznam artiklov");
}

} // namespace

// A summed amount too large for a sum ends the export with its cell and value named and no
// workbook; negative, text and empty amounts are written as before.
TEST_F(XlsxExportTest, SummedAmountTooLargeIsRefusedByItsCell)
{
    struct Case {
        // Currency ends at 922337203685477.5807, so 922337203685478 is just too large by itself.
        // 900000000000000 fits once, but twice makes 1800000000000000, so there the second amount
        // is the one refused.
        std::vector<const char *> amounts;
        const char *refused; // the value named, or nullptr when the workbook is written
        // The row on the sheet, where data starts in row 5; the second of two amounts is therefore
        // in row 6.
        int row;
    } cases[] = {
        {{"1E20"}, "1E20", 5},
        {{"922337203685478"}, "922337203685478", 5},
        {{"900000000000000", "900000000000000"}, "900000000000000", 6},
        {{"-5"}, nullptr, 0},
        {{"abc"}, nullptr, 0},
        {{""}, nullptr, 0},
    };
    // Both endings of the column line must refuse and accept the same amounts.
    for (const char *sum : {"S", "S2"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(sum) + " " + c.amounts.front());
            // Column 4 is changed to naziv, so that column 3 alone deals with the amounts, which
            // are texts in this test.
            define(QString::fromUtf8(kDefinition)
                       .replace(QLatin1String("%CSV%"), QString())
                       .replace(QLatin1String("%MORE%"), QString())
                       .replace(QLatin1String("P3D=RS1.znesek,0.00"), QStringLiteral("P3D=RS1.znesek,0.00,") + QLatin1String(sum))
                       .replace(QLatin1String("P4D=RS1.znesek>5,BOOL,da,ne"), QStringLiteral("P4D=RS1.naziv")));
            std::vector<std::vector<vb::Variant>> rows;
            for (const char *a : c.amounts)
                rows.push_back({QStringLiteral("1"), QStringLiteral("Miza"), QString::fromLatin1(a)});
            caller.Rs0 = reporttest::memoryRecordset({{QStringLiteral("sifra"), db::adVarWChar},
                                                      {QStringLiteral("naziv"), db::adVarWChar},
                                                      {QStringLiteral("znesek"), db::adVarWChar}},
                                                     rows);
            // The rounds share one export folder. The workbooks written for the accepted amounts
            // with S would otherwise still lie there when the refused ones with S2 expect it
            // empty.
            for (const QString &f : QDir(out.path()).entryList(QDir::Files))
                QFile::remove(out.file(f));
            opened.clear();
            ui::ScriptedPrompter said;
            // An answer is prepared only where a message is expected; the accepted amounts must
            // end without any call.
            if (c.refused)
                said.answer(ui::vbOK);
            const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), said);
            if (!c.refused) {
                EXPECT_TRUE(said.calls().empty());
                EXPECT_EQ(opened, QStringList{r.file});
                continue;
            }
            ASSERT_EQ(said.calls().size(), 1u);
            const QString text = said.calls().front().text;
            // The message has to give both the value in quotes and its place, for instance "1E20"
            // with vrstici 5, stolpcu 3 (Znesek).
            for (const QString &part : {QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.refused)),
                                        QStringLiteral("vrstici %1, stolpcu 3 (Znesek)").arg(c.row)})
                EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
            EXPECT_TRUE(r.file.isEmpty());
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
        }
    }
}

// An export folder that cannot be used: one message, in the words of every export of the
// program, names the folder and what stands in the way; no workbook anywhere.
TEST_F(XlsxExportTest, AnUnusableExportFolderIsToldWithItsCause)
{
    defineSheet();
    // A plain file takes the place where the export folder should be, so no folder can be used or
    // made there.
    const QString file = out.write(QStringLiteral("izvoz"), "x");
    core::setExportFolder(file);
    prompter.answer(ui::vbOK);
    const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Seznam"), prompter);
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().title, QStringLiteral("Izvoz"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("Izvoza ni mogoče zapisati v mapo %1: na tem mestu je datoteka, ne mapa.")
                                        .arg(QDir::toNativeSeparators(file)));
    // Hidden files are listed too, so a leftover temporary file would show; only the file that
    // stands in the way may remain.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("izvoz")});
}
