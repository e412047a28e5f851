// The default allocation on the demo firm, started from the cumulative window's menu: the
// overhead cost centres end at zero and the productive ones carry their shares.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "support/demofirm.h"
#include "core/accountgroups.h"
#include "obol/allocationhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocation/writers.h"
#include "allocfixture.h"

#include <QAction>
#include <QDir>
#include <QMap>

#include <sqlite3.h>

#include <functional>
#include <QPushButton>

using namespace oboltest;

namespace {

// Runs the allocations on a copy of the demo firm and checks them by money. DemoFirm opens the
// copy, and its net() reads revenues less costs per cost centre straight from a table. The window
// tests build a month, note the nets, trigger the menu entry and compare the nets again, so the
// month has to be built before the first reading. The last two tests call the run functions
// directly with a stub host, checking totals in obol and the state of the database after a
// failure. User level, settings, connections and allocation hooks are global, so each test sets
// what it needs.
struct DemoFirm {
    DemoFirm()
    {
        // The members declared below are already built when this body runs, so own has its
        // directory here. A run writes into this copy, and the shared firm stays as the other
        // tests expect it.
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"),
                                  [](core::Settings &) { core::user().userLevel = QStringLiteral("01"); });
    }
    // The destructor body runs before the members are destroyed, so the firm is closed while the
    // temporary directories still exist.
    ~DemoFirm() { testsupport::closeDemoFirm(); }
    // Cents per cost centre of the month: revenues less costs, optionally of some kinds only.
    QMap<QString, long long> net(const QString &extra = {},
                                 const QString &from = QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='202503' ")) const
    {
        // `from` has to end inside a WHERE clause with a trailing space, because `extra` is
        // appended directly and begins with AND.
        QMap<QString, long long> out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT STRM, SUM(IIF(SPO='P',ZNESEK,-ZNESEK)) AS n FROM ") + from + extra +
                     QStringLiteral(" GROUP BY STRM"),
                 core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            // Currency counts ten-thousandths, so dividing by 100 gives cents: 72150.98 is held as
            // 721509800 and becomes 7215098.
            out[rs->Fields(QStringLiteral("STRM")).Value().toString()] =
                rs->Fields(QStringLiteral("n")).Value().toCurrency().raw / 100;
            rs->MoveNext();
        }
        return out;
    }
    testsupport::TempDir own;
    testsupport::TempDir windir;
    // Has to stay below windir, since members are built in the order of declaration and this one
    // reads windir's path.
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};

long long sum(const QMap<QString, long long> &m)
{
    long long s = 0;
    for (long long v : m)
        s += v;
    return s;
}

} // namespace

namespace {
// The cumulative statement of the month built from the window, the window closed again.
void builtMonth(const QString &od, const QString &dd)
{
    allocation::registerWindows();
    obol::ZevObol w;
    buildMonth(w, od, dd);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(w.state().obolOdprt);
    w.close();
}
} // namespace

