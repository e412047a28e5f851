/*
 * Checks kreirajTABKumulativni and kreirajTABPeriod from the entered dates and choices to the rows
 * of the statement. A test fills ch, queues the prompter's answers before the call, and then reads
 * what was asked, which builds began, and what state holds: obolOdprt for an opened statement,
 * rsObol for its rows, rsObolP for the comparison. The cumulative driver builds month by month
 * into one table; the period driver makes one table per pair of dates and opens it again until a
 * new posting falls in its days. Cases that must not influence each other make a firm each.
 */
#include "obolfixture.h"

#include "obol/kreirajtab.h"
#include "platform/db/catalog.h"
#include "core/accountgroups.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"

#include <gtest/gtest.h>

using namespace oboltest;
using obol::Level;

namespace {

// A firm with postings in November 2011 to February 2012 and an allowed period of 2012.
struct DriverFirm : Firm {
    // The amounts on 7600 differ, so a sum tells which postings were taken: 3 + 30 = 33 for March,
    // 1 + 2 + 3 + 30 = 36 for January to March. They end up under kind 101 with SPO "P"; the 7 on
    // account 4000 ends up under 201 with "S".
    DriverFirm()
    {
        posting("2011-11-05", "7600", "1100", 0, 11);
        posting("2011-12-05", "7600", "1100", 0, 12);
        posting("2012-01-05", "7600", "1100", 0, 1);
        posting("2012-02-05", "7600", "1100", 0, 2);
        posting("2012-03-05", "7600", "1100", 0, 3);
        posting("2012-03-25", "7600", "1100", 0, 30);
        posting("2012-03-25", "4000", "2001", 7, 0);
        // Limits building to 2012, so the 2011 postings are built only in a test that changes or
        // empties obdobje.
        sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2012-01-01','2012-12-31')");
        openKinds(obol::Mode::Cumulative);
    }
    QStringList months() const { return rows("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI ORDER BY MESEC"); }
    // The statement rows: SPO|skonto|nalog|ZNESEK.
    QStringList statement() const
    {
        // Call this only after a statement was opened, since rsObol is null until then. The nalog
        // part depends on the level: cost centre 1100 reads 1100 at Analiticno, 11 at Zbirno with
        // zbir "2" and 1 at Enomestno.
        QStringList out;
        auto &rs = *state.rsObol;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(rs.Fields("SPO").Value().toString(), rs.Fields("skonto").Value().toString(),
                            rs.Fields("nalog").Value().toString(), rs.Fields("ZNESEK").Value().toString());
        return out;
    }
    Choices ch;
    RecordingProgress progress;
    ui::TestPrompter prompter;
    // Must stay below prompter: members are built in order and destroyed in reverse, so the
    // prompter exists for the guard's whole life.
    ui::PrompterGuard guard{prompter};
};

} // namespace

TEST(ObolDriverCumulative, DateFieldWithoutADateDoesNothing)
{
    DriverFirm f;
    // A date mask without digits. Here it ends the call before anything is built or opened; in the
    // period driver the same text as a start date stands for 01.01.1950.
    f.ch.od = "  .  .    ";
    f.ch.dd = "31.03.2012";
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    EXPECT_FALSE(f.state.obolOdprt);
    EXPECT_FALSE(f.state.rsObol);
    EXPECT_TRUE(f.progress.begun.isEmpty());
}

TEST(ObolDriverCumulative, SingleAllowedMonthIsBuiltFromTheDatesAsEnteredWithoutAQuestion)
{
    DriverFirm f;
    f.ch.od = "05.03.2012";
    f.ch.dd = "20.03.2012";
    f.ch.lvl = Level::Enomestno;
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    EXPECT_EQ(f.progress.begun, QStringList{"03.2012"});
    EXPECT_TRUE(f.prompter.calls().empty());
    EXPECT_EQ(f.months(), QStringList{"201203"});
    EXPECT_TRUE(f.state.obolOdprt);
    EXPECT_EQ(f.statement(), QStringList{"P|101|1|3"}); // only 5 to 20 March
    EXPECT_EQ(f.state.obdobjeOd.serial, d(5, 3, 2012).serial);
}

