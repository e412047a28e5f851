// One seed, one firm: the same bytes in every table; another seed, another firm.
#include "demo_fixture.h"

#include "lib/generator.h"
#include "support/testsupport.h"
#include "platform/vb/error.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// Hashes the table's rows in rowid order, so two tables match only if their rows read the same in
// the same order. The newline marks where each row ends.
QByteArray dump(const QString &path, const QString &table)
{
    demotest::Db db(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &row : db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
        h.addData(row.toUtf8() + '\n');
    return h.result().toHex();
}

// Pins the year and the creation time, so two runs differ only in the folder and seed passed in,
// not in the clock.
demo::Options small(const QString &folder, std::uint32_t seed)
{
    demo::Options o;
    o.folder = folder;
    o.postings = 1500;
    o.seed = seed;
    o.year = 2024;
    o.archive = false;
    o.created = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    return o;
}

TEST(Determinism, TheSameSeedWritesTheSameTables)
{
    // Two folders share seed 7 and the third uses 8, so one set of runs covers both the equal and
    // the differing case.
    testsupport::TempDir a, b, c;
    demo::generateInstallation(small(a.path(), 7));
    demo::generateInstallation(small(b.path(), 7));
    demo::generateInstallation(small(c.path(), 8));
    const char *tables[][2] = {{"GK.MDB", "PROMET"}, {"PARTNER.MDB", "PARTNER"}, {"PARTNER.MDB", "POGODBE"},
                               {"GAX.MDB", "promet"}, {"ZEV.MDB", "plan"}, {"TOLSIF.MDB", "KONTI"}};
    for (const auto &t : tables) {
        const QString f = QString::fromLatin1(t[0]), name = QString::fromLatin1(t[1]);
        EXPECT_EQ(dump(a.file(f), name), dump(b.file(f), name)) << t[1];
    }
    EXPECT_NE(dump(a.file(QStringLiteral("GK.MDB")), QStringLiteral("PROMET")),
              dump(c.file(QStringLiteral("GK.MDB")), QStringLiteral("PROMET")));
    EXPECT_NE(dump(a.file(QStringLiteral("PARTNER.MDB")), QStringLiteral("PARTNER")),
              dump(c.file(QStringLiteral("PARTNER.MDB")), QStringLiteral("PARTNER")));
    // The chart does not depend on the seed.
    EXPECT_EQ(dump(a.file(QStringLiteral("TOLSIF.MDB")), QStringLiteral("KONTI")),
              dump(c.file(QStringLiteral("TOLSIF.MDB")), QStringLiteral("KONTI")));
}

TEST(Determinism, RegeneratingOverAnInstallationReplacesIt)
{
    testsupport::TempDir a;
    demo::generateInstallation(small(a.path(), 7));
    // Taken before the second run, which writes into the same folder and would leave nothing to
    // compare with.
    const QByteArray first = dump(a.file(QStringLiteral("GK.MDB")), QStringLiteral("PROMET"));
    demo::Options again = small(a.path(), 7);
    // The folder already holds an installation here, and this option tells the generator to
    // overwrite it.
    again.replace = true;
    demo::generateInstallation(again);
    EXPECT_EQ(dump(a.file(QStringLiteral("GK.MDB")), QStringLiteral("PROMET")), first);
}

} // namespace

namespace {

TEST(Generation, AFolderThatCannotBeWrittenIsReportedInSlovenian)
{
    // A directory cannot be created beneath a regular file, whatever the user's permissions, so
    // the failure does not depend on the account running the test.
    testsupport::TempDir t;
    // A file stands where the folder should be.
    const QString blocked = t.write(QStringLiteral("datoteka"), "x");
    demo::Options o = small(blocked + QStringLiteral("/demo"), 1);
    try {
        demo::generateInstallation(o);
        // Reached only if generation succeeds; it records a failure and returns from the test.
        FAIL() << "no error";
    } catch (const vb::Error &e) {
        // Only the start of the message is compared, leaving the rest free to vary. Another
        // exception type would not be caught here and would fail the test.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Mape ni mogoče ustvariti"))) << e.description().toStdString();
    }
}

} // namespace
