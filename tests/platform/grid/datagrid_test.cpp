// The data grid bound to a recordset: what it shows, how it follows the recordset, how the
// user's moves and edits reach the recordset and the table, its events.
#include "gridfixture.h"

#include "platform/db/ado.h"
#include "platform/grid/twips.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"

#include <QHeaderView>
#include <QLineEdit>

using gridtest::GridTest;

namespace {

class DataGridTest : public GridTest {};

TEST_F(DataGridTest, ColumnsFromFieldsShowTheRowsOfTheView)
{
    auto rs = bind();
    ASSERT_EQ(grid->Columns().Count(), 6);
    EXPECT_EQ(grid->Columns(1).DataField(), "NAZIV");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "NAZIV");
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), "Alfa");
    EXPECT_EQ(cell(3, 1), ""); // Null
    EXPECT_EQ(cell(1, 3), "25,5");
    // Numbers stand right, texts left (the general alignment).
    EXPECT_TRUE(grid->model()->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    grid->Columns(3).setNumberFormat("###,###,##0.00");
    EXPECT_EQ(cell(1, 3), "25,50");
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->ApproxCount(), 4);
}

TEST_F(DataGridTest, DesignedColumnsShowOnlyTheirFieldsInTheirOrder)
{
    auto rs = open();
    grid->Columns().Add(0).setDataField("NAZIV");
    grid->Columns(0).setCaption("Naziv");
    grid->Columns().Add(0).setDataField("SIFRA");
    grid->Columns(0).setCaption("Šifra");
    grid->Columns(0).setWidth(900);
    grid->setRecordset(rs);
    show();
    ASSERT_EQ(grid->Columns().Count(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Šifra");
    EXPECT_EQ(cell(2, 0), "300");
    EXPECT_EQ(cell(2, 1), "Gama");
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 60); // 900 twips
    EXPECT_EQ(grid->Columns(0).Width(), 900);
    EXPECT_EQ(grid->Columns(1).Left() - grid->Columns(0).Left(), 900);
    // A rebinding keeps the designed columns; ClearFields makes them from the fields again.
    grid->ReBind();
    EXPECT_EQ(grid->Columns().Count(), 2);
    grid->ClearFields();
    EXPECT_EQ(grid->Columns().Count(), 6);
    // A hidden column keeps its place and its value.
    grid->Columns(1).setVisible(false);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->Columns(1).Text(), "Alfa");
}

TEST_F(DataGridTest, FollowsMovesFilterSortRequeryAndDeletesOfTheRecordset)
{
    auto rs = bind();
    std::vector<int> lastCols;
    QObject::connect(grid, &grid::DataGrid::RowColChange, [&](const vb::Variant &, int lastCol) { lastCols.push_back(lastCol); });
    grid->setCol(1);
    rs->MoveLast();
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(grid->Col(), 1); // the column stays
    rs->Find("NAZIV = 'Beta'", 0, db::adSearchBackward);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->Columns(1).Text(), "Beta");

    rs->setFilter("POSTA >= 2000");
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), "Alfa");
    EXPECT_EQ(cell(1, 1), "Gama");
    EXPECT_EQ(grid->currentIndex().row(), 0);

    rs->setSort("POSTA DESC");
    EXPECT_EQ(cell(0, 0), "400");
    EXPECT_EQ(cell(1, 0), "100");
    EXPECT_EQ(cell(2, 0), "300");

    rs->setFilter("");
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // Another program adds a row: the requery shows it.
    dbtest::runSql(path, "INSERT INTO PARTNER VALUES ('500', 'Delta', 5000, 1, NULL, 0)");
    rs->setSort("");
    rs->Requery();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(cell(4, 1), "Delta");

    // A delete removes the row at once; the grid goes where the recordset goes.
    rs->setAbsolutePosition(2);
    rs->Delete();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    rs->MoveNext();
    EXPECT_EQ(grid->Columns(1).Text(), "Gama");
    EXPECT_EQ(stored("SELECT count(*) FROM PARTNER WHERE SIFRA = '200'"), "0");
    EXPECT_FALSE(lastCols.empty());
}