TEST(ObolDriverCumulative, MonthsOutsideTheAllowedPeriodAreRefusedInWordsAndNothingIsBuilt)
{
    // One month that starts before the allowed period, months reaching into the year before it,
    // and a month of the year before: the working year's ledger would build them from half the
    // postings (the year before is in the archive).
    const struct {
        // The first and last cases move the allowed start to 10 March, so March, asked for from
        // the 5th, begins too early. In the last one April alone would be allowed, yet it is not
        // built either.
        const char *allowedFrom, *od, *dd;
    } cases[] = {
        {"2012-03-10", "05.03.2012", "20.03.2012"},
        {"2012-01-01", "01.12.2011", "31.03.2012"},
        {"2012-01-01", "01.03.2011", "31.03.2011"},
        {"2012-03-10", "05.03.2012", "30.04.2012"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        DriverFirm f;
        f.sql("ZEV.MDB", QStringLiteral("UPDATE obdobje SET Datumod='%1'").arg(QLatin1String(c.allowedFrom)));
        f.ch.od = c.od;
        f.ch.dd = c.dd;
        f.prompter.answer(ui::vbOK);
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
        ASSERT_EQ(f.prompter.calls().size(), 1u);
        // The refusal names the months outside the allowed period.
        EXPECT_TRUE(f.prompter.last().text.startsWith("OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!\nMeseci "))
            << f.prompter.last().text.toStdString();
        // mid(3) cuts off the day and its dot: "05.03.2012" gives "03.2012". In each case the
        // month of the start date is outside the allowed period, so it must be named.
        EXPECT_TRUE(f.prompter.last().text.contains(QLatin1String(c.od).mid(3)))
            << f.prompter.last().text.toStdString();
        EXPECT_EQ(f.prompter.last().title, "Opozorilo");
        EXPECT_TRUE(f.progress.begun.isEmpty());
        EXPECT_TRUE(f.months().isEmpty());
        EXPECT_FALSE(f.state.obolOdprt);
        EXPECT_EQ(f.ch.od, c.od);
    }
}

TEST(ObolDriverCumulative, SeveralAllowedMonthsAskAndBuildEachMonthForItsDays)
{
    DriverFirm f;
    f.ch.od = "05.03.2012";
    f.ch.dd = "20.04.2012";
    f.prompter.answerYes();
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_EQ(f.prompter.last().text, "Želite kreirati, za več mescev?");
    EXPECT_EQ(f.prompter.last().title, "Opozorilo");
    EXPECT_EQ(f.prompter.last().style & 7, ui::vbYesNoCancel);
    // 3 + 30 = 33 for kind 101. April is built as well but has no postings, so it adds no row.
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, ZNESEK FROM OBOL_KUMULATIVNI ORDER BY SKONTO"),
              (QStringList{"101|1100|33", "201|2001|7"})); // March from the 5th
    // The fields show the days of each month while it is built, then the entered dates again.
    EXPECT_EQ(f.ch.shownOd, (QStringList{"05.03.2012", "01.04.2012", "05.03.2012"}));
    EXPECT_EQ(f.ch.dd, "20.04.2012");
}

TEST(ObolDriverCumulative, SeveralMonthsAcrossAYearEndAreAllBuilt)
{
    DriverFirm f;
    f.sql("ZEV.MDB", "UPDATE obdobje SET Datumod='2011-01-01'");
    f.ch.od = "01.11.2011";
    f.ch.dd = "29.02.2012";
    f.ch.lvl = Level::Enomestno;
    f.prompter.answerYes();
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    EXPECT_EQ(f.progress.begun, (QStringList{"11.2011", "12.2011", "01.2012", "02.2012"}));
    EXPECT_EQ(f.months(), (QStringList{"201111", "201112", "201201", "201202"}));
    // Four months make one statement row: 11 + 12 + 1 + 2 = 26, all under kind 101 and the first
    // character of 1100.
    EXPECT_EQ(f.statement(), QStringList{"P|101|1|26"});
    EXPECT_EQ(f.ch.od, "01.11.2011");
}

