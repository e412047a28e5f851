// The sample definition POR_TEST.INI run section by section on the surface with deterministic
// metrics: the coordinates each section gives.
#include "report/cells.h"
#include "report/columns.h"
#include "report/draw.h"
#include "report/replay.h"
#include "report/sections.h"
#include "report/sqlsource.h"
#include "reportfixture.h"

#include "platform/db/fixture.h"
#include "platform/vb/datetime.h"

#include <QFile>
#include <QImage>

using reporttest::ReportTest;

namespace {

// Every test starts from a fresh copy of the definition with the query already open in slot 1 and
// standing on R1. The tests call the section functions directly, so whatever an earlier section
// would have left behind, such as a page number or column edges, they set themselves.
class SampleDefinitionTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        const QString source = testsupport::sourceDir() + "/tests/report/fixtures/POR_TEST.INI";
        ASSERT_TRUE(QFile::copy(source, dir.file("POR_TEST.INI"))) << source;
        st.definitionFile = dir.file("POR_TEST.INI");
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        logo.save(dir.file("LOGO.PNG"));
        core::settings().reportsFolder = dir.path() + "/";
        // The later checks rest on these rows. The amounts add up to 1234.50 + 0 - 45.10 =
        // 1189.40, two invoices (R2 and R3) are unpaid, and only R1 has a rich-text remark.
        // Changing a row moves the sums, the average and the header texts.
        fixture.create("ZEV.MDB",
                       "CREATE TABLE test_racuni (st VARCHAR(10), kupec VARCHAR(50), datum DATETIME,"
                       " znesek CURRENCY, placano BIT, opomba LONGTEXT);"
                       "INSERT INTO test_racuni VALUES ('R1','KOVINA d.o.o.','2024-01-15',1234.50,-1,"
                       " '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Opomba.\\par}');"
                       "INSERT INTO test_racuni VALUES ('R2','LES d.d.','2024-01-20',0,0,NULL);"
                       "INSERT INTO test_racuni VALUES ('R3','ŠPED d.o.o.','2024-02-01',-45.10,0,NULL)");
        core::connections().cnZev = fixture.open("ZEV.MDB");
        // Connection and parameters must be in place before the query section runs: the second
        // parameter becomes the date in its WHERE clause. The third is left empty for the
        // parameter section to fill.
        params({QStringLiteral("Testni izpis"), vb::Variant(vb::DateSerial(2024, 1, 1)), vb::Variant()});
        vars(3);
        report::SQLvSEKCIJI(st, "RS", 1);
        // A fatal failure in SetUp keeps the test body from running, so rs1() is not reached with
        // an empty slot.
        ASSERT_TRUE(st.recordsets[1]);
        // On this surface a line is twenty twips per point high, so 10 points give the steps of
        // 200 seen in the expected coordinates.
        surface->fontSize = 10;
    }
    db::Recordset &rs1() { return *st.recordsets[1]; }
    // The header table of step 4.
    void columns()
    {
        // The widths are read first, because the edges are computed from them.
        report::DOKPostaviSirine(st, "POLJA1");
        report::setColumnEdges(st);
    }
    // Reading empties the log, so each check sees only what was drawn since the previous one; a
    // second call straight after returns nothing.
    QStringList drawn()
    {
        const QStringList l = surface->log();
        surface->clearLog();
        return l;
    }

    dbtest::Fixture fixture;
};

TEST_F(SampleDefinitionTest, QueryOfTheRecordsetSection)
{
    // The text is compared to the last character, with the two blanks at its end. The date goes in
    // as day, month, year without leading zeros.
    EXPECT_EQ(rs1().Source(), "SELECT st, kupec, datum, znesek, placano, opomba FROM test_racuni "
                              "WHERE datum >= DATEVALUE('1.1.2024')  ");
    EXPECT_EQ(rs1().RecordCount(), 3);
    EXPECT_EQ(rs1().Fields("st").Value().toString(), "R1");
}

TEST_F(SampleDefinitionTest, ParameterSection)
{
    report::PARSET(st, "PARSET");
    // The values set from the record are handed over as values of the data.
    const auto p = [](size_t i) { return report::paramValue(report::handover().reportParams[i]).toString(); };
    EXPECT_EQ(p(2), "Kupci od Testni izpis");
    EXPECT_EQ(p(0), "Testni izpis");
    EXPECT_EQ(p(1), "1.1.2024");
}

