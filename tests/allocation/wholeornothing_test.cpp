// Every run kind with its statement, whole or nothing, through the statement windows: the
// statement is built from the ledger, a run allocates and builds it anew. A write refused half
// way leaves every table of the own database as it was; a process killed at any moment of a run
// leaves every table as before the run or as after a clean one; three users at once leave one
// allocation.
#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/keytablerun.h"
#include "allocation/runsupport.h"
#include "allocation/sectorrun.h"
#include "allocation/utilityruns.h"
#include "allocation/windowhost.h"
#include "utilityfixture.h"

#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/smalldisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using alloctest::UtilityFirm;

namespace {

const char *kDirVar = "ZEV_ALLOC_WHOLE_DIR";
const char *kCaseVar = "ZEV_ALLOC_WHOLE_CASE";
const char *kHangVar = "ZEV_ALLOC_WHOLE_HANG"; // the build step at which the child waits to be killed

struct Case {
    const char *name;
    allocation::Window win;
    bool komunala;
    std::function<void(allocation::Host &)> run;
};

const std::vector<Case> &cases()
{
    using allocation::Window;
    static const std::vector<Case> all = {
        {"default/month", Window::Cumulative, false, [](allocation::Host &h) { allocation::VGPDELITEV(h); }},
        {"default/period", Window::Period, false, [](allocation::Host &h) { allocation::VGPDELITEV(h); }},
        {"sector/month", Window::Cumulative, false, [](allocation::Host &h) { allocation::VGPsektorDELITEV(h); }},
        {"sector/period", Window::Period, false, [](allocation::Host &h) { allocation::VGPsektorDELITEV(h); }},
        {"keys/month", Window::Cumulative, false, [](allocation::Host &h) { allocation::KVTDELITEV(h); }},
        {"keys/period", Window::Period, false, [](allocation::Host &h) { allocation::KVTDELITEV(h); }},
        {"factor/month", Window::Cumulative, false,
         [](allocation::Host &h) { allocation::delitevVGPRun(h, {QStringLiteral("1"), QStringLiteral("1"), false}); }},
        {"utility/month", Window::Cumulative, true,
         [](allocation::Host &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
        {"utility/year", Window::Cumulative, true,
         [](allocation::Host &h) { allocation::utilityYearToDate(h, false); }},
        {"utility/corrections", Window::Cumulative, true,
         [](allocation::Host &h) { allocation::utilityCorrections(h, allocation::UtilityBasis::Revenue); }},
    };
    return all;
}

// The utility firm with a ledger for March 2011 from which the statement is built: overhead
// 9100 in deficit, the productive sector 1 (1010, 1020) with wages and revenue, the key group
// 7100, the internal overhead 510, the head 3000 of sector 30 with 3010 and 3020, and sector 2 with
// its overhead 2100 and bearer 2200.
void ledger(UtilityFirm &f)
{
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija, faktor) VALUES ('1','SEKTOR 1',0,1);"
                        "INSERT INTO NALOGI (nalog, opis, rezija, faktor3) VALUES ('2100','VZDRŽEVANJE',0,1),"
                        " ('2200','GRADNJA',0,NULL);"
                        "UPDATE NALOGI SET faktor2=0.5 WHERE nalog IN ('1010','1020');"
                        "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','1010',0.7,''),"
                        " ('9100','1020',0.3,'');");
    struct Posting {
        const char *date, *konto, *strm;
        double debit, credit;
    };
    const Posting postings[] = {
        {"2011-03-05", "4000", "9100", 1000, 0}, {"2011-03-06", "7600", "9100", 0, 100},
        {"2011-03-07", "4100", "1010", 300, 0},  {"2011-03-08", "7600", "1010", 0, 2000},
        {"2011-03-09", "4100", "1020", 100, 0},  {"2011-03-10", "7600", "1020", 0, 1000},
        {"2011-03-11", "4000", "7100", 500, 0},  {"2011-03-12", "4000", "510", 1000, 0},
        {"2011-03-13", "7600", "510", 0, 200},   {"2011-03-14", "4000", "3000", 1200, 0},
        {"2011-03-15", "7600", "3000", 0, 1000}, {"2011-03-16", "4000", "3010", 400, 0},
        {"2011-03-17", "7600", "3010", 0, 300},  {"2011-03-18", "4000", "3020", 100, 0},
        {"2011-03-19", "7600", "3020", 0, 100},  {"2011-03-21", "4000", "2100", 500, 0},
        {"2011-03-22", "4100", "2200", 200, 0},  {"2011-03-23", "7600", "2200", 0, 800},
    };
    for (const Posting &p : postings)
        f.posting(p.date, p.konto, p.strm, p.debit, p.credit);
    // Rows of earlier runs of every origin, which a run replaces, and a user's row.
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 7, "R");
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("606"), 7, "S");
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("604"), 7, "P");
    f.obolRow("2011-03-20", QStringLiteral("1020"), QStringLiteral("201"), 5, nullptr);
    // A sector allocation of an earlier utility run, which the corrections take back.
    f.obolRow("2011-03-31", QStringLiteral("3000"), QStringLiteral("603"), 50, "S");
    f.obolRow("2011-03-31", QStringLiteral("3010"), QStringLiteral("604"), 50, "S");
}

