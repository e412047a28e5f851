// Lists handed to the spreadsheet (.xlsx read back from its zip) and to the word processor
// (.rtf read back), with the desktop opener replaced by a recorder.
#include "core/export.h"
#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/office/opener.h"
#include "platform/rtf/rtf.h"
#include "platform/ui/settle.h"
#include "support/testprompter.h"
#include "platform/vb/error.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"
#include "support/unwritable.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <functional>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace core;

namespace {

const char *kList =
    "CREATE TABLE Lista (Sifra VARCHAR(10), Naziv VARCHAR(40), Znesek CURRENCY, Datum DATETIME, Kolicina INTEGER);"
    "INSERT INTO Lista VALUES ('1', 'Alfa', 50, '2025-01-02', 1), ('2', 'Beta', 150, '2025-02-03', 2),"
    " ('3', 'Gama', 250.5, NULL, 3), ('4', 'Delta', 80, '2025-04-05', NULL), ('5', 'Epsilon', 300, '2025-05-06', 5);"
    "CREATE TABLE Znaki (Sifra VARCHAR(5), Aktiven BIT, Zapora BIT);"
    "INSERT INTO Znaki VALUES ('A', 1, 0), ('B', 0, 1), ('C', NULL, NULL);";

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.create("ZEV.MDB", kList);
        cn = fx.open("ZEV.MDB");
        rs = dbtest::openQuery(cn, "SELECT * FROM Lista");
        setExportFolder(fx.path("izvoz"));
        office::setFileOpener([this](const QString &p) {
            opened << p;
            return openerWorks;
        });
    }
    void TearDown() override
    {
        office::setFileOpener({});
        setExportFolder({});
    }

    static std::vector<ExportColumn> columns()
    {
        return {{"Sifra", "Šifra", 900, 0, {}},
                {"Naziv", "Naziv", 2400, 3, {}},
                {"Znesek", "Znesek", 1500, 1, "#,##0.00"},
                {"Datum", "Datum", 1200, 2, "dd.mm.yyyy"}};
    }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> rs;
    QStringList opened;
    bool openerWorks = true;
    ui::TestPrompter prompts;
};

TEST_F(Export, ExcelFollowsTheListsFilterAndSortAndTheListStays)
{
    rs->setFilter("Znesek > 100");
    rs->setSort("Naziv DESC");
    rs->MoveFirst();
    rs->MoveNext();
    const QString current = rs->Fields("Sifra").Value().toString();

    ExportToExcel(rs, "Seznam", columns());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_EQ(rs->Fields("Sifra").Value().toString(), current);
    EXPECT_EQ(rs->Sort(), "Naziv DESC");

    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0]);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.sheetNames, QStringList{"Seznam"});
    EXPECT_EQ(s.cells["A1"].value, QString::fromUtf8("Šifra"));
    EXPECT_EQ(s.cells["D1"].value, "Datum");
    // The three matching rows in the order the list shows them (by name, descending).
    EXPECT_EQ(s.cells["A2"].value, "3");
    EXPECT_EQ(s.cells["A3"].value, "5");
    EXPECT_EQ(s.cells["A4"].value, "2");
    EXPECT_FALSE(s.cells.contains("A5"));
    // Values as stored: money, dates, and a Null date left empty.
    EXPECT_EQ(s.cells["C2"].value.toDouble(), 250.5);
    EXPECT_EQ(s.cells["C2"].format, "#,##0.00");
    EXPECT_EQ(s.cells["D3"].format, "d.m.yyyy");
    EXPECT_FALSE(s.cells.contains("D2"));
    EXPECT_EQ(exportRecordset()->Filter().toString(), "Znesek > 100");
}

