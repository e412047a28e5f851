// Office files: the .xlsx writer read back from its zip, the .xls reader on a workbook built in
// the test, and the opener that tests replace.
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "platform/office/xlsreader.h"
#include "platform/office/xlsxwriter.h"
#include "platform/office/damagedworkbook.h"
#include "platform/office/xlsfixture.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "support/testsupport.h"
#include "support/unwritable.h"
#include "support/xlsxcontent.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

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

// A fit makes a column as wide as its longest shown value at that moment: values written over
// (longer or shorter), bold captions, lines of a caption, formatted amounts, and each sheet's
// columns of their own, also once a sheet is added before the active one. The widths are those of
// measuring every cell of the column again at each fit.
TEST(Workbook, AFittedColumnIsAsWideAsItsLongestShownValueAtTheFit)
{
    const auto measured = [](const office::Workbook &book, int col) {
        const office::WorkbookSheet &s = book.sheets()[size_t(book.activeSheet())];
        double widest = 0;
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            if (it.key().second != col || it.value().value.isNull() || it.value().value.isEmpty())
                continue;
            const office::WorkbookCell &c = it.value();
            const QString shown = vb::Format(c.value, c.numberFormat == QLatin1String("@") ? QString() : c.numberFormat);
            for (const QString &line : shown.split(QLatin1Char('\n')))
                widest = std::max(widest, line.size() * (c.bold ? 1.1 : 1.0));
        }
        return widest > 0 ? std::min(255.0, widest * 1.1 + 1.5) : -1.0;
    };
    const auto width = [](const office::Workbook &book, int col) {
        return book.sheets()[size_t(book.activeSheet())].widths.value(col, -1.0);
    };
    office::Workbook book;
    const auto fitted = [&](int col, const char *when) {
        book.autoFit(col);
        EXPECT_DOUBLE_EQ(width(book, col), measured(book, col)) << when << ", column " << col;
    };
    book.cell(1, 2).value = vb::Variant(QStringLiteral("Saldo"));
    book.cell(1, 2).bold = true;
    fitted(2, "a bold caption");
    for (int r = 2; r < 40; ++r) {
        office::WorkbookCell &c = book.cell(r, 2);
        c.value = vb::Variant(vb::Currency::fromDouble(r * 1234.5));
        c.numberFormat = QStringLiteral("#,##0.00");
    }
    fitted(2, "formatted amounts below it");
    book.cell(39, 2).value = vb::Variant(vb::Currency::fromDouble(1.5));
    fitted(2, "the widest amount written over by a short one");
    book.cell(5, 2).value = vb::Variant(QStringLiteral("Ena vrstica\nin druga, daljša vrstica"));
    fitted(2, "a text of two lines");
    book.cell(5, 2).value = vb::Variant();
    fitted(2, "the text emptied");
    book.cell(3, 3).value = vb::Variant(QStringLiteral("drugi stolpec"));
    fitted(3, "another column");
    EXPECT_DOUBLE_EQ(width(book, 2), measured(book, 2));
    const double before = width(book, 2);
    book.cell(40, 2).value = vb::Variant(QStringLiteral("dolgo besedilo, zapisano po prilagoditvi"));
    EXPECT_DOUBLE_EQ(width(book, 2), before) << "a column keeps its width until it is fitted again";
    fitted(2, "a long text written after the fit");

    book.addSheet();
    EXPECT_EQ(width(book, 2), -1.0) << "a new sheet has no fitted columns";
    book.cell(1, 2).value = vb::Variant(QStringLiteral("kratko"));
    fitted(2, "the added sheet");
    book.cell(1, 2).value = vb::Variant(QStringLiteral("x"));
    fitted(2, "the added sheet's only cell written over");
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
                             {3, 0, Cell::InlineText, 0, QString::fromUtf8("Šifra vrste")},
                             {3, 1, Cell::Formula, 12.25, {}},
                             {3, 2, Cell::Formula, 0, QString::fromUtf8("izračun")},
                             {4, 1, Cell::Integers, 0, "7,-8,9"},
                             {5, 0, Cell::Text, 0, QString(5000, QChar(u'Ž'))},
                             {5, 1, Cell::Text, 0, QString(3000, QChar(u'a')) + QString::fromUtf8("č")},
                         }},
                        {"Drugi", {{0, 0, Cell::Text, 0, "x"}}},
                    }));
    office::XlsReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    ASSERT_EQ(xls.sheetCount(), 2);
    EXPECT_EQ(xls.sheetName(0), QString::fromUtf8("Plan 2025"));
    EXPECT_EQ(xls.sheetName(1), "Drugi");
    EXPECT_EQ(xls.rowCount(), 6);
    EXPECT_EQ(xls.columnCount(), 4);
    EXPECT_EQ(xls.cell(0, 0).stringValue(), QString::fromUtf8("Stroškovno mesto"));
    EXPECT_EQ(xls.cell(1, 0).type(), vb::VarType::Long);
    EXPECT_EQ(xls.cell(1, 0).intValue(), 100);
    EXPECT_EQ(xls.cell(1, 1).type(), vb::VarType::Double);
    EXPECT_EQ(xls.cell(1, 1).doubleValue(), 1234.5);
    EXPECT_EQ(xls.cell(2, 0).type(), vb::VarType::Date);
    EXPECT_EQ(xls.cell(2, 0).dateValue(), vb::DateSerial(2025, 5, 12));
    EXPECT_TRUE(xls.cell(2, 1).isEmpty());
    EXPECT_EQ(xls.cell(2, 2).intValue(), 1);
    EXPECT_EQ(xls.cell(3, 0).stringValue(), QString::fromUtf8("Šifra vrste"));
    EXPECT_EQ(xls.cell(3, 1).doubleValue(), 12.25);
    EXPECT_EQ(xls.cell(3, 2).stringValue(), QString::fromUtf8("izračun"));
    EXPECT_EQ(xls.cell(4, 1).intValue(), 7);
    EXPECT_EQ(xls.cell(4, 2).intValue(), -8);
    EXPECT_EQ(xls.cell(4, 3).intValue(), 9);
    // Shared texts that go on past their record, one of them in the middle of its letters.
    EXPECT_EQ(xls.cell(5, 0).stringValue(), QString(5000, QChar(u'Ž')));
    EXPECT_EQ(xls.cell(5, 1).stringValue(), QString(3000, QChar(u'a')) + QString::fromUtf8("č"));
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

