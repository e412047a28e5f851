// The larger of two values, account groups on a small chart of accounts, the own database's
// table test and the split of a long name into two lines.
#include "core/accountgroups.h"
#include "core/globals.h"
#include "platform/db/fixture.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(MaxOf, LargerElseSecond)
{
    const vb::Variant null = vb::Variant::null();
    EXPECT_EQ(MaxOf(7, 3).toLong(), 7);
    EXPECT_EQ(MaxOf(3, 7).toLong(), 7);
    EXPECT_TRUE(MaxOf(3, null).isNull());
    EXPECT_EQ(MaxOf(null, 3).toLong(), 3);
    // Equal values: the second argument comes back (its type shows which one it is).
    const vb::Variant r = MaxOf(vb::Variant(5), vb::Variant(5.0));
    EXPECT_EQ(r.type(), vb::VarType::Double);
    EXPECT_EQ(MaxOf(vb::Variant(2.5), vb::Variant(vb::Currency::fromDouble(2.4))).toDouble(), 2.5);
}

// Chart: 4 (class) has a kind, 41 has a blank kind, 410 none, 4100 its own, 41055 none, 5 none,
// 6 a kind; 7 (class) a kind whose group in the kinds table is not selected.
const char *kChart =
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, OBOL VARCHAR(8) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (KONTO);"
    "INSERT INTO KONTI VALUES ('4', 'K4'), ('41', ' '), ('410', NULL), ('4100', 'K4100'), ('41055', ''),"
    " ('5', NULL), ('6', 'K6'), ('60', NULL), ('7', 'K7'), ('', 'OOPS');"
    "CREATE TABLE OBOLVSP1 (VSP VARCHAR(8) PRIMARY KEY COLLATE NOCASE, IZBRAN VARCHAR(2));"
    "CREATE UNIQUE INDEX OBOLVSP1__PrimaryKey ON OBOLVSP1 (VSP);"
    "INSERT INTO OBOLVSP1 VALUES ('K4', '1+'), ('K4100', '1'), ('K6', '1+ '), ('K7', NULL);";

class AccountGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        fx.create("TOLSIF.MDB", kChart);
        cn = fx.open("TOLSIF.MDB");
        accounts = dbtest::tableDirect(cn, "KONTI", "Konti");
        kinds = dbtest::tableDirect(cn, "OBOLVSP1", "PrimaryKey");
    }
    void TearDown() override { resetGlobals(); }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> accounts, kinds;
};

TEST_F(AccountGroups, KindOfTheAccountOrItsGroup)
{
    struct Case {
        const char *konto;
        const char *kind;
    } cases[] = {
        {"4100", "K4100"},  // own kind
        {"41", "K4"},       // blank own kind: its class
        {"410", "K4"},      // Null: 41 (blank), then 4
        {"410599", "K4"},   // 6 digits: 410, 41, 4 (41055 and 4105 are never tried)
        {"4", "K4"},
        {"999", ""},        // no account in any group
        {"5", ""},          // a one-digit account without a kind: no further lookup
        {"60", "K6"},
        {"", ""},           // blank: no lookup, whatever account is current
        {" ", ""},
    };
    for (const auto &c : cases) {
        // Stand on an account with a kind, so that a lookup that does not move shows.
        accounts->MoveLast();
        EXPECT_EQ(ObolGroupForAccount(*accounts, c.konto), QString(c.kind)) << "'" << c.konto << "'";
    }
}

TEST_F(AccountGroups, SelectedOnlyWithIzbranExactlyOnePlus)
{
    struct Case {
        const char *konto;
        bool selected;
    } cases[] = {
        {"41", true},     // K4 is "1+"
        {"4100", false},  // "1"
        {"60", false},    // "1+ " is not "1+"
        {"7", false},     // Null
        {"5", false},     // no kind
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsAccountInSelectedGroup(*accounts, *kinds, c.konto), c.selected) << c.konto;
}

TEST(MainTableExists, ExactNameOfAnyTableKind)
{
    resetGlobals();
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                         "CREATE TABLE Plan (x INTEGER);"
                         "CREATE VIEW Pogled AS SELECT x FROM Plan;");
    connections().cnZev = fx.open("ZEV.MDB");
    EXPECT_TRUE(MainTableExists("obdobje"));
    EXPECT_FALSE(MainTableExists("OBDOBJE"));
    EXPECT_FALSE(MainTableExists("Obdobje"));
    EXPECT_TRUE(MainTableExists("Pogled"));
    EXPECT_FALSE(MainTableExists("pogled"));
    EXPECT_FALSE(MainTableExists("obdobj"));
    EXPECT_FALSE(MainTableExists(""));
    // Read anew: a table made after the first call is seen.
    connections().cnZev->Execute("CREATE TABLE Novo (x INTEGER)");
    EXPECT_TRUE(MainTableExists("Novo"));
    resetGlobals();
}

TEST(SplitNameInTwo, Lines)
{
    struct Case {
        QString text;
        QString cut, line1, line2;
    } cases[] = {
        {"Kratko ime", "Kratko ime", "Kratko ime", ""},
        {"  Z blanki  ", "Z blanki", "Z blanki", ""},
        // 45 characters, blanks at 12 and 25: cut to 40, split at 12.
        {"Abcdefghijk Mnoprstuvzabc Defghijklmnoprstuvzab",
         "Abcdefghijk Mnoprstuvzabc Defghijklmnopr", "Abcdefghijk", "Mnoprstuvzabc Defghijklmnopr"},
        // 30 characters, no blank in the first 20.
        {"ABCDEFGHIJKLMNOPRSTU VZABCDEFG", "ABCDEFGHIJKLMNOPRSTU VZABCDEFG", "ABCDEFGHIJKLMNOPRST",
         "U VZABCDEFG"},
        // A blank exactly at 20.
        {"ABCDEFGHIJKLMNOPRST UVZ", "ABCDEFGHIJKLMNOPRST UVZ", "ABCDEFGHIJKLMNOPRST", "UVZ"},
        // Exactly 20 characters without a blank.
        {"ABCDEFGHIJKLMNOPRSTU", "ABCDEFGHIJKLMNOPRSTU", "ABCDEFGHIJKLMNOPRS" "T", "U"},
        {"Čebelarstvo Škofja Loka d.o.o.", "Čebelarstvo Škofja Loka d.o.o.", "Čebelarstvo Škofja", "Loka d.o.o."},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        QString text = c.text, l1 = "old", l2 = "old";
        SplitNameInTwo(text, l1, l2);
        EXPECT_EQ(text, c.cut) << c.text.toStdString();
        EXPECT_EQ(l1, c.line1) << c.text.toStdString();
        EXPECT_EQ(l2, c.line2) << c.text.toStdString();
    }
}

} // namespace
