// Every value a result keeps reads back as it was written: of the same type, to the last bit,
// however the store holds it, whether it is read once, read again in place, copied, overwritten,
// or read from the database through a recordset.
#include "platform/db/recordset_fixture.h"
#include "platform/db/rowdata.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using db::CellStore;

struct Probe : vb::Object {};

// Type and value identical; numbers compared by their bits (-0.0, NaN), objects by identity.
void expectIdentical(const vb::Variant &got, const vb::Variant &want, const std::string &what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.type(), want.type());
    switch (want.type()) {
    case vb::VarType::Double: case vb::VarType::Date:
        EXPECT_EQ(std::bit_cast<uint64_t>(got.doubleValue()), std::bit_cast<uint64_t>(want.doubleValue()));
        break;
    case vb::VarType::String:
        EXPECT_EQ(got.stringValue().size(), want.stringValue().size());
        EXPECT_EQ(got.stringValue(), want.stringValue());
        break;
    case vb::VarType::Object:
        EXPECT_EQ(got.objectValue().get(), want.objectValue().get());
        break;
    default:
        EXPECT_EQ(got.intValue(), want.intValue());
        EXPECT_TRUE(got.sameAs(want));
    }
}

std::vector<vb::Variant> everyKindOfValue()
{
    const QChar withNul[] = {QChar(u'a'), QChar(0), QChar(u'b')};
    return {
        vb::Variant(),
        vb::Variant::null(),
        vb::Variant(true),
        vb::Variant(false),
        vb::Variant::integer(std::numeric_limits<int16_t>::min()),
        vb::Variant::integer(std::numeric_limits<int16_t>::max()),
        vb::Variant::lng(std::numeric_limits<int32_t>::min()),
        vb::Variant::lng(std::numeric_limits<int32_t>::max()),
        vb::Variant(0.1),
        vb::Variant(-0.0),
        vb::Variant(std::numeric_limits<double>::quiet_NaN()),
        vb::Variant(-std::numeric_limits<double>::infinity()),
        vb::Variant(std::numeric_limits<double>::denorm_min()),
        vb::Variant(1e308),
        vb::Variant(vb::Currency::fromRaw(std::numeric_limits<int64_t>::min())),
        vb::Variant(vb::Currency::fromRaw(std::numeric_limits<int64_t>::max())),
        vb::Variant(vb::Currency::fromRaw(12345678)), // 1234.5678
        vb::Variant(vb::Date{40908.4375}),
        vb::Variant(vb::Date{-36522.25}),
        vb::Variant(QString()),
        vb::Variant(QString(withNul, 3)),
        vb::Variant(QString::fromUtf8("Čšž € \xF0\x9F\x98\x80")),
        vb::Variant(QString(5000, QChar(u'ž'))),
        vb::Variant(QString::fromLatin1("\x00\x41\xff", 3)), // a binary field's bytes
        vb::Variant(std::shared_ptr<vb::Object>(std::make_shared<Probe>())),
    };
}

TEST(CellStoreValues, EveryKindOfValueReadsBackIdentical)
{
    const std::vector<vb::Variant> values = everyKindOfValue();
    // Over a block's edge, so that values lie in the small first block and in the whole ones.
    const size_t n = CellStore::kBlock + 3 * values.size();
    CellStore s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(values[i % values.size()]);
    const CellStore copy = s;
    CellStore moved = CellStore(s);
    for (size_t i = 0; i < n; i += (i < 64 || i + 64 > n ? 1 : 997)) {
        const vb::Variant &want = values[i % values.size()];
        expectIdentical(std::as_const(s)[i], want, "read " + std::to_string(i));
        expectIdentical(copy[i], want, "copy " + std::to_string(i));
        expectIdentical(moved[i], want, "moved " + std::to_string(i));
    }
}

TEST(CellStoreValues, OverwrittenCellsReadTheLastValue)
{
    // Each value over each other: a text over a number, a number over a text, a text over a text.
    const std::vector<vb::Variant> values = everyKindOfValue();
    CellStore s;
    s.resize(values.size());
    for (size_t before = 0; before < values.size(); ++before)
        for (size_t after = 0; after < values.size(); ++after) {
            const size_t i = (before + after) % values.size();
            s[i] = values[before];
            s[i] = values[after];
            expectIdentical(s[i].value(), values[after], std::to_string(before) + " then " + std::to_string(after));
        }
    // A cell copied onto another of the same store, and from another store.
    CellStore other;
    other.push_back(vb::Variant(QStringLiteral("od drugod")));
    s[4] = values[4];
    s[0] = s[4];
    s[1] = other[0];
    other.clear();
    expectIdentical(s[0].value(), values[4], "copied within");
    expectIdentical(s[1].value(), vb::Variant(QStringLiteral("od drugod")), "copied from another store");
}

TEST(CellStoreValues, TextsKeptOnceStaySharedInACopy)
{
    CellStore s;
    const vb::Variant *kept = s.keepText(QStringLiteral("Vijak M8"));
    for (int i = 0; i < 1000; ++i)
        s.pushText(kept);
    const CellStore copy = s;
    EXPECT_EQ(copy[0].stringValue().constData(), copy[999].stringValue().constData());
    EXPECT_EQ(copy[999].stringValue(), QStringLiteral("Vijak M8"));
}