TEST_F(DataGridTest, TheUsersMovesMoveTheRecordset)
{
    auto rs = bind();
    int changes = 0;
    QObject::connect(grid, &grid::DataGrid::RowColChange, [&](const vb::Variant &, int) { ++changes; });
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Gama");
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(rs->AbsolutePosition(), 3); // a column move leaves the record
    EXPECT_EQ(changes, 3);
    // A click on a cell.
    const QRect r = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(grid->Col(), 2);
    // Code sets the current row by its place on the screen, and the column.
    grid->setRow(3);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    grid->setCol(4);
    EXPECT_EQ(grid->Col(), 4);
}

TEST_F(DataGridTest, AChangedCellIsCheckedThenWrittenAndTheRowStoredWhenLeft)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setCol(1);
    std::vector<std::pair<int, QString>> checks; // column and the old value
    QString seenText;
    int refuse = 1;
    QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [&](int col, const vb::Variant &old, int &cancel) {
        checks.emplace_back(col, old.toString());
        seenText = grid->Columns(col).Text();
        cancel = refuse;
    });
    int afterCol = 0, beforeRow = 0, afterRow = 0;
    QObject::connect(grid, &grid::DataGrid::AfterColUpdate, [&](int) { ++afterCol; });
    QObject::connect(grid, &grid::DataGrid::BeforeUpdate, [&](int &) { ++beforeRow; });
    QObject::connect(grid, &grid::DataGrid::AfterUpdate, [&] { ++afterRow; });

    type("Omega");
    EXPECT_TRUE(grid->EditActive());
    EXPECT_TRUE(grid->CurrentCellModified());
    EXPECT_EQ(grid->Columns(1).Value().toString(), "Omega");
    key(Qt::Key_Tab);
    // Refused: the cell stays open with what was typed, the field is unchanged.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0], std::make_pair(1, QString("Alfa")));
    EXPECT_EQ(seenText, "Omega");
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->EditActive());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfa");
    EXPECT_EQ(afterCol, 0);

    refuse = 0;
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_FALSE(grid->EditActive());
    EXPECT_EQ(afterCol, 1);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Omega");
    EXPECT_EQ(rs->EditMode(), db::adEditInProgress);
    EXPECT_TRUE(grid->DataChanged());
    EXPECT_EQ(stored("SELECT NAZIV FROM PARTNER WHERE SIFRA = '100'"), "Alfa"); // not yet stored

    key(Qt::Key_Down);
    EXPECT_EQ(beforeRow, 1);
    EXPECT_EQ(afterRow, 1);
    EXPECT_EQ(stored("SELECT NAZIV FROM PARTNER WHERE SIFRA = '100'"), "Omega");
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_FALSE(grid->DataChanged());
}

TEST_F(DataGridTest, ARowRefusedByBeforeUpdateKeepsTheCursorOnIt)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setCol(1);
    QObject::connect(grid, &grid::DataGrid::BeforeUpdate, [&](int &cancel) { cancel = 1; });
    type("X");
    key(Qt::Key_Down);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "X");
    // Esc drops the row's changes.
    key(Qt::Key_Escape);
    EXPECT_EQ(rs->EditMode(), db::adEditNone);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfa");
}

TEST_F(DataGridTest, DataErrorsGoToTheErrorEventAndItsResponse)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setCol(5); // AKTIVEN, a yes/no field: a text is no value of it
    std::vector<int> errors;
    int response = 0;
    QObject::connect(grid, &grid::DataGrid::Error, [&](int n, int &r) {
        errors.push_back(n);
        r = response;
    });
    type("abc");
    key(Qt::Key_Tab);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(grid->ErrorText().isEmpty());
    EXPECT_EQ(grid->Col(), 5); // the cell stays open
    EXPECT_TRUE(grid->EditActive());
    EXPECT_TRUE(prompts.calls().empty());
    // Without response 0 the grid shows its own message.
    response = 1;
    prompts.answer(ui::vbOK);
    key(Qt::Key_Tab);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, grid->ErrorText());
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditActive());
    EXPECT_TRUE(rs->Fields("AKTIVEN").Value().toBool());
}