namespace {

// The records of a workbook stream built by the fixture, to be damaged by a test and put back
// together: each sheet entry then points at the record `sheetAt` names (by default the
// beginning of its own sheet), wherever the records before it have moved.
struct StreamRecords {
    struct Record {
        int type;
        QByteArray body;
    };
    std::vector<Record> records;
    std::vector<size_t> sheetAt;

    explicit StreamRecords(const QByteArray &stream)
    {
        bool inGlobals = true;
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const int type = quint8(stream[at]) | quint8(stream[at + 1]) << 8;
            const int size = quint8(stream[at + 2]) | quint8(stream[at + 3]) << 8;
            records.push_back({type, stream.mid(at + 4, size)});
            if (type == 0x0809 && !inGlobals)
                sheetAt.push_back(records.size() - 1);
            if (type == 0x000A && inGlobals)
                inGlobals = false;
            at += 4 + size;
        }
    }
    size_t find(int type, size_t from = 0) const
    {
        for (size_t i = from; i < records.size(); ++i)
            if (records[i].type == type)
                return i;
        ADD_FAILURE() << "no record " << type;
        return 0;
    }
    // A record put in before record `at`; the entries after it follow their records.
    void insert(size_t at, int type, const QByteArray &body)
    {
        records.insert(records.begin() + qsizetype(at), Record{type, body});
        for (size_t &s : sheetAt)
            if (s >= at)
                ++s;
    }
    QByteArray stream() const
    {
        std::vector<uint32_t> start;
        uint32_t at = 0;
        for (const Record &r : records) {
            start.push_back(at);
            at += 4 + uint32_t(r.body.size());
        }
        xlsfixture::Bytes out;
        size_t entry = 0;
        for (const Record &r : records) {
            QByteArray body = r.body;
            if (r.type == 0x0085) {
                xlsfixture::Bytes offset;
                offset.u32(start[sheetAt[entry++]]);
                body.replace(0, 4, offset.data);
            }
            xlsfixture::record(out, r.type, body);
        }
        return out.data;
    }
};

