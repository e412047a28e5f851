// The partner groups: silent checks of the code, the numbering group and the other columns,
// capitals where the codes are typed, and "Postavke" opening the partner list on a group.
#include "partnersfixture.h"

#include "partners/sifskupine.h"

namespace {

using partnertest::PartnerFirm;

struct Groups : ::testing::Test {
    PartnerFirm db;
    ui::TestPrompter prompts;
    std::unique_ptr<partners::sifskupine> w;
    void SetUp() override
    {
        w = std::make_unique<partners::sifskupine>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    bool refused(int col, const QString &text)
    {
        int cancel = 0;
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        Q_EMIT w->Tabela->BeforeColUpdate(col, vb::Variant(), cancel);
        return cancel != 0;
    }
    int typed(int col, QChar c)
    {
        w->Tabela->setCol(col);
        int k = c.unicode();
        Q_EMIT w->Tabela->KeyPress(k);
        return k;
    }
};

TEST_F(Groups, OpensSortedByCodeWithItsColumns)
{
    EXPECT_EQ(w->windowTitle(), "Skupine poslovnih partnerjev");
    ASSERT_EQ(w->Tabela->columnCountOf(), 5);
    EXPECT_EQ(w->Tabela->Columns(3).DataField(), "stevilci");
    EXPECT_EQ(w->rs->Fields("skup").Value().toString(), "DOB");
    EXPECT_EQ(partners::groupPartnersFilter("K'"), "Skupina like '*K''*'");
}

TEST_F(Groups, ChecksRefuseWithoutAMessage)
{
    // On a group no partner carries: the code typed over it is the grid's to check.
    w->rs->Find(QStringLiteral("skup='ZAP'"));
    // An existing code, an empty code; a free one is taken.
    EXPECT_TRUE(refused(0, "KUP"));
    EXPECT_TRUE(refused(0, ""));
    EXPECT_FALSE(refused(0, "NOVA"));
    // The numbering group: empty or an existing group only.
    EXPECT_TRUE(refused(3, "XX"));
    EXPECT_TRUE(refused(3, " "));
    EXPECT_FALSE(refused(3, ""));
    EXPECT_FALSE(refused(3, "KUP"));
    // Codes typed in capitals in the code, type and numbering columns only.
    EXPECT_EQ(typed(0, QChar(u'a')), 'A');
    EXPECT_EQ(typed(2, QChar(u'č')), QChar(u'Č').unicode());
    EXPECT_EQ(typed(3, QChar(u'k')), 'K');
    EXPECT_EQ(typed(1, QChar(u'a')), 'a');
    EXPECT_EQ(typed(4, QChar(u'a')), 'a');
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Groups, ADescriptionNeedsTheCodeFirst)
{
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTSKUP (skup, opis) VALUES (NULL, 'brez kode');");
    w.reset();
    SetUp();
    w->rs->MoveFirst(); // the row without a code sorts first
    ASSERT_TRUE(w->rs->Fields("skup").Value().isNull());
    EXPECT_TRUE(refused(1, "opis"));
    w->rs->MoveLast();
    EXPECT_FALSE(refused(1, "opis"));
}

TEST_F(Groups, InsertWhileReadOnlyEndsOnTheLastGroup)
{
    w->Sortiraj(1);
    w->Citapise();
    ASSERT_FALSE(w->Tabela->AllowAddNew());
    w->NovVnos();
    EXPECT_EQ(w->rs->Sort(), "");
    EXPECT_EQ(w->rs->AbsolutePosition(), w->rs->RecordCount());
    EXPECT_EQ(w->rs->RecordCount(), 4);
}

TEST_F(Groups, PostavkeListsEveryGroupContainingTheCode)
{
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTSKUP (skup, opis) VALUES ('K','K');");
    w.reset();
    SetUp();
    w->rs->MoveFirst();
    w->rs->Find("skup='K'");
    ASSERT_FALSE(w->rs->EOF());
    w->Postavke();
    partners::sifStranke *list = partners::sifStranke::loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rs->RecordCount(), 3); // KUP twice and KD
    EXPECT_TRUE(list->isVisible());
    list->setAttribute(Qt::WA_DeleteOnClose, true);
    list->close();
}

} // namespace
