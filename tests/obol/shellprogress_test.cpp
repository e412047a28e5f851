/*
 * Drives the progress window of the statement build, alone and during real builds of March 2012.
 * The window takes a month, a stage with its number of steps and the steps done, and gives back
 * one thing, whether a stop was requested. A build that sees the request ends by throwing
 * BuildStopped, and the tests then read the database to see what was kept. The build runs on the
 * test's own thread, so clicks, closings and timer calls reach it only from inside its progress
 * calls.
 */
#include "obolfixture.h"

#include "obol/kreirajobol.h"
#include "obol/shellprogress.h"
#include "shell/progress.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace oboltest;

TEST(ObolProgressWindow, ShowsMonthStageAndBarAndStopsOnPrekini)
{
    obol::ShellBuildProgress p;
    p.begin("03.2012");
    p.stage("Zapis zbirnih podatkov", 200);
    // 100 of the stage's 200 steps is half, hence the 50 expected of the bar below.
    p.step(100);
    auto *w = p.window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Label1->text(), "OBOL: 03.2012");
    EXPECT_EQ(w->windowTitle(), "Zapis zbirnih podatkov");
    EXPECT_EQ(w->Label2->text(), "Zapis zbirnih podatkov");
    EXPECT_EQ(w->ProgressBar1->value(), 50);
    EXPECT_FALSE(p.stopRequested());
    w->resize(420, 130);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/obol-build-progress.png"));
    w->Command1->click();
    EXPECT_TRUE(p.stopRequested());
}

TEST(ObolProgressWindow, ClosingTheWindowStopsTheBuildWhichRollsBack)
{
    Firm f;
    // A row of the very month being built: a finished build would replace it, so finding it
    // unchanged at the end shows the rollback.
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
    for (int i = 0; i < 5; ++i)
        f.posting("2012-03-05", "4000", QByteArray::number(1100 + i).constData(), 10, 0);
    f.openKinds(obol::Mode::Cumulative);
    obol::ShellBuildProgress p;
    // Passes every call on to the real progress and closes its window from within step 2, while
    // the build is under way. The stop request is forwarded too, otherwise the build would never
    // learn of the closing.
    struct Closing : obol::BuildProgress {
        obol::ShellBuildProgress &inner;
        explicit Closing(obol::ShellBuildProgress &i) : inner(i) {}
        void begin(const QString &w) override { inner.begin(w); }
        void stage(const QString &c, long r) override { inner.stage(c, r); }
        void step(long d) override
        {
            inner.step(d);
            if (d == 2 && inner.window())
                inner.window()->close();
        }
        bool stopRequested() override { return inner.stopRequested(); }
    } closing(p);
    obol::BuildRequest r{obol::Mode::Cumulative, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201203"};
    EXPECT_THROW(obol::Kreiraj_obol(f.state, r, closing), obol::BuildStopped);
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, ZNESEK FROM OBOL_KUMULATIVNI"), QStringList{"201|2001|5"});
}

// A plan row saved in another window while the build shows its progress (and holds the own
// database's transaction), then the build stopped: the save is not taken into the build's
// transaction, where the stop would have undone it with no word. It is refused in words, the
// typing stays in its window, and saved again after the build it is stored.
TEST(ObolProgressWindow, ASaveWhileTheBuildHoldsTheDatabaseIsNotUndoneByItsStop)
{
    Firm f;
    for (int i = 0; i < 5; ++i)
        f.posting("2012-03-05", "4000", QByteArray::number(1100 + i).constData(), 10, 0);
    f.openKinds(obol::Mode::Cumulative);
    // Opens a recordset of its own on each call, so the second save carries nothing over from the
    // refused one. AddNew given fields and values stores the row without a separate Update.
    auto save = [] {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM plan"), core::connections().cnZev, db::adOpenStatic,
                 db::adLockOptimistic);
        rs->AddNew(QStringList{"Strm", "vsp", "znesek"},
                   {vb::Variant(QStringLiteral("1100")), vb::Variant(QStringLiteral("201")), vb::Variant(500)});
    };
    obol::ShellBuildProgress p;
    bool saved = false;
    QString refused;
    QTimer user;
    // With interval 0 the timer fires each time events are processed, which gives it a turn during
    // the build.
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // SQLite's autocommit is off only inside a transaction, so a nonzero result means it is
        // too early. The first two conditions limit the attempt to one.
        if (saved || !refused.isEmpty() || sqlite3_get_autocommit(core::connections().cnZev->sqliteHandle()))
            return; // the build holds no transaction yet
        try {
            save();
            saved = true;
        } catch (const vb::Error &e) {
            refused = e.description();
        }
        // Clicked whether the save went through or not, so the build ends in BuildStopped either
        // way.
        if (p.window())
            p.window()->Command1->click(); // "Prekini"
    });
    user.start();
    obol::BuildRequest r{obol::Mode::Cumulative, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201203"};
    EXPECT_THROW(obol::Kreiraj_obol(f.state, r, p), obol::BuildStopped);
    user.stop();
    EXPECT_FALSE(saved) << "taken into the build's transaction";
    EXPECT_EQ(refused, "Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa (npr. gradnja obola). "
                       "Poskusite znova, ko bo končano.");
    save();
    // Exactly one row: the refused attempt left nothing behind.
    EXPECT_EQ(f.rows("SELECT Strm, vsp, znesek FROM plan"), QStringList{"1100|201|500"});
}
