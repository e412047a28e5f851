// Allocation runs over statement amounts that cannot be added: every run names the column and
// the rows before it reckons anything, and a run whose own reckoning (costs less revenues) passes
// the range of money names the rows instead of a bare overflow. Nothing is changed either way.
#include "allocation/defaultrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocation/utilityruns.h"
#include "allocfixture.h"
#include "support/qstringprint.h"

#include <functional>

using alloctest::Firm;
using alloctest::StubHost;
using allocation::Window;

namespace {

const QString kSumsPeriod = QStringLiteral("Obol_01032011_31032011");

QString notSummable(const char *rows)
{
    return QStringLiteral("Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice %1).\r"
                          "Delitev ni bila izvedena: nič ni bilo spremenjeno.")
        .arg(QString::fromUtf8(rows));
}

// Two overhead cost centres and a productive one with wages, in March 2011.
void overheadCentres(Firm &f)
{
    f.centre(QStringLiteral("1"), "0", "1", "1");
    f.centre(QStringLiteral("1010"), "0", "1", "1");
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("9200"), "1");
}

} // namespace

TEST(AllocationSums, StoredAmountsThatCannotBeAddedAreNamedBeforeAnyRun)
{
    const struct {
        const char *name;
        Window window;
        std::function<void(StubHost &)> run;
    } runs[] = {
        {"default", Window::Cumulative, [](StubHost &h) { allocation::VGPDELITEV(h); }},
        {"default, period", Window::Period, [](StubHost &h) { allocation::VGPDELITEV(h); }},
        {"key table", Window::Cumulative, [](StubHost &h) { allocation::KVTDELITEV(h); }},
        {"sector", Window::Cumulative, [](StubHost &h) { allocation::VGPsektorDELITEV(h); }},
        {"utility", Window::Cumulative,
         [](StubHost &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
        {"utility, year", Window::Cumulative, [](StubHost &h) { allocation::utilityYearToDate(h, false); }},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        Firm f;
        overheadCentres(f);
        const bool period = r.window == Window::Period;
        const QString table = period ? kSumsPeriod : QStringLiteral("OBOL_KUMULATIVNI");
        const QString mesec = period ? QString() : QStringLiteral("201103");
        if (period)
            f.periodTable(kSumsPeriod);
        // Each an amount; the two costs together are none.
        f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 9e14);
        f.stmt(table, mesec, QStringLiteral("9200"), QStringLiteral("201"), "S", "2", 9e14);
        f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
        f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 500);
        const QStringList before = f.snapshot();
        StubHost host;
        host.win = r.window;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        r.run(host);
        EXPECT_EQ(p.texts(), QStringList{notSummable(period ? "9100/201, 9200/201" : "201103/9100/201, 201103/9200/201")});
        EXPECT_EQ(f.snapshot(), before);
    }
}

// Costs and (negative) revenues of one centre each held on their own side, but the overhead to
// close, costs less revenues, is no amount: the rows that cannot be added and subtracted together
// are named, and the run's changes are rolled back.
TEST(AllocationSums, ARunsOwnDifferencePastTheRangeNamesTheRows)
{
    Firm f;
    overheadCentres(f);
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 9e14);
    f.month(QStringLiteral("9100"), QStringLiteral("101"), "P", "1", -9e14);
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R"); // an earlier run
    const QStringList before = f.snapshot();
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    EXPECT_EQ(p.texts(), QStringList{notSummable("201103/9100/201, 201103/9100/101")});
    EXPECT_EQ(f.snapshot(), before);
}
