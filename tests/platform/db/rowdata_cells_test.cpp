// The cells of a result: kept in blocks, so that cells once written stay where they are while
// the result grows, and read, shrunk, copied and deleted across the blocks' edges.
#include "platform/db/recordset_fixture.h"
#include "platform/db/rowdata.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using db::CellStore;

constexpr size_t kBlock = CellStore::kBlock;

CellStore numbered(size_t n)
{
    CellStore s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(vb::Variant::lng(int32_t(i)));
    return s;
}

void expectNumbered(const CellStore &s, size_t n)
{
    ASSERT_EQ(s.size(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(s[i].toLong(), int32_t(i)) << "cell " << i;
    size_t walked = 0;
    for (const vb::Variant &v : s)
        ASSERT_EQ(v.toLong(), int32_t(walked++));
    EXPECT_EQ(walked, n);
}

TEST(CellStore, CellsWrittenKeepTheirValuesWhileTheResultGrows)
{
    CellStore s = numbered(kBlock + 10);
    for (size_t i = kBlock + 10; i < 5 * kBlock; ++i)
        s.emplace_back(QStringLiteral("t%1").arg(i));
    EXPECT_EQ(s[0].value().toLong(), 0);
    EXPECT_EQ(s[kBlock + 3].value().toLong(), int32_t(kBlock + 3));
    EXPECT_EQ(s[5 * kBlock - 1].value().stringValue(), QStringLiteral("t%1").arg(5 * kBlock - 1));
}

TEST(CellStore, ShrinkAndGrowAgainAcrossTheBlocksEdges)
{
    struct Case {
        size_t from, to;
    };
    const Case cases[] = {
        {0, 0},           {5, 0},           {5, 3},
        {kBlock, kBlock - 1}, {kBlock + 1, kBlock}, {kBlock + 1, 1},
        {3 * kBlock + 7, kBlock + 1}, {3 * kBlock + 7, 2 * kBlock}, {3 * kBlock, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        CellStore s = numbered(c.from);
        s.resize(c.to);
        expectNumbered(s, c.to);
        for (size_t i = c.to; i < c.from + 3; ++i)
            s.push_back(vb::Variant::lng(int32_t(i)));
        expectNumbered(s, c.from + 3);
        s.resize(c.from + 5); // grows with Empty cells
        EXPECT_TRUE(s[c.from + 4].isEmpty());
    }
}

TEST(CellStore, CopiesAndMovesKeepEveryCell)
{
    for (size_t n : {size_t(0), size_t(3), kBlock, 2 * kBlock + 1}) {
        SCOPED_TRACE(n);
        CellStore original = numbered(n);
        CellStore copy = original;
        expectNumbered(copy, n);
        copy.push_back(vb::Variant::lng(-1));
        expectNumbered(original, n); // the copy has cells of its own
        CellStore moved = std::move(copy);
        EXPECT_EQ(moved.size(), n + 1);
        EXPECT_EQ(moved[n].toLong(), -1);
        CellStore reserved;
        reserved.reserve(n + 2);
        for (const vb::Variant &v : original)
            reserved.push_back(v);
        expectNumbered(reserved, n);
        reserved = original;
        expectNumbered(reserved, n);
    }
}

TEST(CellStore, BlocksGivenBackServeTheNextResultsEachOnItsOwn)
{
    // Results closed give their blocks back; two results alive at once each get blocks of their
    // own, their cells written fresh.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            CellStore closed = numbered(6 * kBlock);
            CellStore shrunk = numbered(3 * kBlock + 1);
            shrunk.resize(1);
        }
        CellStore a, b;
        for (size_t i = 0; i < 4 * kBlock; ++i) {
            a.emplace_back(QStringLiteral("a%1").arg(i % 97));
            b.push_back(vb::Variant::lng(int32_t(i)));
        }
        for (size_t i = 0; i < 4 * kBlock; ++i) {
            ASSERT_EQ(a[i].value().stringValue(), QStringLiteral("a%1").arg(i % 97)) << i;
            ASSERT_EQ(b[i].value().toLong(), int32_t(i)) << i;
        }
    }
}

TEST(CellStore, RowsKeptByValueAcrossBlocks)
{
    // Three columns: a row now and then starts in one block and ends in the next.
    db::RowData d;
    d.columns.resize(3);
    d.columns[0].name = QStringLiteral("A");
    d.columns[0].type = db::adInteger;
    d.columns[1].name = QStringLiteral("B");
    d.columns[1].type = db::adVarWChar;
    d.columns[2].name = QStringLiteral("C");
    d.columns[2].type = db::adInteger;
    const int rows = 100000;
    for (int r = 0; r < rows; ++r) {
        d.cells.push_back(vb::Variant::lng(r));
        d.cells.push_back(vb::Variant(r % 3 == 0 ? QStringLiteral("x") : QStringLiteral("y")));
        d.cells.push_back(vb::Variant::lng(-r));
    }
    db::keepRowsWhere(d, {QStringLiteral("b")}, {vb::Variant(QStringLiteral("X"))});
    ASSERT_EQ(d.rowCount(), size_t((rows + 2) / 3));
    for (size_t r = 0; r < d.rowCount(); ++r) {
        ASSERT_EQ(d.at(r, 0).toLong(), int32_t(3 * r)) << r;
        ASSERT_EQ(d.at(r, 2).toLong(), -int32_t(3 * r)) << r;
    }
}

class CellBlocksRecordsetTest : public dbtest::LedgerTest {};

// A deleted row that starts in one block of cells and ends in the next is found in the table by
// all its values.
TEST_F(CellBlocksRecordsetTest, DeletesARowLyingAcrossTwoBlocks)
{
    // Five columns (six with the hidden row identity): a block of 262,144 cells is no whole number of rows.
    std::string sql = "CREATE TABLE T (A INTEGER, B VARCHAR(10), C INTEGER, D INTEGER, E INTEGER); BEGIN;";
    const int rows = 50000;
    for (int r = 0; r < rows; ++r)
        sql += "INSERT INTO T VALUES (" + std::to_string(r) + ", 'r" + std::to_string(r) + "', " + std::to_string(-r)
               + ", 1, 2);";
    sql += "COMMIT;";
    fx.create(QStringLiteral("BIG.MDB"), QString::fromStdString(sql));
    auto big = fx.open(QStringLiteral("BIG.MDB"));
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT A, B, C, D, E FROM T ORDER BY A"), big, db::adOpenStatic, db::adLockOptimistic);
    // The hidden row identity may ride along: find a row whose cells cross a block's edge.
    const size_t width = rs->columnDefs().size();
    long target = -1;
    for (long r = 0; r < rows && target < 0; ++r)
        if ((size_t(r) * width) / kBlock != (size_t(r) * width + width - 1) / kBlock)
            target = r;
    ASSERT_GE(target, 0);
    rs->MoveFirst();
    rs->Move(target);
    ASSERT_EQ(rs->Fields(QStringLiteral("A")).Value().toLong(), target);
    rs->Delete();
    auto check = std::make_shared<db::Recordset>();
    check->setCursorLocation(db::adUseClient);
    check->Open(QStringLiteral("SELECT COUNT(*) AS N, SUM(A) AS S FROM T"), big, db::adOpenStatic, db::adLockReadOnly);
    EXPECT_EQ(check->Fields(QStringLiteral("N")).Value().toLong(), rows - 1);
    const double all = double(rows) * (rows - 1) / 2;
    EXPECT_EQ(check->Fields(QStringLiteral("S")).Value().toDouble(), all - double(target));
}

} // namespace