TEST_F(SampleDefinitionTest, PageHeader)
{
    report::DOKglava(st);
    EXPECT_EQ(st.pageNumber, 1);
    EXPECT_EQ(st.headerCount, 1);
    const QStringList l = drawn();
    ASSERT_EQ(l.size(), 5) << l.join("\n");
    // The folder is temporary and differs from run to run, so only the start and the end of the
    // picture's line are compared.
    EXPECT_TRUE(l[0].startsWith("P ") && l[0].endsWith("LOGO.PNG @8505,284 2268x1134")) << l[0];
    // The amount comes from the current record, R1. The rule lies at 1728 + 180 = 1908, one
    // 9-point line below the last text, and the pen stays at the rule's right end.
    EXPECT_EQ(l.mid(1), QStringList({"T Stran 1 @10314,576", "T Kupec: KOVINA d.o.o. @1728,1152",
                                     "T 1.234,50 @1728,1728", "L 0,1908-10944,1908"}));
    EXPECT_EQ(surface->drawn.size(), 0u);
    EXPECT_EQ(surface->fontSize, 9);
    EXPECT_FALSE(surface->bold);
    EXPECT_EQ(surface->x, 10944);
    EXPECT_EQ(surface->y, 1908);

    // A header asked for while the header runs prints nothing.
    st.inHeader = true;
    report::DOKglava(st);
    EXPECT_EQ(st.pageNumber, 1);
    EXPECT_TRUE(drawn().isEmpty());
}

TEST_F(SampleDefinitionTest, PageHeadSectionRaisesThePageOnlyWhileItRuns)
{
    st.pageNumber = 1;
    report::SEKCIJA(st, "GLAVA0");
    EXPECT_EQ(drawn(), QStringList({"T Testni izpis @576,288"}));
    EXPECT_EQ(st.pageNumber, 1);
    // Unlike the section before it, this one leaves the page number raised, from 1 to 2.
    report::SEKCIJA(st, "STRAN+1");
    EXPECT_EQ(st.pageNumber, 2);
}

TEST_F(SampleDefinitionTest, ColumnTable)
{
    columns();
    EXPECT_EQ(st.tableOffsetX, 0);
    EXPECT_EQ(st.columnGap, 150);
    // Slot 0 is unused; columns count from 1. Each left edge is the previous one plus width and
    // gap: 0 + 500 + 150 = 650, then 650 + 1000 + 150 = 1800. The table width counts a gap after
    // the last column too: 650 + 1150 + 1350 = 3150.
    EXPECT_EQ(st.columnWidths, std::vector<int>({0, 500, 1000, 1200}));
    EXPECT_EQ(st.tableWidth, 3150);
    EXPECT_EQ(st.columnHeaders[1], "Račun");
    EXPECT_EQ(st.columnHeaders[2], "Datum\r\nračuna    ");
    EXPECT_EQ(st.columnHeaders[3], "      Znesek");
    EXPECT_EQ(st.columnLeft, std::vector<double>({0, 0, 650, 1800}));
    EXPECT_EQ(st.columnRight, std::vector<double>({0, 500, 1650, 3000}));
    EXPECT_EQ(st.columnCenter, std::vector<double>({0, 250, 1150, 2400}));
}

TEST_F(SampleDefinitionTest, ColumnHeaderWithGroupTitleAndPartialSeparators)
{
    columns();
    surface->x = 0;
    surface->y = 2000;
    st.headerCount = 1;
    report::dokPolja(st, "POLJA1");
    // The heads start 10 below the rule at 2000 and take two lines, since "Datum" has a line
    // break: 2010 + 400 = 2410. Separators stand in the middle of the gaps, 500 + 75 = 575 and
    // 1650 + 75 = 1725. The group title goes one line above, at 1810.
    EXPECT_EQ(drawn(), QStringList({
                           "L 0,2000-3150,2000",
                           "T Račun @0,2010",
                           "T Datum @650,2010",
                           "T računa     @650,2210",
                           "T Znesek @2400,2010",
                           "L 0,2410-3150,2410",
                           "L 575,2010-575,2410",
                           "L 1725,2010-1725,2410",
                           "T         Promet         @650,1810",
                           "L 575,2010-3075,2010",
                           "L 1725,2010-1725,2210",
                           "T * @2900,2430",
                           "L 575,2410-575,2430",
                           "L 1725,2410-1725,2430",
                       }));
    // The pen ends 20 below the lower rule, where the first row of the body begins.
    EXPECT_EQ(surface->y, 2430);
    EXPECT_EQ(st.overflowMode, "DA");
    EXPECT_FALSE(surface->bold);
}