TEST(ObolDriverCumulative, NoOrCancelBuildsNothingButOpensTheStatement)
{
    // Both answers skip the build and still open the statement, unlike a refused period or a
    // stopped build, which open nothing.
    for (int answer : {ui::vbNo, ui::vbCancel}) {
        DriverFirm f;
        f.ch.od = "01.01.2012";
        f.ch.dd = "31.03.2012";
        f.prompter.answer(answer);
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
        EXPECT_TRUE(f.months().isEmpty());
        EXPECT_TRUE(f.state.obolOdprt);
    }
}

TEST(ObolDriverCumulative, WhoBuildsAndWhen)
{
    // Level "02": no build and no message, even with Posodobi; the statement shows what exists.
    {
        DriverFirm f;
        core::user().userLevel = "02";
        f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
        f.ch.od = "01.03.2012";
        f.ch.dd = "31.03.2012";
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
        EXPECT_TRUE(f.progress.begun.isEmpty());
        EXPECT_TRUE(f.prompter.calls().empty());
        // March has postings of 3, 30 and 7, so a build would have replaced the inserted row; its
        // 5 shows that none ran.
        EXPECT_EQ(f.statement(), QStringList{"S|201|2001|5"});
    }
    // Posodobi False with the table present: nothing built, the recordsets reopened.
    {
        DriverFirm f;
        f.ch.od = "01.03.2012";
        f.ch.dd = "31.03.2012";
        // The last argument is the wish to build. When it is false, a missing table can still lead
        // to a build, as the next case shows.
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, false);
        EXPECT_TRUE(f.progress.begun.isEmpty());
        EXPECT_TRUE(f.state.obolOdprt);
    }
    // A missing table is created for any level, and built for level "01" without Posodobi.
    {
        DriverFirm f;
        f.sql("ZEV.MDB", "DROP TABLE OBOL_KUMULATIVNI");
        core::user().userLevel = "01";
        f.ch.od = "01.03.2012";
        f.ch.dd = "31.03.2012";
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, false);
        EXPECT_EQ(f.progress.begun, QStringList{"03.2012"});
        const auto ix = db::Catalog(core::connections().cnZev).Index(obol::kKumulativni, "kljuc");
        EXPECT_EQ(ix.Columns, (QStringList{"MESEC", "SKONTO", "STRM"}));
    }
}

TEST(ObolDriverCumulative, ComparisonIsReadByMonthsAndNeverBuilt)
{
    DriverFirm f;
    // March 2011 lies outside the allowed period, yet the comparison reads it without a refusal:
    // the limit applies to building, and the comparison is not built here.
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (9,'P','101','1100','1','201103')");
    f.ch.od = "01.03.2012";
    f.ch.dd = "31.03.2012";
    f.ch.check3 = true;
    f.ch.odP = "01.03.2011";
    f.ch.ddP = "31.03.2011";
    f.ch.aktivni = true;
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    EXPECT_EQ(f.progress.begun, QStringList{"03.2012"});
    ASSERT_TRUE(f.state.rsObolP);
    EXPECT_EQ(f.state.rsObolP->RecordCount(), 1);
    EXPECT_EQ(f.ch.kreirajNalogeCalls, 1);
    // A comparison field emptied later leaves the comparison as it was.
    const auto before = f.state.rsObolP;
    f.ch.ddP = "  .  .    ";
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, false);
    // The same recordset object is expected, not an equal one: the comparison was not even opened
    // again.
    EXPECT_EQ(f.state.rsObolP, before);
}

TEST(ObolDriverCumulative, StoppedBuildSaysSoAndOpensNothing)
{
    DriverFirm f;
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
    f.ch.od = "01.03.2012";
    f.ch.dd = "31.03.2012";
    // The stop comes after the build has begun, so the old 5 read at the end shows that the month
    // was rolled back as a whole.
    f.progress.stopAtStep = 1;
    f.prompter.answer(ui::vbOK);
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_EQ(f.prompter.last().text, obol::kBuildStoppedMessage);
    EXPECT_FALSE(f.state.obolOdprt);
    EXPECT_EQ(f.rows("SELECT ZNESEK FROM OBOL_KUMULATIVNI"), QStringList{"5"});
}

