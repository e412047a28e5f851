/*
 * Checks what the plan windows do with their list of plans: filtering and sorting it, telling the
 * position in it, finding a plan, building the query of the project picker and checking a row
 * before it is saved. The helpers work on the filter and current row of the recordset they are
 * given, so the order of the calls within a test matters. Each test opens its own firm and
 * recordset.
 */
#include "planning/planheader.h"

#include "demofirm.h"
#include "planning/plan.h"
#include "platform/db/recordset.h"
#include "platform/grid/boundfield.h"
#include "platform/ui/scriptedprompter.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class PlanHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo's plans: 80001 and 80002 active, 12001 laid aside.
        rs = planning::openPlanHeader(core::connections().cnZevShape);
    }
    // Declared before the recordset, so the firm is open by the time SetUp() runs and outlives the
    // recordset at the end.
    plantest::DemoFirm firm;
    std::shared_ptr<db::Recordset> rs;
};

TEST_F(PlanHeaderTest, TheListStartsOnActivePlansAndTheOptionsFilterIt)
{
    planning::applyLoadOrder(*rs, QStringLiteral("projekt"));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("projekt").Value().toString(), "80001");
    EXPECT_EQ(planning::recordCounter(*rs), "1/2");
    planning::applyPlanListOption(*rs, planning::AllPlans);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Fields("projekt").Value().toString(), "12001"); // still sorted by project
    rs->MoveLast();
    EXPECT_EQ(planning::recordCounter(*rs), "3/3");
    EXPECT_EQ(rs->Fields("projekt").Value().toString(), "80002");
    planning::applyPlanListOption(*rs, planning::InactivePlans);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("projekt").Value().toString(), "12001");
    // One step past the only row there is no current plan, and the counter becomes an empty text.
    rs->MoveNext();
    EXPECT_EQ(planning::recordCounter(*rs), "");
}

TEST_F(PlanHeaderTest, APlanHiddenByTheFilterIsFoundInTheWholeList)
{
    planning::applyLoadOrder(*rs, QStringLiteral("projekt"));
    EXPECT_EQ(planning::locatePlan(*rs, "80001"), planning::PlanLocation::Shown);
    // Plan 12001 is inactive, so it is found only once the filter is cleared. The filter then
    // stays off: all three plans are listed afterwards.
    EXPECT_EQ(planning::locatePlan(*rs, "12001"), planning::PlanLocation::ShownAfterClearingTheFilter);
    EXPECT_EQ(rs->Fields("projekt").Value().toString(), "12001");
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(planning::locatePlan(*rs, "11001"), planning::PlanLocation::NotFound);
    EXPECT_TRUE(rs->EOF());
    // The quote must reach the search as part of the number, giving a plain "not found" and no
    // broken criterion.
    EXPECT_EQ(planning::locatePlan(*rs, "x'y"), planning::PlanLocation::NotFound);
}

TEST(PlanHeader, PickerQueries)
{
    // Letters narrow the list by a LIKE condition. A number leaves the query as it is and comes
    // back trimmed as the text to search for, " 8 " as "8". Quotes are doubled within the SQL
    // text.
    const QString base = "SELECT  nalog,opis,status from nalogi where status<>'Z' and status<>'N' ";
    struct Case {
        const char *typed, *sql, *search;
    } cases[] = {
        {"AB", "and nalog like '%AB%' ", ""},
        {" 8 ", "", "8"},
        {"", "", ""},
        {"O'B", "and nalog like '%O''B%' ", ""},
    };
    for (const auto &c : cases) {
        const auto q = planning::projectPickerQuery(QString::fromUtf8(c.typed));
        EXPECT_EQ(q.sql, base + QString::fromUtf8(c.sql)) << c.typed;
        EXPECT_EQ(q.search, QString::fromUtf8(c.search)) << c.typed;
    }
    EXPECT_EQ(planning::pickerStartCriterion("3'"), "nalog >='3''' ");
}

TEST_F(PlanHeaderTest, TheCheckWritesTheRowOnlyWithAProject)
{
    QLineEdit naziv;
    grid::BoundFields fields;
    fields.bindText(&naziv, "naziv");
    fields.setRecordset(rs);
    ui::ScriptedPrompter p;
    ui::PrompterGuard guard(p);
    // Only the box is changed here; the row gets the name when kontrola() accepts the project.
    naziv.setText("Nova hala");
    p.answer(ui::vbOK);
    EXPECT_FALSE(planning::kontrola(" ", fields, nullptr));
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.last().text, "Vnesi projekt!");
    EXPECT_EQ(p.last().title, "NAPAKA PRI DODAJANJU ZAPISA");
    EXPECT_TRUE(fields.pendingChange());
    EXPECT_TRUE(planning::kontrola("80001", fields, nullptr));
    EXPECT_FALSE(fields.pendingChange());
    // A newly opened recordset stands on its first row, as the bound one did, so the name seen
    // here must have been stored.
    auto check = planning::openPlanHeader(core::connections().cnZevShape);
    EXPECT_EQ(check->Fields("naziv").Value().toString(), "Nova hala");
    EXPECT_EQ(p.calls().size(), 1u);
}

} // namespace
