// The users: the guards that keep a user of the highest level (by "Brisanje" and by the Delete
// key), defaults of a new row, and names kept once per program.
#include "codelists/sifuporabniki.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

struct Users : ::testing::Test {
    codelisttest::Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifuporabniki> w;
    void open()
    {
        w.reset(new codelists::sifuporabniki);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QStringList users()
    {
        return firm.column("TOLSIF.MDB", "SELECT uporabnik || ':' || coalesce(nivo,'') FROM UPORABNIKI WHERE TIP='ZE' ORDER BY uporabnik");
    }
    bool type(int col, const QString &text)
    {
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        w->Tabela->setCol(col == 0 ? 1 : 0);
        return w->Tabela->Col() != col;
    }
};

TEST_F(Users, LastTopLevelUserCannotBeLoweredOrDeleted)
{
    firm.sql("TOLSIF.MDB", "INSERT INTO UPORABNIKI (uporabnik, geslo, nivo, TIP) VALUES ('ANA','X','00','ZE'),"
                           " ('BOR','Y','01','ZE'), ('ANA','Z','00','GK');");
    open();
    w->rs->MoveFirst();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(type(2, "01"));
    EXPECT_EQ(prompts.calls().back().text,
              "Vsaj en uporabnik mora imeti definiran najvišji nivo (00), sprememba nivoja ni dovoljena");
    w->Tabela->setDataChanged(false);
    w->rs->MoveFirst();
    prompts.answer(ui::vbOK);
    w->DeleteUser();
    EXPECT_EQ(prompts.calls().back().text,
              "Vsaj en uporabnik mora imeti definiran najvišji nivo (00), brisanje uporabnika ni dovoljena");
    EXPECT_EQ(users(), QStringList({"ANA:00", "BOR:01"}));
    // The Delete key on the selected row is held to the same guard.
    w->show();
    QApplication::processEvents();
    w->rs->MoveFirst();
    w->Tabela->setFocus();
    ASSERT_TRUE(w->Tabela->currentIndex().isValid());
    w->Tabela->selectionModel()->select(w->Tabela->currentIndex(),
                                        QItemSelectionModel::Rows | QItemSelectionModel::ClearAndSelect);
    prompts.answer(ui::vbOK);
    const size_t before = prompts.calls().size();
    QTest::keyClick(w->Tabela, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), before + 1);
    EXPECT_EQ(prompts.calls().back().text,
              "Vsaj en uporabnik mora imeti definiran najvišji nivo (00), brisanje uporabnika ni dovoljena");
    EXPECT_EQ(users(), QStringList({"ANA:00", "BOR:01"}));
    // A level "01" user is deleted without a check.
    w->rs->MoveLast();
    w->DeleteUser();
    EXPECT_EQ(users(), QStringList({"ANA:00"}));
}

TEST_F(Users, EmptyListWarnsAndTheFirstUserGetsTheTopLevel)
{
    open();
    prompts.answer(ui::vbOK);
    w->warnWhenEmpty();
    EXPECT_EQ(prompts.calls().back().title, "Opozorilo");
    EXPECT_TRUE(prompts.calls().back().text.startsWith("UPORABNIKI ŠE NISO DEFINIRANI."));
    w->Tabela->setCurrentIndex(w->Tabela->model()->index(0, 0));
    EXPECT_FALSE(type(1, "GESLO")); // a password before a name
    w->Tabela->setDataChanged(false);
    w->Tabela->setCurrentIndex(w->Tabela->model()->index(0, 0));
    EXPECT_TRUE(type(0, "ANA"));
    EXPECT_TRUE(type(1, "GESLO"));
    w->rs->MoveFirst();
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT uporabnik || nivo || TIP FROM UPORABNIKI"), QStringList({"ANA00ZE"}));
}

} // namespace

namespace {

// The level is compared as text everywhere: the users window takes only the levels the program
// knows, and refuses any other by the field's name, leaving the stored level as it was.
TEST_F(Users, OnlyTheKnownLevelsAreTaken)
{
    firm.sql("TOLSIF.MDB", "INSERT INTO UPORABNIKI (uporabnik, geslo, nivo, TIP) VALUES ('ANA','X','00','ZE'),"
                           " ('BOR','Y','01','ZE'), ('CENE','Z','00','ZE');");
    open();
    for (const char *typed : {" 3", "3", "04", "0", "003", "A1", "-1", " 03"}) {
        SCOPED_TRACE(typed);
        prompts.clear();
        prompts.answer(ui::vbOK);
        w->rs->MoveFirst();
        w->rs->MoveNext(); // BOR
        EXPECT_FALSE(type(2, QString::fromLatin1(typed)));
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("\"Nivo\""))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QLatin1Char('"') + QString::fromLatin1(typed) + QLatin1Char('"')))
            << prompts.last().text.toStdString();
        w->Tabela->setDataChanged(false);
    }
    EXPECT_EQ(users(), QStringList({"ANA:00", "BOR:01", "CENE:00"}));
    for (const char *typed : {"03", "02", "00"}) {
        SCOPED_TRACE(typed);
        prompts.clear();
        w->rs->MoveFirst();
        w->rs->MoveNext();
        EXPECT_TRUE(type(2, QString::fromLatin1(typed)));
        w->rs->MoveFirst();
        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(users().value(1), QStringLiteral("BOR:") + QString::fromLatin1(typed));
    }
}

} // namespace
