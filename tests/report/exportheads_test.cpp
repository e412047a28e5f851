// Whose rows an export holds: every value row carries the head its record's sections print by
// position (the invoice, the document, the cost centre) as a column of its own; "Postavke: Ne"
// leaves out the items of a record and keeps the record as one row of its closing figures, never
// the rows of a list; and an export whose rows hold nothing is not written as one that does.
#include "report/csvexport.h"
#include "report/xlsxexport.h"
#include "reportfixture.h"

#include "platform/office/opener.h"
#include "platform/ui/scriptedprompter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"
#include "core/export.h"
#include "platform/text/codepage.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

using reporttest::ReportTest;

namespace {

// Invoices with their items as a group: the invoice is printed above its items by position, its
// total under them at the amount's column.
const char *kInvoices = R"([Ime]
imeizpisa=Racuni
[NASTAVITVE]
NVAR=2
CP=
DEBUG=
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[TELO]
NRS=1
[TELO_VSTOP1]
NT=1
T1="Račun: "
T1P=AL,LF,10
T1V=RS1.racun
[TELO1]
RS=1
GRUPA1=postavke
[TELO_KONEC1]
NT=%NT%
T1=
T1P=S2
T1V=RS1.skupaj,'#,##0.00'
[POLJA1]
NP=2
P1=Postavka
P2=Znesek
P1D=RSG.postavka
P2D=RSG.znesek,'#,##0.00'%SUM%
)";

// Lines of documents in one list: a document's number and total are printed above its first line
// only (or, as a plain list, nothing is).
const char *kDocumentLines = R"([Ime]
imeizpisa=Vrstice
[NASTAVITVE]
NVAR=2
CP=
DEBUG=
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[TELO]
NRS=1
[DOKUMENT]
NT=2
T1="Dokument "
T1P=AL,LF,10
T1V=RS1.dok
T2=
T2P=S2
T2V=RS1.skupaj,'#,##0.00'
[TELO1]
RS=1
%BODY%
[POLJA1]
NP=2
P1=Artikel
P2=Znesek
P1D=RS1.artikel
P2D=RS1.znesek,'#,##0.00',S
)";

class ExportHeads : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        core::setExportFolder(out.path());
        office::setFileOpener([](const QString &) { return true; });
    }
    void TearDown() override
    {
        office::setFileOpener({});
        core::setExportFolder(QString());
        ReportTest::TearDown();
    }
    void invoices(bool totals = true)
    {
        // Without totals: no closing figure, and the amounts not summed.
        define(QString::fromUtf8(kInvoices)
                   .replace(QLatin1String("%NT%"), totals ? QStringLiteral("1") : QStringLiteral("0"))
                   .replace(QLatin1String("%SUM%"), totals ? QStringLiteral(",S") : QString()));
        auto items = [](std::vector<std::vector<vb::Variant>> rows) {
            return vb::Variant(std::shared_ptr<vb::Object>(reporttest::memoryRecordset(
                {{QStringLiteral("postavka"), db::adVarWChar}, {QStringLiteral("znesek"), db::adDouble}}, rows)));
        };
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("racun"), db::adVarWChar},
             {QStringLiteral("skupaj"), db::adDouble},
             {QStringLiteral("postavke"), db::adChapter}},
            {{QStringLiteral("R1"), 15.5, items({{QStringLiteral("vijak"), 12.5}, {QStringLiteral("matica"), 3.0}})},
             {QStringLiteral("R2"), 0.0, items({})},
             {QStringLiteral("R3"), 1.25, items({{QStringLiteral("podložka"), 1.25}})}});
    }
    // `headless`: the list begins with a line of no document (no head printed above it).
    void documentLines(bool heads = true, bool headless = false)
    {
        define(QString::fromUtf8(kDocumentLines)
                   .replace(QLatin1String("%BODY%"), heads ? QStringLiteral("NT=1\nPOGOJ1=RS1.dok,<>,VAR(1),DOKUMENT\n"
                                                                            "VAR(1)=RS1.dok")
                                                           : QString()));
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("dok"), db::adVarWChar}, {QStringLiteral("artikel"), db::adVarWChar},
             {QStringLiteral("znesek"), db::adDouble}, {QStringLiteral("skupaj"), db::adDouble}},
            rows(headless));
    }
    static std::vector<std::vector<vb::Variant>> rows(bool headless)
    {
        std::vector<std::vector<vb::Variant>> r{{QStringLiteral("IZD-1"), QStringLiteral("vijak"), 12.5, 15.5},
                                                {QStringLiteral("IZD-1"), QStringLiteral("matica"), 3.0, 15.5},
                                                {QStringLiteral("IZD-2"), QStringLiteral("podložka"), 1.25, 1.25}};
        if (headless)
            r.insert(r.begin(), {QString(), QStringLiteral("žebelj"), 0.5, 0.5});
        return r;
    }
    // The CSV file's lines, or nothing with `written` false when the export wrote none.
    QStringList csv(bool &written)
    {
        const QString out = dir.file(QStringLiteral("izvoz%1.csv").arg(++files_));
        written = report::csv_izpis(st, caller, out, prompter);
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The workbook's rows from the captions on, cells joined with "|"; nothing when none was saved.
    QStringList sheet(int columns)
    {
        const report::SpreadsheetResult r = report::XGumb_Click(st, caller, QStringLiteral("Izvoz"), prompter);
        if (r.file.isEmpty() || !QFileInfo::exists(r.file))
            return {};
        const testsupport::XlsxSheet s = testsupport::readXlsx(r.file, 1);
        QStringList out;
        for (int row = 1; row < 50; ++row) {
            QStringList cells;
            bool any = false;
            for (int c = 1; c <= columns; ++c) {
                const QString ref = QString(QChar(u'A' + c - 1)) + QString::number(row);
                cells << s.cells.value(ref).value;
                any = any || s.cells.contains(ref);
            }
            if (any)
                out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    report::ExportCaller caller;
    ui::ScriptedPrompter prompter;
    testsupport::TempDir out;
    int files_ = 0;
};

TEST_F(ExportHeads, EveryValueRowCarriesItsHead)
{
    bool written = false;
    invoices();
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Postavka;Znesek", "\"Račun: R1\";\"vijak\";12,50",
                                         "\"Račun: R1\";\"matica\";3,00", "\"Račun: R3\";\"podložka\";1,25"}));
    EXPECT_TRUE(written);
    invoices();
    EXPECT_EQ(sheet(3), (QStringList{"Pripada|Postavka|Znesek", "Račun: R1|vijak|12.5", "Račun: R1|matica|3",
                                     "Račun: R3|podložka|1.25"}));
    // A head printed above the first of its rows only still owns the rows after it.
    documentLines();
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Artikel;Znesek", "\"Dokument IZD-1\";\"vijak\";12,50",
                                         "\"Dokument IZD-1\";\"matica\";3,00", "\"Dokument IZD-2\";\"podložka\";1,25"}));
    documentLines();
    EXPECT_EQ(sheet(3), (QStringList{"Pripada|Artikel|Znesek", "Dokument IZD-1|vijak|12.5", "Dokument IZD-1|matica|3",
                                     "Dokument IZD-2|podložka|1.25"}));
}