class CellStoreRecordsetTest : public dbtest::LedgerTest {
protected:
    void SetUp() override
    {
        dbtest::LedgerTest::SetUp();
        fx.create("V.MDB",
                  "CREATE TABLE V (ID INTEGER, T VARCHAR(20), M LONGTEXT, C CURRENCY, D DATETIME, B BIT, S SMALLINT,"
                  " L INTEGER, F DOUBLE, N DECIMAL, G BIGINT);"
                  "INSERT INTO V VALUES (1, 'Blagajna', 'a', 1234.5678, '2011-12-31 10:30:00', -1, -32768, 2147483647,"
                  " 0.1, 12.5, 5000000000);"
                  "INSERT INTO V VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                  "INSERT INTO V VALUES (3, '', 'b', -0.0001, '1800-01-01', 0, 32767, -2147483648, 1e308, -0.5, -1);"
                  // A text with a NUL inside and a binary value, as computed columns.
                  "CREATE VIEW W AS SELECT ID, T, CAST(X'610062' AS TEXT) AS M, C, D, B, S, L, F, N, G,"
                  " CASE WHEN ID = 2 THEN NULL ELSE X'00410042' END AS BIN FROM V;");
        cn = fx.open("V.MDB");
    }
};

// The values of a query over every kind of column, as Value and as the value read in place.
TEST_F(CellStoreRecordsetTest, QueryValuesReadAsTheirColumnsType)
{
    const QChar withNul[] = {QChar(u'a'), QChar(0), QChar(u'b')};
    const vb::Variant text3(QString(withNul, 3));
    const vb::Variant binary(QString::fromLatin1("\x00\x41\x00\x42", 4));
    const vb::Variant null = vb::Variant::null();
    using V = vb::Variant;
    const std::vector<std::vector<vb::Variant>> want = {
        {V::lng(1), V(QStringLiteral("Blagajna")), text3, V(vb::Currency::fromRaw(12345678)), V(vb::Date{40908.4375}),
         V(true), V::integer(-32768), V::lng(2147483647), V(0.1), V(12.5), V(5000000000.0), binary},
        {V::lng(2), null, text3, null, null, null, null, null, null, null, null, null},
        {V::lng(3), V(QString()), text3, V(vb::Currency::fromRaw(-1)), V(vb::Date{-36522}), V(false), V::integer(32767),
         V::lng(std::numeric_limits<int32_t>::min()), V(1e308), V(-0.5), V(-1.0), binary},
    };
    auto rs = open(QStringLiteral("SELECT * FROM W ORDER BY ID"));
    ASSERT_EQ(rs->fieldCount(), 12);
    for (const auto &row : want) {
        ASSERT_FALSE(rs->EOF());
        for (int f = 0; f < rs->fieldCount(); ++f) {
            const std::string what = "row " + std::to_string(row[0].intValue()) + " field " + std::to_string(f);
            expectIdentical(rs->fieldValue(f), row[size_t(f)], what + " value");
            expectIdentical(rs->fieldValueRef(f), row[size_t(f)], what + " in place");
            expectIdentical(rs->fieldValueRef(f), row[size_t(f)], what + " in place again");
        }
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->EOF());
}

// A value read in place follows the row: after a move, an edit (of this recordset or of a clone
// over the same rows) and a requery it is the value the row holds now.
TEST_F(CellStoreRecordsetTest, ValueReadInPlaceFollowsMovesEditsAndRequeries)
{
    auto rs = open(QStringLiteral("SELECT ID, T, C FROM V ORDER BY ID"));
    const int t = rs->fieldIndex(QStringLiteral("T"));
    const int c = rs->fieldIndex(QStringLiteral("C"));
    EXPECT_EQ(rs->fieldValueRef(t).toString(), QStringLiteral("Blagajna"));
    rs->MoveNext();
    EXPECT_TRUE(rs->fieldValueRef(t).isNull());
    rs->MoveNext();
    EXPECT_EQ(rs->fieldValueRef(t).type(), vb::VarType::String);
    EXPECT_EQ(rs->fieldValueRef(t).toString(), QString());

    rs->MoveFirst();
    EXPECT_EQ(rs->fieldValueRef(c).currencyValue().raw, 12345678);
    rs->setFieldValue(c, vb::Variant(vb::Currency::fromRaw(50000)));
    EXPECT_EQ(rs->fieldValueRef(c).currencyValue().raw, 50000); // the edit in progress
    rs->Update();
    EXPECT_EQ(rs->fieldValueRef(c).currencyValue().raw, 50000);

    auto clone = rs->Clone();
    clone->MoveFirst();
    clone->setFieldValue(t, vb::Variant(QStringLiteral("Blagajna 2")));
    clone->Update();
    EXPECT_EQ(rs->fieldValueRef(t).toString(), QStringLiteral("Blagajna 2"));
    EXPECT_EQ(rs->fieldValueRef(c).currencyValue().raw, 50000);

    cn->Execute(QStringLiteral("UPDATE V SET T = 'Banka', C = 7 WHERE ID = 1"));
    rs->Requery();
    rs->MoveFirst();
    EXPECT_EQ(rs->fieldValueRef(t).toString(), QStringLiteral("Banka"));
    EXPECT_EQ(rs->fieldValueRef(c).currencyValue().raw, 70000);
}

} // namespace
