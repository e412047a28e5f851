// Office files: the .xlsx writer read back from its zip, the .xls reader on a workbook built in
// the test, and the opener that tests replace.
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "platform/office/xlsreader.h"
#include "platform/office/xlsxwriter.h"
#include "platform/office/damagedworkbook.h"
#include "platform/office/xlsfixture.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"
#include "support/unwritable.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using office::XlsxWriter;

namespace {

TEST(XlsxWriter, ColumnNames)
{
    const std::pair<int, const char *> cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"},
                                                  {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto &[col, name] : cases)
        EXPECT_EQ(XlsxWriter::columnName(col), name) << col;
}

TEST(XlsxWriter, TypedCellsReadBack)
{
    testsupport::TempDir dir;
    const QString path = dir.file("zvezek.xlsx");
    XlsxWriter w(path, QString::fromUtf8("Šifrant kontov"));
    EXPECT_TRUE(w.sheetNameAccepted());
    EXPECT_TRUE(w.writeText(0, 0, "Naziv", true));
    EXPECT_TRUE(w.writeValue(1, 0, vb::Variant(QString::fromUtf8("Čistilni servis"))));
    EXPECT_TRUE(w.writeValue(1, 1, vb::Variant(42)));
    EXPECT_TRUE(w.writeValue(1, 2, vb::Variant(2.5)));
    EXPECT_TRUE(w.writeValue(1, 3, vb::Variant(vb::Currency::fromDouble(1234.56))));
    EXPECT_TRUE(w.writeValue(1, 4, vb::Variant(vb::DateSerial(2025, 5, 12))));
    EXPECT_TRUE(w.writeValue(1, 5, vb::Variant(true)));
    EXPECT_TRUE(w.writeValue(1, 6, vb::Variant::null()));
    EXPECT_TRUE(w.writeValue(1, 7, vb::Variant(vb::Date{vb::DateSerial(2025, 5, 12).serial + 0.5})));
    EXPECT_TRUE(w.writeValue(1, 27, vb::Variant("AB")));
    EXPECT_FALSE(w.writeText(1048576, 0, "beyond the last row"));
    w.autoFitColumn(0);
    QString error;
    ASSERT_TRUE(w.close(&error)) << error.toStdString();

    const testsupport::XlsxSheet s = testsupport::readXlsx(path);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.sheetNames, QStringList{QString::fromUtf8("Šifrant kontov")});
    EXPECT_EQ(s.cells["A1"].value, "Naziv");
    EXPECT_TRUE(s.cells["A1"].bold);
    EXPECT_EQ(s.cells["A2"].value, QString::fromUtf8("Čistilni servis"));
    EXPECT_EQ(s.cells["A2"].type, "s");
    EXPECT_FALSE(s.cells["A2"].bold);
    EXPECT_EQ(s.cells["B2"].type, "n");
    EXPECT_EQ(s.cells["B2"].value, "42");
    EXPECT_EQ(s.cells["C2"].value, "2.5");
    EXPECT_EQ(s.cells["D2"].value.toDouble(), 1234.56);
    EXPECT_EQ(s.cells["D2"].format, "#,##0.00");
    EXPECT_EQ(s.cells["E2"].value, QString::number(vb::DateSerial(2025, 5, 12).serial));
    EXPECT_EQ(s.cells["E2"].format, "d.m.yyyy");
    EXPECT_EQ(s.cells["F2"].type, "b");
    EXPECT_EQ(s.cells["F2"].value, "1");
    EXPECT_FALSE(s.cells.contains("G2")) << "Null leaves the cell empty";
    EXPECT_EQ(s.cells["H2"].format, "d.m.yyyy h:mm:ss");
    EXPECT_EQ(s.cells["AB2"].value, "AB");
    // Column A fitted to "Čistilni servis" (15 characters); the others keep the default width.
    ASSERT_TRUE(s.widths.contains(1));
    EXPECT_GT(s.widths[1], 15);
    EXPECT_LT(s.widths[1], 25);
    EXPECT_FALSE(s.widths.contains(2));
    // Nothing else was left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zvezek.xlsx"});
}

