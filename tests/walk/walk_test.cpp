// The walk in the test run: a fixed set of seeds, every case file kept under cases/ replayed, and
// the long run over new seeds (scripts/walk) when its length is given.
#include "walk_p.h"

#include "support/qstringprint.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QString casesFolder() { return testsupport::sourceDir() + QStringLiteral("/tests/walk/cases"); }

// Runs a seed; on a failure shrinks it and writes the case into `folder`; returns the case's path.
QString walkSeed(std::uint32_t seed, int steps, const QString &folder, walk::Outcome &out)
{
    const auto sequence = walk::generate(seed, steps);
    out = walk::run(sequence);
    if (!out.failure)
        return {};
    std::vector<walk::Step> upTo(sequence.begin(), sequence.begin() + out.failedStep + 1);
    walk::Case c;
    c.seed = seed;
    c.steps = walk::shrink(upTo, *out.failure);
    const walk::Outcome again = walk::run(c.steps);
    c.failure = again.failure.value_or(*out.failure);
    return walk::writeCase(folder, c);
}

} // namespace

// Fixed seeds, short sequences: every invariant holds after every step.
TEST(WalkSeeds, EveryInvariantHoldsAfterEveryStepOfTheFixedSeeds)
{
    testsupport::TempDir cases;
    for (const std::uint32_t seed : {47u, 52u, 55u, 69u}) {
        walk::Outcome out;
        const QString file = walkSeed(seed, 10, cases.path(), out);
        EXPECT_TRUE(file.isEmpty()) << "seed " << seed << ": " << (out.failure ? out.failure->text().toStdString() : std::string())
                                    << "\n" << walk::readCase(file).has_value() << " " << file.toStdString();
        if (!file.isEmpty()) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            std::cout << f.readAll().toStdString();
        }
    }
}