// Names joined to the rows (an article's, a partner's) repeat in no order: each distinct text is
// kept once, however long its column is declared, while a column of ever new texts keeps every
// value as read.
TEST_F(CellBlocksRecordsetTest, RepeatedNamesAreKeptOncePerDistinctText)
{
    std::string sql = "CREATE TABLE T (A INTEGER, NAME VARCHAR(50), NOTE VARCHAR(80), CODE VARCHAR(10)); BEGIN;";
    const int rows = 9000;
    const char *names[] = {"Vijak M8 pocinkan, pakiranje 100 kosov", "Matica M8", "Podložka 8 mm, nerjaveča"};
    for (int r = 0; r < rows; ++r)
        sql += "INSERT INTO T VALUES (" + std::to_string(r) + ", '" + names[(r * 7) % 3] + "', 'opomba vrstice "
               + std::to_string(r) + "', 'K" + std::to_string(r % 5) + "');";
    sql += "COMMIT;";
    fx.create(QStringLiteral("NAMES.MDB"), QString::fromStdString(sql));
    auto cn = fx.open(QStringLiteral("NAMES.MDB"));
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT A, NAME, NOTE, CODE FROM T ORDER BY A"), cn, db::adOpenStatic, db::adLockReadOnly);
    std::set<const QChar *> nameTexts, codeTexts;
    long r = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext(), ++r) {
        const QString name = rs->Fields(QStringLiteral("NAME")).Value().toString();
        ASSERT_EQ(name, QString::fromUtf8(names[(r * 7) % 3])) << r;
        ASSERT_EQ(rs->Fields(QStringLiteral("NOTE")).Value().toString(), QStringLiteral("opomba vrstice %1").arg(r)) << r;
        const QString code = rs->Fields(QStringLiteral("CODE")).Value().toString();
        ASSERT_EQ(code, QStringLiteral("K%1").arg(r % 5)) << r;
        nameTexts.insert(name.constData());
        codeTexts.insert(code.constData());
    }
    EXPECT_EQ(r, rows);
    EXPECT_EQ(nameTexts.size(), 3u);
    EXPECT_EQ(codeTexts.size(), 5u);
}

