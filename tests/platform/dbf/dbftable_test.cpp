/*
 * Checks that a dBASE table written by dbf::writeTable comes back from dbf::Table::open with the
 * right values and types, and that bad input ends in a vb::Error. Each test works in its own
 * temporary folder, so none depends on another's files or on their order. Where the writer cannot
 * produce the wanted table, a test writes a good one first and then patches its header or record
 * bytes before opening it.
 */
#include "platform/dbf/dbftable.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

using dbf::FieldDef;
using vb::Variant;

namespace {

// A record is 45 bytes: one deletion mark plus widths of 6+10+14+8+5+1. The decimals decide how an
// N field reads back: ZNESEK with 2 gives a Double, KOS with 0 a Long.
const std::vector<FieldDef> kPromets = {
    {QStringLiteral("VS"), 'C', 6, 0},
    {QStringLiteral("STRM"), 'C', 10, 0},
    {QStringLiteral("ZNESEK"), 'N', 14, 2},
    {QStringLiteral("DATUM"), 'D', 8, 0},
    {QStringLiteral("KOS"), 'N', 5, 0},
    {QStringLiteral("ZAPRT"), 'L', 1, 0},
};

} // namespace

TEST(DbfTable, WrittenRowsReadBackWithTheirKindsAndDeletedRowsSkipped)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("promets.dbf"));
    // The last argument marks deleted records by position. Only the second is marked, so the third
    // row written is rows()[1] below.
    dbf::writeTable(path, kPromets,
                    {{Variant("P101"), Variant("Čistilnica"), Variant(1234.5), Variant(vb::DateSerial(2012, 3, 1)), Variant(7), Variant(true)},
                     {Variant("X"), Variant("gone"), Variant(1.0), Variant(vb::DateSerial(2012, 3, 2)), Variant(1), Variant(false)},
                     {Variant("  12"), Variant::null(), Variant(-0.05), Variant::null(), Variant::null(), Variant::null()}},
                    {false, true, false});

    const dbf::Table t = dbf::Table::open(path);
    ASSERT_EQ(t.fields().size(), 6u);
    EXPECT_EQ(t.fields()[2].type, 'N');
    EXPECT_EQ(t.fields()[2].decimals, 2);
    // Field names are found whatever their case, and an unknown name gives -1 rather than an
    // error.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("strm")), 1);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("nic")), -1);
    EXPECT_EQ(t.languageDriver(), 0x64);
    ASSERT_EQ(t.rows().size(), 2u); // the deleted record is not read

    const auto &a = t.rows()[0];
    EXPECT_EQ(a[0].stringValue(), QStringLiteral("P101"));
    EXPECT_EQ(a[1].stringValue(), QStringLiteral("Čistilnica")); // through code page 852
    EXPECT_EQ(a[2].type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ(a[2].doubleValue(), 1234.5);
    EXPECT_EQ(a[3].type(), vb::VarType::Date);
    EXPECT_EQ(vb::Day(a[3].dateValue()), 1);
    EXPECT_EQ(vb::Month(a[3].dateValue()), 3);
    EXPECT_EQ(a[4].type(), vb::VarType::Long);
    EXPECT_EQ(a[4].intValue(), 7);
    EXPECT_TRUE(a[5].boolValue());

    // Leading blanks of a text stay, trailing ones go; blank fields read as Null.
    const auto &b = t.rows()[1];
    EXPECT_EQ(b[0].stringValue(), QStringLiteral("  12"));
    EXPECT_TRUE(b[1].isNull());
    EXPECT_DOUBLE_EQ(b[2].doubleValue(), -0.05);
    EXPECT_TRUE(b[3].isNull());
    EXPECT_TRUE(b[4].isNull());
    EXPECT_TRUE(b[5].isNull());
}

TEST(DbfTable, TextOfAWindows1250TableIsDecodedAsSuch)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("t.dbf"));
    dbf::writeTable(path, {{QStringLiteral("OPIS"), 'C', 8, 0}}, {{Variant("x")}});
    // Language driver 0xC8 (Windows-1250) and the byte 0x9A (š in that page) in the record.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes[29] = char(0xC8);
    // The header length is stored low byte first, so 0x41 0x00 would mean 65. The record starts
    // there with its deletion mark, which is why the text begins one byte further on.
    const int header = uchar(bytes[8]) | (uchar(bytes[9]) << 8);
    bytes[header + 1] = char(0x9A);
    // readAll left the position at the end; without the seek the patched bytes would be appended
    // after the old table.
    f.seek(0);
    f.write(bytes);
    f.close();
    const dbf::Table t = dbf::Table::open(path);
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.rows()[0][0].stringValue(), QStringLiteral("š"));
}

TEST(DbfTable, MissingFileAndForeignFileAreErrors)
{
    testsupport::TempDir dir;
    try {
        dbf::Table::open(dir.file(QStringLiteral("nic.dbf")));
        FAIL();
    } catch (const vb::Error &e) {
        // 53 is Visual Basic's "File not found", so callers can tell a missing file from a damaged
        // one.
        EXPECT_EQ(e.number(), 53);
    }
    const QString junk = dir.write(QStringLiteral("junk.dbf"), QByteArray("not a table"));
    EXPECT_THROW(dbf::Table::open(junk), vb::Error);
}

TEST(DbfTable, WriterRefusesAValueTooWideForItsField)
{
    testsupport::TempDir dir;
    // Four characters with two decimals hold at most 9.99, while 12345.00 needs eight.
    EXPECT_THROW(dbf::writeTable(dir.file(QStringLiteral("t.dbf")), {{QStringLiteral("N"), 'N', 4, 2}}, {{Variant(12345.0)}}),
                 vb::Error);
}

// A header that promises more records than the file holds (a damaged or cut-off table) is
// refused before anything is read or reserved.
TEST(DbfTable, HeaderPromisingMoreRecordsThanTheFileHoldsIsRefused)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("promets.dbf"));
    dbf::writeTable(path, kPromets, {{Variant("P101"), Variant("A"), Variant(1.0), Variant::null(), Variant(1), Variant(true)}});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray original = f.readAll();
    f.close();
    const struct {
        quint32 count;
        bool refused;
    } cases[] = {{1, false}, {2, true}, {100000000u, true}, {2147483647u, true}, {0xFFFFFFFFu, true}};
    // A count of 1 is the control: the unchanged header must still open. 2 is the smallest excess,
    // and 100000000 records of 45 bytes make 4500000000, more than 32 bits hold. 0xFFFFFFFF would
    // be -1 if taken as a signed number.
    for (const auto &c : cases) {
        QByteArray bytes = original;
        // The record count sits in bytes 4 to 7, low byte first: 100000000 (0x05F5E100) becomes 00
        // E1 F5 05.
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((c.count >> (8 * i)) & 0xFF);
        const QString damaged = dir.write(QStringLiteral("d%1.dbf").arg(c.count), bytes);
        if (!c.refused) {
            EXPECT_EQ(dbf::Table::open(damaged).rows().size(), 1u);
            continue;
        }
        try {
            dbf::Table::open(damaged);
            ADD_FAILURE() << c.count;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.description(), QStringLiteral("Datoteka %1 ni tabela dBASE (poškodovana glava).").arg(damaged));
        }
    }
}