TEST(ObolDriverCumulative, ARequestDuringABuildReturnsAtOnce)
{
    DriverFirm f;
    f.ch.od = "01.03.2012";
    f.ch.dd = "31.03.2012";
    int nested = 0;
    obol::ObolWindowState other;
    // onStep runs inside the outer build, so the nested call arrives while that build is under
    // way. It gets its own state, choices and progress, which keeps its effects apart from the
    // outer call's, and the counter limits it to the first step.
    f.progress.onStep = [&](long) {
        if (nested++ == 0) {
            Choices ch2 = f.ch;
            RecordingProgress p2;
            obol::kreirajTABKumulativni(other, ch2, p2, true);
            EXPECT_TRUE(p2.begun.isEmpty());
        }
    };
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
    EXPECT_FALSE(other.obolOdprt);
    EXPECT_TRUE(f.state.obolOdprt);
}

TEST(ObolDriverPeriod, MissingTableIsBuiltOnlyForTheRightLevelAndPeriod)
{
    // Level "02": the message, nothing opened.
    {
        DriverFirm f;
        core::user().userLevel = "02";
        f.ch.od = "01.01.2012";
        f.ch.dd = "31.03.2012";
        f.prompter.answer(ui::vbOK);
        obol::kreirajTABPeriod(f.state, f.ch, f.progress);
        EXPECT_EQ(f.prompter.last().text, "OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nKreira ga lahko le uporabnik s stopnjo 00 ali 01.");
        EXPECT_EQ(f.prompter.last().style & 0x70, ui::vbInformation);
        EXPECT_FALSE(f.state.obolOdprt);
        EXPECT_FALSE(f.state.rsObol);
    }
    // Outside the allowed period: refused.
    {
        DriverFirm f;
        f.ch.od = "01.12.2011";
        f.ch.dd = "31.03.2012";
        f.prompter.answer(ui::vbOK);
        obol::kreirajTABPeriod(f.state, f.ch, f.progress);
        // Only the month outside the limit is listed. January to March 2012 are allowed, but the
        // single table for the whole period is still refused.
        EXPECT_EQ(f.prompter.last().text, "OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!\nMeseci 12.2011 niso v "
                                          "dovoljenem datumskem obdobju (od 01.01.2012 do 31.12.2012).");
        EXPECT_FALSE(core::MainTableExists("Obol_01122011_31032012"));
    }
    // Allowed: built once, then opened as it is with the date it was made; built anew once a
    // posting of its days was booked.
    {
        DriverFirm f;
        f.ch.od = "01.01.2012";
        f.ch.dd = "31.03.2012";
        f.ch.lvl = Level::Analiticno;
        obol::kreirajTABPeriod(f.state, f.ch, f.progress);
        EXPECT_TRUE(f.prompter.calls().empty());
        EXPECT_TRUE(f.state.obolOdprt);
        EXPECT_EQ(f.statement(), (QStringList{"P|101|1100|36", "S|201|2001|7"}));
        EXPECT_TRUE(f.ch.caption.isEmpty());
        EXPECT_FALSE(f.state.rsObol->Fields().indexOf("rsp") >= 0);
        f.progress.begun.clear();
        obol::kreirajTABPeriod(f.state, f.ch, f.progress);
        EXPECT_TRUE(f.progress.begun.isEmpty());
        EXPECT_EQ(f.statement(), (QStringList{"P|101|1100|36", "S|201|2001|7"}));
        // The date lies inside the table's period, so the stored table no longer matches the
        // ledger. The next call must build it anew: 36 + 1000 = 1036.
        f.posting("2012-03-26", "7600", "1100", 0, 1000);
        obol::kreirajTABPeriod(f.state, f.ch, f.progress);
        EXPECT_FALSE(f.progress.begun.isEmpty());
        EXPECT_EQ(f.statement(), (QStringList{"P|101|1100|1036", "S|201|2001|7"}));
        const QString today = vb::Format(vb::Variant(vb::Today()), "dd.mm.yyyy");
        EXPECT_EQ(f.ch.caption, "Obol (podatki kreirani: " + today + ") ");
    }
}

