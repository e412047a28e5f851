// The partner editor saving a partner that another user or window deleted since the list read it:
// told once by its code, nothing written (no partner comes back), and the editor closes.
#include "partnersfixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

using partnertest::PartnerFirm;

} // namespace

TEST(PartnerEditorGone, SavingAPartnerDeletedElsewhereTellsItByCodeAndWritesNothing)
{
    PartnerFirm db;
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    auto list = partnertest::openList();
    partnertest::goTo(*list, "10002");
    list->mnupostavke_Click();
    QPointer<partners::frmVStranke> ed = list->editor();
    ASSERT_TRUE(ed->isLoadedEditor());
    // Another user (or the same list in another firm entry on the same files) deletes it.
    db.firm.sql("PARTNER.MDB", "DELETE FROM PARTNER WHERE Idepa='10002'");
    ed->Naziv->setFocus();
    ed->Naziv->selectAll();
    QTest::keyClicks(ed->Naziv, QStringLiteral("Modri val d.o.o."));
    ed->Dodaj_Click();
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(prompts.texts()[0].contains(QStringLiteral("10002"))) << prompts.texts()[0].toStdString();
    EXPECT_TRUE(prompts.texts()[0].contains(QStringLiteral("izbrisal"))) << prompts.texts()[0].toStdString();
    EXPECT_FALSE(db.codes().contains(QStringLiteral("10002")));
    // The editor closes without the save being asked or refused again (the refused save may
    // have closed it already, and it is gone once closed).
    if (ed && ed->isLoadedEditor())
        ed->zapri_Click();
    QApplication::processEvents();
    EXPECT_TRUE(!ed || !ed->isLoadedEditor());
    EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n---\n").toStdString();
    EXPECT_FALSE(db.codes().contains(QStringLiteral("10002")));
}