TEST(AllocationDemo, DefaultRunFromTheMenuLeavesOverheadAtZeroAndSharesOnProductiveCentres)
{
    DemoFirm f;
    allocation::registerWindows();
    obol::ZevObol w;
    buildMonth(w, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_TRUE(w.state().obolOdprt);
    // Read after the month is built and before the entry is triggered, as the allocation adds its
    // rows to the same table.
    const auto before = f.net();
    ASSERT_TRUE(w.mnuDELITEV->isEnabled());
    const int fills = w.fillCount();
    // The answer is queued first because the message appears while trigger() is still running.
    f.prompter.answer(ui::vbOK); // the amounts closed and distributed
    w.mnuDELITEV->trigger();
    EXPECT_GT(w.fillCount(), fills);
    const auto after = f.net();
    // Rows with TIP 'R' come from the allocation. Shares are costs (SPO 'S') and so come out
    // negative in net(); closing rows are revenues (SPO 'P') and come out positive.
    const auto shares = f.net(QStringLiteral("AND TIP='R' AND SPO='S'"));
    const auto closing = f.net(QStringLiteral("AND TIP='R' AND SPO='P'"));
    // Every overhead centre in deficit is closed to zero.
    long long overhead = 0;
    for (const char *c : {"91001", "92001", "92002"}) {
        SCOPED_TRACE(c);
        // Without a deficit beforehand, a zero afterwards would prove nothing about the closing.
        ASSERT_LT(before.value(c), 0);
        EXPECT_EQ(after.value(c), 0);
        overhead += closing.value(c);
    }
    EXPECT_EQ(overhead, -(before.value("91001") + before.value("92001") + before.value("92002")));
    // The productive centres of the four divisions carry the shares, by wages in the division.
    for (const char *c : {"11001", "11002", "11003", "12001", "21001", "21002", "33201", "33202", "41001", "42001"}) {
        SCOPED_TRACE(c);
        EXPECT_LT(shares.value(c), 0);
        // The share has to be the only change: a centre at 500 with a share of -200 must end at
        // 300.
        EXPECT_EQ(after.value(c), before.value(c) + shares.value(c));
    }
    // Division 1 bears 60 % of the overhead (to the cent of each share's rounding).
    const long long div1 = shares.value("11001") + shares.value("11002") + shares.value("11003") + shares.value("12001");
    // Multiplying before dividing keeps the integer arithmetic exact to the cent. With 7215098
    // cents of overhead, 60 % is 4329058 after truncation, so the four centres together may bear
    // from 4329054 to 4329062.
    EXPECT_LE(std::llabs(-div1 - overhead * 60 / 100), 4);
    // What the overhead centres shed, the productive ones took, to the cent: the firm's result
    // is unchanged.
    EXPECT_EQ(sum(after), sum(before));
    // Unlike the check of division 1, this one has no tolerance: rounding differences between the
    // single shares have to cancel out over the whole firm.
    EXPECT_EQ(-sum(shares), overhead);
    std::printf("overhead %lld cents, shares %lld cents, result before %lld after %lld\n", overhead, -sum(shares),
                sum(before), sum(after));
    // Comparing the whole list also proves that the run showed exactly one message.
    EXPECT_EQ(f.prompter.texts(), QStringList{"Zaprto na režijskih mestih: 72.150,98    Razdeljeno: 72.150,98"});
    EXPECT_TRUE(w.grab().save(testsupport::shotFile(QStringLiteral("ZevObol-delitev"))));
    w.close();
}

TEST(AllocationDemo, PeriodWindowRunRebuildsItsTableWithTheAllocation)
{
    DemoFirm f;
    // Has to follow the construction of DemoFirm, which sets the level to "01".
    core::user().userLevel = QStringLiteral("00");
    allocation::registerWindows();
    obol::RukObol w;
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.setSleep([](int) {});
    w.prviPrikaz = false;
    w.datumod->setMaskedText("01.03.2025");
    w.datumdo->setMaskedText("31.03.2025");
    // Builds the table for the two dates entered above; its name is made of their digits, so
    // 01.03.2025 and 31.03.2025 give Obol_01032025_31032025.
    w.Command1_Click();
    ASSERT_TRUE(core::MainTableExists(QStringLiteral("Obol_01032025_31032025")));
    // The table covers just the chosen period and needs no month filter; the condition that is
    // always true gives net() a WHERE to append its AND to.
    const QString table = QStringLiteral("Obol_01032025_31032025 WHERE 1=1 ");
    const auto before = f.net({}, table);
    ASSERT_TRUE(w.mnuDELITEV->isEnabled());
    const int fills = w.fillCount();
    f.prompter.answer(ui::vbOK); // the amounts closed and distributed
    w.mnuDELITEV->trigger();
    // The table was dropped and built anew with the allocation rows, and the grid refilled.
    ASSERT_TRUE(core::MainTableExists(QStringLiteral("Obol_01032025_31032025")));
    EXPECT_GT(w.fillCount(), fills);
    const auto after = f.net({}, table);
    const auto shares = f.net(QStringLiteral("AND TIP='R' AND SPO='S'"), table);
    for (const char *c : {"91001", "92001", "92002"}) {
        SCOPED_TRACE(c);
        ASSERT_LT(before.value(c), 0);
        EXPECT_EQ(after.value(c), 0);
    }
    for (const char *c : {"11001", "21001", "33201", "41001"})
        EXPECT_LT(shares.value(c), 0) << c;
    // Allows one cent for each centre that received a share, where the cumulative window's test
    // demands equality.
    EXPECT_LE(std::llabs(sum(after) - sum(before)), static_cast<long long>(shares.size()));
    EXPECT_EQ(f.prompter.texts(), QStringList{"Zaprto na režijskih mestih: 72.150,98    Razdeljeno: 72.150,98"});
    w.close();
}

TEST(AllocationEntries, EnabledOnlyWhenTheRunIsThereAndChosenByVariant)
{
    DemoFirm f;
    // The hooks are emptied before the windows are built, which is the state in which the entries
    // have to be disabled.
    obol::setAllocationHooks({});
    {
        obol::ZevObol z;
        obol::RukObol r;
        for (QAction *a : {z.mnuDELITEV, z.delitevVGPsfaktorji, r.mnuDELITEV})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        z.VGPDELITEV(); // no run: nothing happens
    }
    // The entries start the run of the variant.
    QStringList started;
    // The first hook only notes the window and the run's name, and the second reports every run as
    // present. The first holds a reference to `started`, so the hooks have to be cleared before
    // this test returns.
    obol::setAllocationHooks({[&](QWidget *w, const QString &run) { started << w->objectName() + ":" + run; },
                              [](const QString &) { return true; }});
    core::settings().delitevVariant = QStringLiteral("KOMUNALA");
    {
        obol::ZevObol z;
        obol::RukObol r;
        z.setAttribute(Qt::WA_DeleteOnClose, false);
        r.setAttribute(Qt::WA_DeleteOnClose, false);
        z.mnuDELITEV_Click();
        z.relitevsektorja_Click();
        r.mnuDELITEV_Click();
        r.relitevsektorja_Click();
    }
    core::settings().delitevVariant = QStringLiteral("KVT");
    {
        obol::ZevObol z;
        obol::RukObol r;
        z.setAttribute(Qt::WA_DeleteOnClose, false);
        r.setAttribute(Qt::WA_DeleteOnClose, false);
        z.mnuDELITEV_Click();
        // Leaves no trace in `started`, which is why eight calls in the two blocks give seven
        // entries.
        z.relitevsektorja_Click(); // nothing for "KVT"
        z.delitevVGPsfaktorji->trigger();
        r.mnuDELITEV_Click();
    }
    // "KOMUNALA" changes the runs of ZevObol only, while RukObol keeps the VGP ones; "KVT" changes
    // the main entry of both windows.
    EXPECT_EQ(started, (QStringList{"ZevObol:komunalaDELITEVsEKTORJA", "ZevObol:komunalaDELITEVsEKTORJA",
                                    "RukObol:VGPDELITEV", "RukObol:VGPsektorDELITEV", "ZevObol:KVTDELITEV",
                                    "ZevObol:delitevVGP", "RukObol:KVTDELITEV"}));
    obol::setAllocationHooks({});
}

// Each kind of run on the demo's March and November closes on the overhead centres exactly what
// it charges to the centres that bear it, to the cent: the demo's keys and sectors add up.
TEST(AllocationDemo, EveryRunKindClosesExactlyWhatItDistributes)
{
    for (const auto &[od, dd] : {std::pair{"01.03.2025", "31.03.2025"}, std::pair{"01.11.2025", "30.11.2025"}}) {
        SCOPED_TRACE(od);
        // Built inside the loop, so November starts from a fresh copy without March's rows.
        DemoFirm f;
        builtMonth(QString::fromLatin1(od), QString::fromLatin1(dd));
        // The four kinds run one after another on the same database. `izvor` is the source mark
        // under which a kind's rows are summed afterwards.
        const struct {
            const char *name;
            allocation::KindStage stage;
            const char *izvor;
            bool closes; // the demo has something to close for this kind
            std::function<void(alloctest::StubHost &)> run;
        } runs[] = {
            {"default", allocation::KindStage::Rezija, "R", true, [](alloctest::StubHost &h) { allocation::VGPDELITEV(h); }},
            {"factors", allocation::KindStage::Rezija, "R", true,
             [](alloctest::StubHost &h) { allocation::delitevVGPRun(h, {QStringLiteral("1"), QStringLiteral("1"), false}); }},
            {"key table", allocation::KindStage::Rezija, "R", true, [](alloctest::StubHost &h) { allocation::KVTDELITEV(h); }},
            {"sectors", allocation::KindStage::Sektor, "S", false,
             [](alloctest::StubHost &h) { allocation::VGPsektorDELITEV(h); }},
        };
        for (const auto &r : runs) {
            SCOPED_TRACE(r.name);
            alloctest::StubHost host;
            host.od = QString::fromLatin1(od);
            host.dd = QString::fromLatin1(dd);
            ui::TestPrompter p;
            p.answer(ui::vbOK); // the amounts closed and distributed, where the run shows them
            p.allowUnusedAnswers();
            r.run(host);
            const auto kinds = allocation::readKinds(r.stage);
            ASSERT_TRUE(kinds);
            // The sum has no date condition, so it takes in all rows of that source and kind. SUM
            // over no rows gives NULL, which counts as zero here.
            auto total = [&](const QString &vs) {
                auto rs = std::make_shared<db::Recordset>();
                rs->setCursorLocation(db::adUseClient);
                rs->Open(QStringLiteral("SELECT SUM(Znesek) AS s FROM obol WHERE izvor='%1' AND VS='%2'")
                             .arg(QString::fromLatin1(r.izvor), vs),
                         core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
                return rs->Fields(QStringLiteral("s")).Value().isNull() ? vb::Currency{}
                                                                         : rs->Fields(QStringLiteral("s")).Value().toCurrency();
            };
            // Compared as Currency, so equality is exact; the doubles serve only the failure text.
            const vb::Currency closed = total(kinds->prihodek), distributed = total(kinds->odhodek);
            if (r.closes) {
                EXPECT_GT(closed, vb::Currency{});
            }
            EXPECT_EQ(closed, distributed) << closed.toDouble() << " closed, " << distributed.toDouble() << " distributed";
            for (const QString &t : p.texts())
                EXPECT_FALSE(t.contains(QStringLiteral("ne izide"))) << t.toStdString();
        }
    }
}

// Whatever stops a run (a row the database refuses, a commit another reader of the file keeps
// from finishing), each kind of run leaves no transaction open on the own database: the
// connection begins the next one, and another program may write the file at once.
TEST(AllocationDemo, EveryRunKindEndsItsTransactionWhenItFails)
{
    DemoFirm f;
    builtMonth(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    const QByteArray file = f.own.file("ZEV.MDB").toUtf8();
    // Opens a separate connection for each call and so stands for the other program. It sets no
    // busy timeout, so a lock held elsewhere comes back as an error code at once.
    auto onFile = [&](const char *sql) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    core::connections().cnZev->setCommandTimeout(1);
    const std::pair<const char *, std::function<void(alloctest::StubHost &)>> runs[] = {
        {"default", [](alloctest::StubHost &h) { allocation::VGPDELITEV(h); }},
        {"factors", [](alloctest::StubHost &h) { allocation::delitevVGPRun(h, {QStringLiteral("1"), QStringLiteral("1"), false}); }},
        {"key table", [](alloctest::StubHost &h) { allocation::KVTDELITEV(h); }},
        {"sectors", [](alloctest::StubHost &h) { allocation::VGPsektorDELITEV(h); }},
    };
    // Two failures times four kinds make eight rounds on one firm, so each round has to remove its
    // own trigger or reader.
    for (const char *failure : {"a refused row", "a refused commit"}) {
        for (const auto &[name, run] : runs) {
            SCOPED_TRACE(std::string(failure) + ", " + name);
            const bool refusedRow = QByteArray(failure) == "a refused row";
            // The trigger is stored in the file and so also hits the run's connection.
            // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so
            // the run has to end it itself.
            if (refusedRow)
                ASSERT_EQ(onFile("CREATE TRIGGER zavrni BEFORE INSERT ON obol BEGIN SELECT RAISE(ABORT, 'zapis zavrnjen'); END;"),
                          SQLITE_OK);
            sqlite3 *reader = nullptr;
            if (!refusedRow) {
                sqlite3_open_v2(file.constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
                // BEGIN alone takes no lock in SQLite; the SELECT takes the shared one, and the
                // open transaction keeps it until the COMMIT below.
                ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM obol;", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            alloctest::StubHost host;
            host.od = QStringLiteral("01.03.2025");
            host.dd = QStringLiteral("31.03.2025");
            ui::TestPrompter p;
            p.answer(ui::vbOK);
            p.answer(ui::vbOK);
            p.allowUnusedAnswers();
            run(host);
            // The reader lets go before the checks, so whatever lock they meet was left by the
            // run.
            if (reader) {
                sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(reader);
            }
            auto cn = core::connections().cnZev;
            // SQLite refuses BEGIN inside an open transaction, so a leftover one shows here. The
            // rollback ends this trial before the other connection asks for the write lock.
            EXPECT_NO_THROW({
                cn->BeginTrans();
                cn->RollbackTrans();
            });
            // BEGIN IMMEDIATE asks for the write lock straight away, so it succeeds only if no
            // other connection holds it.
            EXPECT_EQ(onFile("BEGIN IMMEDIATE; ROLLBACK;"), SQLITE_OK);
            // Left in place, the trigger would refuse the rows of the next round, and creating it
            // again would fail.
            if (refusedRow)
                EXPECT_EQ(onFile("DROP TRIGGER zavrni"), SQLITE_OK);
        }
    }
}