TEST(XlsxWriter, MoneyAsItsExactDecimalInColumnsAsWideAsTheAmounts)
{
    testsupport::TempDir dir;
    const QString path = dir.file("zneski.xlsx");
    XlsxWriter w(path, "Zneski");
    // Amounts whose nearest binary value prints with noise at 16 digits, large amounts, and
    // fractions of plain numbers.
    const struct {
        vb::Variant value;
        const char *stored;
    } cases[] = {
        {vb::Variant(vb::Currency::fromRaw(87094500LL)), "8709.45"},
        {vb::Variant(vb::Currency::fromRaw(-87094500LL)), "-8709.45"},
        {vb::Variant(vb::Currency::fromRaw(1234567891234500LL)), "123456789123.45"},
        {vb::Variant(vb::Currency::fromRaw(100LL)), "0.01"},
        {vb::Variant(0.1 + 0.2), "0.30000000000000004"},
        {vb::Variant(2.2), "2.2"},
        {vb::Variant(1e20), "1e+20"},
    };
    w.writeText(0, 0, "Znesek", true);
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(w.writeValue(int(i) + 1, 0, cases[i].value)) << i;
    // A number overwritten by a text stays the text.
    w.writeValue(20, 0, vb::Variant(8709.45));
    w.writeText(20, 0, "besedilo");
    w.autoFitColumn(0);
    QString error;
    ASSERT_TRUE(w.close(&error)) << error.toStdString();

    const testsupport::XlsxSheet s = testsupport::readXlsx(path);
    ASSERT_TRUE(s.valid);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString ref = QStringLiteral("A%1").arg(i + 2);
        EXPECT_EQ(s.cells[ref].value.toLower(), QString::fromLatin1(cases[i].stored)) << ref.toStdString();
        EXPECT_EQ(s.cells[ref].value.toDouble(), cases[i].value.toDouble()) << ref.toStdString();
    }
    EXPECT_EQ(s.cells["A2"].format, "#,##0.00");
    EXPECT_EQ(s.cells["A21"].value, "besedilo");
    // "123,456,789,123.45" is 18 characters: the column is about that wide, not the sheet's limit.
    ASSERT_TRUE(s.widths.contains(1));
    EXPECT_GT(s.widths[1], 18);
    EXPECT_LT(s.widths[1], 30);
    // The workbook is its owner's alone.
    const auto perms = QFileInfo(path).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

TEST(Workbook, AmountsOfEverySheetAsTheirExactDecimals)
{
    testsupport::TempDir dir;
    const QString path = dir.file("izpis.xlsx");
    office::Workbook book;
    book.cell(1, 1).value = vb::Variant(vb::Currency::fromRaw(87094500LL));
    book.addSheet();
    book.cell(1, 1).value = vb::Variant(QStringLiteral("Znesek"));
    book.cell(2, 1).value = vb::Variant(vb::Currency::fromRaw(-1234567891234500LL));
    book.cell(2, 1).numberFormat = QStringLiteral("#,##0.00");
    book.cell(3, 1).value = vb::Variant(0.1 + 0.2);
    QString error;
    ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
    ASSERT_EQ(book.sheets().size(), 2u);
    // The sheets in the file's order, each read back by its number.
    QHash<QString, QString> values;
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const testsupport::XlsxSheet s = testsupport::readXlsx(path, sheet);
        ASSERT_TRUE(s.valid) << sheet;
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it)
            values.insert(it.value().value.startsWith("Znesek") ? QStringLiteral("caption") : it.key() + QString::number(sheet),
                          it.value().value);
    }
    const QStringList all = values.values();
    EXPECT_TRUE(all.contains("8709.45")) << all.join(' ').toStdString();
    EXPECT_TRUE(all.contains("-123456789123.45")) << all.join(' ').toStdString();
    EXPECT_TRUE(all.contains("0.30000000000000004")) << all.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(XlsxWriter, RefusedSheetNamesKeepTheDefault)
{
    const std::pair<QString, bool> cases[] = {
        {"Partnerji", true},
        {"Prodaja 1/2025", false},
        {"a[b]", false},
        {"", false},
        {QString(31, 'x'), true},
        {QString(32, 'x'), false},
        {"Kaj?", false},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const auto &[name, accepted] : cases) {
        const QString path = dir.file(QString("z%1.xlsx").arg(n++));
        XlsxWriter w(path, name);
        EXPECT_EQ(w.sheetNameAccepted(), accepted) << name.toStdString();
        ASSERT_TRUE(w.close());
        EXPECT_EQ(testsupport::readXlsx(path).sheetNames, QStringList{accepted ? name : "Sheet1"}) << name.toStdString();
    }
}

