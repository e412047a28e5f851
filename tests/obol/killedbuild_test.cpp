// A build killed in the middle (the process ends without a chance to clean up) leaves the previous
// rows of the month as they were and no period table behind.
#include "obolfixture.h"

#include "core/accountgroups.h"
#include "platform/db/catalog.h"
#include "obol/kreirajobol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

// The parent passes the folder of its test databases and the kind of build to the child in these
// two variables. The mode is "K" for the cumulative table, "P" for a new period table and "R" for
// one that replaces an existing table.
const char *kDirVar = "ZEV_OBOL_KILL_DIR";
const char *kModeVar = "ZEV_OBOL_KILL_MODE";

// Both processes use this request for March 2012: the child for the build that is killed, the
// parent for the one that follows. It leaves replaceTables empty, so an existing period table
// stops the build unless the caller names it.
obol::BuildRequest request(bool cumulative)
{
    obol::BuildRequest r;
    r.mode = cumulative ? obol::Mode::Cumulative : obol::Mode::Period;
    r.tdatumod = d(1, 3, 2012);
    r.Mdatumdo = d(31, 3, 2012);
    r.imetab = cumulative ? obol::kKumulativni : obol::periodTableName(r.tdatumod, r.Mdatumdo);
    r.Tabmesec = "201203";
    return r;
}

// Tells the parent that rows are written and not committed, then waits to be killed.
class HangingProgress : public obol::BuildProgress {
public:
    void step(long done) override
    {
        // This call does not return once the signal is out, so the build cannot go on to its
        // commit before the kill.
        if (done == 50) {
            std::printf("ready\n");
            // Output to a pipe is buffered; without the flush the word would stay in the child and
            // the parent would keep waiting.
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
    }
};

// Runs the build in a child process and kills it once it has written rows.
void buildAndKill(Firm &f, bool cumulative, bool replace = false)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kDirVar, f.dir.path());
    env.insert(kModeVar, cumulative ? "K" : replace ? "R" : "P");
    child.setProcessEnvironment(env);
    // The child is this same test program, limited to one test. That test is disabled so that an
    // ordinary run skips it, hence the second argument.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ObolKilledBuild.DISABLED_ChildBuildsUntilKilled", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray out;
    // The word may arrive in pieces, so the output is collected until it is complete. The loop
    // also ends when the child exits by itself, and the check below then fails with what the child
    // printed.
    while (!out.contains("ready") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready")) << out.toStdString() << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // A child that had run to its end would report a normal exit.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

void addPostings(Firm &f)
{
    QString sql = "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, status) VALUES ";
    // Each posting has its own cost centre, 1000 to 1399, so none are summed together and 400
    // postings give 400 rows. The days run from 01 to 28 and stay within March.
    for (int i = 0; i < 400; ++i)
        sql += QStringLiteral("%1('2012-03-%2','4000','%3',%4,0,'IR01','')")
                   .arg(i ? "," : "")
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .arg(1000 + i)
                   .arg(i + 1);
    f.sql("GK.MDB", sql);
}

} // namespace

TEST(ObolKilledBuild, MonthKeepsItsPreviousRows)
{
    Firm f;
    addPostings(f);
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203'), (7,'P','101','1','1','201202')");
    buildAndKill(f, true);
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, ZNESEK, MESEC FROM OBOL_KUMULATIVNI ORDER BY MESEC"),
              (QStringList{"101|1|7|201202", "201|2001|5|201203"}));
    // The next build runs on the database the killed one left.
    f.openKinds(obol::Mode::Cumulative);
    RecordingProgress p;
    obol::Kreiraj_obol(f.state, request(true), p);
    // The amounts 1 to 400 add up to 400 * 401 / 2 = 80200. A leftover old row of 5 would give 401
    // rows and 80205.
    EXPECT_EQ(f.rows("SELECT COUNT(*), SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC='201203'"), QStringList{"400|80200"});
}

