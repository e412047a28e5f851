#include "changecounter.h"
#include "obolfixture.h"

#include "core/globals.h"
#include "obol/kreirajobol.h"
#include "platform/db/catalog.h"
#include "platform/vb/error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace oboltest;
using obol::Mode;

namespace {

obol::BuildRequest month(int m, int y, int fromDay = 1, int toDay = 0)
{
    obol::BuildRequest r;
    r.mode = Mode::Cumulative;
    r.imetab = obol::kKumulativni;
    r.tdatumod = d(fromDay, m, y);
    r.Mdatumdo = toDay ? d(toDay, m, y) : vb::DateSerial(y, m + 1, 0);
    r.Tabmesec = obol::monthKey(r.tdatumod);
    return r;
}

obol::BuildRequest period(vb::Date from, vb::Date to)
{
    obol::BuildRequest r;
    r.mode = Mode::Period;
    r.imetab = obol::periodTableName(from, to);
    r.tdatumod = from;
    r.Mdatumdo = to;
    return r;
}

const char *kMonthRows = "SELECT SKONTO, STRM, SPO, TIP, ZNESEK FROM OBOL_KUMULATIVNI WHERE MESEC='%1' ORDER BY SKONTO, STRM, ZNESEK";

QStringList monthRows(Firm &f, const char *mesec) { return f.rows(QString::fromLatin1(kMonthRows).arg(QString::fromLatin1(mesec))); }

void build(Firm &f, const obol::BuildRequest &r, QStringList *notices = nullptr)
{
    RecordingProgress p;
    if (!f.state.rsVsp)
        f.openKinds(r.mode);
    obol::Kreiraj_obol(f.state, r, p, notices);
}

} // namespace

TEST(ObolBuild, LedgerPostingsTakenByTheirAccountKindAndSide)
{
    Firm f;
    // Revenue: credit counts; a debit on revenue counts 0 (no balance rule).
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    f.posting("2012-03-06", "7600", "1100", 30, 0);
    // Expense: debit counts, a credit-only posting counts 0; SPO "S".
    f.posting("2012-03-07", "4000", "1100", 80, 0);
    f.posting("2012-03-07", "4000", "1100", 0, 50);
    // A posting and its reversal sum to 0: no row.
    f.posting("2012-03-08", "4100", "2001", 70, 0);
    f.posting("2012-03-09", "4100", "2001", -70, 0);
    // A kind with an empty PO: the debit counts and SPO is "P".
    f.posting("2012-03-10", "5000", "2001", 12.5, 3);
    // Not taken: class 6, journal Z4A12, status S, empty and Null cost centre, no class, a class
    // that is no kind, outside the month. Journal "Z4" is taken: the pattern needs one more character.
    f.posting("2012-03-11", "6000", "1100", 999, 0);
    f.posting("2012-03-11", "4000", "1100", 999, 0, "Z4A12");
    f.posting("2012-03-11", "4000", "1100", 999, 0, "Z7_1");
    f.posting("2012-03-11", "4000", "1100", 999, 0, "IR02", "S");
    f.posting("2012-03-11", "4000", "1100", 999, 0, "IR02", nullptr);
    f.posting("2012-03-11", "4000", "", 999, 0);
    f.posting("2012-03-11", "4000", nullptr, 999, 0);
    f.posting("2012-03-11", "4110", "1100", 999, 0);
    f.posting("2012-03-11", "4120", "1100", 999, 0);
    f.posting("2012-03-11", "4001", "1100", 999, 0); // no account of its own (only its group "40")
    f.posting("2012-04-01", "4000", "1100", 999, 0);
    f.posting("2012-03-31", "4000", "1100", 1, 0, "Z4");

    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"),
              (QStringList{"101|1100|P|1|100", "201|1100|S|2|81", "500|2001|P||12,5"}));
    EXPECT_FALSE(f.state.rsObol);
}

TEST(ObolBuild, BalanceRuleCountsARevenueDebitAsMinus)
{
    Firm f;
    core::settings().obolGkSaldo = QStringLiteral("DA");
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    f.posting("2012-03-06", "7600", "1100", 30, 0);
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), QStringList{"101|1100|P|1|70"});
}

