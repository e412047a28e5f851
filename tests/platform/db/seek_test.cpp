// Table-direct opens with a Jet index name and Seek.
#include "platform/db/recordset_fixture.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace db;

using testsupport::errorOf;

namespace {

class SeekTest : public dbtest::LedgerTest {};

} // namespace

TEST_F(SeekTest, IndexNamesAreFoundInAnyLetterCase)
{
    auto rs = table("konti", "KONTI");
    EXPECT_TRUE(rs->Supports(adIndex));
    EXPECT_TRUE(rs->Supports(adSeek | adIndex));
    EXPECT_EQ(rs->Index(), "Konti");
    rs->Seek(vb::Variant("1200"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Banka");
    EXPECT_EQ(errorOf([&] { rs->setIndex("NIMAM"); }), adoerr::ItemNotFound);

    auto pk = table("OBOLVSP1", "Primarykey");
    pk->Seek(std::vector<vb::Variant>{vb::Variant("10"), vb::Variant("200")});
    EXPECT_EQ(pk->Fields("OPIS").Value().toString(), "b");

    auto byText = std::make_shared<Recordset>();
    byText->Open("SELECT * FROM KONTI", cn, adOpenStatic, adLockOptimistic);
    EXPECT_FALSE(byText->Supports(adSeek));
    EXPECT_EQ(errorOf([&] { byText->setIndex("Konti"); }), adoerr::NotSupported);
}

TEST_F(SeekTest, SeekOptionsOverTheIndexOrder)
{
    // Index kljuc of OBOL: SKONTO, STRM. Rows in index order:
    // 1000/100, 1000/100, 1200/100, 1200/200, 4000/300 x3.
    auto rs = table("OBOL", "KLJUC");
    auto at = [&]() -> QString {
        if (rs->EOF())
            return QStringLiteral("EOF");
        return rs->Fields("SKONTO").Value().toString() + QLatin1Char('/') + rs->Fields("STRM").Value().toString()
            + QLatin1Char('/') + rs->Fields("ZNESEK").Value().toString();
    };
    struct Case {
        std::vector<const char *> key;
        int option;
        const char *expected;
    } cases[] = {
        {{"1200"}, adSeekFirstEQ, "1200/100/3"},
        {{"1200"}, adSeekLastEQ, "1200/200/7,25"},
        {{"1200", "200"}, adSeekFirstEQ, "1200/200/7,25"},
        {{"1100"}, adSeekFirstEQ, "EOF"},
        {{"1100"}, adSeekAfterEQ, "1200/100/3"},
        {{"1200"}, adSeekAfterEQ, "1200/100/3"},
        {{"1200"}, adSeekAfter, "4000/300/1"},
        {{"1200"}, adSeekBeforeEQ, "1200/200/7,25"},
        {{"1200"}, adSeekBefore, "1000/100/10"},
        {{"0"}, adSeekBefore, "EOF"},
        {{"9"}, adSeekAfterEQ, "EOF"},
        {{"4000", "300"}, adSeekLastEQ, "4000/300/4"},
    };
    for (const Case &c : cases) {
        std::vector<vb::Variant> key;
        for (const char *k : c.key)
            key.emplace_back(QString::fromUtf8(k));
        SCOPED_TRACE(std::string(c.key[0]) + " option " + std::to_string(c.option));
        rs->MoveFirst();
        rs->Seek(key, c.option);
        EXPECT_EQ(at(), QString::fromUtf8(c.expected));
    }
}

TEST_F(SeekTest, TextKeysCompareAsJetDoes)
{
    auto rs = table("KONTI", "naziv");
    rs->Seek(vb::Variant("čeki"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1100");
    rs->Seek(vb::Variant("C"), adSeekAfterEQ); // č sorts after c: the first name at or after "C" is Čeki
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Čeki");
    rs->Seek(vb::Variant("D"), adSeekBefore);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Čeki");
    // The rows walk in index order.
    rs->MoveFirst();
    QStringList names;
    while (!rs->EOF()) {
        names << rs->Fields("NAZIV").Value().toString();
        rs->MoveNext();
    }
    EXPECT_EQ(names, QStringList({"Banka", "Blagajna", "Čeki", "Dobavitelji", "Stroški"}));
}

TEST_F(SeekTest, SeekFindsRowsAfterEditsAndUnderASort)
{
    auto rs = table("KONTI", "Konti");
    rs->Seek(vb::Variant("2000"));
    rs->Fields("NAZIV").setValue("Dobavitelji doma");
    rs->Update();
    rs->AddNew();
    rs->Fields("KONTO").setValue("1500");
    rs->Fields("NAZIV").setValue("Nov");
    rs->Update();
    rs->Seek(vb::Variant("1500")); // a new row is found in index order
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Nov");
    rs->Seek(vb::Variant("1200"), adSeekAfter);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1500");
    rs->setSort("NAZIV DESC");
    rs->Seek(vb::Variant("1500"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Nov");
    rs->Seek(vb::Variant("2000"));
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Dobavitelji doma");
    EXPECT_EQ(errorOf([&] { rs->Seek(std::vector<vb::Variant>{vb::Variant("1"), vb::Variant("2")}); }), adoerr::BadArguments);
}

// A key is converted to the index column's type first, as Jet converts it: a number finds a
// code stored as text, a text finds a number.
TEST_F(SeekTest, KeysAreConvertedToTheIndexColumnsType)
{
    cn->Execute("CREATE INDEX Id ON KONTI (ID)");
    cn->Execute("CREATE INDEX Znesek ON KONTI (ZNESEK)");
    struct Case {
        const char *index;
        vb::Variant key;
        const char *konto; // "" when no row matches
    };
    const Case cases[] = {
        {"Konti", vb::Variant(4000), "4000"},
        {"Konti", vb::Variant(1100.0), "1100"},
        {"Konti", vb::Variant(vb::Currency::fromRaw(12000000)), "1200"},
        {"Id", vb::Variant("3"), "1200"},
        {"Id", vb::Variant(" 4 "), "2000"},
        {"Id", vb::Variant(5.0), "4000"},
        {"Znesek", vb::Variant("1234,5678"), "2000"},
        {"Znesek", vb::Variant(-20), "1100"},
        {"Id", vb::Variant("40"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.key.toString().toStdString());
        auto rs = table("KONTI", QString::fromLatin1(c.index));
        rs->Seek(c.key);
        if (*c.konto) {
            ASSERT_FALSE(rs->EOF());
            EXPECT_EQ(rs->Fields("KONTO").Value().toString(), QString::fromLatin1(c.konto));
        } else {
            EXPECT_TRUE(rs->EOF());
        }
    }
    // A text that is no number cannot be a key of a numeric index.
    auto rs = table("KONTI", "Id");
    EXPECT_EQ(errorOf([&] { rs->Seek(vb::Variant("abc")); }), 13);
}

// A Null key finds the row whose key part is Null (Null sorts first), never a crash.
TEST_F(SeekTest, NullKeyFindsTheNullRow)
{
    cn->Execute("CREATE INDEX Stevec ON KONTI (STEVEC)");
    auto rs = table("KONTI", "stevec");
    rs->Seek(vb::Variant::null());
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000");
    rs->Seek(vb::Variant::null(), adSeekAfter);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("STEVEC").Value().toString(), "1");
}

TEST_F(SeekTest, RequeryAfterOthersDeletedRowsKeepsTheIndexOrder)
{
    // The rows read anew are fewer than before: the index order is made over the new rows only.
    auto rs = table("OBOL", "KLJUC");
    ASSERT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(cn->Execute("DELETE FROM OBOL WHERE SKONTO = '4000'"), 3);
    rs->Requery();
    ASSERT_EQ(rs->RecordCount(), 4);
    QStringList order;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        order << rs->Fields("SKONTO").Value().toString() + QLatin1Char('/') + rs->Fields("STRM").Value().toString();
    EXPECT_EQ(order.join(' '), "1000/100 1000/100 1200/100 1200/200");
}
