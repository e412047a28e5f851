// Every allocation run reads its period first: a date that is none, or a period the wrong way
// round, stops it with a Slovenian word before anything is deleted or written.
#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocfixture.h"

#include <functional>

using alloctest::Firm;
using alloctest::StubHost;

// Crosses each run with each bad period, twelve cases in all, and builds a new firm for each, so
// rows changed by one failing case cannot spoil the next.
TEST(AllocationPeriod, ABadPeriodStopsEveryRunBeforeAnyChange)
{
    const struct {
        const char *name;
        // The common signature lets the lambda for delitevVGPRun, which also needs its choices,
        // stand beside the plain functions.
        std::function<void(allocation::Host &)> run;
    } runs[] = {
        {"VGPDELITEV", allocation::VGPDELITEV},
        {"VGPsektorDELITEV", allocation::VGPsektorDELITEV},
        {"KVTDELITEV", allocation::KVTDELITEV},
        // The factor run's "V redu" (its dialog itself only collects the choice).
        {"delitevVGP", [](allocation::Host &h) { allocation::delitevVGPRun(h, {"1", "1", true}); }},
    };
    // The first pair holds two real dates in reverse order; the others fail on day 32 in the start
    // and month 13 in the end.
    const struct {
        const char *od, *dd;
        // Holds UTF-8 text such as "kasnejši", so it is read back with fromUtf8, while the plain
        // ASCII dates go through fromLatin1.
        const char *word; // what the message must say
    } periods[] = {
        {"31.03.2011", "01.03.2011", "datum od je kasnejši od datuma do"},
        {"32.03.2011", "31.03.2011", "V polju \"Obdobje od\" ni pravilen datum: \"32.03.2011\""},
        {"01.03.2011", "31.13.2011", "V polju \"Obdobje do\" ni pravilen datum"},
    };
    for (const auto &run : runs) {
        for (const auto &period : periods) {
            SCOPED_TRACE(std::string(run.name) + " " + period.od + "-" + period.dd);
            Firm f;
            f.centre(QStringLiteral("1"), "0", "1");
            f.centre(QStringLiteral("1010"), "0");
            f.centre(QStringLiteral("9100"), "1");
            f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1000);
            f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
            f.month(QStringLiteral("1010"), QStringLiteral("602"), "S", "R", 360);
            // Rows already in obol give a deletion something to remove; with an empty table only a
            // write would show.
            f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 360, "R");
            f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 5, "S");
            const QStringList obolBefore = f.obol();
            // The fixed order keeps the comparison with the same query after the run from
            // depending on row order.
            const QStringList monthBefore =
                f.rows("SELECT SKONTO, STRM, TIP, ZNESEK FROM OBOL_KUMULATIVNI ORDER BY SKONTO, STRM, TIP");
            StubHost host;
            host.od = QString::fromLatin1(period.od);
            host.dd = QString::fromLatin1(period.dd);
            ui::TestPrompter p;
            p.allowUnusedAnswers();
            p.answer(ui::vbOK);
            run.run(host);
            // Must be an ASSERT, since the checks below index calls()[0]; a failure ends the whole
            // test, leaving later cases untried.
            ASSERT_EQ(p.calls().size(), 1u);
            EXPECT_TRUE(p.calls()[0].text.contains(QString::fromUtf8(period.word))) << p.calls()[0].text.toStdString();
            // The refusal must not be the general Slovenian "type mismatch" text.
            EXPECT_FALSE(p.calls()[0].text.contains("Neujemanje tipov"));
            EXPECT_EQ(f.obol(), obolBefore);
            EXPECT_EQ(f.rows("SELECT SKONTO, STRM, TIP, ZNESEK FROM OBOL_KUMULATIVNI ORDER BY SKONTO, STRM, TIP"),
                      monthBefore);
            // Unchanged tables would not reveal a run that had already called on the host.
            EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(", ").toStdString();
        }
    }
}
