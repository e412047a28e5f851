// A cost centre that heads a group (its code begins the codes of other centres, as the
// statement's levels group them) is not deleted from the list while centres of its group exist,
// by "Brisanje" or by the Delete key on a selected row; a centre that heads nothing is deleted as
// before, and the Delete key does not pass a centre that postings carry.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

using codelisttest::Firm;

struct NalGroups : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifNAL> w;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('42','Gradbišča'), ('42001','Gradbišče A'),"
                               " ('42002','Gradbišče B'), ('421','Vzdrževanje'), ('43','Prazna skupina'),"
                               " ('5','Sektor 5'), ('50','Skupina 50'), ('501','Uprava'), ('6','Sektor 6');");
        // 501 carries a posting.
        firm.sql("GK.MDB", "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES"
                           " ('2026-01-02','4000','501',10,0,'T1');");
    }
    void open()
    {
        w.reset(new codelists::sifNAL);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    void go(const char *code)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(QString::fromLatin1(code)));
        ASSERT_FALSE(w->rs->EOF()) << code;
    }
    void brisanje() { w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje")); }
    void deleteKey()
    {
        w->Tabela->setFocus();
        const QModelIndex here = w->Tabela->currentIndex();
        ASSERT_TRUE(here.isValid());
        w->Tabela->selectionModel()->select(here, QItemSelectionModel::Rows | QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(w->Tabela, Qt::Key_Delete);
        QApplication::processEvents();
    }
    QStringList codes() const { return firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"); }
};

const QStringList kAll = {"42", "42001", "42002", "421", "43", "5", "50", "501", "6"};

TEST_F(NalGroups, AGroupHeadIsRefusedByNameWhileItsCentresExist)
{
    open();
    const struct {
        const char *head, *members;
    } cases[] = {{"42", "42001, 42002, 421 (vrstic: 3)"}, {"5", "50, 501 (vrstic: 2)"}, {"50", "501 (vrstic: 1)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head);
        for (const bool byKey : {false, true}) {
            prompts.clear();
            prompts.answer(ui::vbOK);
            go(c.head);
            if (byKey)
                deleteKey();
            else
                brisanje();
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
            EXPECT_EQ(prompts.last().text, QStringLiteral("Šifre %1 ni mogoče brisati, ker je v uporabi:\r\n"
                                                          "skupina stroškovnih mest %1: %2")
                                               .arg(QString::fromLatin1(c.head), QString::fromLatin1(c.members)));
            EXPECT_EQ(codes(), kAll);
        }
    }
}

// A group head retyped is refused once: the user who leaves the row (Down, Up) or closes the
// window is not told again, the cell shows the stored code and nothing is renamed.
TEST_F(NalGroups, ARefusedRenameOfAGroupHeadIsToldOnce)
{
    for (const Qt::Key leave : {Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(leave == Qt::Key_Down ? "Down" : "Up");
        open();
        QApplication::setActiveWindow(w.get());
        go("50");
        w->Tabela->setFocus();
        w->Tabela->setCol(0);
        QApplication::processEvents();
        prompts.clear();
        prompts.allowUnusedAnswers();
        for (int k = 0; k < 4; ++k)
            prompts.answer(ui::vbOK);
        for (const char c : std::string("59"))
            QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_TRUE(prompts.last().text.startsWith("Šifre 50 ni mogoče spremeniti")) << prompts.last().text.toStdString();
        EXPECT_EQ(w->Tabela->Columns(0).Text(), "50");
        QTest::keyClick(QApplication::focusWidget(), leave);
        QApplication::processEvents();
        EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(codes(), kAll);
        w.reset();
    }
}

TEST_F(NalGroups, ACentreThatHeadsNothingIsDeletedAndTheGroupFollows)
{
    open();
    // "43" heads nothing, "6" neither: both go at once.
    go("43");
    brisanje();
    go("6");
    deleteKey();
    EXPECT_EQ(prompts.calls().size(), 0u) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(codes(), QStringList({"42", "42001", "42002", "421", "5", "50", "501"}));

    // The group's last centres gone, its head goes too.
    for (const char *c : {"42001", "42002", "421", "42"}) {
        go(c);
        brisanje();
    }
    EXPECT_EQ(prompts.calls().size(), 0u) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(codes(), QStringList({"5", "50", "501"}));
}

// The Delete key on a selected row is checked as "Brisanje" is: a centre postings carry stays.
TEST_F(NalGroups, TheDeleteKeyKeepsACentreThatPostingsCarry)
{
    open();
    go("501");
    prompts.answer(ui::vbOK);
    deleteKey();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Šifre 501 ni mogoče brisati, ker je v uporabi:")))
        << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("PROMET.strm"))) << prompts.last().text.toStdString();
    EXPECT_EQ(codes(), kAll);
}

// A user limited to some centres cannot delete a head whose other centres he does not see.
TEST_F(NalGroups, TheGroupIsReadWhateverRowsTheUserSees)
{
    core::user().costCondition = QStringLiteral("nalog IN ('42', '43')");
    open();
    ASSERT_EQ(w->rs->RecordCount(), 2);
    prompts.answer(ui::vbOK);
    go("42");
    brisanje();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("42001, 42002, 421"))) << prompts.last().text.toStdString();
    EXPECT_EQ(codes(), kAll);
}

// Codes compare without regard to letter case: "a10" is of the group "A1".
TEST_F(NalGroups, TheGroupIgnoresLetterCase)
{
    firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('A1','Skupina'), ('a10','Član');");
    open();
    prompts.answer(ui::vbOK);
    go("A1");
    brisanje();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("skupina stroškovnih mest A1: a10 (vrstic: 1)")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog IN ('A1','a10')").value(0), "2");
}

// A code with a blank before or after it would be another code, outside its group and sector:
// it is refused by the field's name before anything is asked or changed, for a renamed centre
// and for a new one.
TEST_F(NalGroups, ACodeWithBlanksAroundItIsRefusedByTheFieldsName)
{
    open();
    for (const char *typed : {" 44", "44 ", " 42001"}) {
        SCOPED_TRACE(typed);
        prompts.clear();
        prompts.answer(ui::vbOK);
        go("43");
        w->Tabela->setCol(0);
        w->Tabela->Columns(0).setText(QString::fromLatin1(typed));
        w->Tabela->setCol(1);
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Šifra v polju \"Nalog/strm\" ne sme imeti presledkov na začetku "
                                                      "ali na koncu: \"%1\".")
                                           .arg(QString::fromLatin1(typed)));
        EXPECT_EQ(w->Tabela->Col(), 0);
        w->Tabela->setDataChanged(false);
        EXPECT_EQ(codes(), kAll);
    }
    // A new row.
    prompts.clear();
    prompts.answer(ui::vbOK);
    w->Tabela->setFocus();
    w->rs->MoveLast();
    w->Tabela->setCol(0);
    QApplication::processEvents();
    QTest::keyClick(w->Tabela, Qt::Key_Down);
    QApplication::processEvents();
    for (const char c : std::string(" 45"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("\" 45\""))) << prompts.last().text.toStdString();
    w->Tabela->setDataChanged(false);
    EXPECT_EQ(codes(), kAll);
}

} // namespace