TEST(ObolBuild, RebuildReplacesTheWholeMonthAndLeavesOtherMonths)
{
    Firm f;
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','602','2001','S','201203'), (7,'P','101','1','1','201202')");
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), QStringList{"101|1100|P|1|100"});
    EXPECT_EQ(monthRows(f, "201202"), QStringList{"101|1|P|1|7"});
}

// A month rebuilt from sources that did not change is left as it is: nothing is written to the
// shared file and nothing waits for the disk. A change in any source, or rows of the month that
// differ from what the sources give, is written.
TEST(ObolBuild, RebuildOfAnUnchangedMonthWritesNothing)
{
    Firm f;
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2012-03-02','1100','101',1), ('2012-03-03',NULL,'201',4)");
    build(f, month(3, 2012));
    const QStringList first = monthRows(f, "201203");
    EXPECT_EQ(first, (QStringList{"101|1100|P|1|101", "201|0000-0000|S|2|4"}));

    quint32 before = changeCounter(f.file("ZEV.MDB"));
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), first);
    EXPECT_EQ(changeCounter(f.file("ZEV.MDB")), before);

    // A source changed: the month is written anew.
    f.posting("2012-03-06", "7600", "1100", 0, 5);
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), (QStringList{"101|1100|P|1|106", "201|0000-0000|S|2|4"}));
    EXPECT_NE(changeCounter(f.file("ZEV.MDB")), before);

    // The month's rows were changed by hand (a row's type, a row too many): the build puts back
    // what the sources give.
    f.sql("ZEV.MDB", "UPDATE OBOL_KUMULATIVNI SET TIP='9' WHERE SKONTO='201' AND MESEC='201203'");
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (101,'P','101','1100','1','201203')");
    before = changeCounter(f.file("ZEV.MDB"));
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), (QStringList{"101|1100|P|1|106", "201|0000-0000|S|2|4"}));
    EXPECT_NE(changeCounter(f.file("ZEV.MDB")), before);
}

TEST(ObolBuild, LedgerCutOffMovesTheStartOfLedgerAndDirectPostingsOnly)
{
    Firm f;
    core::settings().tgkOd = QStringLiteral("15.03.2008");
    f.posting("2008-03-14", "7600", "1100", 0, 100);
    f.posting("2008-03-15", "7600", "1100", 0, 10);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2008-03-10','2001','401',1), ('2008-03-20','2001','401',2)");
    build(f, month(3, 2008));
    EXPECT_EQ(monthRows(f, "200803"), (QStringList{"101|1100|P|1|10", "401|2001|S|P|2"}));
}

TEST(ObolBuild, ALaterCutOffSkipsLedgerDirectAndMaterialButStillClearsTheMonth)
{
    Firm f;
    core::settings().tgkOd = QStringLiteral("01.07.2008");
    core::settings().gaxShapeConnStr = shape(f.file("NIC.MDB")); // would fail if opened
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','200803')");
    f.posting("2008-03-14", "7600", "1100", 0, 100);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2008-03-10','2001','401',1)");
    RecordingProgress p;
    f.openKinds(Mode::Cumulative);
    obol::Kreiraj_obol(f.state, month(3, 2008), p);
    EXPECT_TRUE(monthRows(f, "200803").isEmpty());
    EXPECT_FALSE(p.stages.contains("PRIPRAVA ZBIRA IZ GK"));
}

TEST(ObolBuild, CutOffThatIsNoDateStopsBeforeAnythingChanges)
{
    Firm f;
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
    for (auto key : {&core::Settings::tgkOd, &core::Settings::gaxOd, &core::Settings::rezOd}) {
        core::settings().tgkOd.clear();
        core::settings().gaxOd.clear();
        core::settings().rezOd.clear();
        core::settings().*key = QStringLiteral("31.02.20x");
        try {
            build(f, month(3, 2012));
            FAIL() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 13);
            EXPECT_TRUE(e.description().contains("31.02.20x"));
        }
        EXPECT_EQ(monthRows(f, "201203"), QStringList{"201|2001|S|2|5"});
    }
}