TEST(XlsxWriter, FailedWriteLeavesNothingBehind)
{
    testsupport::TempDir dir;
    for (const QString &folder : testsupport::unwritableFolders(dir)) {
        const QString path = folder + "/izvoz.xlsx";
        XlsxWriter w(path, "List");
        w.writeText(0, 0, "x");
        QString error;
        EXPECT_FALSE(w.close(&error)) << folder.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // A writer dropped without close leaves nothing either.
    {
        XlsxWriter w(dir.file("opusceno.xlsx"), "List");
        w.writeText(0, 0, "x");
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("opusceno.xlsx")));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*opusceno*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(XlsxWriter, ReplacesAnOlderFileOnlyWhenComplete)
{
    testsupport::TempDir dir;
    const QString path = dir.write("izvoz.xlsx", "staro");
    XlsxWriter w(path, "List");
    w.writeText(0, 0, "novo");
    ASSERT_TRUE(w.close());
    EXPECT_EQ(testsupport::readXlsx(path).cells["A1"].value, "novo");
}

TEST(XlsReader, TypedCellsOfEachSheet)
{
    using xlsfixture::Cell;
    testsupport::TempDir dir;
    const QString path = dir.write(
        "PLAN.XLS", xlsfixture::workbook({
                        {QString::fromUtf8("Plan 2025"),
                         {
                             {0, 0, Cell::Text, 0, QString::fromUtf8("Stroškovno mesto")},
                             {0, 1, Cell::Text, 0, "Znesek"},
                             {1, 0, Cell::Integer, 100, {}},
                             {1, 1, Cell::Number, 1234.5, {}},
                             {2, 0, Cell::Date, vb::DateSerial(2025, 5, 12).serial, {}},
                             {2, 2, Cell::Boolean, 1, {}},
                         }},
                        {"Drugi", {{0, 0, Cell::Text, 0, "x"}}},
                    }));
    office::XlsReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    ASSERT_EQ(xls.sheetCount(), 2);
    EXPECT_EQ(xls.sheetName(0), QString::fromUtf8("Plan 2025"));
    EXPECT_EQ(xls.sheetName(1), "Drugi");
    EXPECT_EQ(xls.rowCount(), 3);
    EXPECT_EQ(xls.columnCount(), 3);
    EXPECT_EQ(xls.cell(0, 0).stringValue(), QString::fromUtf8("Stroškovno mesto"));
    EXPECT_EQ(xls.cell(1, 0).type(), vb::VarType::Long);
    EXPECT_EQ(xls.cell(1, 0).intValue(), 100);
    EXPECT_EQ(xls.cell(1, 1).type(), vb::VarType::Double);
    EXPECT_EQ(xls.cell(1, 1).doubleValue(), 1234.5);
    EXPECT_EQ(xls.cell(2, 0).type(), vb::VarType::Date);
    EXPECT_EQ(xls.cell(2, 0).dateValue(), vb::DateSerial(2025, 5, 12));
    EXPECT_TRUE(xls.cell(2, 1).isEmpty());
    EXPECT_TRUE(xls.cell(99, 99).isEmpty());
    ASSERT_TRUE(xls.selectSheet(1));
    EXPECT_EQ(xls.cell(0, 0).stringValue(), "x");
    EXPECT_FALSE(xls.selectSheet(2));
}

TEST(XlsReader, MissingOrForeignFile)
{
    testsupport::TempDir dir;
    office::XlsReader xls;
    QString error;
    EXPECT_FALSE(xls.open(dir.file("ni.xls"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(xls.open(dir.write("besedilo.xls", "to ni zvezek"), &error));
    EXPECT_FALSE(xls.isOpen());
    EXPECT_EQ(xls.sheetCount(), 0);
    EXPECT_TRUE(xls.cell(0, 0).isEmpty());
}

// A damaged workbook that makes the reading library read past its buffers is read by the child
// program, which may fail or crash: the program gets the message and goes on.
TEST(XlsReader, DamagedWorkbookIsRefusedWithoutHarm)
{
    testsupport::TempDir dir;
    const QString damaged = dir.write("PLAN.XLS", xlsfixture::damagedWorkbook());
    office::XlsReader xls;
    QString error;
    EXPECT_FALSE(xls.open(damaged, &error));
    EXPECT_EQ(error, QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek.").arg(damaged));
    EXPECT_FALSE(xls.isOpen());
    EXPECT_EQ(xls.sheetCount(), 0);
}

// Reads the runaway workbook under the given bounds of the reading child (the usual ones kept
// aside and put back) and returns the message of the failed open.
static QString runawayErrorUnder(const office::XlsLimits &limits, QString *path)
{
    testsupport::TempDir dir;
    *path = dir.file("PLAN.XLS");
    EXPECT_TRUE(QFile::copy(testsupport::sourceDir() + "/tests/platform/office/fixtures/runaway-workbook.xls", *path));
    const office::XlsLimits kept = office::XlsReader::limits();
    office::XlsReader::setLimits(limits);
    office::XlsReader xls;
    QString error;
    EXPECT_FALSE(xls.open(*path, &error));
    office::XlsReader::setLimits(kept);
    EXPECT_FALSE(xls.isOpen());
    return error;
}

// A small damaged workbook on which the reading library allocates without end: the child is
// ended at its memory bound (which the sanitized build keeps too) and the program says so.
TEST(XlsReader, RunawayWorkbookEndsAtTheMemoryBound)
{
    // The processor bound widened, so that a slow (sanitized, loaded) host reaches the memory bound
    // first, which is what this test is about.
    office::XlsLimits wide = office::XlsReader::limits();
    wide.cpuSeconds = 60;
    QString path;
    const QString error = runawayErrorUnder(wide, &path);
    EXPECT_EQ(error, QString::fromUtf8("Datoteka %1 ni veljaven Excelov delovni zvezek: branje je zahtevalo več kot 256 MB"
                                       " pomnilnika.").arg(path));
}

// The caller is told at once and then while the child reads, and can stop the reading; a
// workbook that reads in time is not held back by the watch.
TEST(XlsReader, TheWaitIsToldAndCanBeStopped)
{
    testsupport::TempDir dir;
    const QString runaway = dir.file("PLAN.XLS");
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/tests/platform/office/fixtures/runaway-workbook.xls", runaway));
    int calls = 0;
    office::XlsReader xls;
    QString error;
    EXPECT_FALSE(xls.open(runaway, &error, [&] { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(error, QStringLiteral("Branje datoteke %1 je prekinjeno.").arg(runaway));

    calls = 0;
    EXPECT_FALSE(xls.open(runaway, &error, [&] { return ++calls < 1; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, QStringLiteral("Branje datoteke %1 je prekinjeno.").arg(runaway));

    const QString good = dir.write("dobro.xls", xlsfixture::workbook({{"List", {{0, 0, xlsfixture::Cell::Integer, 4100, {}}}}}));
    calls = 0;
    ASSERT_TRUE(xls.open(good, &error, [&] { return ++calls > 0; })) << error.toStdString();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(xls.cell(0, 0).intValue(), 4100);
}

// A child that is still reading when the wait runs out is ended.
TEST(XlsReader, AChildPastTheWaitIsEnded)
{
    office::XlsLimits tight = office::XlsReader::limits();
    tight.waitMilliseconds = 0;
    QString path;
    const QString error = runawayErrorUnder(tight, &path);
    EXPECT_EQ(error, QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek: branje je trajalo predolgo.").arg(path));
}

// A child ended by its processor bound is told as a reading that took too long.
TEST(XlsReader, AChildPastItsProcessorTimeIsTooSlow)
{
    office::XlsLimits tight = office::XlsReader::limits();
    tight.cpuSeconds = 1;
    tight.residentBytes = qint64(1) << 40;
    QString path;
    const QString error = runawayErrorUnder(tight, &path);
    EXPECT_EQ(error, QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek: branje je trajalo predolgo.").arg(path));
}

// The sheets travel from the child to the program whole: names, extents and typed cells.
TEST(XlsReader, SheetsEncodeAndDecodeWhole)
{
    std::vector<office::XlsSheet> sheets(2);
    sheets[0].name = QString::fromUtf8("Plan Š");
    sheets[0].rows = 3;
    sheets[0].cols = 2;
    sheets[0].cells.insert(0, vb::Variant(QString::fromUtf8("Žalec")));
    sheets[0].cells.insert(quint64(2) << 16 | 1, vb::Variant(1234.5));
    sheets[0].cells.insert(quint64(1) << 16, vb::Variant(vb::DateSerial(2025, 5, 12)));
    sheets[1].cells.insert(1, vb::Variant(7));
    const QByteArray bytes = office::encodeXlsSheets(sheets);
    std::vector<office::XlsSheet> back;
    ASSERT_TRUE(office::decodeXlsSheets(bytes, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, sheets[0].name);
    EXPECT_EQ(back[0].rows, 3);
    EXPECT_EQ(back[0].cells.value(0).stringValue(), QString::fromUtf8("Žalec"));
    EXPECT_EQ(back[0].cells.value(quint64(2) << 16 | 1).doubleValue(), 1234.5);
    EXPECT_EQ(back[0].cells.value(quint64(1) << 16).type(), vb::VarType::Date);
    EXPECT_EQ(back[1].cells.value(1).intValue(), 7);
    // Cut short or foreign bytes are refused.
    EXPECT_FALSE(office::decodeXlsSheets(bytes.left(bytes.size() - 3), back));
    EXPECT_FALSE(office::decodeXlsSheets("nesmisel", back));
}

TEST(Opener, InstalledOpenerTakesTheCall)
{
    QStringList opened;
    office::setFileOpener([&](const QString &p) {
        opened << p;
        return false;
    });
    EXPECT_FALSE(office::openWithDesktop("/tmp/x.xlsx"));
    EXPECT_EQ(opened, QStringList{"/tmp/x.xlsx"});
    office::setFileOpener({});
}

} // namespace
