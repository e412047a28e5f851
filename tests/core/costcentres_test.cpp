// The cost centres of the logged-in user: the condition given at login (or the firm's) read as
// the codes of NALOGI it admits, the restriction that every query by cost centre takes, and the
// refusal of a typed code that is not the user's.
#include "core/globals.h"
#include "core/userlevel.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

const char *kTolsif =
    "CREATE TABLE NALOGI (nalog VARCHAR(15) COLLATE NOCASE, opis VARCHAR(50) COLLATE NOCASE,"
    " status VARCHAR(1) COLLATE NOCASE);"
    "INSERT INTO NALOGI VALUES ('1','PROIZVODNJA',NULL), ('11001','Razrez',NULL), ('4','TRGOVINA',NULL),"
    " ('41','VELEPRODAJA',NULL), ('41001','Veleprodaja Celje','Z'), ('O''4','S Narekovajem','A');";

class CostCentres : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetGlobals();
        dbtest::makeDatabase(dir.file("TOLSIF.MDB"), kTolsif);
        core::connections().cnTol = dbtest::openJet(dir.file("TOLSIF.MDB"));
    }
    void TearDown() override { core::resetGlobals(); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(CostCentres, TheConditionDecidesWhichCodesAQueryReads)
{
    const struct {
        const char *condition;
        QStringList codes;       // the user's cost centres
        const char *restriction; // on the column "strm"
        const char *allowed, *refused, *prefixAllowed, *prefixRefused;
    } cases[] = {
        // No condition: every cost centre, no restriction at all.
        {"", {"1", "11001", "4", "41", "41001", "O'4"}, "", "1", nullptr, "11", nullptr},
        {" ", {"1", "11001", "4", "41", "41001", "O'4"}, "", "11001", nullptr, "4", nullptr},
        {"nalog like '4%'", {"4", "41", "41001"}, " and strm in ('4','41','41001') ", "41001", "1", "41", "11"},
        // A condition on another column of the code list; letter case aside; quotes doubled.
        {"status<>'Z' and nalog like 'o%'", {"O'4"}, " and strm in ('O''4') ", "o'4", "41001", "O", "4"},
        // An "or" stays whole.
        {"nalog like '1%' or nalog='41'", {"1", "11001", "41"}, " and strm in ('1','11001','41') ", " 41 ", "4", "1", "O"},
        // A condition that admits nothing reads nothing.
        {"nalog='9'", {}, " and 1=0 ", nullptr, "1", nullptr, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.condition);
        core::user().costCondition = QString::fromUtf8(c.condition);
        EXPECT_EQ(core::userCostCentres(), c.codes);
        EXPECT_EQ(core::costCentreRestriction("strm"), QString::fromUtf8(c.restriction));
        if (c.allowed)
            EXPECT_TRUE(core::costCentreAllowed(QString::fromUtf8(c.allowed)));
        if (c.refused)
            EXPECT_FALSE(core::costCentreAllowed(QString::fromUtf8(c.refused)));
        if (c.prefixAllowed)
            EXPECT_TRUE(core::costCentrePrefixAllowed(QString::fromUtf8(c.prefixAllowed)));
        if (c.prefixRefused)
            EXPECT_FALSE(core::costCentrePrefixAllowed(QString::fromUtf8(c.prefixRefused)));
    }
}

TEST_F(CostCentres, ARestrictionReadsOnlyTheUsersRowsOfAnotherDatabase)
{
    dbtest::makeDatabase(dir.file("GK.MDB"), "CREATE TABLE PROMET (strm VARCHAR(15) COLLATE NOCASE, znesek DOUBLE);"
                                             "INSERT INTO PROMET VALUES ('41001', 5), ('11001', 7), ('4', 1), (NULL, 3);");
    auto gk = dbtest::openJet(dir.file("GK.MDB"));
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open("SELECT sum(znesek) AS z FROM PROMET WHERE true" + core::costCentreRestriction("strm"), gk,
            db::adOpenStatic, db::adLockReadOnly);
    EXPECT_EQ(rs.Fields("z").Value().toDouble(), 6.0);
}

TEST_F(CostCentres, AConditionThatCannotBeReadShowsNothing)
{
    core::user().costCondition = QStringLiteral("nosuchcolumn = 1");
    EXPECT_THROW(core::userCostCentres(), vb::Error);
    EXPECT_THROW(core::costCentreRestriction("strm"), vb::Error);
    EXPECT_THROW(core::costCentreAllowed("4"), vb::Error);
}

TEST_F(CostCentres, ATypedCodeThatIsNotTheUsersIsRefusedByName)
{
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    EXPECT_TRUE(core::acceptCostCentre("41"));
    EXPECT_TRUE(core::acceptCostCentre(""));
    EXPECT_TRUE(core::acceptCostCentre("4", true));
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(core::acceptCostCentre("11001"));
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(core::acceptCostCentre("1", true));
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_TRUE(prompter.calls()[0].text.contains("11001")) << prompter.calls()[0].text.toStdString();
    EXPECT_EQ(prompter.calls()[0].title, "Opozorilo");
    EXPECT_TRUE(prompter.calls()[1].text.contains("mesto 1 ")) << prompter.calls()[1].text.toStdString();
}

// The firm's filter (DNFILTER) restricts nobody: the director with a firm's filter reads every
// cost centre and types any; a limited user's cost centres are their condition's, whatever the
// firm's filter. It narrows only the statement windows' cost-centre lists, joined with the
// user's condition.
TEST_F(CostCentres, TheFirmsFilterRestrictsNobody)
{
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    core::settings().dnFilter = QStringLiteral("status<>'Z' and nalog like '4%'");
    EXPECT_FALSE(core::costCentresRestricted());
    EXPECT_EQ(core::costCentreCondition(), QString());
    EXPECT_EQ(core::costCentreRestriction("strm"), QString());
    EXPECT_EQ(core::nalogiCondition(), QString());
    EXPECT_FALSE(core::restrictedCostCentres());
    EXPECT_TRUE(core::acceptCostCentre("11001"));
    EXPECT_TRUE(core::costCentreGroupAllowed("1"));
    EXPECT_EQ(core::statementListCondition(), core::settings().dnFilter);

    core::user().costCondition = QStringLiteral("nalog like '4%'");
    EXPECT_EQ(core::costCentreCondition(), QStringLiteral("nalog like '4%'"));
    EXPECT_EQ(core::userCostCentres(), QStringList({"4", "41", "41001"})); // 41001 ('Z') stays the user's
    EXPECT_EQ(core::statementListCondition(), QStringLiteral("(nalog like '4%') and (status<>'Z' and nalog like '4%')"));
    EXPECT_TRUE(prompter.calls().empty());
}

// A code stored for figures of every cost centre beginning with it (an indicator's) is the
// user's only when every such cost centre is: a condition on the description that admits the
// group 4 but not its member 41001 does not let the group be stored.
TEST_F(CostCentres, AGroupIsTheUsersOnlyWhenAllItsMembersAre)
{
    const struct {
        const char *condition, *prefix;
        bool allowed;
    } cases[] = {
        {"", "", true},
        {"nalog like '4%'", "4", true},
        {"nalog like '4%'", "41", true},
        {"nalog like '4%'", "1", false},
        {"nalog like '4%'", "", false},
        {"nalog like '4%'", "9", false}, // no cost centre at all
        {"status is null", "4", false},  // 41001 ('Z') is not the user's
        {"status is null", "1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.prefix);
        core::user().costCondition = QString::fromUtf8(c.condition);
        EXPECT_EQ(core::costCentreGroupAllowed(QString::fromUtf8(c.prefix)), c.allowed);
    }
}