QByteArray le16(int v)
{
    xlsfixture::Bytes b;
    b.u16(v);
    return b.data;
}

// Two sheets, the first with a shared text that goes on in a CONTINUE record.
StreamRecords twoSheets()
{
    using xlsfixture::Cell;
    return StreamRecords(xlsfixture::workbookStream({
        {"Prvi", {{0, 0, Cell::Text, 0, QString(5000, QChar(u'Ž'))}, {1, 2, Cell::Number, 12.5, {}}}},
        {"Drugi", {{0, 0, Cell::Number, 7, {}}}},
    }));
}

} // namespace

// Damaged workbooks, each made here from a sound one: whatever the damage, the workbook is
// refused as no valid workbook, and nothing of it reaches the caller.
TEST(XlsReader, DamagedWorkbooksAreRefused)
{
    struct Case {
        const char *damage;
        std::function<void(StreamRecords &)> make;
    };
    const std::vector<Case> cases{
        {"two sheet entries share one sheet's stream", [](StreamRecords &w) { w.sheetAt[1] = w.sheetAt[0]; }},
        {"a sheet entry points into the workbook's globals", [](StreamRecords &w) { w.sheetAt[1] = 0; }},
        {"a sheet entry points inside another sheet's stream",
         [](StreamRecords &w) {
             // A chart inside the first sheet begins a stream of its own there.
             const size_t cell = w.sheetAt[0] + 2;
             w.insert(cell, 0x000A, {});
             w.insert(cell, 0x0809, xlsfixture::bof(0x0010));
             w.sheetAt[1] = cell;
         }},
        {"an empty CONTINUE record where the rest of a text should be",
         [](StreamRecords &w) { w.records[w.find(0x003C)].body.clear(); }},
        {"a text claiming more characters than its records hold",
         [](StreamRecords &w) { w.records[w.find(0x00FC)].body.replace(8, 2, le16(9000)); }},
        {"the extent claiming more rows than the format has",
         [](StreamRecords &w) {
             xlsfixture::Bytes d;
             d.u32(0); d.u32(65537); d.u16(0); d.u16(3); d.u16(0);
             w.records[w.find(0x0200)].body = d.data;
         }},
        {"the extent claiming more columns than the format has",
         [](StreamRecords &w) {
             xlsfixture::Bytes d;
             d.u32(0); d.u32(2); d.u16(0); d.u16(257); d.u16(0);
             w.records[w.find(0x0200)].body = d.data;
         }},
        {"a cell past the format's last column",
         [](StreamRecords &w) { w.records[w.find(0x0203)].body.replace(2, 2, le16(256)); }},
        {"a row of compressed numbers running past the last column",
         [](StreamRecords &w) {
             xlsfixture::Bytes r;
             r.u16(3); r.u16(254);
             for (int i = 0; i < 3; ++i) {
                 r.u16(0); r.u32((uint32_t(i) << 2) | 0x2);
             }
             r.u16(256);
             w.insert(w.find(0x0203), 0x00BD, r.data);
         }},
        {"a cell handed on twice",
         [](StreamRecords &w) {
             const size_t number = w.find(0x0203);
             w.insert(number, w.records[number].type, w.records[number].body);
         }},
    };
    testsupport::TempDir dir;
    {
        // The sound workbook the damaged ones are made from reads.
        office::XlsReader xls;
        QString error;
        ASSERT_TRUE(xls.open(dir.write("zdrav.xls", xlsfixture::compoundFile(twoSheets().stream())), &error))
            << error.toStdString();
        ASSERT_EQ(xls.sheetCount(), 2);
        EXPECT_EQ(xls.cell(1, 2).doubleValue(), 12.5);
    }
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        StreamRecords w = twoSheets();
        c.make(w);
        const QString path = dir.write(QStringLiteral("poskodovan%1.xls").arg(++n), xlsfixture::compoundFile(w.stream()));
        office::XlsReader xls;
        QString error;
        EXPECT_FALSE(xls.open(path, &error));
        EXPECT_EQ(error, QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek.").arg(path));
        EXPECT_EQ(xls.sheetCount(), 0);
    }
}