TEST_F(SampleDefinitionTest, CellsOfTheBody)
{
    columns();
    surface->y = 2430;
    st.setOverflowMode(QStringLiteral("DA"));
    // Returns the left edge of the next column, here 0 + 500 + 150 = 650, and leaves the height
    // alone; the test itself moves the pen down for the second row.
    EXPECT_EQ(report::pt(st, "R1", 0, 500, 150), 650);
    EXPECT_EQ(report::pt(st, "15.01.2024", 650, 1000, 150), 1800);
    // A leading blank sets the text to the right edge. At 100 twips a character, the eight of
    // "1.234,50" start at 3000 - 800 = 2200, and the six of "-45,10" at 2400.
    EXPECT_EQ(report::pt(st, " 1.234,50", 1800, 1200, 150), 3150);
    surface->y = 2630;
    report::pt(st, "R3", 0, 500, 150);
    report::pt(st, "01.02.2024", 650, 1000, 150);
    report::pt(st, " -45,10", 1800, 1200, 150);
    EXPECT_EQ(drawn(), QStringList({"T R1 @0,2430", "T 15.01.2024 @650,2430", "T 1.234,50 @2200,2430",
                                    "T R3 @0,2630", "T 01.02.2024 @650,2630", "T -45,10 @2400,2630"}));
}

TEST_F(SampleDefinitionTest, BodySectionCountsAndSums)
{
    std::vector<bool> fields;
    while (!rs1().EOF()) {
        // The flag is passed by reference and changed by the section, so it is set anew for each
        // record. It comes back false for R2, yet that record is still counted: the first variable
        // reaches 3.
        bool f = true;
        report::SEKCIJA(st, "TELO1", f);
        fields.push_back(f);
        rs1().MoveNext();
    }
    EXPECT_EQ(fields, std::vector<bool>({true, false, true}));
    const auto &v = report::handover().ReportVars;
    EXPECT_EQ(v[1].type(), vb::VarType::Currency);
    EXPECT_EQ(v[1].currencyValue(), vb::Currency::fromDouble(3));
    EXPECT_EQ(v[2].type(), vb::VarType::Currency);
    EXPECT_EQ(v[2].currencyValue(), vb::Currency::fromDouble(1189.4));
    EXPECT_EQ(st.bodyCopies, 1);
}

TEST_F(SampleDefinitionTest, EndSectionWithConditionsAndItsOwnQuery)
{
    auto &v = report::handover().ReportVars;
    // The body section does not run here, so its count and sum are given by hand. The average is
    // 1189.4 / 3 = 396.4667, printed as 396,47; the unpaid count of 2 comes from the section's own
    // query.
    v[1] = vb::Variant(vb::Currency::fromDouble(3));
    v[2] = vb::Variant(vb::Currency::fromDouble(1189.4));
    surface->y = 5000;
    report::SEKCIJA(st, "KONEC1");
    EXPECT_EQ(drawn(), QStringList({"T Število računov: 3 @576,5200", "T Vsota se ujema @576,5400",
                                    "T \"1189,4\" @576,5600", "T Povprečje: 396,47 @1664,5600",
                                    "T Neplačanih: 2 @576,5800"}));
    // Two cents less are enough to turn the comparison and print the other text on the same line.
    v[2] = vb::Variant(vb::Currency::fromDouble(1189.38));
    surface->y = 5000;
    report::SEKCIJA(st, "KONEC1");
    EXPECT_EQ(drawn().filter("Vsota"), QStringList({"T Vsota se ne ujema @576,5400"}));
}

TEST_F(SampleDefinitionTest, BoxesSpacedLettersYesNoColumnsAndRichText)
{
    columns();
    surface->x = 0;
    surface->y = 0;
    st.pageNumber = 1;
    report::SEKCIJA(st, "OKVIR");
    // The spaced letters advance by 283.5 twips, half a centimetre: 576, 859.5, 1143.
    EXPECT_EQ(drawn(), QStringList({"B1 0,0-576,2304", "B2 576,2304-5760,3456", "T A @576,4032",
                                    "T B @859.5,4032", "T C @1143,4032", "T Plačano:DA @576,4608",
                                    "T sredina @1150,4608", "T desno @2502,4896"}));
    EXPECT_EQ(surface->drawWidth, 1);
    ASSERT_EQ(richText->calls.size(), 1u);
    const auto &c = richText->calls[0];
    EXPECT_EQ(c.x, 576);
    EXPECT_EQ(c.y, 5184);
    EXPECT_DOUBLE_EQ(c.maxh, 6804);
    EXPECT_DOUBLE_EQ(c.maxw, 5670);
    EXPECT_TRUE(c.rtfPrinting);
    EXPECT_FALSE(st.rtfPrinting);
    EXPECT_TRUE(c.rtf.startsWith("{\\rtf1")) << c.rtf;

    // On page 2 the text with the page condition "<2" is skipped and the pen stays.
    surface->x = 0;
    surface->y = 0;
    st.pageNumber = 2;
    report::SEKCIJA(st, "OKVIR");
    EXPECT_TRUE(drawn().filter("desno").isEmpty());
}