// A number or a date its field cannot hold is refused by the column's caption, never with a
// bare type error; the cell stays open with what was typed and the field keeps its value.
TEST_F(DataGridTest, ANumberOrDateTheFieldCannotHoldIsRefusedByTheColumnsName)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->Columns(2).setCaption(QStringLiteral("Pošta"));
    const struct {
        int col;
        const char *typed, *named;
    } cases[] = {{2, "abc", "Pošta"}, {2, "99999999999", "Pošta"}, {3, "1x", "ZNESEK"}, {4, "3212", "DATUM"},
                 {4, "32.13.2026", "DATUM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        rs->MoveFirst();
        grid->setCol(c.col);
        type(QString::fromLatin1(c.typed));
        prompts.answer(ui::vbOK);
        key(Qt::Key_Tab);
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.named))) << prompts.last().text.toStdString();
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_TRUE(grid->EditActive());
        EXPECT_EQ(grid->Text(), QString::fromLatin1(c.typed));
        key(Qt::Key_Escape);
    }
    EXPECT_EQ(stored("SELECT POSTA || '|' || ZNESEK || '|' || substr(DATUM,1,10) FROM PARTNER WHERE SIFRA='100'"),
              "3000|10|2012-01-05");
    // What fits is written.
    prompts.clear();
    rs->MoveFirst();
    grid->setCol(4);
    type("3.12.2012");
    key(Qt::Key_Tab);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join(' ').toStdString();
    EXPECT_EQ(vb::Format(rs->Fields("DATUM").Value(), "dd.mm.yyyy"), "03.12.2012");
}

// Typing stops at the size of the text field, in every text column; a column may set a smaller
// limit; a longer text set by code is taken whole.
TEST_F(DataGridTest, TypingStopsAtTheTextFieldsSize)
{
    auto rs = bind();
    rs->MoveFirst();
    grid->setCol(0); // SIFRA, 6 characters
    type("12345678");
    EXPECT_EQ(grid->Text(), "123456");
    key(Qt::Key_Escape);
    grid->setCol(1); // NAZIV, 40
    type(QString(45, QLatin1Char('a')));
    EXPECT_EQ(grid->Text(), QString(40, QLatin1Char('a')));
    key(Qt::Key_Escape);
    grid->Columns(1).setMaxLength(10);
    type(QString(12, QLatin1Char('b')));
    EXPECT_EQ(grid->Text(), QString(10, QLatin1Char('b')));
    grid->Columns(1).setText(QString(15, QLatin1Char('c')));
    EXPECT_EQ(grid->Text(), QString(15, QLatin1Char('c')));
    key(Qt::Key_Escape);
}

TEST_F(DataGridTest, TheEmptyLastRowAddsARecord)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setAllowAddNew(true);
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->headerData(4, Qt::Vertical).toString(), "*");
    int added = 0;
    QObject::connect(grid, &grid::DataGrid::OnAddNew, [&] {
        ++added;
        EXPECT_EQ(rs->EditMode(), db::adEditAdd);
        rs->Fields("POSTA").setValue(9999); // a default of the window
    });
    rs->MoveLast();
    key(Qt::Key_Down);
    EXPECT_EQ(grid->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_TRUE(rs->EOF());
    type("500");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(grid->AddNewMode(), grid::dbgAddNewPending);
    EXPECT_EQ(grid->model()->rowCount(), 6); // the new row and a fresh empty one below it
    key(Qt::Key_Tab);
    type("Delta");
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(4, 2), "9999");
    key(Qt::Key_Up); // leaving the new row stores it
    EXPECT_EQ(stored("SELECT NAZIV || '/' || POSTA FROM PARTNER WHERE SIFRA = '500'"), "Delta/9999");
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(grid->AddNewMode(), grid::dbgNoAddNew);
}