// An empty list, or one its filter empties: the workbook has the captions, as the word
// processor's document has them, so it does not pass for a failed export.
TEST_F(Export, ExcelOfAnEmptyListHasItsCaptions)
{
    rs->setFilter("Znesek > 1000");
    ExportToExcel(rs, "Prazno", columns());
    ASSERT_EQ(opened.size(), 1);
    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0]);
    EXPECT_EQ(s.sheetNames, QStringList{"Prazno"});
    EXPECT_EQ(s.cells.size(), 4);
    EXPECT_EQ(s.cells["A1"].value, QString::fromUtf8("Šifra"));
    EXPECT_EQ(s.cells["D1"].value, "Datum");
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Export, ExcelWritesEveryColumnAndNamesTheSheetAsItMay)
{
    std::vector<ExportColumn> many;
    for (int i = 0; i < 28; ++i)
        many.push_back({i % 2 ? "Znesek" : "Naziv", QString("S%1").arg(i), 1000, 0, {}});
    many.push_back({"", "Prazen", 1000, 0, {}}); // no bound field
    const QString longTitle = "Seznam vseh prometov po kontih in strankah"; // 42 characters
    ExportToExcel(rs, longTitle, many);
    ASSERT_EQ(opened.size(), 1);
    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0]);
    EXPECT_EQ(s.sheetNames, QStringList{longTitle.left(31)});
    EXPECT_EQ(s.cells["Z1"].value, "S25");
    EXPECT_EQ(s.cells["AA1"].value, "S26");
    EXPECT_EQ(s.cells["AB1"].value, "S27");
    EXPECT_EQ(s.cells["AB6"].value.toDouble(), 300);
    EXPECT_EQ(s.cells["AC1"].value, "Prazen");
    EXPECT_FALSE(s.cells.contains("AC2"));
    EXPECT_EQ(s.cells["A6"].value, "Epsilon");

    opened.clear();
    ExportToExcel(rs, "Promet 1/2025", columns());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(testsupport::readXlsx(opened[0]).sheetNames, QStringList{"Sheet1"});
}

// A desktop without the application: the file is written and one information message names
// it, the same on every export (it is no failure).
TEST_F(Export, WithoutAnApplicationEveryExportNamesTheWrittenFile)
{
    openerWorks = false;
    const struct {
        const char *what;
        std::function<void()> run;
    } exports[] = {
        {"Excel", [&] { ExportToExcel(rs, "Seznam", columns()); }},
        {"Word", [&] { ExportToWord(rs, "Seznam", columns()); }},
    };
    QStringList texts;
    for (const auto &e : exports) {
        SCOPED_TRACE(e.what);
        opened.clear();
        prompts.answer(ui::vbOK);
        const size_t before = prompts.calls().size();
        e.run();
        ASSERT_EQ(opened.size(), 1);
        ASSERT_EQ(prompts.calls().size(), before + 1);
        const auto &call = prompts.last();
        EXPECT_EQ(call.style & 0x70, ui::vbInformation);
        EXPECT_EQ(call.title, "Izvoz");
        EXPECT_TRUE(call.text.contains(QDir::toNativeSeparators(opened[0]))) << call.text.toStdString();
        texts << QString(call.text).replace(QDir::toNativeSeparators(opened[0]), "<datoteka>");
    }
    EXPECT_EQ(texts[0], texts[1]);
    // A desktop that opens the file says nothing.
    openerWorks = true;
    const size_t before = prompts.calls().size();
    ExportToExcel(rs, "Seznam", columns());
    EXPECT_EQ(prompts.calls().size(), before);
}

// Yes/no columns go to the spreadsheet as the list shows them, not as 1 and 0.
TEST_F(Export, ExcelWritesYesNoColumnsAsTheListShowsThem)
{
    auto znaki = dbtest::openQuery(cn, "SELECT * FROM Znaki");
    grid::DataGrid grid;
    grid.setRecordset(znaki);
    grid.Columns(1).setBooleanTexts("DA", "NE", "NE");
    ExportToExcel(znaki, "Znaki", exportColumnsOf(grid));
    ASSERT_EQ(opened.size(), 1);
    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0]);
    for (const auto &[cell, shown] : std::vector<std::pair<QString, QString>>{
             {"B2", grid.Columns(1).formatValue(true)}, {"B3", "NE"}, {"B4", "NE"},
             {"C2", grid.Columns(2).formatValue(false)}, {"C3", grid.Columns(2).formatValue(true)}}) {
        EXPECT_EQ(s.cells[cell].value, shown) << cell.toStdString();
    }
    EXPECT_EQ(s.cells["B2"].value, "DA");
    EXPECT_FALSE(s.cells.contains("C4"));
}

