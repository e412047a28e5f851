// A database reached by several names (hard links) is not compacted: the compacted copy would
// take the place of one name only, and the firm's database would become two files. The refusal
// names the reason; both names keep the one file.
#include "core/compaction.h"
#include "platform/db/fixture.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned long long inodeOf(const QString &file)
{
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_ino;
}

} // namespace

TEST(HardLinkedCompaction, ADatabaseWithSeveralNamesIsNotSplitIntoTwo)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("ZEV.MDB"));
    dbtest::runPlainSql(path, "CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); DELETE FROM t WHERE k = 2;");
    const QString other = dir.file(QStringLiteral("FIRMA.MDB"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(core::reindex(dbtest::shortJetConnectionString(path)));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.contains(QStringLiteral("ima več imen"))) << prompts.calls()[0].text.toStdString();
    EXPECT_EQ(inodeOf(path), inodeOf(other));
    EXPECT_FALSE(QFile::exists(core::compactionTempFile(path)));
}
