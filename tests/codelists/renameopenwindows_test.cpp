// A cost centre renamed while the indicators window is open on the demo firm: the window's rows
// are read again with the rename, so its next evaluation writes them where they are now instead
// of telling the user that another user changed them, and it adds the renamed centre's figures.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "indicators/rukkazalniki.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QPushButton>

#include <sqlite3.h>

namespace {

struct RenameWithWindowsOpen : ::testing::Test {
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;

    void SetUp() override
    {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 800;
        o.year = 2025;
        o.archive = false;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        home = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    QStringList own(const QString &query) const
    {
        return testsupport::SqliteReader(QDir(home).filePath("ZEV.MDB")).rows(query);
    }
};

TEST_F(RenameWithWindowsOpen, TheIndicatorsWindowReadsItsRowsAgain)
{
    // An indicator of one centre, a centre that heads no group.
    const QString aop = own("SELECT AOP FROM KAZALNIKI WHERE IZVOR='GK' ORDER BY AOP").value(0);
    ASSERT_FALSE(aop.isEmpty());
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(QDir(home).filePath("ZEV.MDB")).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, QStringLiteral("UPDATE KAZALNIKI SET STRM='21002' WHERE AOP='%1'").arg(aop).toUtf8(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
    testsupport::startDemoInstallation(home);

    indicators::RUKKazalniki kazalniki;
    kazalniki.show();
    kazalniki.datumod->setMaskedText("01.01.2025");
    kazalniki.datumdo->setMaskedText("31.12.2025");
    kazalniki.datumodP->setMaskedText("01.01.2024");
    kazalniki.datumdop->setMaskedText("31.12.2024");
    QApplication::processEvents();

    {
        codelists::sifNAL centres;
        centres.setAttribute(Qt::WA_DeleteOnClose, false);
        centres.show();
        QApplication::processEvents();
        centres.rs->MoveFirst();
        centres.rs->Find(QStringLiteral("nalog='21002'"));
        ASSERT_FALSE(centres.rs->EOF());
        ui::TestPrompter prompts;
        prompts.answerYes();
        centres.Tabela->setCol(0);
        centres.Tabela->Columns(0).setText("21009");
        centres.Tabela->setCol(1);
        ASSERT_EQ(own(QStringLiteral("SELECT trim(STRM) FROM KAZALNIKI WHERE AOP='%1'").arg(aop)),
                  QStringList{"21009"});
    }

    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    kazalniki.osvezi->click();
    for (const QString &told : prompts.texts())
        EXPECT_FALSE(told.contains(QStringLiteral("drug uporabnik"))) << told.toStdString();
    // The window's row has the renamed centre and its evaluation was stored.
    EXPECT_EQ(own(QStringLiteral("SELECT trim(STRM) FROM KAZALNIKI WHERE AOP='%1'").arg(aop)), QStringList{"21009"});
    EXPECT_EQ(own(QStringLiteral("SELECT AKTUALEN IS NOT NULL FROM KAZALNIKI WHERE AOP='%1'").arg(aop)),
              QStringList{"1"});
}

} // namespace