TEST_F(DataGridTest, KeyHandlersDropAndReplaceKeys)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setCol(1);
    QObject::connect(grid, &grid::DataGrid::KeyDown, [&](int &code, int) {
        if (code == 40) // Down is the window's
            code = 0;
    });
    QObject::connect(grid, &grid::DataGrid::KeyPress, [&](int &ascii) {
        if (ascii >= 'a' && ascii <= 'z')
            ascii -= 32; // upper case
        else if (ascii == '#')
            ascii = 0;
    });
    type("ab#c");
    EXPECT_EQ(grid->Text(), "ABC");
    key(Qt::Key_Enter);
    EXPECT_FALSE(grid->EditActive());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "ABC");
    key(Qt::Key_Down);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_F(DataGridTest, TextSetByCodeIsAPendingCellInTheCurrentColumnAndAFieldElsewhere)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setCol(1);
    int checks = 0;
    QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [&](int, const vb::Variant &, int &) { ++checks; });
    grid->Columns(1).setText("Lookup");
    grid->Columns(2).setText("1234");
    EXPECT_EQ(rs->Fields("POSTA").Value().toString(), "1234"); // written at once
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfa");  // waits for the cell to be left
    EXPECT_EQ(cell(0, 1), "Lookup");
    EXPECT_TRUE(grid->CurrentCellModified());
    EXPECT_EQ(checks, 0);
    grid->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Lookup");
}

TEST_F(DataGridTest, ButtonHeaderAndDoubleClickEvents)
{
    auto rs = bind();
    grid->Columns(1).setButton(true);
    grid->setCol(1);
    std::vector<QString> seen;
    QObject::connect(grid, &grid::DataGrid::ButtonClick, [&](int c) { seen.push_back("button " + QString::number(c)); });
    QObject::connect(grid, &grid::DataGrid::HeadClick, [&](int c) { seen.push_back("head " + QString::number(c)); });
    QObject::connect(grid, &grid::DataGrid::DblClick, [&] { seen.push_back("double"); });
    const QRect r = grid->visualRect(grid->currentIndex());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 3, r.center().y()));
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(seen, (std::vector<QString>{"button 1", "head 2", "double"}));
    EXPECT_EQ(grid->selectionModel()->selectedColumns().size(), 0); // a caption click selects nothing
}

TEST_F(DataGridTest, RowGeometryInTwips)
{
    auto rs = bind();
    grid->setRowHeight(300);
    EXPECT_EQ(grid->RowHeight(), 300);
    EXPECT_EQ(grid->RowTop(1) - grid->RowTop(0), 300);
    EXPECT_EQ(grid->RowTop(0), grid::toTwips(grid->frameWidth() + grid->horizontalHeader()->height()));
    EXPECT_EQ(grid->VisibleRows(), 4); // never more than there are
    window.resize(600, grid::toPixels(300) * 2 + 60);
    QApplication::processEvents();
    EXPECT_LT(grid->VisibleRows(), 4);
    window.resize(200, 300);
    QApplication::processEvents();
    grid->setLeftCol(3);
    EXPECT_EQ(grid->LeftCol(), 3);
}

TEST_F(DataGridTest, ReadOnlyGridTakesNoTypingAndStillFollows)
{
    auto rs = bind();
    grid->setAllowUpdate(false);
    type("x");
    EXPECT_FALSE(grid->EditActive());
    EXPECT_EQ(rs->EditMode(), db::adEditNone);
    // A read-only recordset is never edited either, whatever the grid allows.
    auto ro = std::make_shared<db::Recordset>();
    ro->setCursorLocation(db::adUseClient);
    ro->Open("SELECT * FROM PARTNER", cn, db::adOpenStatic, db::adLockReadOnly);
    grid->setAllowUpdate(true);
    grid->setAllowAddNew(true);
    grid->setRecordset(ro);
    EXPECT_EQ(grid->model()->rowCount(), 4); // no empty row for a new record
    type("x");
    EXPECT_FALSE(grid->EditActive());
    ro->MoveLast();
    EXPECT_EQ(grid->currentIndex().row(), 3);
}

TEST_F(DataGridTest, NoListenerIsLeftWhenTheGridGoes)
{
    auto rs = open();
    {
        grid::DataGrid g;
        g.setRecordset(rs);
        g.show();
        QApplication::processEvents();
    }
    // The recordset outlives the grid: its events reach nobody (under AddressSanitizer a
    // listener left behind is a use after free).
    rs->MoveLast();
    rs->setFilter("POSTA > 1000");
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 3);
    // Rebinding takes the grid off the recordset it had.
    grid->setRecordset(rs);
    auto other = open();
    grid->setRecordset(other);
    int moves = 0;
    QObject::connect(grid, &grid::DataGrid::RowColChange, [&](const vb::Variant &, int) { ++moves; });
    rs->MoveLast();
    EXPECT_EQ(moves, 0);
}

} // namespace