TEST_F(Export, NoSecondExportWhileOneRuns)
{
    int inner = 0;
    prompts.answer(ui::vbOK);
    ExportToWord(rs, "Seznam", columns(), [&](int col) {
        if (col == 0 && inner++ == 0) {
            const ui::UserYield user; // a click on "Excel" while the rows are written
            ExportToExcel(rs, "Drugi", columns());
        }
        return QString("x");
    });
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".rtf"));
    // Refused in words, naming the export that runs.
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Opravila »Izvoz v Excel« ni mogoče začeti, dokler teče opravilo »Prenos v "
                                       "Word«. Počakajte, da se opravilo konča, in ukaz ponovite.");
    ExportToExcel(rs, "Potem", columns());
    EXPECT_EQ(opened.size(), 2);
}

QTextDocument *readBack(const QString &path, QTextDocument &doc);

TEST_F(Export, ExcelOfAListLongerThanASheetIsRefusedInWordsNeverCut)
{
    // A worksheet holds 1.048.576 rows, the captions' row among them.
    dbtest::runPlainSql(fx.path("ZEV.MDB"),
                        "CREATE TABLE Veliko (N INTEGER);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048576) "
                        "INSERT INTO Veliko SELECT i FROM n;");
    const auto big = dbtest::openQuery(cn, "SELECT N FROM Veliko");
    prompts.answer(ui::vbOK);
    ExportToExcel(big, "Veliko", {{"N", "N", 900, 1, {}}});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(fx.path("izvoz")).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Seznam ima 1.048.576 vrstic, delovni list pa jih sprejme največ 1.048.575. "
                                       "Izvoz v Excel ni bil narejen; omejite seznam (filter) in ga izvozite po "
                                       "delih.");
}

TEST_F(Export, WordWritesTheRowsFixedAtItsStartWhereverTheUserMovesTheList)
{
    // Between the rows the user clicks the list's last row, then its first: every row is written
    // once, in the list's order.
    int row = 0;
    ExportToWord(rs, "Seznam", columns(), [&](int col) {
        const QString text = core::NzString(rs->Fields("Sifra").Value());
        if (col == 0) {
            const ui::UserYield user;
            if (row == 1)
                rs->MoveLast();
            else if (row == 2)
                rs->MoveFirst();
            ++row;
        }
        return text;
    });
    ASSERT_EQ(opened.size(), 1);
    QTextDocument doc;
    readBack(opened[0], doc);
    QStringList firsts;
    const QStringList lines = doc.toPlainText().split('\n');
    for (int i = 3; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            firsts << lines[i].section(' ', 0, 0);
    EXPECT_EQ(firsts, (QStringList{"1", "2", "3", "4", "5"}));
}

QTextDocument *readBack(const QString &path, QTextDocument &doc)
{
    const rtf::ReadResult r = rtf::readFile(path, doc);
    EXPECT_TRUE(r.ok && r.complete) << r.error.toStdString();
    return &doc;
}

TEST_F(Export, WordLinesTabStopsAndTheListOnItsFirstRecord)
{
    rs->setSort("Naziv DESC");
    rs->MoveFirst();
    rs->MoveNext();
    rs->MoveNext();
    ExportToWord(rs, "Seznam strank", columns());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".rtf"));
    rs->MoveFirst();
    EXPECT_EQ(rs->AbsolutePosition(), 1);

    QTextDocument doc;
    readBack(opened[0], doc);
    QStringList lines = doc.toPlainText().split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Seznam strank");
    EXPECT_EQ(lines[2], QString::fromUtf8("Šifra\tNaziv\tZnesek\tDatum"));
    // The list's own order (sort included), each column followed by a blank and a tab.
    EXPECT_EQ(lines[3], "3 \tGama \t250,50 \t \t");
    EXPECT_EQ(lines[4], "5 \tEpsilon \t300,00 \t06.05.2025 \t");
    EXPECT_EQ(lines[5], "4 \tDelta \t80,00 \t05.04.2025 \t");
    EXPECT_EQ(lines[6], "2 \tBeta \t150,00 \t03.02.2025 \t");
    EXPECT_EQ(lines[7], "1 \tAlfa \t50,00 \t02.01.2025 \t");

    // Title 12-point bold Arial; captions bold at 8 points; record lines not bold.
    const QTextBlock title = doc.findBlockByNumber(1);
    const QTextCharFormat tf = title.begin().fragment().charFormat();
    // Read back, the name lays out in the family of our font table.
    EXPECT_EQ(tf.stringProperty(rtf::kFaceNameProperty), "Arial");
    EXPECT_EQ(tf.fontFamilies().toStringList().value(0), "Liberation Sans");
    EXPECT_EQ(tf.fontPointSize(), 12);
    EXPECT_EQ(tf.fontWeight(), QFont::Bold);
    const QTextBlock captions = doc.findBlockByNumber(2);
    EXPECT_EQ(captions.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(captions.begin().fragment().charFormat().fontPointSize(), 8);
    const QTextBlock record = doc.findBlockByNumber(3);
    EXPECT_EQ(record.begin().fragment().charFormat().fontWeight(), QFont::Normal);

    // Tab stops, in points: left column 60, general 160 (left), right 100, centre 80.
    const auto pts = [](double pixels) { return pixels * 15.0 / 20.0; };
    for (const QTextBlock &b : {captions, record}) {
        const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
        ASSERT_EQ(tabs.size(), 3);
        EXPECT_NEAR(pts(tabs[0].position), 60, 0.05);
        EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
        EXPECT_NEAR(pts(tabs[1].position), 60 + 160 + 100, 0.05);
        EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
        EXPECT_NEAR(pts(tabs[2].position), 320 + 10 + 40, 0.05);
        EXPECT_EQ(tabs[2].type, QTextOption::CenterTab);
    }
    EXPECT_TRUE(doc.findBlockByNumber(0).blockFormat().tabPositions().isEmpty());

    // The document as a word processor would lay it out, kept for review.
    {
        doc.setTextWidth(700);
        QImage img(doc.size().toSize() + QSize(20, 20), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(10, 10);
        doc.drawContents(&p);
        p.end();
        img.save(testsupport::shotFile(QStringLiteral("word-export")));
    }

    // Page numbers in the footer, none on the first page.
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains("\\titlepg"));
    EXPECT_TRUE(raw.contains("\\fldinst PAGE"));
}

