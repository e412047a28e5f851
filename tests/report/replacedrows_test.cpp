// Records whose row a condition of the body prints in a form of its own ("NEPOLJA" with a section,
// such as the bold total rows of the balance sheet forms) are rows of the level in the CSV file
// and in the workbook too: the texts the section places at the level's columns are their cells.
#include "report/csvexport.h"
#include "report/xlsxexport.h"
#include "reportfixture.h"

#include "core/export.h"
#include "platform/office/opener.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/format.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using reporttest::ReportTest;

namespace {

// A form of three columns; a row of kind 'B' is printed bold by the section its condition names
// (VRSTICAB) in place of its columns, or left out where the condition names none.
const char *kForm = R"([Ime]
imeizpisa=Obrazec
[NASTAVITVE]
NVAR=1
DEBUG=
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[GLAVA]
NT=1
T1=Bilanca
[TELO]
NRS=1
[POLJA1]
NP=3
P1=AOP
P2=Postavka
P3=Znesek
P1D=RS1.aop
P2D=RS1.opis
P3D=RS1.znesek,' #,##0.00'
[TELO1]
RS=1
NT=1
POGOJ1=RS1.oblika,=,'B',%SECTION%,NEPOLJA
[VRSTICAB]
NT=4
T1=
T1P=L1
T1V=RS1.aop
T1F=Arial,8,B
T2=
T2P=L2
T2V=RS1.opis
T3=
T3P=S3
T3V=RS1.znesek,' #,##0.00'
T4=
T4P=AL,LF,10
)";

class ReplacedRowsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        core::setExportFolder(out.path());
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        office::setFileOpener({});
        core::setExportFolder(QString());
        ReportTest::TearDown();
    }
    QStringList csvLines()
    {
        const QString file = out.file(QStringLiteral("izvoz.csv"));
        EXPECT_TRUE(report::csv_izpis(st, caller, file, prompter)) << prompter.texts().join(QLatin1Char('\n'));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    testsupport::XlsxSheet sheet()
    {
        opened.clear();
        const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Obrazec"), prompter);
        EXPECT_EQ(opened, QStringList{r.file}) << prompter.texts().join(QLatin1Char('\n'));
        return testsupport::readXlsx(r.file, 1);
    }

    testsupport::TempDir out;
    QStringList opened;
    report::ExportCaller caller;
    ui::ScriptedPrompter prompter;
};

TEST_F(ReplacedRowsTest, ABoldRowIsARowOfTheExportAndALeftOutRowIsNot)
{
    caller.Rs0 = reporttest::memoryRecordset(
        {{QStringLiteral("aop"), db::adVarWChar}, {QStringLiteral("opis"), db::adVarWChar},
         {QStringLiteral("znesek"), db::adDouble}, {QStringLiteral("oblika"), db::adVarWChar}},
        {{QStringLiteral("001"), QStringLiteral("Zemljišča"), 1234.5, QStringLiteral("N")},
         {QStringLiteral("002"), QStringLiteral("SREDSTVA SKUPAJ"), 98765.4, QStringLiteral("B")},
         {QStringLiteral("004"), QStringLiteral("Zaloge"), -45.1, QStringLiteral("N")}});
    const QString first = QStringLiteral("\"001\";\"Zemljišča\";1.234,50");
    const QString bold = QStringLiteral("\"002\";\"SREDSTVA SKUPAJ\";98.765,40");
    const QString last = QStringLiteral("\"004\";\"Zaloge\";-45,10");
    const QStringList head{QStringLiteral("Bilanca"), QStringLiteral("AOP;Postavka;Znesek")};

    // Printed bold in its own section: a row as the others are, its amount a number.
    define(QString::fromUtf8(kForm).replace(QLatin1String("%SECTION%"), QLatin1String("VRSTICAB")));
    EXPECT_EQ(csvLines(), (head + QStringList{first, bold, last}));
    testsupport::XlsxSheet s = sheet();
    ASSERT_TRUE(s.valid);
    struct Cell {
        const char *ref, *type, *value, *format;
    } cells[] = {
        {"A4", "s", "001", "@"},
        {"C4", "n", "1234.5", "#,##0.00"},
        {"A5", "s", "002", "@"},
        {"B5", "s", "SREDSTVA SKUPAJ", "@"},
        {"C5", "n", "98765.4", "#,##0.00"},
        {"A6", "s", "004", "@"},
    };
    for (const Cell &c : cells) {
        const testsupport::XlsxCell got = s.cells.value(QString::fromUtf8(c.ref));
        EXPECT_EQ(got.type, c.type) << c.ref;
        EXPECT_EQ(got.value, QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(got.format, c.format) << c.ref;
    }
    EXPECT_FALSE(s.cells.contains(QStringLiteral("A7")));

    // Left out of the printout: left out of the export too.
    define(QString::fromUtf8(kForm).replace(QLatin1String("%SECTION%"), QString()));
    EXPECT_EQ(csvLines(), (head + QStringList{first, last}));
    s = sheet();
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.cells.value(QStringLiteral("A5")).value, QStringLiteral("004"));
    EXPECT_FALSE(s.cells.contains(QStringLiteral("A6")));
}