// A window of the case's kind on March 2011, its builds counted by a progress that can stop the
// process at a given step.
struct Window {
    std::unique_ptr<obol::ZevObol> zev;
    std::unique_ptr<obol::RukObol> ruk;
    std::unique_ptr<allocation::Host> host;

    explicit Window(const Case &c, std::function<void(long)> onStep = {})
    {
        core::settings().delitevVariant = c.komunala ? QStringLiteral("KOMUNALA") : QString();
        auto factory = [onStep] {
            auto p = std::make_unique<oboltest::RecordingProgress>();
            p->onStep = [onStep](long) {
                static long total = 0;
                if (onStep)
                    onStep(++total);
            };
            return p;
        };
        if (c.win == allocation::Window::Cumulative) {
            zev = std::make_unique<obol::ZevObol>();
            zev->setAttribute(Qt::WA_DeleteOnClose, false);
            zev->setProgressFactory(factory);
            zev->datumod->setMaskedText(QStringLiteral("01.03.2011"));
            zev->datumdo->setMaskedText(QStringLiteral("31.03.2011"));
            zev->Form_Activate();
            host = std::make_unique<allocation::ZevObolHost>(*zev);
        } else {
            ruk = std::make_unique<obol::RukObol>();
            ruk->setAttribute(Qt::WA_DeleteOnClose, false);
            ruk->setProgressFactory(factory);
            ruk->setSleep([](int) {}); // the pause before opening the statement bridges nothing here
            ruk->datumod->setMaskedText(QStringLiteral("01.03.2011"));
            ruk->datumdo->setMaskedText(QStringLiteral("31.03.2011"));
            ruk->Form_Activate();
            host = std::make_unique<allocation::RukObolHost>(*ruk);
        }
    }
    // The statement of the month (or the period) built from the sources.
    void build()
    {
        if (zev)
            zev->kreirajTAB(true);
        else
            ruk->kreirajTAB();
    }
};

// The own database as text, the creation times of tables left out (a table built anew by a clean
// run is the same table).
QStringList state(const UtilityFirm &f)
{
    // A process killed in a transaction leaves a journal, which the next opening rolls back.
    sqlite3 *db = nullptr;
    sqlite3_open(f.file("ZEV.MDB").toUtf8().constData(), &db);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QStringList out;
    for (const QString &line : f.snapshot())
        out << (line.startsWith(QLatin1String("_tables|")) ? line.section(QLatin1Char('|'), 0, 1) : line);
    return out;
}