TEST_F(SampleDefinitionTest, EscapeCodes)
{
    st.rawMode = true;
    report::SEKCIJA(st, "RAW");
    EXPECT_EQ(raw->sent, QStringList({QStringLiteral("\x1b" "E")}));
    EXPECT_TRUE(drawn().isEmpty());

    st.rawMode = false;
    surface->y = 1000;
    report::SEKCIJA(st, "RAW");
    // The list of sent codes is not emptied between the steps, unlike the drawing log. Two means
    // that normal printing sent the code as well; it stays at two in the preview, which draws the
    // text but sends nothing.
    EXPECT_EQ(raw->sent.size(), 2);
    EXPECT_EQ(drawn(), QStringList({"T X @0,1200"}));

    preview();
    report::SEKCIJA(st, "RAW");
    EXPECT_EQ(raw->sent.size(), 2);
    EXPECT_EQ(drawn().size(), 1);
}

TEST_F(SampleDefinitionTest, ExportWritesOnlyPageHeaderSections)
{
    st.csvOutput = true;
    report::XSEKCIJA(st, "GLAVA");
    ASSERT_EQ(exportSink->csv.size(), 4);
    // The page reads 0 because no page header was run before the export.
    EXPECT_EQ(exportSink->csv.mid(0, 3), QStringList({"Stran 0", "Kupec: KOVINA d.o.o.", "1.234,50"}));
    EXPECT_FALSE(exportSink->csv[3].isEmpty());
    report::XSEKCIJA(st, "KONEC1");
    EXPECT_EQ(exportSink->csv.size(), 4);
    EXPECT_TRUE(drawn().isEmpty());

    st.csvOutput = false;
    report::XSEKCIJA(st, "GLAVA");
    report::XSEKCIJA(st, "GLAVA");
    ASSERT_EQ(exportSink->sheets.size(), 2u);
    // The sheet gets one entry per call: an empty first cell, then the same four texts as the CSV.
    EXPECT_EQ(exportSink->sheets[0].mid(1), exportSink->csv);
    EXPECT_EQ(exportSink->sheets[0][0], "");
    EXPECT_EQ(st.excelRow, 5);
}

TEST_F(SampleDefinitionTest, PreviewRecordingReplaysToTheSameDrawing)
{
    preview();
    report::DOKglava(st);
    columns();
    // The pen is moved through the drawing layer, not on the surface directly as in other tests,
    // so that the move is recorded and the replay starts from the same place.
    report::draw::setPen(st, 0, 2000);
    report::dokPolja(st, "POLJA1");
    report::pt(st, "R1", 0, 500, 150);
    report::draw::setPen(st, 0, 0);
    st.pageNumber = 1;
    report::SEKCIJA(st, "OKVIR");
    const QStringList live = drawn();
    ASSERT_FALSE(live.isEmpty());
    EXPECT_FALSE(st.pageCommands.empty());

    // The empty page fills index 0, as replayed pages count from 1. Equal logs mean the same
    // drawing in the same order.
    report::handover().previewPages = {report::PreviewPage{}, st.pageCommands};
    reporttest::FakeSurface fresh;
    report::replayPage(fresh, 1);
    EXPECT_EQ(fresh.log(), live);

    // Zoomed: every coordinate doubles.
    reporttest::FakeSurface zoomed;
    // The box corner 576,2304 becomes 1152,4608, and the column head moves from 2010 to 4020.
    report::replayPage(zoomed, 1, 2.0);
    const QStringList z = zoomed.log();
    EXPECT_TRUE(z.contains("B1 0,0-1152,4608")) << z.join("\n").toStdString();
    EXPECT_TRUE(z.contains("T Račun @0,4020")) << z.join("\n").toStdString();
}

} // namespace
