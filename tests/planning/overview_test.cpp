/*
 * Compares the project overview of the demo firm with totals reached by another route, a plain
 * grouped query over the postings, and then checks the marks set by the critical pass. Both halves
 * work on the same overview recordset, so each loop first moves back to its start. The marks are
 * checked in the table of projects as well as in the overview rows.
 */
#include "planning/overview.h"

#include "core/globals.h"
#include "demofirm.h"
#include "planning/gauges.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"

#include <gtest/gtest.h>

#include <map>

TEST(ProjectOverview, SumsEqualPlainSqlAndTheCriticalPassMarksEveryRow)
{
    plantest::DemoFirm firm;
    auto &c = core::connections();
    auto rs = planning::openOverview(c.cnGKShape);
    ASSERT_GT(rs->RecordCount(), 0);

    // Debit sums stand against the costs and credit sums against the revenue. In LIKE the
    // underscore takes exactly one character, so 'Z4_%' leaves out "Z41" but not a bare "Z4".
    db::Recordset plain;
    plain.Open(QStringLiteral("select strm, sum(sitdebet) as d, sum(sitkredit) as k from promet "
                              "where not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' and status<>'S' "
                              "and (konto like '4%' or konto like '7%') and not konto like '49%' "
                              "and not konto like '700%' and not konto like '720%' and not konto like '730%' "
                              "group by strm"),
               c.cnGK);
    std::map<QString, std::pair<vb::Currency, vb::Currency>> expected;
    for (; !plain.EOF(); plain.MoveNext())
        expected[vb::CStr(plain.Fields(0).Value())] = {vb::CCur(plain.Fields(1).Value()), vb::CCur(plain.Fields(2).Value())};
    int withPostings = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const QString nalog = vb::CStr(rs->Fields(QStringLiteral("nalog")).Value());
        const auto it = expected.find(nalog);
        const vb::Variant s = rs->Fields(QStringLiteral("stroski")).Value();
        // A project without matching postings may show its costs as null or as zero; both pass.
        if (it == expected.end()) {
            EXPECT_TRUE(s.isNull() || vb::CCur(s) == vb::Currency{}) << nalog.toStdString();
            continue;
        }
        ++withPostings;
        EXPECT_EQ(vb::CCur(s), it->second.first) << nalog.toStdString();
        EXPECT_EQ(vb::CCur(rs->Fields(QStringLiteral("prihodki")).Value()), it->second.second) << nalog.toStdString();
    }
    // Without this the loop could pass with no amount compared, for instance if the keys of the
    // two queries never matched.
    EXPECT_GT(withPostings, 0);

    ASSERT_TRUE(planning::markCriticalProjects(*rs));
    db::Recordset marks;
    // Covers every row of the table, including projects the overview does not list: each must have
    // one of the two marks, while the overview rows must all have "+".
    marks.Open(QStringLiteral("select izbran, count(*) from nalogi group by izbran"), c.cnTol);
    for (; !marks.EOF(); marks.MoveNext()) {
        const QString m = vb::CStr(marks.Fields(0).Value());
        EXPECT_TRUE(m == QStringLiteral("+") || m == QStringLiteral("-")) << "left: " << m.toStdString();
    }
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        EXPECT_EQ(vb::CStr(rs->Fields(QStringLiteral("izbran")).Value()), "+");
}