// The set-up of a firm for a case, with its statement built; the connections are closed after,
// so that only the children work on it.
void prepare(UtilityFirm &f, const Case &c)
{
    ledger(f);
    {
        alloctest::OverlapYes p;
        p.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        Window w(c);
        w.build();
    }
    auto &cn = core::connections();
    for (const auto &x : {cn.cnTol, cn.cnGK, cn.cnGKShape, cn.cnZev, cn.cnZevShape})
        core::closeQuietly(x);
}

// A firm of its own with the ledger and a window of the case on it, the statement built; the
// prompts are recorded and left unanswered.
struct Prepared {
    UtilityFirm f;
    alloctest::OverlapYes p;
    std::unique_ptr<Window> w;
    explicit Prepared(const Case &c)
    {
        ledger(f);
        p.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        w = std::make_unique<Window>(c);
        w->build();
    }
};

// A clean run of the case; `after` looks at the firm once the run is done.
void cleanRun(const Case &c, const std::function<void(UtilityFirm &)> &after)
{
    Prepared r(c);
    c.run(*r.w->host);
    after(r.f);
}

QString folderOf(const UtilityFirm &f) { return QFileInfo(f.file("ZEV.MDB")).absolutePath(); }

std::unique_ptr<QProcess> startChild(const UtilityFirm &f, int caseIndex, long hangAt)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kDirVar, folderOf(f));
    env.insert(kCaseVar, QString::number(caseIndex));
    env.insert(kHangVar, QString::number(hangAt));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=AllocationWholeOrNothing.DISABLED_ChildRunsOneCase", "--gtest_also_run_disabled_tests"});
    return child;
}