TEST_F(Export, WordOfAnEmptyList)
{
    rs->setFilter("Znesek > 1000");
    ExportToWord(rs, "Prazno", columns());
    ASSERT_EQ(opened.size(), 1);
    QTextDocument doc;
    readBack(opened[0], doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("\nPrazno\nŠifra\tNaziv\tZnesek\tDatum\n"));
}

TEST_F(Export, WordUsesTheShownTextsAndReportsAFailingStep)
{
    prompts.answer(ui::vbOK);
    ExportToWord(rs, "Seznam", columns(), [this](int col) {
        if (col == 1 && rs->Fields("Sifra").Value().toString() == "2")
            vb::raise(vb::err::TypeMismatch);
        return QString("<%1>").arg(col);
    });
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "Error - 13 - Neujemanje tipov in Word_format phase - vrstice");
    QTextDocument doc;
    readBack(opened[0], doc);
    EXPECT_EQ(doc.findBlockByNumber(3).text(), "<0> \t<1> \t<2> \t<3> \t");
    EXPECT_EQ(doc.findBlockByNumber(4).text(), "<0> \t<2> \t<3> \t") << "the failing cell is passed over";
    EXPECT_EQ(doc.findBlockByNumber(5).text(), "<0> \t<1> \t<2> \t<3> \t");
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("Sifra").Value().toString(), "1");
}

TEST_F(Export, WordWithoutAnApplicationSaysWhereTheDocumentIs)
{
    openerWorks = false;
    prompts.answer(ui::vbOK);
    ExportToWord(rs, "Seznam", columns());
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(opened[0]));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(QDir::toNativeSeparators(opened[0]))) << prompts.last().text.toStdString();
    EXPECT_FALSE(prompts.last().text.contains(QString::fromUtf8("ni inštaliran")));
}

TEST_F(Export, FilesGoToTheUsersOwnFolderReadableByTheUserAlone)
{
    testsupport::TempDir home;
    testsupport::EnvGuard homeEnv("HOME", home.path());
    testsupport::EnvGuard config("XDG_CONFIG_HOME", home.file(".config"));
    setExportFolder({});
    const QString folder = exportFolder();
    EXPECT_TRUE(folder.startsWith(home.path() + "/")) << folder.toStdString();
    ExportToExcel(rs, "Seznam", columns());
    ExportToWord(rs, "Seznam", columns());
    ASSERT_EQ(opened.size(), 2);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(folder).permissions() & QFileDevice::ExeOwner);
    for (const QString &file : opened) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(QFileInfo(file).permissions() & (others | ownerOnly), ownerOnly) << file.toStdString();
    }
}