TEST(ObolKilledBuild, PeriodLeavesNoHalfTable)
{
    Firm f;
    addPostings(f);
    buildAndKill(f, false);
    const QString table = obol::periodTableName(d(1, 3, 2012), d(31, 3, 2012));
    EXPECT_FALSE(core::MainTableExists(table));
    EXPECT_FALSE(db::Catalog(core::connections().cnZev).hasTable(table));
    f.openKinds(obol::Mode::Period);
    RecordingProgress p;
    // The request names no table to replace, so a table left by the killed build would make this
    // call throw PeriodBuiltMeanwhile.
    obol::Kreiraj_obol(f.state, request(false), p);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM " + table), QStringList{"400"});
}

TEST(ObolKilledBuild, ARebuildKeepsThePreviousTable)
{
    Firm f;
    addPostings(f);
    const QString table = obol::periodTableName(d(1, 3, 2012), d(31, 3, 2012));
    f.sql("ZEV.MDB", "CREATE TABLE " + table + " (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15), TIP VARCHAR(1));"
                     "INSERT INTO " + table + " VALUES (5,'P','101','1100','1')");
    // The third argument selects mode "R", in which the child names the existing table in
    // replaceTables.
    buildAndKill(f, false, true);
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, ZNESEK FROM " + table), QStringList{"101|1100|5"});
    // The replacing build, run to its end, drops the old rows and writes the new ones.
    f.openKinds(obol::Mode::Period);
    RecordingProgress p;
    obol::BuildRequest r = request(false);
    r.replaceTables = {table};
    obol::Kreiraj_obol(f.state, r, p);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM " + table), QStringList{"400"});
}

TEST(ObolKilledBuild, ATableAnotherUserBuiltMeanwhileIsLeftAsItIs)
{
    Firm f;
    addPostings(f);
    const QString table = obol::periodTableName(d(1, 3, 2012), d(31, 3, 2012));
    f.sql("ZEV.MDB", "CREATE TABLE " + table + " (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15), TIP VARCHAR(1));"
                     "INSERT INTO " + table + " VALUES (5,'P','101','1100','1')");
    f.openKinds(obol::Mode::Period);
    RecordingProgress p;
    EXPECT_THROW(obol::Kreiraj_obol(f.state, request(false), p), obol::PeriodBuiltMeanwhile);
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, ZNESEK FROM " + table), QStringList{"101|1100|5"});
}

// Run only as the child of the tests above.
TEST(ObolKilledBuild, DISABLED_ChildBuildsUntilKilled)
{
    const QString dir = qEnvironmentVariable(kDirVar);
    ASSERT_FALSE(dir.isEmpty());
    db::registerDataShaping();
    auto &s = core::settings();
    s.gkConnStr = jet(dir + "/GK.MDB");
    s.gkShapeConnStr = shape(dir + "/GK.MDB");
    s.tolConnStr = jet(dir + "/TOLSIF.MDB");
    s.zevConnStr = jet(dir + "/ZEV.MDB");
    s.zevShapeConnStr = shape(dir + "/ZEV.MDB");
    s.obolVspTable = "OBOLVSP";
    auto &c = core::connections();
    // The child opens the parent's files through connections of its own. The pairs hold pointers,
    // so the loop fills the shared connection objects and not copies.
    for (auto [cn, cs] : {std::pair{&c.cnTol, s.tolConnStr}, std::pair{&c.cnGKShape, s.gkShapeConnStr},
                          std::pair{&c.cnGK, s.gkConnStr}, std::pair{&c.cnZevShape, s.zevShapeConnStr},
                          std::pair{&c.cnZev, s.zevConnStr}}) {
        *cn = db::Connection::create();
        (*cn)->Open(cs);
    }
    const bool cumulative = qEnvironmentVariable(kModeVar) == "K";
    obol::ObolWindowState state;
    state.rsVsp = obol::openKindsLookup(cumulative ? obol::Mode::Cumulative : obol::Mode::Period);
    HangingProgress progress;
    obol::BuildRequest r = request(cumulative);
    if (qEnvironmentVariable(kModeVar) == "R")
        r.replaceTables = {r.imetab};
    obol::Kreiraj_obol(state, r, progress);
    FAIL() << "the build was not stopped";
}
