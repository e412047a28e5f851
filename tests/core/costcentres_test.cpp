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
        core::settings().dnFilter = QString::fromUtf8(c.condition);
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
    core::settings().dnFilter = QStringLiteral("nalog like '4%'");
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open("SELECT sum(znesek) AS z FROM PROMET WHERE true" + core::costCentreRestriction("strm"), gk,
            db::adOpenStatic, db::adLockReadOnly);
    EXPECT_EQ(rs.Fields("z").Value().toDouble(), 6.0);
}

TEST_F(CostCentres, AConditionThatCannotBeReadShowsNothing)
{
    core::settings().dnFilter = QStringLiteral("nosuchcolumn = 1");
    EXPECT_THROW(core::userCostCentres(), vb::Error);
    EXPECT_THROW(core::costCentreRestriction("strm"), vb::Error);
    EXPECT_THROW(core::costCentreAllowed("4"), vb::Error);
}

TEST_F(CostCentres, ATypedCodeThatIsNotTheUsersIsRefusedByName)
{
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    core::settings().dnFilter = QStringLiteral("nalog like '4%'");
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
