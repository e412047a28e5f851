// Keys of the editors as the user types them: Insert starts a new row anywhere in the window,
// Down in an edited lookup column opens its list, and the cost-centre field takes upper-case
// letters up to 12 characters and moves on with Enter.
#include "editfixture.h"

#include "dialogs/gridt.h"
#include "oboledit/sifobol.h"

#include <QLineEdit>
#include <QTest>

using edittest::Editors;

namespace {

struct Keys : Editors {
    std::unique_ptr<oboledit::sifobol> w;
    void SetUp() override
    {
        firm.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O');");
        w = open<oboledit::sifobol>();
    }
};

TEST_F(Keys, InsertStartsANewRowFromAnyControl)
{
    w->Strm->lineEdit()->setFocus();
    QTest::keyClick(w->Strm->lineEdit(), Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_EQ(w->Tabela->Col(), 0);
}

TEST_F(Keys, DownInAnEditedLookupColumnOpensTheList)
{
    w->rs->MoveFirst();
    w->Tabela->setFocus();
    w->Tabela->setCol(4);
    w->Tabela->Columns(4).setText("nov opis");
    w->Tabela->setCol(2);
    ASSERT_NE(w->rs->EditMode(), 0);
    QTest::keyClick(w->Tabela, Qt::Key_Down);
    QApplication::processEvents();
    auto &g = dialogs::Gridt::instance();
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.rs, w->rsVspList);
    EXPECT_EQ(g.tgridcol, 2);
    EXPECT_EQ(g.Tgridcol1, 4);
    g.Unload();
    w->Tabela->setDataChanged(false);
}

TEST_F(Keys, CostCentreFieldTyping)
{
    QLineEdit *e = w->Strm->lineEdit();
    e->clear();
    e->setFocus();
    QTest::keyClicks(e, "ab12");
    EXPECT_EQ(e->text(), "AB12");
    QTest::keyClicks(e, "3456789012345");
    EXPECT_EQ(e->text(), "AB1234567890"); // 12 characters at most
    e->selectAll();
    QTest::keyClicks(e, "2001");
    EXPECT_EQ(e->text(), "2001");
}

} // namespace