// Every case file a walk wrote and whose fault is mended: its steps keep every invariant.
TEST(WalkReplay, EveryKeptCaseHoldsEveryInvariant)
{
    // ZEV_WALK_REPLAY names another folder of case files (the long run's, or cases/open).
    const QDir dir(qEnvironmentVariable("ZEV_WALK_REPLAY", casesFolder()));
    for (const QString &name : dir.entryList({QStringLiteral("*.case")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const auto c = walk::readCase(dir.filePath(name));
        ASSERT_TRUE(c.has_value()) << "unreadable case file";
        const walk::Outcome out = walk::run(c->steps);
        EXPECT_FALSE(out.failure.has_value()) << out.failure->text().toStdString();
    }
}

// The long run: new seeds for ZEV_WALK_MINUTES minutes (scripts/walk), a progress line per
// sequence and a summary; failures are shrunk and written under ZEV_WALK_CASES.
TEST(WalkLong, NewSeedsForAsLongAsAsked)
{
    const int minutes = qEnvironmentVariableIntValue("ZEV_WALK_MINUTES");
    // ZEV_WALK_SEEDS ("1,2,3") walks those seeds alone, as many steps each as a long run: the
    // failures of a long run walked again after a mend.
    QList<std::uint32_t> only;
    for (const QString &t : qEnvironmentVariable("ZEV_WALK_SEEDS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        only << t.trimmed().toUInt();
    if (minutes <= 0 && only.isEmpty())
        GTEST_SKIP() << "the long walk runs with ZEV_WALK_MINUTES set (scripts/walk)";
    const QString folder = qEnvironmentVariable("ZEV_WALK_CASES", QDir::currentPath() + QStringLiteral("/walk-cases"));
    // A seed is any 32-bit number (one above the largest int is read as such, not as 0).
    std::uint32_t seed = qEnvironmentVariableIsSet("ZEV_WALK_SEED") ? qEnvironmentVariable("ZEV_WALK_SEED").toUInt()
                                                                     : std::uint32_t(QDateTime::currentSecsSinceEpoch());
    const int steps = qEnvironmentVariableIsSet("ZEV_WALK_STEPS") ? qEnvironmentVariableIntValue("ZEV_WALK_STEPS") : 25;
    QElapsedTimer clock;
    clock.start();
    long sequences = 0, allSteps = 0, checks = 0;
    QStringList failures;
    while (only.isEmpty() ? clock.elapsed() < qint64(minutes) * 60000 : sequences < only.size()) {
        if (!only.isEmpty())
            seed = only[int(sequences)];
        walk::Outcome out;
        const QString file = walkSeed(seed, steps, folder, out);
        ++sequences;
        allSteps += out.steps;
        checks += out.checks;
        if (!file.isEmpty())
            failures << QStringLiteral("seed %1: %2 -> %3").arg(seed).arg(out.failure->text(), file);
        std::cout << QStringLiteral("[walk] %1 s: seed %2, sequences %3, steps %4, checks %5, failures %6%7")
                         .arg(clock.elapsed() / 1000)
                         .arg(seed)
                         .arg(sequences)
                         .arg(allSteps)
                         .arg(checks)
                         .arg(failures.size())
                         .arg(file.isEmpty() ? QString() : QStringLiteral(" (") + out.failure->invariant + ')')
                         .toStdString()
                  << std::endl;
        ++seed;
    }
    std::cout << QStringLiteral("[walk] summary: %1 sequences, %2 steps, %3 invariant checks (%4), %5 failures")
                     .arg(sequences)
                     .arg(allSteps)
                     .arg(checks)
                     .arg(walk::invariantNames().join(QStringLiteral(", ")))
                     .arg(failures.size())
                     .toStdString()
              << std::endl;
    for (const QString &f : failures)
        std::cout << "[walk]   " << f.toStdString() << std::endl;
}

// The firm with a small inventory: its issues and returns are in every statement the walk checks
// (the walk reckons them itself from the inventory's database), in both firm entries.
TEST(WalkInstallations, TheSmallInventorysIssuesAreInEveryStatement)
{
    walk::setInstallationKind(QStringLiteral("small-inventory"));
    std::vector<walk::Step> steps;
    for (const char *line : {"login user=DIREKTOR", "build window=cumulative od=01.03.2025 dd=31.03.2025 leave=Kept",
                             "build window=period od=05.04.2025 dd=30.06.2025 leave=Zapri",
                             "allocate window=cumulative od=01.05.2025 dd=31.05.2025 kind=default answer=Da leave=Kept",
                             "entry name=KOMUNALA", "build window=cumulative od=01.07.2025 dd=31.07.2025 leave=Kept",
                             "login user=VODJA", "build window=cumulative od=01.03.2025 dd=31.03.2025 leave=Kept"})
        steps.push_back(*walk::Step::decode(QString::fromLatin1(line)));
    const walk::Outcome out = walk::run(steps);
    walk::setInstallationKind(QString());
    EXPECT_FALSE(out.failure.has_value()) << out.failure->text().toStdString();
    EXPECT_EQ(out.steps, int(steps.size()));
}

// The own database of the earlier version: allocation rows without their days and no record of
// the days of stored months. Runs of every kind in both windows, statements of whole and part
// months, then sequences of the fixed seeds: every invariant holds after every step.
TEST(WalkInstallations, TheEarlierVersionsOwnDatabaseKeepsEveryInvariant)
{
    walk::setInstallationKind(QStringLiteral("earlier-version"));
    std::vector<walk::Step> steps;
    for (const char *line : {"login user=DIREKTOR", "build window=cumulative od=01.03.2025 dd=31.03.2025 leave=Kept",
                             "allocate window=cumulative od=01.03.2025 dd=31.03.2025 kind=default answer=Da leave=Kept",
                             "allocate window=period od=01.04.2025 dd=30.04.2025 kind=keys answer=Da leave=Zapri",
                             "build window=period od=01.05.2025 dd=20.05.2025 leave=Close",
                             "allocate window=cumulative od=01.01.2025 dd=31.05.2025 kind=factors answer=Da leave=Kept",
                             "entry name=KOMUNALA",
                             "allocate window=cumulative od=01.06.2025 dd=30.06.2025 kind=komunala-year answer=Da leave=Kept",
                             "login user=VODJA", "build window=cumulative od=01.03.2025 dd=31.03.2025 leave=Kept"})
        steps.push_back(*walk::Step::decode(QString::fromLatin1(line)));
    const walk::Outcome out = walk::run(steps);
    EXPECT_FALSE(out.failure.has_value()) << "step " << out.failedStep << ": " << out.failure->text().toStdString();
    EXPECT_EQ(out.steps, int(steps.size()));
    for (const std::uint32_t seed : {47u, 52u}) {
        const walk::Outcome o = walk::run(walk::generate(seed, 10));
        EXPECT_FALSE(o.failure.has_value()) << "seed " << seed << ", step " << o.failedStep << ": " << o.failure->text().toStdString();
    }
    walk::setInstallationKind(QString());
}
