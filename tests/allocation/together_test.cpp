// Several users on one installation: the default allocation of one month started by three
// processes at the same moment leaves exactly one allocation, and a process killed in the middle
// of a run leaves the allocation before it whole.
#include "allocation/defaultrun.h"
#include "allocfixture.h"
#include "support/otherprogram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using alloctest::Firm;
using alloctest::StubHost;

namespace {

const char *kDirVar = "ZEV_ALLOC_TOGETHER_DIR";
const char *kAtVar = "ZEV_ALLOC_TOGETHER_AT";
const char *kHangVar = "ZEV_ALLOC_TOGETHER_HANG";

// March 2011: overhead centres 9100, 9200 and 9300 in deficit, `each` productive centres in
// each of the sectors 1 and 2 with wages: 3 closing rows and 2 × `each` shares. With `unknown`, a centre of
// the statement that is not in the code list, whose message comes between the closing rows and
// the shares.
void month(Firm &f, int each, bool unknown = false)
{
    f.centre(QStringLiteral("1"), "0", "0.5");
    f.centre(QStringLiteral("2"), "0", "0.5");
    for (const char *c : {"9100", "9200", "9300"}) {
        f.centre(QString::fromLatin1(c), "1");
        f.month(QString::fromLatin1(c), QStringLiteral("201"), "S", "2", 1000);
        f.month(QString::fromLatin1(c), QStringLiteral("101"), "P", "1", 100);
    }
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= each; ++i) {
            const QString c = QStringLiteral("%1%2").arg(s).arg(i, 3, 10, QLatin1Char('0'));
            f.centre(c, "0");
            f.month(c, QStringLiteral("401"), "S", "P", 100 * i + s);
        }
    if (unknown)
        f.month(QStringLiteral("7777"), QStringLiteral("101"), "P", "1", 10);
}

QString folderOf(const Firm &f) { return QFileInfo(f.file("ZEV.MDB")).absolutePath(); }

std::unique_ptr<QProcess> startChild(const Firm &f, qint64 at, bool hang)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kDirVar, folderOf(f));
    env.insert(kAtVar, QString::number(at));
    if (hang)
        env.insert(kHangVar, QStringLiteral("1"));
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=AllocationTogether.DISABLED_ChildRunsTheDefaultAllocation",
                  "--gtest_also_run_disabled_tests"});
    return child;
}

// The integrity check of the own database.
QString integrity(const Firm &f)
{
    sqlite3 *db = nullptr;
    sqlite3_open(f.file("ZEV.MDB").toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(AllocationTogether, ThreeUsersAtOnceLeaveExactlyOneAllocation)
{
    Firm f;
    month(f, 60);
    f.obolRow("2011-03-15", QStringLiteral("1001"), QStringLiteral("201"), 5, nullptr); // a user's row
    StubHost host;
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK); // the totals
        allocation::VGPDELITEV(host);
    }
    const QStringList once = f.obol();
    ASSERT_EQ(once.size(), 124);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(startChild(f, at, false));
        for (auto &c : children) {
            ASSERT_TRUE(c->waitForFinished(60000));
            const QByteArray out = c->readAllStandardOutput();
            EXPECT_EQ(c->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(c->exitCode(), 0) << out.toStdString() << c->readAllStandardError().toStdString();
            // Each child either allocated, or was told that another user was allocating.
            EXPECT_TRUE(out.contains("allocated") || out.contains("busy")) << out.toStdString();
        }
        EXPECT_EQ(f.obol(), once);
    }
}

TEST(AllocationTogether, AKilledRunLeavesTheAllocationBeforeItWhole)
{
    Firm f;
    month(f, 5, true);
    StubHost host;
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK); // the centre that is not in the code list
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
    }
    const QStringList once = f.obol();
    ASSERT_EQ(once.size(), 13);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto child = startChild(f, 0, true);
        QByteArray out;
        while (!out.contains("ready") && child->state() != QProcess::NotRunning) {
            child->waitForReadyRead(1000);
            out += child->readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready")) << out.toStdString() << child->readAllStandardError().toStdString();
        child->kill();
        ASSERT_TRUE(child->waitForFinished(30000));
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(f.obol(), once);
        EXPECT_EQ(integrity(f), QStringLiteral("ok"));
    }
    // The next run works on what the killed one left.
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    EXPECT_EQ(f.obol(), once);
}

