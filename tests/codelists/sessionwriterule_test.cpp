// The tables a limited user's write rule guards, from the code catalogue, checked against the
// files of a demo installation: every table that holds a cost centre (a column of that name in
// the file) is guarded, as a table of centres whose centre column the table has, or as company-wide
// data that such a user does not change at all.
#include "codelists/sessionwriterule.h"

#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "support/testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(SessionWriteRuleTables, EveryTableOfTheDemoFirmThatHoldsACentreIsGuarded)
{
    testsupport::TempDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    db::SessionWriteRule rule;
    rule.tables = codelists::sessionGuardedTables();
    const QStringList centreNames = {QStringLiteral("strm"), QStringLiteral("nalog"), QStringLiteral("projekt"),
                                     QStringLiteral("rstrm"), QStringLiteral("pstrm")};
    QStringList faults, seen;
    for (const QString &path : testsupport::sqliteFilesBelow(dir.path())) {
        const testsupport::SqliteReader file(path);
        for (const QString &table : file.tables()) {
            const QStringList columns = file.columns(table);
            const bool holdsCentre = std::any_of(columns.begin(), columns.end(),
                                                 [&](const QString &c) { return centreNames.contains(c, Qt::CaseInsensitive); });
            if (!holdsCentre)
                continue;
            const QString where = QDir(dir.path()).relativeFilePath(path) + QLatin1Char(':') + table;
            seen << where;
            const db::GuardedTable *g = db::guardedTable(rule, table);
            if (!g) {
                faults << where + QStringLiteral(": not guarded");
                continue;
            }
            if (!g->centreColumns.isEmpty()
                && std::none_of(g->centreColumns.begin(), g->centreColumns.end(),
                                [&](const QString &c) { return columns.contains(c, Qt::CaseInsensitive); }))
                faults << where + QStringLiteral(": none of its centre columns ") + g->centreColumns.join(QLatin1Char(','));
        }
    }
    EXPECT_GT(seen.size(), 20) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // The master data and the company-wide definitions are read-only, the indicators grouped.
    for (const char *table : {"NALOGI", "KONTI", "PARTNER", "POGODBE", "Sklad", "OBOLVSP1", "Delitev"}) {
        const db::GuardedTable *g = db::guardedTable(rule, QString::fromLatin1(table));
        ASSERT_TRUE(g) << table;
        EXPECT_TRUE(g->centreColumns.isEmpty()) << table;
    }
    const db::GuardedTable *k = db::guardedTable(rule, QStringLiteral("KAZALNIKI"));
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->prefixCentre);
    EXPECT_EQ(k->groupColumn, QStringLiteral("AOP"));
    EXPECT_EQ(db::guardedTable(rule, QStringLiteral("opravila")), nullptr);
}

} // namespace
