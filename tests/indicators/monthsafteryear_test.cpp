// KAZALNIKI on the demo firm of the working year 2025 (archive 2024), driven through its window:
// a period or comparison period reaching months after the working year, which no ledger file
// holds, is refused naming the months and stores nothing, and so is the indicator's graph of
// them; the window proposes its periods within the working year; a period of the working year
// against one of the archive is evaluated to the cent as plain SQL over the files that hold them.
#include "indicators/evaluation.h"
#include "indicators/rukkazalniki.h"

#include "demofirm.h"
#include "plainsql.h"

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TodayIs {
    explicit TodayIs(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    ~TodayIs() { vb::setClockForTesting(QDateTime()); }
};

// The evaluated figures of the company as stored, in cents: "AOP:KUMULATIVNO/NADAN/PRIMERJAVA".
QStringList storedFigures()
{
    QStringList out;
    auto rs = core::connections().cnZev->ExecuteRecordset(
        QStringLiteral("SELECT AOP, KUMULATIVNO, NADAN, PRIMERJAVA FROM KAZALNIKI WHERE AKTIVEN=true ORDER BY AOP"));
    for (; !rs->EOF(); rs->MoveNext())
        out << QStringLiteral("%1:%2/%3/%4")
                   .arg(core::NzString(rs->Fields("AOP")))
                   .arg(core::NzCurrency(rs->Fields("KUMULATIVNO")).raw)
                   .arg(core::NzCurrency(rs->Fields("NADAN")).raw)
                   .arg(core::NzCurrency(rs->Fields("PRIMERJAVA")).raw);
    return out;
}

struct IndicatorsAfterTheWorkingYear : ::testing::Test {
    TodayIs today{QDate(2026, 12, 16)};
    ui::TestPrompter prompts;
    void SetUp() override
    {
        indtest::openDemo();
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    void TearDown() override { core::resetGlobals(); }

    // Types the four dates into the window and asks for the evaluation; gives back what was said.
    QStringList evaluate(indicators::RUKKazalniki &w, const char *F, const char *T, const char *FP, const char *TP)
    {
        w.datumod->setMaskedText(QString::fromLatin1(F));
        w.datumdo->setMaskedText(QString::fromLatin1(T));
        w.datumodP->setMaskedText(QString::fromLatin1(FP));
        w.datumdop->setMaskedText(QString::fromLatin1(TP));
        prompts.clear();
        QTest::mouseClick(w.osvezi, Qt::LeftButton);
        return prompts.texts();
    }
};

} // namespace

TEST_F(IndicatorsAfterTheWorkingYear, APeriodReachingMonthsNoLedgerHoldsIsRefusedNamingThemAndStoresNothing)
{
    indicators::RUKKazalniki w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    // A period of the working year against the archive's first, so that something is stored.
    ASSERT_TRUE(evaluate(w, "01.10.2025", "31.12.2025", "01.10.2024", "31.12.2024").isEmpty());
    const QStringList stored = storedFigures();
    ASSERT_FALSE(stored.isEmpty());
    // The allowed date period open at its end, which bounds what statements are built, not what
    // is read: the months no ledger file holds are refused all the same.
    const auto &cnZev = core::connections().cnZev;
    cnZev->Execute(QStringLiteral("DELETE FROM obdobje"));
    cnZev->Execute(QStringLiteral("INSERT INTO obdobje VALUES ('2025-06-01', NULL)"));

    const struct {
        const char *F, *T, *FP, *TP;
        const char *months, *period;
    } cases[] = {
        {"01.01.2026", "31.03.2026", "01.01.2025", "31.03.2025", "01.2026 - 03.2026", "za obdobje od 01.01.2026"},
        {"01.11.2025", "31.01.2026", "01.11.2024", "31.01.2025", "01.2026 so", "za obdobje od 01.11.2025"},
        {"01.01.2025", "31.03.2025", "01.12.2025", "28.02.2026", "01.2026, 02.2026", "za primerjalno obdobje od 01.12.2025"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.F);
        const QStringList said = evaluate(w, c.F, c.T, c.FP, c.TP);
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String(c.months))) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String(c.period))) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("za delovnim letom 2025"))) << said[0].toStdString();
        EXPECT_FALSE(said[0].contains(QStringLiteral("Številka napake")));
        EXPECT_EQ(storedFigures(), stored);

        // The indicator's graph of the same periods is refused in the same words.
        prompts.clear();
        QTest::mouseClick(w.Command7, Qt::LeftButton);
        ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(prompts.texts()[0], said[0]);
        EXPECT_TRUE(w.Command7->isEnabled());
    }
    cnZev->Execute(QStringLiteral("DELETE FROM obdobje"));
}

TEST_F(IndicatorsAfterTheWorkingYear, TheProposedPeriodsLieInTheWorkingYearAndAreEvaluatedAsPlainSql)
{
    // Proposed on 16.12.2026 for the firm of 2025: its last month against the month before.
    const indicators::DefaultPeriods d = indicators::defaultPeriods(vb::Today());
    EXPECT_EQ(QStringList({d.F, d.T, d.FP, d.TP}),
              QStringList({"01.12.2025", "31.12.2025", "01.11.2025", "30.11.2025"}));
    // A firm whose working year is this year keeps proposing yesterday.
    core::settings().workingYear = 2026;
    EXPECT_EQ(indicators::defaultPeriods(vb::Today()).T, QStringLiteral("15.12.2026"));
    core::settings().workingYear = 2025;

    indicators::RUKKazalniki w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_TRUE(evaluate(w, "01.12.2025", "31.12.2025", "01.12.2024", "31.12.2024").isEmpty());
    auto rs = core::connections().cnZev->ExecuteRecordset(QStringLiteral("SELECT * FROM KAZALNIKI ORDER BY AOP"));
    const auto [terms, stranOf] = indtest::indicatorTerms(*rs);
    int nonZero = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        if (!rs->Fields("AKTIVEN").Value().toBool())
            continue;
        const QString aop = core::NzString(rs->Fields("AOP"));
        qint64 kum = 0, prim = 0;
        for (const indtest::Term &t : terms.at(aop)) {
            kum += indtest::expected(t, stranOf.at(aop), QStringLiteral("2025-12-01"), QStringLiteral("2025-12-31"));
            prim += indtest::expected(t, stranOf.at(aop), QStringLiteral("2024-12-01"), QStringLiteral("2024-12-31"));
        }
        SCOPED_TRACE(aop.toStdString());
        EXPECT_EQ(core::NzCurrency(rs->Fields("KUMULATIVNO")).raw / 100, kum);
        EXPECT_EQ(core::NzCurrency(rs->Fields("PRIMERJAVA")).raw / 100, prim);
        nonZero += kum != 0;
    }
    EXPECT_GE(nonZero, 8);
}
