// A cost centre renamed on the demo firm over more database files than one commit takes (the
// archive year and the small inventory with the firm's own), the program killed between two
// commits: another program reading a file of the last commit keeps the rename waiting there, and
// the program is killed in that wait. The next start of the program finishes the rename and says
// so: not one cell of any database file below the folder, nor a key of its settings files, keeps
// the old code, every cell that held it holds the new one, and a later start says nothing more.
#include "codelists/register.h"
#include "codelists/renamecascade.h"
#include "demorename.h"

#include "platform/db/connection.h"
#include "support/childprocess.h"

#include <QDeadlineTimer>

namespace {

const QString kBrokenOld = QStringLiteral("21002");
const QString kBrokenNew = QStringLiteral("21009");

// The codes of NALOGI as another program reads them, waiting while the rename commits.
QStringList centreCodes(const QString &tolsif)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tolsif).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        out = testsupport::sqliteRows(db, QStringLiteral("SELECT nalog FROM NALOGI WHERE nalog IN ('%1','%2')").arg(kBrokenOld, kBrokenNew));
    }
    sqlite3_close(db);
    return out;
}

struct RenameBrokenOff : codelisttest::DemoFirmTest {};

// The program of the first session: the rename typed in the cost-centre window, the question
// answered Yes. Its parent kills it while it waits to commit the last files.
TEST(RenameBrokenOffChild, DISABLED_RenamesInTheWindow)
{
    const QString home = testsupport::childTask("ZEV_RENAME_HOME");
    if (home.isEmpty())
        GTEST_SKIP();
    testsupport::EnvGuard guard("ZEV_HOME", home);
    testsupport::startDemoInstallation(home);
    codelists::sifNAL w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::processEvents();
    w.rs->MoveFirst();
    w.rs->Find(QStringLiteral("nalog='%1'").arg(kBrokenOld));
    ASSERT_FALSE(w.rs->EOF());
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    prompts.answerYes();
    w.Tabela->setCol(0);
    w.Tabela->Columns(0).setText(kBrokenNew);
    w.Tabela->setCol(1);
    w.Tabela->setDataChanged(false);
    testsupport::stopDemoInstallation();
}

TEST_F(RenameBrokenOff, TheNextStartFinishesTheRenameAndSaysSo)
{
    // More files than one commit takes: besides the firm's own, the archive year's and the small
    // inventory, the BL program's database and the own database of a fourth OBOL variant.
    smallInventory(kBrokenOld);
    setKey("REZSTRM", kBrokenOld);
    sql("BL.MDB", QStringLiteral("CREATE TABLE BPROMET (strm VARCHAR(15), znesek CURRENCY);"
                                 "INSERT INTO BPROMET VALUES ('%1', 10), ('11001', 5);")
                      .arg(kBrokenOld));
    editSettings([](ini::Document &doc) {
        doc.setValue(QStringLiteral("FIRMA1"), QStringLiteral("bl"),
                     QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\BL.MDB"));
    });
    ASSERT_TRUE(QFile::copy(path("ZEV.MDB"), path("ZEV3.MDB")));
    ASSERT_TRUE(codelisttest::referencesTo(home, kBrokenNew).isEmpty());
    const auto before = codelisttest::referencesTo(home, kBrokenOld);
    ASSERT_GE(codelisttest::filesOf(before).size(), 8) << codelisttest::listed(before).toStdString();

    // The file of the rename's last commit.
    load();
    const auto reached = codelists::reachedDatabases(codelists::renameTargets());
    ASSERT_GT(reached.size(), codelists::kMaxAttachedFiles + 1);
    const QString last = codelists::databaseIdentity(reached.back().connStr);
    unload();

    // Another program reads it, from before the rename until the program is killed.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(last).constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    auto child = testsupport::startChildTest(QStringLiteral("RenameBrokenOffChild.DISABLED_RenamesInTheWindow"),
                                             {{QStringLiteral("ZEV_RENAME_HOME"), home}});
    // The first commit has given the code list the new code; the last waits for the reader.
    const QDeadlineTimer deadline(120000);
    while (centreCodes(path("TOLSIF.MDB")) != QStringList{kBrokenNew} && !deadline.hasExpired()
           && child->state() != QProcess::NotRunning)
        child->waitForFinished(20);
    ASSERT_EQ(child->state(), QProcess::Running) << child->readAll().toStdString();
    ASSERT_EQ(centreCodes(path("TOLSIF.MDB")), QStringList{kBrokenNew});
    // Another user starting the program meanwhile leaves the rename to the program running it.
    codelists::registerWindows();
    {
        ui::TestPrompter quiet;
        load();
        EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join('\n').toStdString();
        unload();
    }
    ASSERT_EQ(child->state(), QProcess::Running) << child->readAll().toStdString();
    child->kill();
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    // The next start.
    {
        ui::TestPrompter prompts;
        prompts.allowUnusedAnswers();
        prompts.answer(ui::vbOK);
        load();
        EXPECT_EQ(prompts.texts().size(), 1) << prompts.texts().join('\n').toStdString();
        const QString told = prompts.texts().value(0);
        EXPECT_TRUE(told.startsWith(QStringLiteral("Preimenovanje stroškovnega mesta 21002 v 21009 se pri prejšnjem delu "
                                                   "s programom ni končalo (program je bil prekinjen med zapisovanjem v "
                                                   "baze), zato je zdaj dokončano: šifro 21009 imajo vse baze (")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("šifranti"))) << told.toStdString();
        EXPECT_EQ(core::settings().rezStrm, kBrokenNew);
        unload();
    }
    const auto left = codelisttest::referencesTo(home, kBrokenOld);
    EXPECT_TRUE(left.isEmpty()) << codelisttest::listed(left).toStdString();
    const auto after = codelisttest::referencesTo(home, kBrokenNew);
    EXPECT_EQ(after.keys(), before.keys()) << codelisttest::listed(after).toStdString();
    EXPECT_EQ(codelisttest::total(after), codelisttest::total(before));

    // Finished once: the start after it says nothing.
    ui::TestPrompter quiet;
    load();
    EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join('\n').toStdString();
}

// A rename that another program's write refuses before anything is committed leaves nothing
// split, so nothing to finish: the next start says nothing and every cell keeps the old code.
TEST_F(RenameBrokenOff, ARenameRefusedBeforeItsFirstCommitLeavesNothingToFinish)
{
    const auto before = codelisttest::referencesTo(home, kBrokenOld);
    load();
    core::connections().cnTol->setCommandTimeout(1);
    centresAt(kBrokenOld);
    {
        testsupport::OtherWriter other(path("GK.MDB"), QStringLiteral("exclusive"));
        ASSERT_TRUE(other.holding());
        ui::TestPrompter prompts;
        prompts.answerYes();
        prompts.answer(ui::vbCancel);
        retype(kBrokenNew);
        ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.calls()[1].style & 0xF, ui::vbRetryCancel);
    }
    unload();
    codelists::registerWindows();
    ui::TestPrompter quiet;
    load();
    EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join('\n').toStdString();
    unload();
    EXPECT_EQ(codelisttest::referencesTo(home, kBrokenOld), before);
    EXPECT_TRUE(codelisttest::referencesTo(home, kBrokenNew).isEmpty());
}

} // namespace
