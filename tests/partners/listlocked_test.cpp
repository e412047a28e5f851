// The partner list's own saves of a row typed in the grid (before the numeric sort of the codes,
// before a new entry) while another program holds the partner database longer than the lock
// wait: the user is asked "Poskusi znova" / "Prekliči", and the typed row stays in the list.
#include "partnersfixture.h"

#include "partners/frmvstranke.h"
#include "platform/db/connection.h"
#include "support/otherprogram.h"
#include "support/actingprompter.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>

#include <functional>

namespace {

using partnertest::PartnerFirm;

using testsupport::ActingPrompter;

void clickCodeHeader(partners::sifStranke &list)
{
    QHeaderView *h = list.Tabela->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
    QApplication::processEvents();
}

TEST(PartnerListLocked, ARowTypedInTheListIsAskedAgainAndKept)
{
    enum class Then { NumericSort, NewEntry };
    for (const Then then : {Then::NumericSort, Then::NewEntry}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(then == Then::NumericSort ? "numeric sort" : "new entry")
                         + (retry ? " Poskusi znova" : " Prekliči"));
            PartnerFirm db;
            ActingPrompter acting;
            auto list = partnertest::openList();
            core::connections().cnPart->setCommandTimeout(1);
            list->Citapise(); // editing in the grid
            partnertest::goTo(*list, "10002");
            list->Tabela->setFocus();
            list->Tabela->setCol(1);
            list->Tabela->Columns(1).setText(QStringLiteral("Rdeči val"));
            list->Tabela->setCol(2);
            QApplication::processEvents();

            auto other = std::make_unique<testsupport::OtherWriter>(db.firm.file("PARTNER.MDB"));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                acting.onMessage = [&] { other->release(); };
            acting.answer(retry ? ui::vbRetry : ui::vbCancel);
            if (then == Then::NumericSort)
                clickCodeHeader(*list);
            else
                list->mnunovi->trigger();

            const auto stored = [&] { return db.firm.column("PARTNER.MDB", "SELECT naziv FROM PARTNER WHERE Idepa='10002'"); };
            ASSERT_EQ(acting.calls().size(), 1u) << acting.texts().join("\n").toStdString();
            EXPECT_EQ(acting.last().style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(acting.last().text.contains(QStringLiteral("zaklenjena"))) << acting.last().text.toStdString();
            EXPECT_EQ(stored(), QStringList{retry ? "Rdeči val" : "Modri val"});
            // A new entry is opened only once the row is stored.
            EXPECT_EQ(list->newEntryOpen(), then == Then::NewEntry && retry);
            if (!retry) {
                // Kept in the list: once the other program is done, the next save takes it.
                EXPECT_EQ(list->rs->Fields(QStringLiteral("naziv")).Value().toString(), QStringLiteral("Rdeči val"));
                other->release();
                list->rs->Update();
                EXPECT_EQ(stored(), QStringList{"Rdeči val"});
            }
            other.reset();
            list->abandonNewEntry();
            list->Tabela->setDataChanged(false);
            list->close();
        }
    }
}

// "Brisanje neaktivnih" and the bar's "Brisanje" while another program holds the partner database:
// the same question as a save; "Prekliči" deletes nothing, "Poskusi znova", the other program
// having let go, deletes.
TEST(PartnerListLocked, DeletingIsAskedAgainAndKeepsThePartners)
{
    for (const bool inactive : {true, false})
        for (const bool retry : {false, true}) {
            SCOPED_TRACE(std::string(inactive ? "Brisanje neaktivnih" : "Brisanje") + (retry ? " Poskusi znova" : " Prekliči"));
            PartnerFirm db;
            // 10001 has postings: it is active.
            db.firm.sql("GK.MDB", "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, idepa)"
                                  " VALUES ('2026-01-02','1200','1',10,0,'T1','10001');");
            ActingPrompter acting;
            acting.cancelAfter = 4;
            auto list = partnertest::openList();
            core::connections().cnPart->setCommandTimeout(1);
            partnertest::goTo(*list, "10002");
            const QStringList before = db.codes();
            auto other = std::make_unique<testsupport::OtherWriter>(db.firm.file("PARTNER.MDB"));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            const size_t asked = inactive ? 1 : 0; // "Ste prepričani, da želite brisati neaktivne partnerje?"
            if (retry)
                acting.onMessage = [&] {
                    if (acting.calls().size() == asked)
                        other->release();
                };
            if (inactive)
                acting.answerYes();
            acting.answer(retry ? ui::vbRetry : ui::vbCancel);
            // A walk of "Brisanje neaktivnih" that ends tells what it deleted.
            const size_t told = inactive && retry ? 1 : 0;
            if (told)
                acting.answer(ui::vbOK);
            if (inactive)
                list->mnupartbrisi_Click();
            else
                list->Gumbi->click(*list->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
            QApplication::processEvents();
            ASSERT_EQ(acting.calls().size(), asked + 1 + told) << acting.texts().join("\n").toStdString();
            EXPECT_EQ(acting.calls()[asked].style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(acting.calls()[asked].text.contains(QStringLiteral("Poskusim znova izbrisati?")))
                << acting.calls()[asked].text.toStdString();
            other.reset();
            QStringList after = before;
            if (retry && inactive)
                after = QStringList{"10001"};
            else if (retry)
                after.removeAll(QStringLiteral("10002"));
            EXPECT_EQ(db.codes(), after);
        }
}

} // namespace
