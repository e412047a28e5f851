// Compaction asked for by a user for whom the database's folder is read-only: the message says so.
#include "core/compaction.h"
#include "platform/db/fixture.h"
#include "support/testprompter.h"
#include "support/otherprogram.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// The other account: compacts the database of its task and says what it was told.
TEST(CompactionOtherAccount, DISABLED_Compacts)
{
    // The DISABLED_ prefix keeps this test out of a normal run. A parent test starts it by name
    // and passes the path through the environment.
    const QString path = qEnvironmentVariable("ZEV_TEST_DB");
    ASSERT_FALSE(path.isEmpty());
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    const bool done = core::reindex(dbtest::shortJetConnectionString(path));
    // The parent parses this line: told, then 1 or 0 for the result of reindex, then the last
    // message, empty when none was shown.
    std::printf("told:%d:%s\n", done ? 1 : 0, p.calls().empty() ? "" : p.last().text.toUtf8().constData());
    std::fflush(stdout);
}

TEST(CompactionReadOnly, AReadOnlyFolderIsSaidToBeReadOnly)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a second system account needs a test run as root (setuid in the child)";
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("ZEV.MDB"));
    dbtest::runPlainSql(path, "CREATE TABLE obol (STRM VARCHAR(15)); INSERT INTO obol VALUES ('100');");
    ::chmod(QFile::encodeName(path).constData(), 0666);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    // By now the file is writable for everyone (0666) and only its folder is not (0555), so a
    // refusal must come from the folder.
    auto child = testsupport::startChildTestAs(testsupport::kSecondAccount, QStringLiteral("CompactionOtherAccount.DISABLED_Compacts"),
                                               {{QStringLiteral("ZEV_TEST_DB"), path}});
    QByteArray out;
    testsupport::waitForWord(*child, "told:", out);
    if (!child->waitForFinished(30000))
        child->kill();
    // The folder becomes writable again only after the child has ended; earlier, its compaction
    // could succeed.
    out += child->readAll();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_TRUE(out.contains(("told:0:Napaka 3027 Mapa " + dir.path() + " je samo za branje").toUtf8())) << out.toStdString();
    // The literal is split because the letter e is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_FALSE(out.contains("ni mogo\xc4\x8d" "e odpreti")) << out.toStdString();
}

} // namespace