TEST(ObolBuild, MunicipalVariantBooksLongCostCentresUnderTheirConsumer)
{
    Firm f;
    core::settings().delitevVariant = QStringLiteral("KOMUNALA");
    f.posting("2012-03-05", "4000", "12345", 10, 0); // Poraba 2001: booked there
    f.posting("2012-03-05", "4000", "2001", 5, 0);   // same month, kind and centre: a row of its own
    f.posting("2012-03-05", "4000", "12346", 1, 0);  // Poraba of 3 characters: not used
    f.posting("2012-03-05", "4000", "1100", 2, 0);   // 4 characters: unchanged
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), (QStringList{"201|1100|S|2|2", "201|12346|S|2|1", "201|2001|S|2|5", "201|2001|S|2|10"}));
}

TEST(ObolBuild, DirectPostingsAddToLedgerRowsOrMakeTheirOwn)
{
    Firm f;
    f.posting("2012-03-05", "7600", "2001", 0, 500);
    f.sql("ZEV.MDB",
          "INSERT INTO obol (Datum, Strm, VS, Znesek, izvor) VALUES"
          " ('2012-03-02','2001','101',100,NULL),"   // onto the ledger row: 600, its SPO and TIP kept
          " ('2012-03-03','2001','777',4,'R'),"      // unknown kind: SPO P, no TIP; every origin counts
          " ('2012-03-04',NULL,'201',3,NULL),"       // no cost centre: 0000-0000
          " ('2012-03-05',' 1100 ','201',1.25,NULL),"  // trimmed
          " ('2012-03-06','1100',NULL,9,NULL),"      // no kind: left out of the cumulative table
          " ('2012-03-31 18:00:00','1100','201',50,NULL)," // later on the last day: not taken
          " ('2012-04-01','1100','201',70,NULL)");
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"),
              (QStringList{"101|2001|P|1|600", "201|0000-0000|S|2|3", "201|1100|S|2|1,25", "777|2001|P|NULL|4"}));
}

TEST(ObolBuild, PeriodTableCreatedAndFilledFromEverySource)
{
    Firm f;
    f.posting("2012-01-05", "7600", "2001", 0, 500);
    f.posting("2012-02-05", "4000", "1100", 40, 0);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2012-02-02','2001','101',100), ('2012-02-03','1100',NULL,9)");
    const auto r = period(d(1, 1, 2012), d(29, 2, 2012));
    build(f, r);
    EXPECT_EQ(r.imetab, "Obol_01012012_29022012");
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, SPO, TIP, ZNESEK FROM Obol_01012012_29022012 ORDER BY SKONTO, STRM"),
              (QStringList{"|1100|P|NULL|9", "101|2001|P|1|600", "201|1100|S|2|40"}));
    db::Catalog cat(core::connections().cnZev);
    const auto ix = cat.Index("Obol_01012012_29022012", "kljuc");
    EXPECT_EQ(ix.Columns, (QStringList{"SKONTO", "STRM"}));
    EXPECT_FALSE(ix.Unique);
    EXPECT_FALSE(cat.DateCreated("Obol_01012012_29022012").isNull());
    // A second build of the same name (another user's build finished first) stops at the
    // creation, without the engine's "already exists", and changes nothing.
    f.state.rsVsp.reset();
    EXPECT_THROW(build(f, r), obol::PeriodBuiltMeanwhile);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM Obol_01012012_29022012"), QStringList{"3"});
}

TEST(ObolBuild, FailedPeriodBuildLeavesNoTableBehind)
{
    Firm f;
    f.posting("2012-01-05", "7600", "2001", 0, 500);
    core::settings().obolDir = f.file("nima"); // the DOS folder is missing: the build fails after the ledger rows
    const auto r = period(d(1, 1, 2012), d(31, 1, 2012));
    EXPECT_THROW(build(f, r), vb::Error);
    EXPECT_FALSE(db::tableExists(core::connections().cnZevShape, r.imetab));
    EXPECT_FALSE(db::Catalog(core::connections().cnZev).hasTable(r.imetab));
}