TEST_F(ExportHeads, TheHeadColumnIsTheWholeLevelsNotItsFirstRows)
{
    // The first line belongs to no document: the documents after it still name theirs, and the
    // line without one has an empty head.
    bool written = false;
    documentLines(true, true);
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Artikel;Znesek", "\"\";\"žebelj\";0,50", "\"Dokument IZD-1\";\"vijak\";12,50",
                                         "\"Dokument IZD-1\";\"matica\";3,00", "\"Dokument IZD-2\";\"podložka\";1,25"}));
    EXPECT_TRUE(written);
    documentLines(true, true);
    EXPECT_EQ(sheet(3), (QStringList{"Pripada|Artikel|Znesek", "|žebelj|0.5", "Dokument IZD-1|vijak|12.5",
                                     "Dokument IZD-1|matica|3", "Dokument IZD-2|podložka|1.25"}));
    // Items left out: the documents are the rows, the line of none is one of them.
    documentLines(true, true);
    caller.DOKBREZPOSTAVK = true;
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Artikel;Znesek", "\"Dokument IZD-1\";;15,50", "\"Dokument IZD-2\";;1,25"}));
}

TEST_F(ExportHeads, WithoutItemsARecordIsOneRowOfItsClosingFigures)
{
    bool written = false;
    invoices();
    caller.DOKBREZPOSTAVK = true;
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Postavka;Znesek", "\"Račun: R1\";;15,50", "\"Račun: R2\";;0,00",
                                         "\"Račun: R3\";;1,25"}));
    EXPECT_TRUE(written);
    invoices();
    EXPECT_EQ(sheet(3), (QStringList{"Pripada|Postavka|Znesek", "Račun: R1||15.5", "Račun: R2||0", "Račun: R3||1.25"}));
}

TEST_F(ExportHeads, AnExportWhoseRowsHoldNothingIsNotWritten)
{
    // Items left out, no sums of theirs and no closing figure of a record at a column: the rows
    // would be empty.
    invoices(false);
    caller.DOKBREZPOSTAVK = true;
    bool written = true;
    prompter.answer(ui::vbOK);
    EXPECT_TRUE(csv(written).isEmpty());
    EXPECT_FALSE(written);
    const QString told = QStringLiteral("Vrstice izpisa ne vsebujejo nobenega podatka (postavke so izpuščene z izbiro "
                                        "\"Postavke: Ne\" ali pa so vse vrstice prazne), zato datoteka %1 ni zapisana.")
                             .arg(QDir::toNativeSeparators(dir.file(QStringLiteral("izvoz1.csv"))));
    EXPECT_EQ(prompter.texts().value(0), told);
    prompter.clear();
    invoices(false);
    prompter.answer(ui::vbOK);
    EXPECT_TRUE(sheet(3).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                    "Vrstice izpisa ne vsebujejo nobenega podatka (postavke so izpuščene z izbiro "
                                    "\"Postavke: Ne\" ali pa so vse vrstice prazne), zato delovni zvezek ni zapisan.")});
}

TEST_F(ExportHeads, TheRowsOfAListStayWithoutItems)
{
    // Level 1 is the list itself (no group, nothing printed above its rows): "Postavke: Ne" has
    // no items to leave out.
    documentLines(false);
    caller.DOKBREZPOSTAVK = true;
    bool written = false;
    EXPECT_EQ(csv(written), (QStringList{"Artikel;Znesek", "\"vijak\";12,50", "\"matica\";3,00", "\"podložka\";1,25"}));
    EXPECT_TRUE(written);
}

TEST_F(ExportHeads, WithoutItemsADocumentIsOneRowOfTheFiguresAboveItsLines)
{
    // The lines of a document are its items: left out, the document stays as the row of the
    // total printed above them.
    documentLines();
    caller.DOKBREZPOSTAVK = true;
    bool written = false;
    EXPECT_EQ(csv(written), (QStringList{"Pripada;Artikel;Znesek", "\"Dokument IZD-1\";;15,50", "\"Dokument IZD-2\";;1,25"}));
    EXPECT_TRUE(written);
    documentLines();
    EXPECT_EQ(sheet(3), (QStringList{"Pripada|Artikel|Znesek", "Dokument IZD-1||15.5", "Dokument IZD-2||1.25"}));
}

} // namespace
