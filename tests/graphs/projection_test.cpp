// The projection of each limited user of the demo (and of one whose condition on the description
// admits the group 42 but not its member 42001): a copy of the ledgers without every posting
// that is not of their cost centres. The user's graphs on the real firm (by month, by kind, by
// cost centre, by account, costs and revenues) hold the same figures as the director's on the
// copy; only the caption says whose cost centres they are.
#include "demofirm.h"

#include "graphs/graffill.h"
#include "graphs/grafquery.h"

#include "core/globals.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace graphs;

namespace {

QStringList rowsOfFile(const QString &file, const QString &sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void execOn(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

void openOn(const QString &folder)
{
    graphtest::openDemo(); // the settings and the connections' kinds
    auto open = [&](const char *file, bool shape) { return testsupport::openDemoFile(folder, file, shape); };
    auto &c = core::connections();
    c.cnGKShape = open("GK.MDB", true);
    c.cnGK = open("GK.MDB", false);
    c.cnTol = open("TOLSIF.MDB", false);
    c.cnGKArh = open("GKARH.MDB", true);
}

// Every graph of the year as text: the monthly legend and each ranked graph's slots and labels.
QStringList graphsOfTheYear()
{
    QStringList out;
    for (const QChar mode : {QChar('R'), QChar('O'), QChar('P')}) {
        GraphChoice c;
        c.mode = mode;
        c.datumod = QStringLiteral("01.01.2025");
        c.datumdo = QStringLiteral("31.12.2025");
        const auto ledgers = periodLedgers(vb::DateSerial(2025, 1, 1), vb::DateSerial(2025, 12, 31));
        {
            auto rs = openGraphQuery(ledgers, monthlyQuery(c), GraphKind::MES);
            fillMonthly(*rs, c, true);
            const LegendTable &L = legend();
            for (int r = 1; r <= L.legendRowCount; ++r)
                out << QString("MES %1 %2|%3|%4").arg(mode).arg(L.legendLabels[size_t(r)])
                           .arg(L.legendAmounts[size_t(r)].toDouble(), 0, 'f', 2)
                           .arg(L.legendAmounts2[size_t(r)].toDouble(), 0, 'f', 2);
        }
        for (const GraphKind kind : {GraphKind::VS, GraphKind::STRM, GraphKind::KONTI}) {
            if (mode == QChar('R') && kind != GraphKind::STRM)
                continue;
            auto rs = openGraphQuery(ledgers, rankedQuery(kind, c), kind);
            if (!fillRanked(*rs, kind, c, true, keyDescriptions(kind)))
                continue;
            const LegendTable &L = legend();
            for (int r = 1; r <= L.legendRowCount; ++r)
                out << QString("%1 %2 %3|%4").arg(int(kind)).arg(mode).arg(L.legendLabels[size_t(r)])
                           .arg(L.legendAmounts[size_t(r)].toDouble(), 0, 'f', 2);
        }
    }
    return out;
}

} // namespace

TEST(GraphsProjection, ALimitedUsersGraphsEqualTheDirectorsOnTheirProjection)
{
    const char *users[] = {"nalog like '1%'", "nalog like '4%'", "opis like '%PRODAJ%'"};
    graphtest::openDemo();
    const QStringList company = graphsOfTheYear();
    for (const char *condition : users) {
        SCOPED_TRACE(condition);
        graphtest::openDemo();
        core::user().costCondition = QString::fromLatin1(condition);
        core::settings().dnFilter = QStringLiteral("nalog like '9%'"); // the firm's filter restricts nobody
        const QStringList mine = graphsOfTheYear();
        core::resetGlobals();

        testsupport::TempDir projection;
        for (const char *f : {"GK.MDB", "GKARH.MDB", "TOLSIF.MDB", "PARTNER.MDB"}) {
            const QString to = QDir(projection.path()).filePath(QString::fromLatin1(f));
            ASSERT_TRUE(QFile::copy(QDir(graphtest::demoFolder()).filePath(QString::fromLatin1(f)), to));
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        QStringList quoted;
        for (const QString &c : rowsOfFile(QDir(projection.path()).filePath("TOLSIF.MDB"),
                                           QString("SELECT nalog FROM NALOGI WHERE ") + condition))
            quoted << "'" + c + "'";
        ASSERT_FALSE(quoted.isEmpty());
        for (const char *f : {"GK.MDB", "GKARH.MDB"})
            execOn(QDir(projection.path()).filePath(QString::fromLatin1(f)),
                   "DELETE FROM PROMET WHERE strm IS NULL OR strm NOT IN (" + quoted.join(',') + ")");
        openOn(projection.path());
        const QStringList director = graphsOfTheYear();
        ASSERT_FALSE(director.isEmpty());
        EXPECT_NE(director, company);
        EXPECT_EQ(mine, director);
        core::resetGlobals();
    }
}