// A column whose first values are all new and repeat later (the partners named by an opening
// entry, then by the postings after it) shares them once it turns out to repeat: the early cut-off
// for columns of ever new texts is tried again as the column grows.
TEST_F(CellBlocksRecordsetTest, NamesNewAtFirstAndRepeatedLaterAreSharedAgain)
{
    const int partners = 1100, rows = 20000;
    std::string sql = "CREATE TABLE T (A INTEGER, PARTNER VARCHAR(50), DOK VARCHAR(20)); BEGIN;";
    for (int r = 0; r < rows; ++r)
        sql += "INSERT INTO T VALUES (" + std::to_string(r) + ", 'Partner d.o.o. " + std::to_string(r % partners)
               + "', 'dokument " + std::to_string(r) + "');";
    sql += "COMMIT;";
    fx.create(QStringLiteral("OPENING.MDB"), QString::fromStdString(sql));
    auto cn = fx.open(QStringLiteral("OPENING.MDB"));
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT A, PARTNER, DOK FROM T ORDER BY A"), cn, db::adOpenStatic, db::adLockReadOnly);
    std::set<const QChar *> partnerTexts;
    long r = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext(), ++r) {
        const QString partner = rs->Fields(QStringLiteral("PARTNER")).Value().toString();
        ASSERT_EQ(partner, QStringLiteral("Partner d.o.o. %1").arg(r % partners)) << r;
        ASSERT_EQ(rs->Fields(QStringLiteral("DOK")).Value().toString(), QStringLiteral("dokument %1").arg(r)) << r;
        partnerTexts.insert(partner.constData());
    }
    EXPECT_EQ(r, rows);
    // Each partner once, and once more at most for the texts read while the column was paused.
    EXPECT_LE(partnerTexts.size(), size_t(2 * partners)) << partnerTexts.size();
}
