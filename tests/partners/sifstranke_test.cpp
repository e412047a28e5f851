// The partner list: a new entry dropped before the cursor moves, the numeric sort of codes,
// the type-ahead search, the silent cell checks and what the dialer is given.
#include "partnersfixture.h"

#include "partners/numbering.h"

#include <QHeaderView>
#include <QLineEdit>

namespace {

using partnertest::PartnerFirm;

struct List : ::testing::Test {
    PartnerFirm db;
    ui::TestPrompter prompts;
    std::unique_ptr<partners::sifStranke> list;
    void SetUp() override { list = partnertest::openList(); }
    QString current() { return list->rs->Fields("Idepa").Value().toString(); }
    QStringList order()
    {
        QStringList out;
        list->rs->MoveFirst();
        while (!list->rs->EOF()) {
            out << list->rs->Fields("Idepa").Value().toString();
            list->rs->MoveNext();
        }
        list->rs->MoveFirst();
        return out;
    }
};

TEST_F(List, OpensWithItsColumnsInBrowseMode)
{
    EXPECT_EQ(list->windowTitle(), "Poslovni partnerji");
    ASSERT_EQ(list->Tabela->columnCountOf(), 18);
    EXPECT_EQ(list->Tabela->Columns(7).Caption(), "Davčna številka");
    EXPECT_EQ(list->Tabela->Columns(17).DataField(), "nacin");
    EXPECT_FALSE(list->Tabela->AllowUpdate());
    EXPECT_FALSE(list->Tabela->AllowDelete());
    EXPECT_EQ(list->Adoc1->Caption(), "Zapis: 1");
    partnertest::goTo(*list, "10001");
    EXPECT_EQ(partners::yesNoText(list->Tabela->Columns(8).Text()), "DA");
    partnertest::goTo(*list, "10002");
    EXPECT_EQ(partners::yesNoText(list->Tabela->Columns(8).Text()), "NE");
}

TEST_F(List, ANewEntryIsDroppedBeforeAnyMoveOfTheCursor)
{
    // A click on another row of the grid.
    partnertest::goTo(*list, "10002");
    list->novVnos(false);
    partners::frmVStranke *ed = list->editor();
    ed->Ulica->setText(QStringLiteral("Nekje 1"));
    QPointer<partners::frmVStranke> guard(ed);
    const int row = 0;
    list->Tabela->setFocus();
    const QRect cell = list->Tabela->visualRect(list->Tabela->model()->index(row, 1));
    QTest::mouseClick(list->Tabela->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(db.codes().contains("<auto>"));
    EXPECT_EQ(db.codes().size(), 4);
    EXPECT_TRUE(guard.isNull() || !guard->isLoadedEditor());
    EXPECT_EQ(list->rs->AbsolutePosition(), row + 1);

    // The numeric sort and the maintenance commands.
    list->novVnos(false);
    list->numericSort();
    EXPECT_FALSE(db.codes().contains("<auto>"));
    list->novVnos(false);
    prompts.answerNo();
    list->mnupretvori_Click();
    list->brisanje();
    EXPECT_FALSE(db.codes().contains("<auto>"));
    EXPECT_EQ(db.codes().size(), 3); // the current partner deleted, no placeholder stored
}

// A new entry dropped by a click on another row: the highlighted row, the grid's current row and
// the current partner are the row clicked, wherever the entry was begun.
TEST_F(List, AfterADroppedNewEntryTheHighlightIsTheCurrentPartner)
{
    const struct {
        const char *from;
        int clicked;
        bool editorActive; // the click goes to the list behind the active editor
    } cases[] = {{"10002", 0, false}, {"10001", 2, false}, {"10002", 3, true}, {"10001", 1, true}, {"10002", 2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> row " + std::to_string(c.clicked));
        partnertest::goTo(*list, c.from);
        list->novVnos(false);
        if (c.editorActive) {
            QApplication::setActiveWindow(list->editor());
        } else {
            QApplication::setActiveWindow(list.get());
            list->Tabela->setFocus();
        }
        QApplication::processEvents();
        const QString code = list->Tabela->Columns(0).textAt(c.clicked + 1);
        const QRect cell = list->Tabela->visualRect(list->Tabela->model()->index(c.clicked, 1));
        QTest::mouseClick(list->Tabela->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(list->Tabela->model()->rowCount(), 4);
        EXPECT_EQ(current(), code);
        EXPECT_EQ(list->rs->AbsolutePosition(), c.clicked + 1);
        EXPECT_EQ(list->Tabela->currentIndex().row(), c.clicked);
        const QModelIndexList lit = list->Tabela->selectionModel()->selectedIndexes();
        ASSERT_FALSE(lit.isEmpty());
        for (const QModelIndex &ix : lit)
            EXPECT_EQ(ix.row(), c.clicked);
    }
}

TEST_F(List, NumericSortReopensTheSameCursor)
{
    db.firm.sql("PARTNER.MDB", "DELETE FROM PARTNER; INSERT INTO PARTNER (Idepa, naziv) VALUES ('10','a'), ('2','b'), ('A7','c');");
    list.reset();
    list = partnertest::openList();
    list->rs->setFilter(QStringLiteral("naziv='b'"));
    db::Recordset *before = list->rs.get();
    list->rs->MoveLast();
    const QRect head = list->Tabela->horizontalHeader()->sectionViewportPosition(0) >= 0
                           ? QRect(list->Tabela->horizontalHeader()->sectionViewportPosition(0) + 5, 5, 5, 5)
                           : QRect();
    QTest::mouseClick(list->Tabela->horizontalHeader()->viewport(), Qt::LeftButton, {}, head.center());
    QApplication::processEvents();
    EXPECT_EQ(list->rs.get(), before);
    EXPECT_EQ(list->rs->Sort(), "");
    EXPECT_EQ(list->sortField, "");
    EXPECT_EQ(list->rs->AbsolutePosition(), 1);
    EXPECT_EQ(list->rs->RecordCount(), 3); // the filter is gone
    EXPECT_EQ(order(), (QStringList{"A7", "2", "10"}));
    EXPECT_EQ(list->baseQuery(), "Select *  from partner ORDER BY VAL(IDEPA) ");
    // A header click on another column sorts by its field as text.
    list->Sortiraj(1);
    EXPECT_EQ(list->rs->Sort(), "naziv");
}

TEST_F(List, TypeAheadFindsFromTheFirstRowWithinOneSecond)
{
    double now = 1000.0;
    list->clock = [&] { return now; };
    list->Tabela->setCol(1);
    partnertest::goTo(*list, "20001");
    list->typeAhead('M');
    EXPECT_EQ(current(), "10001"); // Mlinar
    now += 0.5;
    list->typeAhead('o');
    EXPECT_EQ(current(), "10002"); // Modri val
    // A pause starts a new search; a key below 32 clears the buffer.
    now += 2.0;
    list->typeAhead('B');
    EXPECT_EQ(current(), "20001");
    list->typeAhead(13);
    now += 0.1;
    list->typeAhead('D');
    EXPECT_EQ(current(), "2");
    // A quote is a character of the name like any other: no name begins with "D'", the cursor
    // stays where it was.
    now += 0.1;
    list->typeAhead('\'');
    EXPECT_EQ(current(), "2");
    now += 1.05;
    list->typeAhead('M');
    EXPECT_EQ(current(), "10001");
}

// What is typed is the beginning of a name: a quote, a wildcard or a bracket in it stands for
// itself, and the cursor goes to the name that begins so, past names a pattern would take.
TEST_F(List, TypeAheadTakesQuotesAndWildcardsAsTyped)
{
    auto &cn = core::connections().cnPart;
    cn->Execute(QStringLiteral("INSERT INTO PARTNER (Idepa, naziv) VALUES ('T1', 'OXNeil'), ('T2', 'O''Neil'), "
                               "('T3', 'AX bar'), ('T4', 'A_ bar'), ('T5', 'B bar'), ('T6', '[B] bar')"));
    list = partnertest::openList();
    double now = 1000.0;
    list->clock = [&] { return now; };
    list->Tabela->setCol(1);
    for (const auto &[typed, code] : {std::pair{QStringLiteral("O'"), "T2"}, {QStringLiteral("A_"), "T4"},
                                      {QStringLiteral("[B"), "T6"}}) {
        SCOPED_TRACE(typed.toStdString());
        now += 5;
        for (const QChar c : typed) {
            list->typeAhead(c.unicode());
            now += 0.1;
        }
        EXPECT_EQ(current(), QString::fromLatin1(code));
    }
}

TEST_F(List, CellChecksRefuseSilentlyIncludingCodesSavedAfterOpening)
{
    list->Citapise();
    ASSERT_TRUE(list->Tabela->AllowUpdate());
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTNER (Idepa, naziv) VALUES ('55555','Kasnejši');");
    partnertest::goTo(*list, "10002");
    int cancel = 0;
    for (const char *code : {"55555", "10001", "10002", ""}) {
        cancel = 0;
        list->Tabela->setCol(0);
        list->Tabela->Columns(0).setText(QString::fromLatin1(code));
        Q_EMIT list->Tabela->BeforeColUpdate(0, vb::Variant(), cancel);
        EXPECT_EQ(cancel, 1) << code;
    }
    cancel = 0;
    list->Tabela->Columns(0).setText(QStringLiteral("66666"));
    Q_EMIT list->Tabela->BeforeColUpdate(0, vb::Variant(), cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_TRUE(prompts.calls().empty());
}

// A code refused in the grid (another partner's) is not left on screen until Esc: the cell stays
// open on the code with it selected, so the next code typed replaces it, and no message is shown.
TEST_F(List, ARefusedCodeIsSelectedForTheNextOne)
{
    list->Citapise();
    ASSERT_TRUE(list->Tabela->AllowUpdate());
    partnertest::goTo(*list, "10002");
    QApplication::setActiveWindow(list.get());
    list->Tabela->setFocus();
    list->Tabela->setCol(0);
    QApplication::processEvents();
    for (const char c : std::string("10001"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(list->Tabela->Col(), 0);
    EXPECT_EQ(list->Tabela->selectionModel()->selectedIndexes(), QModelIndexList{list->Tabela->currentIndex()});
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectedText(), "10001");
    QTest::keyClicks(cell, "66666");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(list->Tabela->Col(), 1);
    EXPECT_EQ(current(), "66666");
    EXPECT_TRUE(prompts.calls().empty());
    list->Tabela->setDataChanged(false);
}

TEST(Dialer, NumbersAndContactPersons)
{
    std::vector<db::ColumnDef> cols;
    for (const char *n : {"telefon1", "telefon2", "telefon3", "naziv", "konos1", "konos2", "konos3"}) {
        db::ColumnDef c;
        c.name = QString::fromLatin1(n);
        c.definedSize = 50;
        cols.push_back(c);
    }
    auto rs = db::Recordset::fromRows(
        cols, {{vb::Variant(QStringLiteral("01 234")), vb::Variant(QStringLiteral(" ")), vb::Variant::null(),
                vb::Variant::null(), vb::Variant(QStringLiteral(" Ana ")), vb::Variant::null(), vb::Variant::null()}});
    const partners::DialerData d = partners::dialerDataOf(*rs);
    EXPECT_EQ(d.numbers, QStringList{"01 234"});
    EXPECT_EQ(d.firma, "");
    EXPECT_EQ(d.oseba, "Ana, , ");
}

} // namespace