// An empty CONTINUE record carries nothing: a text going on after it reads whole, and so do the
// texts after it.
TEST(XlsReader, AnEmptyContinueRecordIsPassedOver)
{
    StreamRecords w = twoSheets();
    w.insert(w.find(0x003C), 0x003C, {});
    testsupport::TempDir dir;
    const QString path = dir.write("PLAN.XLS", xlsfixture::compoundFile(w.stream()));
    office::XlsReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    ASSERT_EQ(xls.sheetCount(), 2);
    EXPECT_EQ(xls.cell(0, 0).stringValue(), QString(5000, QChar(u'Ž')));
    EXPECT_EQ(xls.cell(1, 2).doubleValue(), 12.5);
    ASSERT_TRUE(xls.selectSheet(1));
    EXPECT_EQ(xls.cell(0, 0).doubleValue(), 7.0);
}

// A workbook within the format's limits reads within the child's bound, however far its cells
// lie: one cell at the last row and column of the format, on each of several sheets.
TEST(XlsReader, CellsAtTheFarCornerOfTheFormatReadWithinTheBound)
{
    using xlsfixture::Cell;
    testsupport::TempDir dir;
    std::vector<xlsfixture::Sheet> sheets;
    for (int i = 0; i < 4; ++i)
        sheets.push_back({QStringLiteral("List%1").arg(i + 1), {{65535, 255, Cell::Number, 1000.0 + i, {}}}});
    const QString path = dir.write("PLAN.XLS", xlsfixture::workbook(sheets));
    office::XlsReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    ASSERT_EQ(xls.sheetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(xls.selectSheet(i));
        EXPECT_EQ(xls.rowCount(), 65536);
        EXPECT_EQ(xls.columnCount(), 256);
        EXPECT_EQ(xls.cell(65535, 255).doubleValue(), 1000.0 + i);
        EXPECT_TRUE(xls.cell(0, 0).isEmpty());
    }
}

namespace {

// A path the reading child waits on for as long as it is let: a pipe nobody writes to.
struct Fifo {
    Fifo() : path(dir.file("PLAN.XLS")) { EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
    testsupport::TempDir dir;
    QString path;
};

// The message of a failed open of `path` under the given bounds of the reading child (the usual
// ones kept aside and put back).
QString errorUnder(const office::XlsLimits &limits, const QString &path, const office::XlsWait &waiting = {})
{
    const office::XlsLimits kept = office::XlsReader::limits();
    office::XlsReader::setLimits(limits);
    office::XlsReader xls;
    QString error;
    EXPECT_FALSE(xls.open(path, &error, waiting));
    office::XlsReader::setLimits(kept);
    EXPECT_FALSE(xls.isOpen());
    return error;
}

// The running reading child of `path`, found by its argument; 0 when none.
pid_t childReading(const QString &path)
{
    const QByteArray wanted = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(wanted))
            return pid;
    }
    return 0;
}

} // namespace

// A reading past the child's memory is a workbook too large, not an invalid one.
TEST(XlsReader, AReadingPastTheMemoryBoundIsAWorkbookTooLarge)
{
    Fifo fifo;
    office::XlsLimits small = office::XlsReader::limits();
    small.residentBytes = 1 << 20; // less than any running program holds
    EXPECT_EQ(errorUnder(small, fifo.path),
              QString::fromUtf8("Excelov delovni zvezek %1 je prevelik: branje je zahtevalo več kot 1 MB pomnilnika.")
                  .arg(fifo.path));
}

