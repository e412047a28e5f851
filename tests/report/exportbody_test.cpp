// The body of an export document as both formats walk it: a record's group gives one value line
// per child row (none when the group is empty), and only the spreadsheet runs the closing
// sections of a record, a level and the page.
#include "report/csvexport.h"
#include "report/xlsxexport.h"
#include "reportfixture.h"

#include "platform/ui/scriptedprompter.h"
#include "support/testprompter.h"

#include <QFile>

using reporttest::ReportTest;

namespace {

// One level over the caller's invoices, each with its items as a group; every closing section
// leaves a mark in a report variable.
const char *kDefinition = R"([Ime]
imeizpisa=Racuni
[NASTAVITVE]
NVAR=5
CP=
DEBUG=
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[TELO]
NRS=1
[TELO1]
RS=1
GRUPA1=postavke
[TELO_KONEC1]
VAR(1)=RS1.racun
[VSOTA1]
VAR(2)='vsota'
[KONEC_INIT1]
VAR(3)='konec_init'
[KONEC1]
VAR(4)='konec'
[KONEC_STRANI]
VAR(5)='konec_strani'
[POLJA1]
NP=2
P1=Račun
P2=Postavka
P1D=RS1.racun
P2D=RSG.postavka
)";

class ExportBodyTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        define(QString::fromUtf8(kDefinition));
        invoices();
    }
    // The caller's invoices afresh (a run leaves their groups read to the end).
    void invoices()
    {
        auto items = [](std::vector<std::vector<vb::Variant>> rows) {
            return vb::Variant(std::shared_ptr<vb::Object>(
                reporttest::memoryRecordset({{QStringLiteral("postavka"), db::adVarWChar}}, rows)));
        };
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("racun"), db::adVarWChar}, {QStringLiteral("postavke"), db::adChapter}},
            {{QStringLiteral("R1"), items({{QStringLiteral("vijak")}, {QStringLiteral("matica")}})},
             {QStringLiteral("R2"), items({})},
             {QStringLiteral("R3"), items({{QStringLiteral("podložka")}})}});
    }
    // The variables the sections marked, "-" for one left empty.
    static QStringList marks()
    {
        QStringList m;
        const auto &vars = report::handover().ReportVars;
        for (size_t j = 1; j < vars.size(); ++j)
            m << (vars[j].isEmpty() ? QStringLiteral("-") : vars[j].toString());
        return m;
    }

    report::ExportCaller caller;
    ui::ScriptedPrompter prompter;
};

TEST_F(ExportBodyTest, GroupRowsAndClosingSectionsByFormat)
{
    // The CSV file: a caption line, then a line per item; the closing sections never run.
    const QString out = dir.file(QStringLiteral("izvoz.csv"));
    ASSERT_TRUE(report::csv_izpis(st, caller, out, prompter));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text::encodeCp1250(QStringLiteral(
                               "Račun;Postavka\r\n\"R1\";\"vijak\"\r\n\"R1\";\"matica\"\r\n\"R3\";\"podložka\"\r\n")));
    EXPECT_EQ(marks(), QStringList({"-", "-", "-", "-", "-"}));

    // The sheet: the same rows as typed cells under a bold caption row, and every closing
    // section run (TELO_KONEC1 last for R3).
    invoices();
    auto sheet = std::make_shared<report::SheetExport>();
    st.excelApp = sheet;
    report::XDOKtisk(st, caller, QString(), [&sheet](report::EngineState &s, const report::ExportCaller &c) {
        report::XDOKtelo(s, c, *sheet);
    });
    const auto &cells = sheet->workbook.sheets().at(size_t(sheet->workbook.activeSheet())).cells;
    QStringList rows;
    for (int r = 1; r <= st.excelRow; ++r) {
        QStringList row;
        for (int c = 1; c <= 2; ++c) {
            const office::WorkbookCell cell = cells.value({r, c});
            row << cell.value.toString() + (cell.bold ? QStringLiteral("*") : QString());
        }
        rows << row.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, QStringList({"Račun*|Postavka*", "R1|vijak", "R1|matica", "R3|podložka"}));
    EXPECT_EQ(marks(), QStringList({"R3", "vsota", "konec_init", "konec", "konec_strani"}));
}

} // namespace