TEST(ObolBuild, StoppedBuildRollsBackTheMonth)
{
    Firm f;
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    f.posting("2012-03-05", "4000", "1100", 10, 0);
    RecordingProgress p;
    p.stopAtStep = 1;
    f.openKinds(Mode::Cumulative);
    EXPECT_THROW(obol::Kreiraj_obol(f.state, month(3, 2012), p), obol::BuildStopped);
    EXPECT_EQ(monthRows(f, "201203"), QStringList{"201|2001|S|2|5"});
    EXPECT_FALSE(obol::buildRunning());
}

TEST(ObolBuild, OneBuildAtATime)
{
    Firm f;
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    RecordingProgress p;
    bool refused = false;
    p.onStep = [&](long) {
        if (refused)
            return;
        try {
            obol::BuildGuard again;
        } catch (const vb::Error &) {
            refused = true;
        }
    };
    f.openKinds(Mode::Cumulative);
    obol::Kreiraj_obol(f.state, month(3, 2012), p);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(obol::buildRunning());
}

TEST(ObolBuild, OwnConnectionsAfterABuild)
{
    {
        Firm f;
        const auto before = core::connections().cnZev;
        build(f, month(3, 2012));
        const auto &c = core::connections();
        EXPECT_NE(c.cnZev, c.cnZevShape);
        EXPECT_EQ(c.cnZev, before); // the same object, open again
        EXPECT_TRUE(c.cnZev->isOpen());
        EXPECT_FALSE(c.sqlZev);
        // The ledger and the code lists are reached from the own database again.
        EXPECT_EQ(f.rows("SELECT COUNT(*) FROM GK.OBOLVSP"), QStringList{"8"});
        EXPECT_EQ(f.rows("SELECT nalog FROM tolsif.nalogi WHERE nalog='2001'"), QStringList{"2001"});
    }
    {
        Firm f;
        core::settings().mdbIndex = true;
        core::connections().cnZev = core::connections().cnZevShape;
        f.posting("2012-03-05", "7600", "1100", 0, 100);
        f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2012-03-02','1100','101',1)");
        build(f, month(3, 2012));
        const auto &c = core::connections();
        EXPECT_EQ(c.cnZev, c.cnZevShape);
        EXPECT_TRUE(core::settings().osXpsp2);
        EXPECT_EQ(monthRows(f, "201203"), QStringList{"101|1100|P|1|101"});
    }
}

TEST(ObolBuild, LetterKindCodesOfVariantOne)
{
    Firm f;
    core::settings().obolIzbrani = QStringLiteral("1");
    core::settings().obolVspTable = QStringLiteral("OBOLVSP1");
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    f.posting("2012-03-05", "4000", "1100", 10, 0);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2012-03-02','1100','O''1',1), ('2012-03-02','1100','P1',2)");
    build(f, month(3, 2012));
    EXPECT_EQ(monthRows(f, "201203"), (QStringList{"O'1|1100|P|NULL|1", "O1|1100|S|2|10", "P1|1100|P|1|102"}));
    f.state.rsVsp.reset();
    build(f, period(d(1, 3, 2012), d(31, 3, 2012)));
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, SPO, ZNESEK FROM Obol_01032012_31032012 ORDER BY SKONTO"),
              (QStringList{"O'1|1100|P|1", "O1|1100|S|10", "P1|1100|P|102"}));
}

// A build whose commit another reader of the file keeps from finishing fails and is rolled back:
// no transaction stays open on the own database, and the next build reaches the file.
TEST(ObolBuild, ACommitRefusedByAReaderIsRolledBackAndTheNextBuildIsStored)
{
    Firm f;
    f.posting("2012-03-05", "7600", "1100", 0, 100);
    const QByteArray file = f.file("ZEV.MDB").toUtf8();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    core::connections().cnZev->setCommandTimeout(1);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM OBOL_KUMULATIVNI;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(build(f, month(3, 2012)), vb::Error);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);

    build(f, month(3, 2012));
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM OBOL_KUMULATIVNI WHERE MESEC='201203'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(other);
}