// The caller is told at once and then while the child reads, and can stop the reading; a
// workbook that reads in time is not held back by the watch.
TEST(XlsReader, TheWaitIsToldAndCanBeStopped)
{
    Fifo fifo;
    int calls = 0;
    const QString stopped = QStringLiteral("Branje datoteke %1 je prekinjeno.").arg(fifo.path);
    EXPECT_EQ(errorUnder(office::XlsReader::limits(), fifo.path, [&] { return ++calls < 3; }), stopped);
    EXPECT_EQ(calls, 3);
    calls = 0;
    EXPECT_EQ(errorUnder(office::XlsReader::limits(), fifo.path, [&] { return ++calls < 1; }), stopped);
    EXPECT_EQ(calls, 1);

    testsupport::TempDir dir;
    const QString good = dir.write("dobro.xls", xlsfixture::workbook({{"List", {{0, 0, xlsfixture::Cell::Integer, 4100, {}}}}}));
    office::XlsReader xls;
    QString error;
    calls = 0;
    ASSERT_TRUE(xls.open(good, &error, [&] { return ++calls > 0; })) << error.toStdString();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(xls.cell(0, 0).intValue(), 4100);
}

// A child that is still reading when the wait runs out is ended, and one ended by its processor
// bound is told the same way: a reading that took too long.
TEST(XlsReader, AChildPastTheWaitOrItsProcessorTimeTookTooLong)
{
    Fifo fifo;
    const QString tooLong = QStringLiteral("Branje Excelovega delovnega zvezka %1 je trajalo predolgo.").arg(fifo.path);
    office::XlsLimits tight = office::XlsReader::limits();
    tight.waitMilliseconds = 200;
    EXPECT_EQ(errorUnder(tight, fifo.path), tooLong);

    // The signal of the processor bound, sent to the waiting child as the kernel would.
    bool sent = false;
    EXPECT_EQ(errorUnder(office::XlsReader::limits(), fifo.path,
                         [&] {
                             if (!sent)
                                 if (const pid_t pid = childReading(fifo.path))
                                     sent = ::kill(pid, SIGXCPU) == 0;
                             return true;
                         }),
              tooLong);
    EXPECT_TRUE(sent);
}

// The cells travel from the child to the program whole, however the pipe cuts them: names,
// extents and typed cells; a foreign message is refused, and a workbook cut short never ends.
TEST(XlsReader, CellsTravelWholeInAnyPieces)
{
    struct Recorder : office::XlsCellSink {
        QStringList seen;
        void sheet(const QString &name) override { seen << "sheet " + name; }
        void cell(int row, int col, const vb::Variant &v) override
        {
            seen << QStringLiteral("%1,%2 %3 %4").arg(row).arg(col).arg(int(v.type())).arg(v.toString());
        }
        void sheetEnd(int rows, int cols) override { seen << QStringLiteral("end %1x%2").arg(rows).arg(cols); }
    };
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Recorder sent;
    {
        office::XlsCellWriter w(&out);
        for (office::XlsCellSink *sink : {static_cast<office::XlsCellSink *>(&w), static_cast<office::XlsCellSink *>(&sent)}) {
            sink->sheet(QString::fromUtf8("Plan Š"));
            sink->cell(0, 0, vb::Variant(QString::fromUtf8("Žalec")));
            sink->cell(2, 1, vb::Variant(1234.5));
            sink->cell(65535, 255, vb::Variant(vb::DateSerial(2025, 5, 12)));
            sink->cell(1, 0, vb::Variant(7));
            sink->sheetEnd(65536, 256);
        }
        w.finish();
    }
    const QByteArray bytes = out.data();
    for (int piece : {1, 3, 1000}) {
        SCOPED_TRACE(piece);
        QBuffer in;
        in.open(QIODevice::ReadWrite);
        Recorder got;
        office::XlsCellReader reader;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            const qint64 pos = in.pos();
            in.seek(in.size());
            in.write(bytes.mid(at, piece));
            in.seek(pos);
            ASSERT_TRUE(reader.read(in, got));
            EXPECT_EQ(reader.finished(), at + piece >= bytes.size());
        }
        EXPECT_EQ(got.seen, sent.seen);
    }
    QBuffer foreign;
    foreign.setData("nesmisel, ki ni zvezek");
    foreign.open(QIODevice::ReadOnly);
    Recorder none;
    EXPECT_FALSE(office::XlsCellReader().read(foreign, none));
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
