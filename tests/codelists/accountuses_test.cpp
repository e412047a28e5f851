// An account the business indicators' definitions name is not deleted from the chart of
// accounts, whichever OBOL variant's own database names it, by "Brisanje" or by the Delete key
// on a selected row; an account no definition names is deleted as before.
#include "codelists/sifkonti.h"
#include "codelistsfixture.h"

#include "lib/freshdb.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/ownconnections.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

using codelisttest::Firm;

// Each test gets its own set of databases with five accounts, two of them named in KAZALNIKI: 12
// in ZEV.MDB and 13 in ZEV1.MDB. The tests open the list, move to an account with go(), try to
// delete it, and compare both the prompts and the accounts left in KONTI.
struct AccountUses : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifkonti> w;
    void SetUp() override
    {
        const QDateTime created(QDate(2011, 3, 14), QTime(9, 0));
        demo::createDatabase(firm.file("ZEV.MDB"), demo::Schema::Own, created);
        demo::createDatabase(firm.file("ZEV1.MDB"), demo::Schema::Own, created);
        // Only ZEV.MDB is passed here, so a use in ZEV1.MDB has to be found beyond the database
        // named for the connections.
        testsupport::openOwnConnections(firm.file("ZEV.MDB"), false);
        firm.sql("TOLSIF.MDB", "INSERT INTO KONTI (Konto, Naziv) VALUES ('1','Razred 1'), ('12','Kupci'),"
                               " ('13','Dani predujmi'), ('120','Kupci doma'), ('4','Stroški');");
        // "12" is named by an indicator of the base variant, "13" by one of variant 1 only.
        firm.sql("ZEV.MDB", "INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS, KONTO, AKTIVEN) VALUES"
                            " ('010','GK','TER','Terjatve','12',-1);");
        // The account is stored with a leading space, and it must still count as a use of 13.
        firm.sql("ZEV1.MDB", "INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS, KONTO, AKTIVEN) VALUES"
                             " ('020','GK','PRE','Predujmi',' 13',-1);");
    }
    // The connections are shared by the whole process, so they are cleared for the next test,
    // after the window is gone.
    void TearDown() override
    {
        w.reset();
        core::connections().cnZev.reset();
        core::connections().cnZevShape.reset();
    }
    void open()
    {
        w.reset(new codelists::sifkonti);
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    void go(const QString &konto)
    {
        // Find searches onward from the current row, so without this step an account before it
        // would be missed.
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("Konto='") + konto + QStringLiteral("'"));
        ASSERT_FALSE(w->rs->EOF());
    }
    // Konto is text and sorts as such, which puts 120 between 12 and 13.
    QStringList accounts() const { return firm.column("TOLSIF.MDB", "SELECT Konto FROM KONTI ORDER BY Konto"); }
};

TEST_F(AccountUses, AnAccountOfTheIndicatorsIsNotDeletedByBrisanje)
{
    open();
    for (const char *konto : {"12", "13"}) {
        SCOPED_TRACE(konto);
        // Clearing in each round makes the count of one prompt below hold for this account alone.
        prompts.clear();
        prompts.answer(ui::vbOK);
        go(QString::fromLatin1(konto));
        w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("KAZALNIKI.KONTO"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Šifre %1 ni mogoče brisati").arg(konto)))
            << prompts.last().text.toStdString();
    }
    // The last round was account 13, so the message must name the variant's database that holds
    // the use.
    EXPECT_TRUE(prompts.calls().back().text.contains(QStringLiteral("ZEV1.MDB")));
    EXPECT_EQ(accounts(), QStringList({"1", "12", "120", "13", "4"}));
    // "120" only begins with an indicator's account: it is no use of it.
    prompts.clear();
    // No answer is queued this time, since the delete is expected to go through; 120 then
    // disappears from the list.
    go(QStringLiteral("120"));
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
    EXPECT_EQ(accounts(), QStringList({"1", "12", "13", "4"})) << prompts.texts().join("/").toStdString();
}

TEST_F(AccountUses, AnAccountOfTheIndicatorsIsNotDeletedByTheDeleteKey)
{
    open();
    go(QStringLiteral("12"));
    prompts.answer(ui::vbOK);
    w->Tabela->setFocus();
    const QModelIndex here = w->Tabela->currentIndex();
    ASSERT_TRUE(here.isValid());
    // The key acts on a selected row, so the whole row is selected and not just the current cell.
    w->Tabela->selectionModel()->select(here, QItemSelectionModel::Rows | QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(w->Tabela, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("KAZALNIKI.KONTO"))) << prompts.last().text.toStdString();
    // The list is read from the database and not from the grid, so a row removed behind the
    // message would show here.
    EXPECT_EQ(accounts(), QStringList({"1", "12", "120", "13", "4"}));
}

} // namespace