// The definitions shipped whose body replaces a record's columns with a section of its own (found
// in the folder of definitions), each run over rows of both kinds from the caller's recordset:
// every record, bold or not, is a line of the CSV file and a row of the workbook, and the amounts
// it prints stand in its own line. The definitions' queries are replaced by the caller's rows; all
// else is the shipped file.
TEST_F(ReplacedRowsTest, EveryShippedDefinitionWritesItsReplacedRows)
{
    const QDir shipped(testsupport::sourceDir() + QStringLiteral("/data/reports"));
    static const QRegularExpression replacing(
        QStringLiteral("^POGOJ\\d+=RS1\\.(\\w+),=,'([^']*)',(\\w+),NEPOLJA\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression field(QStringLiteral("RS1\\.(\\w+)(\\s*,\\s*'([^']*)')?"));
    static const QRegularExpression rsSection(QStringLiteral("\\[RS\\][^\\[]*"));
    QStringList found;
    for (const QString &name : shipped.entryList({QStringLiteral("*.INI")}, QDir::Files, QDir::Name)) {
        QFile f(shipped.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = text::decodeCp1250(f.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QRegularExpressionMatch m = replacing.match(text);
        if (!m.hasMatch())
            continue;
        found << name;
        SCOPED_TRACE(name.toStdString());
        const QString kind = m.captured(1), bold = m.captured(2);
        text.replace(rsSection, QStringLiteral("[RS]\nRS(0)=\nRSNUM=1\nRS1=RS0\n"));
        // The fields the definition reads: an amount where it formats one, a text elsewhere.
        QStringList names;
        QMap<QString, QString> amounts; // by name: the definition's format
        for (auto it = field.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch f = it.next();
            const QString n = f.captured(1).toLower();
            if (!names.contains(n))
                names << n;
            if (f.captured(3).contains(QLatin1Char('#')) && !amounts.contains(n))
                amounts.insert(n, f.captured(3).trimmed());
        }
        std::vector<std::pair<QString, int>> columns;
        for (const QString &n : names)
            columns.push_back({n, amounts.contains(n) ? db::adDouble : db::adVarWChar});
        std::vector<std::vector<vb::Variant>> rows;
        for (int r = 1; r <= 4; ++r) {
            std::vector<vb::Variant> row;
            for (const QString &n : names) {
                if (n == kind.toLower())
                    row.emplace_back(r % 2 == 0 ? bold : QStringLiteral("N"));
                else if (amounts.contains(n))
                    row.emplace_back(1000.0 * r + 11.0 * names.indexOf(n) + 0.25);
                else
                    row.emplace_back(QStringLiteral("V%1%2").arg(r).arg(names.indexOf(n)));
            }
            rows.push_back(row);
        }
        caller.Rs0 = reporttest::memoryRecordset(columns, rows);
        params(std::vector<vb::Variant>(12, vb::Variant(QString())));
        vars(9);
        define(text, name);

        const QStringList lines = csvLines();
        for (int r = 1; r <= 4; ++r) {
            SCOPED_TRACE(r % 2 == 0 ? "bold row" : "ordinary row");
            const QString firstText = QStringLiteral("V%1").arg(r);
            QStringList mine;
            for (const QString &l : lines)
                if (l.contains(QLatin1Char('"') + firstText) || l.startsWith(firstText))
                    mine << l;
            ASSERT_EQ(mine.size(), 1) << lines.join(QLatin1Char('\n'));
            for (auto a = amounts.cbegin(); a != amounts.cend(); ++a) {
                const QString amount = vb::Format(vb::Variant(1000.0 * r + 11.0 * names.indexOf(a.key()) + 0.25), a.value());
                EXPECT_TRUE(mine[0].contains(amount)) << amount << " not in " << mine[0];
            }
        }

        const testsupport::XlsxSheet s = sheet();
        ASSERT_TRUE(s.valid);
        QSet<QString> numbers;
        for (const testsupport::XlsxCell &c : s.cells)
            if (c.type == QLatin1String("n"))
                numbers.insert(c.value);
        for (int r = 1; r <= 4; ++r)
            for (const QString &n : amounts.keys())
                EXPECT_TRUE(numbers.contains(QString::number(1000.0 * r + 11.0 * names.indexOf(n) + 0.25)))
                    << "row " << r << ", " << n;
    }
    EXPECT_EQ(found, (QStringList{QStringLiteral("POR_OBOLPOR.INI"), QStringLiteral("POR_bilobrazci.INI"),
                                  QStringLiteral("POR_biltisoc.INI")}));
}

} // namespace
