// The plans SQLite makes for the stock reports' queries: the per-document sums of the sales
// recapitulation reach the movements through their document index.
#include "sales_reports/rekapizd.h"
#include "salesfixture.h"

#include "core/inifile.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/jetsql.h"
#include "report/handover.h"
#include "report/sqlsource.h"

#include <QComboBox>
#include <QRegularExpression>

#include <sqlite3.h>

using namespace sales_reports;

namespace {

class QueryPlanTest : public salestest::SalesTest {};

// The SQL of slot `slot` of a definition with the request's parameters written in.
QString definitionSql(const QString &name, int slot, const std::vector<vb::Variant> &params)
{
    const QString file = core::settings().reportsFolder + name + QStringLiteral(".INI");
    QString sql;
    for (int j = 1;; ++j) {
        const QString piece = core::ReadIni(QStringLiteral("RS"), QStringLiteral("SQL%1%2").arg(slot).arg(j), file);
        if (piece.isEmpty())
            break;
        sql += piece + QLatin1Char(' ');
    }
    report::handover().reportParams = params;
    report::PARAMETRIVSQL(sql);
    return sql;
}

QStringList plan(sqlite3 *db, const QString &jetSql)
{
    QString translated;
    try {
        translated = db::translateJetSql(jetSql).sql;
    } catch (const vb::Error &e) {
        ADD_FAILURE() << e.description().toStdString() << "\n" << jetSql.toStdString();
        return {};
    }
    return dbtest::queryPlan(db, translated);
}

} // namespace

TEST_F(QueryPlanTest, RecapitulationSumsEachDocumentThroughTheDocumentIndex)
{
    RekapInput in;
    in.datumod = "01.03.2025";
    in.datumdo = "31.03.2025";
    auto params = buildRekap(in).params;
    params[5] = vb::Variant(QStringLiteral("02")); // the warehouse of the page
    const QString sql = definitionSql("POR_IZDREKAP", 1, params);
    ASSERT_TRUE(sql.startsWith("SELECT")) << sql.toStdString();

    core::StockConnectionHold hold;
    sqlite3 *db = hold.connection()->sqliteHandle();
    ASSERT_TRUE(db);

    const QStringList steps = plan(db, sql);
    // Three sums per document (sales value, purchase value, difference) and the document's own
    // lines, each a search by document.
    EXPECT_GE(steps.filter(QRegularExpression("SEARCH promet USING INDEX promet__dokument \\(SIFRADOK=\\? AND stevdok=\\?\\)")).size(), 4)
        << steps.join('\n').toStdString();
    EXPECT_TRUE(steps.filter(QRegularExpression("SCAN promet")).isEmpty()) << steps.join('\n').toStdString();
}