// An export folder that cannot be used is told once, in the same words by both exports: the
// folder and what stands in the way. Nothing is written.
TEST_F(Export, UnusableExportFolderIsToldOnceWithItsCause)
{
    const QString file = fx.dir.write("datoteka-ne-mapa", "x");
    testsupport::SmallDisk disk;
    const QString readOnlyDisk = disk.file("izvoz");
    const bool haveDisk = disk.mounted() && QDir().mkpath(readOnlyDisk) && disk.makeReadOnly();
    struct Case {
        QString folder;
        QString cause;
    };
    std::vector<Case> cases{{file, QString::fromUtf8("na tem mestu je datoteka, ne mapa")},
                            {file + "/izvoz", QDir::toNativeSeparators(file) + QString::fromUtf8(" je datoteka, ne mapa")}};
    if (haveDisk)
        cases.push_back({readOnlyDisk, QString::fromUtf8("mapa %1 je samo za branje").arg(readOnlyDisk)});
    // A read-only folder stops only a user other than root.
    for (const QString &folder : testsupport::unwritableFolders(fx.dir))
        if (QFileInfo(folder).isDir())
            cases.push_back({folder, QString::fromUtf8("mapa %1 je samo za branje").arg(folder)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        setExportFolder(c.folder);
        QStringList said;
        for (const auto &run : std::vector<std::function<void()>>{[&] { ExportToExcel(rs, "Seznam", columns()); },
                                                                 [&] { ExportToWord(rs, "Seznam", columns()); }}) {
            prompts.clear();
            prompts.answer(ui::vbOK);
            run();
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(prompts.calls().size(), 1u);
            EXPECT_EQ(prompts.last().title, "Izvoz");
            EXPECT_EQ(prompts.last().text,
                      QString::fromUtf8("Izvoza ni mogoče zapisati v mapo %1: %2.").arg(QDir::toNativeSeparators(c.folder), c.cause));
            said << prompts.last().text;
        }
        EXPECT_EQ(said[0], said[1]);
    }
    if (haveDisk)
        EXPECT_TRUE(QDir(readOnlyDisk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(ExportTabStops, FromWidthsAndAlignments)
{
    struct Case {
        std::vector<std::pair<int, int>> columns; // width in twips, alignment
        std::vector<ExportTabStop> stops;
    } cases[] = {
        {{{1500, 0}}, {}},
        {{{1500, 1}, {1500, 0}}, {{100, 0}}},           // column 0's alignment is never used
        {{{1500, 0}, {1500, 1}, {1500, 0}}, {{200, 2}, {210, 0}}}, // right, then 10 points on
        {{{1500, 0}, {3000, 2}, {1500, 3}}, {{200, 1}, {300, 0}}}, // centre, then half its width
        {{{300, 0}, {300, 1}, {300, 1}}, {{40, 2}, {70, 2}}},
    };
    for (const auto &c : cases) {
        std::vector<ExportColumn> cols;
        for (const auto &[w, a] : c.columns)
            cols.push_back({"", "", w, a, {}});
        EXPECT_EQ(exportTabStops(cols), c.stops) << c.columns.size();
    }
}

} // namespace

namespace {

TEST_F(Export, DataGridColumnsAndShownTexts)
{
    grid::DataGrid grid;
    grid.setRecordset(rs);
    ASSERT_GE(grid.columnCountOf(), 3);
    grid.Columns(2).setNumberFormat("#,##0.00");
    grid.Columns(2).setAlignment(grid::dbgRight);
    grid.Columns(1).setWidth(3000);
    const std::vector<ExportColumn> cols = exportColumnsOf(grid);
    ASSERT_EQ(static_cast<int>(cols.size()), grid.columnCountOf());
    EXPECT_EQ(cols[1].dataField, "Naziv");
    EXPECT_EQ(cols[1].width, 3000);
    EXPECT_EQ(cols[2].alignment, grid::dbgRight);

    rs->setSort("Naziv");
    ExportToWord(rs, "Seznam", {cols[0], cols[1], cols[2]}, cellTextOf(grid));
    ASSERT_EQ(opened.size(), 1);
    QTextDocument doc;
    readBack(opened[0], doc);
    EXPECT_EQ(doc.findBlockByNumber(3).text(), "1 \tAlfa \t50,00 \t");
    EXPECT_EQ(doc.findBlockByNumber(4).text(), "2 \tBeta \t150,00 \t");
}

} // namespace

namespace {

// The spreadsheet and the word processor's document of a user limited to some cost centres say
// whose cost centres they hold: a row of its own under the captions in the widest column, a line
// under the title; the rows are the same as the director's, one row lower. The director's
// export says nothing of cost centres.
TEST_F(Export, ALimitedUsersExportsSayWhoseCostCentresTheyHold)
{
    rs->setFilter("Znesek > 100");
    rs->setSort("Naziv DESC");
    const QString line = QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA");
    struct Files {
        testsupport::XlsxSheet sheet;
        QStringList document;
    };
    const auto exportAs = [&](const char *user, const char *condition) {
        core::user().userName = QString::fromLatin1(user);
        core::user().costCondition = QString::fromLatin1(condition);
        opened.clear();
        ExportToExcel(rs, "Seznam", columns(), ListCentres::UsersOnly);
        ExportToWord(rs, "Seznam strank", columns(), {}, ListCentres::UsersOnly);
        core::user().costCondition.clear();
        Files f;
        EXPECT_EQ(opened.size(), 2);
        if (opened.size() != 2)
            return f;
        f.sheet = testsupport::readXlsx(opened[0]);
        QTextDocument doc;
        readBack(opened[1], doc);
        f.document = doc.toPlainText().split('\n');
        return f;
    };
    const Files director = exportAs("DIREKTOR", "");
    const Files limited = exportAs("KOMERCIALA", "nalog like '4%'");
    ASSERT_TRUE(director.sheet.valid);
    ASSERT_TRUE(limited.sheet.valid);

    // The director's: captions, then the three rows; no word of cost centres anywhere.
    EXPECT_EQ(director.sheet.cells["A2"].value, "3");
    for (auto it = director.sheet.cells.cbegin(); it != director.sheet.cells.cend(); ++it)
        EXPECT_FALSE(it->value.contains(QString::fromUtf8("Stroškovna mesta"))) << it.key().toStdString();
    EXPECT_FALSE(director.document.join('\n').contains(QString::fromUtf8("Stroškovna mesta")));

    // The limited user's: the line in row 2 of the widest column (Naziv), alone in its row.
    EXPECT_EQ(limited.sheet.cells["B2"].value, line);
    for (const char *empty : {"A2", "C2", "D2"})
        EXPECT_FALSE(limited.sheet.cells.contains(QString::fromLatin1(empty))) << empty;
    // Every cell of the director's sheet stands in the limited user's, rows below the captions
    // one lower, with the same value and format.
    EXPECT_EQ(limited.sheet.cells.size(), director.sheet.cells.size() + 1);
    for (auto it = director.sheet.cells.cbegin(); it != director.sheet.cells.cend(); ++it) {
        static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
        const auto m = ref.match(it.key());
        ASSERT_TRUE(m.hasMatch());
        const int row = m.captured(2).toInt();
        const QString moved = m.captured(1) + QString::number(row == 1 ? 1 : row + 1);
        EXPECT_EQ(limited.sheet.cells.value(moved).value, it->value) << it.key().toStdString();
        EXPECT_EQ(limited.sheet.cells.value(moved).format, it->format) << it.key().toStdString();
    }

    // The document: the line under the title, then the director's captions and lines.
    ASSERT_GE(limited.document.size(), 3);
    EXPECT_EQ(limited.document[1], "Seznam strank");
    EXPECT_EQ(limited.document[2], line);
    QStringList without = limited.document;
    without.removeAt(2);
    EXPECT_EQ(without, director.document);

    // A list not limited to the user's cost centres (postal codes, partners) holds none of their
    // figures: the limited user's export of it is the director's.
    core::user().userName = QStringLiteral("KOMERCIALA");
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    opened.clear();
    ExportToExcel(rs, "Seznam", columns());
    ExportToWord(rs, "Seznam strank", columns());
    core::user().costCondition.clear();
    ASSERT_EQ(opened.size(), 2);
    const testsupport::XlsxSheet plain = testsupport::readXlsx(opened[0]);
    EXPECT_EQ(plain.cells.size(), director.sheet.cells.size());
    for (auto it = director.sheet.cells.cbegin(); it != director.sheet.cells.cend(); ++it)
        EXPECT_EQ(plain.cells.value(it.key()).value, it->value) << it.key().toStdString();
    QTextDocument doc;
    readBack(opened[1], doc);
    EXPECT_EQ(doc.toPlainText().split('\n'), director.document);
}

} // namespace