// Waits for a line of the child's output; false when it ended first.
bool waitFor(QProcess &child, const QByteArray &word, QByteArray &out)
{
    while (!out.contains(word) && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    out += child.readAllStandardOutput();
    return out.contains(word);
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

} // namespace

// A write refused half way (and refused again afterwards, as a full disk would) leaves every
// table of the own database, the statement included, as it was.
TEST(AllocationWholeOrNothing, AWriteRefusedHalfWayLeavesEveryTableAsItWas)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // How many rows a clean run writes.
        long written = 0;
        cleanRun(c, [&](UtilityFirm &f) {
            written = f.count(QStringLiteral("SELECT * FROM obol WHERE izvor IS NOT NULL AND Znesek NOT IN (7, 50)"));
        });
        ASSERT_GT(written, 1);
        for (long n : {1L, (written + 1) / 2}) {
            SCOPED_TRACE(n);
            Prepared r(c);
            r.f.refuseObolInsert(static_cast<int>(n));
            const QStringList before = state(r.f);
            c.run(*r.w->host);
            EXPECT_EQ(state(r.f), before);
            bool told = false;
            for (const auto &call : r.p.calls()) {
                told = told || call.text.endsWith(QStringLiteral("nič ni bilo spremenjeno."));
                EXPECT_FALSE(call.text.contains(QStringLiteral("Številka napake"))) << call.text.toStdString();
            }
            EXPECT_TRUE(told) << r.p.texts().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A run killed at several moments (inside the builds of its statement, and at random times)
// leaves the own database as before it or as after a clean run, never between.
TEST(AllocationWholeOrNothing, AKilledRunLeavesEveryTableBeforeOrAfter)
{
    for (int i = 0; i < static_cast<int>(cases().size()); ++i) {
        const Case &c = cases()[static_cast<size_t>(i)];
        SCOPED_TRACE(c.name);
        UtilityFirm f;
        prepare(f, c);
        const QString db = f.file("ZEV.MDB");
        const QString kept = db + QStringLiteral(".prej");
        copyFile(db, kept);
        const QStringList before = state(f);
        // A clean run.
        {
            auto child = startChild(f, i, 0);
            ASSERT_TRUE(child->waitForFinished(60000));
            ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
        }
        const QStringList after = state(f);
        ASSERT_NE(after, before);
        // Moments inside the statement builds of the run, then random moments after its start.
        std::vector<long> steps = {2, 12};
        for (int r = 0; r < 2; ++r)
            steps.push_back(-1 - static_cast<long>(QRandomGenerator::global()->bounded(120)));
        int stopped = 0; // runs stopped inside a build of the statement
        for (long step : steps) {
            SCOPED_TRACE(step);
            QFile::remove(db + QStringLiteral("-journal"));
            copyFile(kept, db);
            auto child = startChild(f, i, step > 0 ? step : 0);
            QByteArray out;
            ASSERT_TRUE(waitFor(*child, "start", out)) << out.toStdString();
            if (step > 0) {
                if (!waitFor(*child, "ready", out)) {
                    // The run has fewer build steps: it ended whole.
                    EXPECT_EQ(state(f), after);
                    continue;
                }
                ++stopped;
            } else {
                QThread::msleep(static_cast<unsigned long>(-step));
            }
            child->kill();
            child->waitForFinished(30000);
            const QStringList now = state(f);
            EXPECT_TRUE(now == before || now == after) << out.toStdString();
        }
        EXPECT_GT(stopped, 0);
    }
}

// Three users start the same run at once: the database ends as after one clean run.
TEST(AllocationWholeOrNothing, ThreeUsersAtOnceLeaveOneAllocation)
{
    for (int i = 0; i < static_cast<int>(cases().size()); ++i) {
        const Case &c = cases()[static_cast<size_t>(i)];
        SCOPED_TRACE(c.name);
        UtilityFirm f;
        prepare(f, c);
        {
            auto child = startChild(f, i, 0);
            ASSERT_TRUE(child->waitForFinished(60000));
        }
        const QStringList once = state(f);
        std::vector<std::unique_ptr<QProcess>> children;
        for (int k = 0; k < 3; ++k)
            children.push_back(startChild(f, i, 0));
        for (auto &child : children) {
            ASSERT_TRUE(child->waitForFinished(60000));
            const QByteArray out = child->readAllStandardOutput();
            EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains("allocated") || out.contains("busy")) << out.toStdString();
        }
        EXPECT_EQ(state(f), once);
    }
}

// The own database on a disk that fills up during a run of the period window, at every amount of
// room from none to what a run needs: the run is whole or nothing, and a refused run says why in
// the user's words (the disk is full), never that another user built the period.
TEST(AllocationWholeOrNothing, ADiskFillingUpDuringARunIsToldAsSuch)
{
    for (const Case &c : cases()) {
        if (c.win != allocation::Window::Period)
            continue;
        SCOPED_TRACE(c.name);
        QStringList clean;
        cleanRun(c, [&](UtilityFirm &f) { clean = state(f); });
        bool wholeRun = false;
        for (int blocks = 0; !wholeRun && blocks < 64; ++blocks) {
            SCOPED_TRACE(blocks);
            testsupport::SmallDisk disk(1024);
            if (!disk.mounted())
                GTEST_SKIP() << "a small disk of its own needs a test run as root";
            UtilityFirm f;
            ledger(f);
            // The own database on the small disk; the firm's folder names it through a link.
            auto &cn = core::connections();
            core::closeQuietly(cn.cnZev);
            core::closeQuietly(cn.cnZevShape);
            const QString own = disk.file(QStringLiteral("ZEV.MDB"));
            ASSERT_TRUE(QFile::rename(f.file("ZEV.MDB"), own) || QFile::copy(f.file("ZEV.MDB"), own));
            QFile::remove(f.file("ZEV.MDB"));
            ASSERT_TRUE(QFile::link(own, f.file("ZEV.MDB")));
            core::settings().zevConnStr = oboltest::jet(own);
            core::settings().zevShapeConnStr = oboltest::shape(own);
            f.openConnections();
            alloctest::OverlapYes p;
            QStringList told;
            p.setProblemHandler([&](const ui::ScriptedPrompter::Call &call) { told << call.text; });
            Window w(c);
            w.build();
            const QStringList before = state(f);
            told.clear();
            // The disk full but for `blocks` blocks of 4 KB.
            disk.fill();
            QFile filler(disk.file(QStringLiteral("polno")));
            ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - qint64(blocks) * 4096)));
            c.run(*w.host);
            w.host.reset();
            w.ruk.reset();
            core::closeQuietly(cn.cnZev);
            core::closeQuietly(cn.cnZevShape);
            disk.free();
            const QStringList after = state(f);
            wholeRun = after == clean;
            EXPECT_TRUE(after == before || wholeRun) << told.join('\n').toStdString();
            for (const QString &text : told) {
                EXPECT_FALSE(text.contains(QStringLiteral("another user"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("drug uporabnik"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("Številka napake"))) << text.toStdString();
            }
            if (!wholeRun)
                EXPECT_TRUE(told.join('\n').contains(QStringLiteral("ni dovolj prostora"))) << told.join('\n').toStdString();
        }
        EXPECT_TRUE(wholeRun) << "no room was enough for a run";
    }
}

