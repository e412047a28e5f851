// A cost centre renamed while the indicators window is open on the demo firm: the window's rows
// are read again with the rename, so its next evaluation writes them where they are now instead
// of telling the user that another user changed them, and it adds the renamed centre's figures.
#include "codelists/sifnal.h"
#include "demorename.h"

#include "indicators/rukkazalniki.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QPushButton>

#include <sqlite3.h>

namespace {

struct RenameWithWindowsOpen : codelisttest::DemoFirmTest {
    RenameWithWindowsOpen()
    {
        postings = 800;
        archive = false;
    }
    QStringList own(const QString &query) const { return rows("ZEV.MDB", query); }
};

TEST_F(RenameWithWindowsOpen, TheIndicatorsWindowReadsItsRowsAgain)
{
    // An indicator of one centre, a centre that heads no group.
    const QString aop = own("SELECT AOP FROM KAZALNIKI WHERE IZVOR='GK' ORDER BY AOP").value(0);
    ASSERT_FALSE(aop.isEmpty());
    sql("ZEV.MDB", QStringLiteral("UPDATE KAZALNIKI SET STRM='21002' WHERE AOP='%1'").arg(aop));
    load();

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
