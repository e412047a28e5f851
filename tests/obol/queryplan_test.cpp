/*
 * Checks that the ledger query for March 2012, cut out of its SHAPE command and translated from
 * Jet SQL, makes SQLite search the postings through their date index.
 */
#include "obolfixture.h"

#include "obol/obolsql.h"
#include "platform/db/fixture.h"
#include "platform/db/jetsql.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

// The plan SQLite makes for a Jet query of the ledger, one line per step.
QStringList plan(const std::shared_ptr<db::Connection> &cn, const QString &jetSql)
{
    return dbtest::queryPlan(cn->sqliteHandle(), db::translateJetSql(jetSql).sql);
}

// The query inside the braces of a SHAPE command.
QString inner(const QString &shape) { return shape.mid(shape.indexOf('{') + 1, shape.lastIndexOf('}') - shape.indexOf('{') - 1); }

} // namespace

TEST(ObolQueryPlan, LedgerDatesReachTheDateIndexOfThePostings)
{
    Firm f;
    for (const char *variant : {"", "1"}) {
        const QString table = QStringLiteral("OBOLVSP") + QString::fromLatin1(variant);
        const QString child = inner(obol::ledgerQuery(table, variant, false, false, d(1, 3, 2012), d(31, 3, 2012)));
        const QString translated = db::translateJetSql(child).sql;
        // d takes day, month, year, so d(1, 3, 2012) must arrive as '2012-03-01'.
        EXPECT_TRUE(translated.contains("'2012-03-01'")) << translated.toStdString();
        EXPECT_TRUE(translated.contains("'2012-03-31'")) << translated.toStdString();
        const QStringList steps = plan(core::connections().cnGKShape, child);
        // SQLite prints > and < in a plan for inclusive bounds too, so this pins a range bounded
        // at both ends, not strict comparisons; a full scan or a one-sided range fails.
        EXPECT_TRUE(steps.filter("PROMET__dur").size() == 1 && steps.filter("(dur>? AND dur<?)").size() == 1)
            << steps.join('\n').toStdString();
    }
}