TEST(ObolDriverPeriod, EmptyDatesStandForTheFarPastAndFuture)
{
    DriverFirm f;
    // With no allowed period stored, dates in 2011 are not refused.
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    f.ch.od = "  .  .    ";
    f.ch.dd = "31.12.2011";
    f.ch.lvl = Level::Zbirno;
    f.ch.zbir = "2";
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    EXPECT_TRUE(core::MainTableExists("Obol_01011950_31122011"));
    // The sum is 11 + 12 = 23, the two postings up to the end of 2011; zbir "2" keeps two
    // characters of the cost centre.
    EXPECT_EQ(f.statement(), QStringList{"P|101|11|23"});
}

TEST(ObolDriverPeriod, ComparisonTableBuiltWhenMissing)
{
    DriverFirm f;
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    f.ch.od = "01.03.2012";
    f.ch.dd = "31.03.2012";
    f.ch.check3 = true;
    f.ch.odP = "01.12.2011";
    f.ch.ddP = "31.12.2011";
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    EXPECT_EQ(f.progress.begun, (QStringList{"1.3.2012 - 31.3.2012", "1.12.2011 - 31.12.2011"}));
    ASSERT_TRUE(f.state.rsObolP);
    EXPECT_EQ(f.state.rsObolP->Fields("ZNESEK").Value().toString(), "12");
    // Level "02" and a comparison period without a table.
    core::user().userLevel = "02";
    // No table exists for November 2011, and level "02" may not make one. The missing comparison
    // keeps the whole statement closed, although the table for March 2012 is there.
    f.ch.odP = "01.11.2011";
    f.ch.ddP = "30.11.2011";
    f.prompter.answer(ui::vbOK);
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    EXPECT_EQ(f.prompter.last().text, "OBOL ZA PODANO PRIMERJALNO OBDOBJE ŠE NI KREIRAN!\nKreira ga lahko le uporabnik s stopnjo 00 ali 01.");
    EXPECT_FALSE(f.state.obolOdprt);
}

TEST(ObolDriverPeriod, StoppedBuildLeavesNoTable)
{
    DriverFirm f;
    f.ch.od = "01.01.2012";
    f.ch.dd = "31.03.2012";
    f.progress.stopAtStep = 2;
    f.prompter.answer(ui::vbOK);
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    EXPECT_EQ(f.prompter.last().text, obol::kBuildStoppedMessage);
    // A half-filled table left under this name would be taken for a finished one by the next
    // request for the same dates.
    EXPECT_FALSE(core::MainTableExists("Obol_01012012_31032012"));
    EXPECT_FALSE(f.state.obolOdprt);
}

TEST(ObolDriverCumulative, AFirmWithoutStockDatabaseIsToldOnceThatMaterialIsLeftOut)
{
    Firm f(false);
    f.posting("2012-01-05", "4000", "1100", 10, 0);
    f.posting("2012-02-05", "4000", "1100", 20, 0);
    f.openKinds(obol::Mode::Cumulative);
    Choices ch;
    ch.od = "01.01.2012";
    ch.dd = "29.02.2012";
    RecordingProgress progress;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    // The answers are queued in the order of the messages: Yes to the question about several
    // months, then OK to the notice about material.
    prompter.answerYes();
    prompter.answer(ui::vbOK);
    obol::kreirajTABKumulativni(f.state, ch, progress, true);
    EXPECT_EQ(progress.begun, (QStringList{"01.2012", "02.2012"}));
    // Two months are built but the notice appears once: one question and one notice make two
    // calls.
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_TRUE(prompter.last().text.contains("izdaje materiala niso vključene"));
    EXPECT_TRUE(f.state.obolOdprt);
}