// Run only as the child of the tests above: one run of a case in its window. With a hang step
// the process stops at that step of the statement builds and waits to be killed.
TEST(AllocationWholeOrNothing, DISABLED_ChildRunsOneCase)
{
    const QString dir = qEnvironmentVariable(kDirVar);
    ASSERT_FALSE(dir.isEmpty());
    const Case &c = cases()[static_cast<size_t>(qEnvironmentVariableIntValue(kCaseVar))];
    const long hangAt = qEnvironmentVariable(kHangVar).toLong();
    db::registerDataShaping();
    auto &s = core::settings();
    s.gkConnStr = oboltest::jet(dir + "/GK.MDB");
    s.gkShapeConnStr = oboltest::shape(dir + "/GK.MDB");
    s.tolConnStr = oboltest::jet(dir + "/TOLSIF.MDB");
    s.zevConnStr = oboltest::jet(dir + "/ZEV.MDB");
    s.zevShapeConnStr = oboltest::shape(dir + "/ZEV.MDB");
    s.obolVspTable = "OBOLVSP";
    core::user().userLevel = QStringLiteral("00");
    auto &cn = core::connections();
    for (auto [x, cs] : {std::pair{&cn.cnTol, s.tolConnStr}, std::pair{&cn.cnGKShape, s.gkShapeConnStr},
                         std::pair{&cn.cnGK, s.gkConnStr}, std::pair{&cn.cnZevShape, s.zevShapeConnStr},
                         std::pair{&cn.cnZev, s.zevConnStr}}) {
        *x = db::Connection::create();
        (*x)->Open(cs);
    }
    core::attachOwnDatabases();
    alloctest::OverlapYes p;
    // The run either allocates (showing at most the amounts it closed and distributed, and the
    // statement build's notice that this firm has no stock database) or is told that the database
    // is being changed; any other message fails the child.
    static bool busy = false, other = false;
    p.setProblemHandler([](const ui::ScriptedPrompter::Call &call) {
        if (call.text == allocation::busyMessage()) {
            busy = true;
        } else if (!call.text.startsWith(QStringLiteral("Zaprto na režijskih mestih")) &&
                   !call.text.startsWith(QStringLiteral("Baza zalog (nastavitev gaxshape) ni določena"))) {
            other = true;
            ADD_FAILURE() << call.text.toStdString();
        }
    });
    Window w(c, [hangAt](long step) {
        if (hangAt > 0 && step == hangAt) {
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
    });
    std::printf("start\n");
    std::fflush(stdout);
    c.run(*w.host);
    std::printf(other ? "other message\n" : busy ? "busy\n" : "allocated\n");
    std::fflush(stdout);
}
