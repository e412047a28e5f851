// KAZALNIKI over generated periods: random pairs of a period and a comparison period (fixed
// seeds) inside the working year 2025, in the archive's 2024, straddling the two, straddling the
// working year's end and after it, whole and part months, with the allowed date period set at
// random (one side empty included), which bounds what statements are built and not what is read.
// Each pair is evaluated through the window: every indicator's figures equal plain SQL over the
// ledger file that holds each of their days, to the cent; a pair reaching months no file holds is
// refused naming them, and the figures stored before stay.
#include "indicators/rukkazalniki.h"

#include "demofirm.h"
#include "plainsql.h"

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/testprompter.h"

#include <QDate>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The evaluated figures as stored, in cents: "AOP:KUMULATIVNO/PRIMERJAVA".
QStringList storedPairs()
{
    QStringList out;
    auto rs = core::connections().cnZev->ExecuteRecordset(
        QStringLiteral("SELECT AOP, KUMULATIVNO, PRIMERJAVA FROM KAZALNIKI WHERE AKTIVEN=true ORDER BY AOP"));
    for (; !rs->EOF(); rs->MoveNext())
        out << QStringLiteral("%1:%2/%3")
                   .arg(core::NzString(rs->Fields("AOP")))
                   .arg(core::NzCurrency(rs->Fields("KUMULATIVNO")).raw / 100)
                   .arg(core::NzCurrency(rs->Fields("PRIMERJAVA")).raw / 100);
    return out;
}

// The same reckoned with plain SQL for the periods.
QStringList expectedPairs(const QDate &F, const QDate &T, const QDate &FP, const QDate &TP)
{
    auto rs = core::connections().cnZev->ExecuteRecordset(QStringLiteral("SELECT * FROM KAZALNIKI ORDER BY AOP"));
    const auto [terms, stranOf] = indtest::indicatorTerms(*rs);
    QStringList out;
    for (const auto &[aop, stran] : stranOf) {
        qint64 kum = 0, prim = 0;
        for (const indtest::Term &t : terms.at(aop)) {
            kum += indtest::expected(t, stran, F.toString(Qt::ISODate), T.toString(Qt::ISODate));
            prim += indtest::expected(t, stran, FP.toString(Qt::ISODate), TP.toString(Qt::ISODate));
        }
        out << QStringLiteral("%1:%2/%3").arg(aop).arg(kum).arg(prim);
    }
    return out;
}

// A period of one of the kinds, whole or part months.
std::pair<QDate, QDate> randomPeriod(std::mt19937 &g)
{
    static const int starts[][2] = {{2025, 1}, {2025, 4}, {2025, 10}, {2024, 3}, {2024, 11}, {2025, 11}, {2026, 1}};
    const auto &s = starts[g() % std::size(starts)];
    const QDate od(s[0], s[1], g() % 2 ? 1 : 1 + int(g() % 20));
    const QDate last = od.addMonths(int(g() % 4));
    const QDate end(last.year(), last.month(), last.daysInMonth());
    return {od, g() % 2 ? end : std::max(od, end.addDays(-int(g() % 15)))};
}

// The first month after the working year of od..dd ("mm.yyyy"), or nothing.
QString firstMonthAfter(const QDate &od, const QDate &dd)
{
    const QDate first = std::max(od, QDate(2026, 1, 1));
    return first <= dd ? first.toString(QStringLiteral("MM.yyyy")) : QString();
}

struct IndicatorsOverGeneratedPeriods : ::testing::Test {
    ui::TestPrompter prompts;
    void SetUp() override
    {
        indtest::openDemo();
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    void TearDown() override
    {
        core::connections().cnZev->Execute(QStringLiteral("DELETE FROM obdobje"));
        core::resetGlobals();
    }
};

} // namespace

TEST_F(IndicatorsOverGeneratedPeriods, EveryFigureIsThePlainSumOfTheFilesHoldingItsDaysOrTheMonthsAreNamed)
{
    indicators::RUKKazalniki w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    const auto &cnZev = core::connections().cnZev;
    int evaluated = 0, refused = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 g(seed);
        for (int step = 0; step < 5; ++step) {
            // The allowed date period: both sides, one side empty, or none.
            static const char *const sides[][2] = {{"'2025-06-01'", "'2025-12-31'"}, {"'2025-06-01'", "NULL"},
                                                   {"NULL", "'2025-03-31'"}, {nullptr, nullptr}};
            const auto &side = sides[g() % std::size(sides)];
            cnZev->Execute(QStringLiteral("DELETE FROM obdobje"));
            if (side[0])
                cnZev->Execute(QStringLiteral("INSERT INTO obdobje VALUES (%1, %2)").arg(QLatin1String(side[0]), QLatin1String(side[1])));
            const auto [F, T] = randomPeriod(g);
            const auto [FP, TP] = randomPeriod(g);
            SCOPED_TRACE(QStringLiteral("seed %1 step %2: %3 - %4 against %5 - %6, allowed %7 - %8")
                             .arg(seed)
                             .arg(step)
                             .arg(F.toString(Qt::ISODate), T.toString(Qt::ISODate), FP.toString(Qt::ISODate),
                                  TP.toString(Qt::ISODate), QLatin1String(side[0] ? side[0] : "-"),
                                  QLatin1String(side[1] ? side[1] : "-"))
                             .toStdString());
            const QStringList before = storedPairs();
            w.datumod->setMaskedText(F.toString(QStringLiteral("dd.MM.yyyy")));
            w.datumdo->setMaskedText(T.toString(QStringLiteral("dd.MM.yyyy")));
            w.datumodP->setMaskedText(FP.toString(QStringLiteral("dd.MM.yyyy")));
            w.datumdop->setMaskedText(TP.toString(QStringLiteral("dd.MM.yyyy")));
            prompts.clear();
            QTest::mouseClick(w.osvezi, Qt::LeftButton);
            const QStringList said = prompts.texts();
            const QString after = firstMonthAfter(F, T), afterP = firstMonthAfter(FP, TP);
            if (after.isEmpty() && afterP.isEmpty()) {
                ++evaluated;
                EXPECT_TRUE(said.isEmpty()) << said.join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(storedPairs(), expectedPairs(F, T, FP, TP));
                continue;
            }
            ++refused;
            ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(said[0].contains(after.isEmpty() ? afterP : after)) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(QStringLiteral("za delovnim letom 2025"))) << said[0].toStdString();
            EXPECT_EQ(storedPairs(), before);
        }
    }
    EXPECT_GT(evaluated, 5);
    EXPECT_GT(refused, 3);
}