// Another program holds the own database for writing longer than the run waits (a save, the
// accounting program): the run says what is in the way, claims no allocation of another user,
// and changes nothing.
TEST(AllocationTogether, ARunThatCannotWaitLongerSaysTheDatabaseIsBeingChanged)
{
    Firm f;
    month(f, 5);
    f.obolRow("2011-03-31", QStringLiteral("1001"), QStringLiteral("602"), 1, "R"); // an earlier run
    const QStringList before = f.snapshot();
    core::connections().cnZev->setCommandTimeout(1);
    auto other = std::make_unique<testsupport::OtherWriter>(f.file("ZEV.MDB"));
    ASSERT_TRUE(other->holding()) << other->output().toStdString();
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    other.reset();
    EXPECT_EQ(p.texts(), QStringList{"Delitve ni bilo mogoče izvesti, ker podatkovno bazo ZEV.MDB ravnokar spreminja "
                                     "drug uporabnik ali program. Nič ni bilo spremenjeno; poskusite znova, ko bo končal."});
    EXPECT_EQ(p.last().title, QStringLiteral("Opozorilo"));
    EXPECT_EQ(f.snapshot(), before);
    // Once the other user is done, the run goes through.
    ui::TestPrompter again;
    again.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    EXPECT_EQ(f.obol().size(), 13);
}

// Run only as the child of the tests above: waits for the moment it is given, runs the default
// allocation of March once and says how it ended. With the hang variable it stops at the run's
// first message (shown once the run's transaction has ended) and waits to be killed.
TEST(AllocationTogether, DISABLED_ChildRunsTheDefaultAllocation)
{
    const QString dir = qEnvironmentVariable(kDirVar);
    ASSERT_FALSE(dir.isEmpty());
    db::registerDataShaping();
    auto &s = core::settings();
    s.gkConnStr = oboltest::jet(dir + "/GK.MDB");
    s.gkShapeConnStr = oboltest::shape(dir + "/GK.MDB");
    s.tolConnStr = oboltest::jet(dir + "/TOLSIF.MDB");
    s.zevConnStr = oboltest::jet(dir + "/ZEV.MDB");
    s.zevShapeConnStr = oboltest::shape(dir + "/ZEV.MDB");
    s.obolVspTable = "OBOLVSP";
    core::user().userLevel = QStringLiteral("00");
    auto &c = core::connections();
    for (auto [cn, cs] : {std::pair{&c.cnTol, s.tolConnStr}, std::pair{&c.cnGKShape, s.gkShapeConnStr},
                          std::pair{&c.cnGK, s.gkConnStr}, std::pair{&c.cnZevShape, s.zevShapeConnStr},
                          std::pair{&c.cnZev, s.zevConnStr}}) {
        *cn = db::Connection::create();
        (*cn)->Open(cs);
    }
    core::attachOwnDatabases();
    const bool hang = !qEnvironmentVariable(kHangVar).isEmpty();
    ui::TestPrompter p;
    static bool busy = false;
    if (hang)
        p.setProblemHandler([](const ui::ScriptedPrompter::Call &) {
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        });
    else
        p.setProblemHandler([](const ui::ScriptedPrompter::Call &call) {
            if (call.text.startsWith(QStringLiteral("Delitve ni bilo mogoče izvesti, ker podatkovno bazo")))
                busy = true;
            else if (!call.text.startsWith(QStringLiteral("Zaprto na režijskih mestih")))
                ADD_FAILURE() << call.text.toStdString();
        });
    const qint64 wait = qEnvironmentVariable(kAtVar).toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    StubHost host;
    allocation::VGPDELITEV(host);
    std::printf(busy ? "busy\n" : "allocated\n");
    std::fflush(stdout);
}
