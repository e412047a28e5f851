// "Kreiranje vrst stroškov/prihodkov" on the demo firm, through the kinds window's menu entry and
// the dialog as the user drives them: the rebuild would delete kinds that the variant's plan rows,
// statement rows and the chart name, so it is refused naming them, and the kinds, the chart and
// every row are as they were. A rebuild that deletes no kind in use goes through and keeps the
// kind set by hand for an account outside classes 4 and 7.
#include "codelists/sifvsp.h"
#include "demorename.h"

#include "core/inifile.h"
#include "platform/grid/toolbar.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

namespace {

struct KindsRebuildOnTheDemoFirm : codelisttest::DemoFirmTest {
    KindsRebuildOnTheDemoFirm()
    {
        postings = 600;
        archive = false;
    }
    void SetUp() override
    {
        DemoFirmTest::SetUp();
        load();
        // The variant "Skrajšani OBOL", as its menu entry selects it.
        core::settings().obolIzbrani = QStringLiteral("1");
        core::settings().obolVspTable = QStringLiteral("OBOLVSP1");
    }
    QStringList rows(const char *file, const char *query) const
    {
        return DemoFirmTest::rows(file, QString::fromLatin1(query));
    }
    // The kinds window's entry, then the dialog with the digit count typed and confirmed.
    void rebuild(const char *digits)
    {
        auto *list = new codelists::sifVSP;
        list->show();
        list->mnukreirajVSP->trigger();
        QApplication::processEvents();
        codelists::frmPolnistroskeprihodke *dialog = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "frmPolnistroskeprihodke" && t->isVisible())
                dialog = static_cast<codelists::frmPolnistroskeprihodke *>(t);
        ASSERT_NE(dialog, nullptr);
        dialog->cMest->setCurrentText(QString::fromLatin1(digits));
        QTest::mouseClick(dialog->Potrdi, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(KindsRebuildOnTheDemoFirm, KindsInUseAreNotDeleted)
{
    const QStringList kinds = rows("GK.MDB", "SELECT vsp||'|'||coalesce(Opis,'')||'|'||PO FROM OBOLVSP1 ORDER BY vsp");
    const QStringList chart = rows("TOLSIF.MDB", "SELECT Konto||'='||coalesce(OBOL1,'') FROM KONTI ORDER BY Konto");
    const QStringList plan = rows("ZEV1.MDB", "SELECT vsp FROM plan ORDER BY 1");
    ASSERT_FALSE(plan.isEmpty());

    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK); // the question
    prompts.answer(ui::vbOK); // the refusal
    prompts.answer(ui::vbOK); // " Konec!!"
    prompts.allowUnusedAnswers();
    rebuild("3");
    ASSERT_GE(prompts.texts().size(), 2) << prompts.texts().join('\n').toStdString();
    const QString told = prompts.texts()[1];
    EXPECT_TRUE(told.startsWith(QStringLiteral("Vrste stroškov/prihodkov niso bile kreirane, šifrant je ostal "
                                               "nespremenjen.\r\nVrst stroškov/prihodkov ni mogoče kreirati na novo")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("plan.vsp"))) << told.toStdString();

    EXPECT_EQ(rows("GK.MDB", "SELECT vsp||'|'||coalesce(Opis,'')||'|'||PO FROM OBOLVSP1 ORDER BY vsp"), kinds);
    EXPECT_EQ(rows("TOLSIF.MDB", "SELECT Konto||'='||coalesce(OBOL1,'') FROM KONTI ORDER BY Konto"), chart);
    // Every plan row of the variant names a kind that exists.
    EXPECT_EQ(rows("ZEV1.MDB", "SELECT vsp FROM plan ORDER BY 1"), plan);
}

// With nothing naming the old kinds, the rebuild runs; an account outside classes 4 and 7 keeps the
// kind set for it by hand when that kind is made again.
TEST_F(KindsRebuildOnTheDemoFirm, AnAccountOfAnotherClassKeepsItsKind)
{
    // The variant's rows and the chart's hand-set kinds cleared: only kinds nothing names remain.
    for (const char *t : {"plan", "obol", "OBOL_KUMULATIVNI"})
        sql("ZEV1.MDB", QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    for (const QString &t : testsupport::SqliteReader(path("ZEV1.MDB")).tables())
        if (t.startsWith(QStringLiteral("Obol_"), Qt::CaseInsensitive))
            sql("ZEV1.MDB", QStringLiteral("DELETE FROM \"%1\"").arg(t));
    sql("GAX.MDB", QStringLiteral("UPDATE sifsklad SET OBOLVSP=NULL"));
    sql("TOLSIF.MDB", QStringLiteral("UPDATE KONTI SET OBOL1=NULL WHERE substr(Konto,1,1) NOT IN ('4','7')"));
    // An account of class 5 pointed by hand to the kind 400, which the rebuild makes.
    sql("TOLSIF.MDB", QStringLiteral("INSERT INTO KONTI (Konto, Naziv, OBOL1) VALUES ('5999', 'Interni stroški', '400')"));
    ASSERT_FALSE(rows("TOLSIF.MDB", "SELECT Konto FROM KONTI WHERE Konto='400'").isEmpty());

    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbOK);
    rebuild("3");
    EXPECT_EQ(prompts.texts().last(), " Konec!!") << prompts.texts().join('\n').toStdString();
    EXPECT_FALSE(rows("GK.MDB", "SELECT vsp FROM OBOLVSP1 WHERE vsp='400'").isEmpty());
    EXPECT_EQ(rows("TOLSIF.MDB", "SELECT coalesce(OBOL1,'') FROM KONTI WHERE Konto='5999'"), QStringList{"400"});
}

// A kind the settings hold (the small inventory's revenue, REZVPP) is not deleted from its list.
TEST_F(KindsRebuildOnTheDemoFirm, AKindTheSettingsHoldIsNotDeleted)
{
    sql("GK.MDB", QStringLiteral("INSERT INTO OBOLVSP1 (vsp, Opis, PO) VALUES ('O9', 'Drobni inventar', 'P')"));
    core::WriteIniString(QStringLiteral("FIRMA1"), QStringLiteral("REZVPP"), core::settings().iniFile,
                         QStringLiteral("O9"));

    auto list = std::make_unique<codelists::sifVSP>();
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    QApplication::processEvents();
    list->rs->MoveFirst();
    list->rs->Find(QStringLiteral("vsp='O9'"));
    ASSERT_FALSE(list->rs->EOF());
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    list->Gumbi->click(*list->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_EQ(prompts.texts().front(),
              QStringLiteral("Šifre O9 ni mogoče brisati, ker je v uporabi:\r\nnastavitve ZEV.ini: [FIRMA1] REZVPP"));
    EXPECT_EQ(rows("GK.MDB", "SELECT count(*) FROM OBOLVSP1 WHERE vsp='O9'"), QStringList{"1"});
}

} // namespace
