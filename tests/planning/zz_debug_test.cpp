/*
 * Joins a report's SQL from its INI file, puts fixed conditions in place of the markers and opens
 * the result on cnZevShape, after three small statements tried on the same connection. Row counts
 * and vb::Error texts are printed and nothing is asserted, so a refused statement does not fail
 * the test.
 */
#include "demofirm.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"
#include "core/inifile.h"
#include "support/testsupport.h"
#include <gtest/gtest.h>
TEST(ZZDebug, Sql)
{
    plantest::DemoFirm firm;
    const QString ini = testsupport::sourceDir() + "/data/reports/POR_aplan.INI";
    QString sql;
    // The keys run from SQL11 (i = 1) to SQL130 (i = 30); the added blank keeps the pieces' words
    // apart.
    for (int i = 1; i <= 30; ++i) sql += core::ReadIni("RS", QString("SQL1%1").arg(i), ini) + " ";
    sql.replace("#P3#", " true  and mesec <=  '202612' ").replace("#P11#", " true  and mesec =  '202612' ")
       .replace("#P4#", " true  and  projekt>='80001' and  projekt<='80002' ");
    for (const char *q : {"SELECT nalog, 1 AS zap, 'X' AS vrsta_postavke, SUM(IIF(dp='P', vrednost, 0)) AS planirano FROM porabamateriala GROUP BY nalog",
                          "SELECT nalog, 1 AS zap, 'X' AS vrsta_postavke FROM porabamateriala UNION ALL SELECT nalog, 2, 'Y' FROM porabadela ORDER BY 2",
                          "SHAPE {SELECT projekt FROM stroskovniplan} APPEND ({SELECT nalog, 1 AS zap FROM porabamateriala UNION ALL SELECT nalog, 2 FROM porabadela} RELATE projekt TO nalog) AS vrste"}) {
        try { db::Recordset r; r.Open(QString::fromUtf8(q), core::connections().cnZevShape, 3, 1); printf("ok %ld\n", r.RecordCount()); }
        catch (const vb::Error &e) { printf("E %s\n", qPrintable(e.description())); }
    }
    try {
        db::Recordset rs;
        rs.Open(sql, core::connections().cnZevShape, 3, 1);
        printf("rows %ld\n", rs.RecordCount());
    } catch (const vb::Error &e) { printf("ERR %s\n", qPrintable(e.description())); }
}
