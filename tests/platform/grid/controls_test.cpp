// The record navigator / data control, the command bar, the key preview of a window and the
// twips helper.
#include "gridfixture.h"

#include "platform/db/ado.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "support/testprompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using gridtest::GridTest;

namespace {

class DataControlTest : public GridTest {};

// The grid and the label hang on the control, not on a recordset of their own, so each button
// press has to reach them through the recordset the control holds.
TEST_F(DataControlTest, ButtonsMoveTheRecordsetAndTheBoundGridAndLabelFollow)
{
    auto *nav = new grid::Adodc(&window);
    nav->setObjectName("Adoc1");
    auto *opis = new QLabel(&window);
    window.layout()->addWidget(nav);
    window.layout()->addWidget(opis);
    // The grid is given its source while the control still has no recordset; it has to pick up the
    // rows when setRecordset() follows.
    grid->setDataSource(nav);
    nav->setRecordset(open());
    nav->bindLabel(opis, "NAZIV");
    show();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(opis->text(), "Alfa");
    auto click = [&](const char *name) { QTest::mouseClick(nav->findChild<QToolButton *>(name), Qt::LeftButton); };
    click("MoveNext");
    EXPECT_EQ(nav->Recordset()->AbsolutePosition(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(opis->text(), "Beta");
    click("MoveLast");
    EXPECT_EQ(opis->text(), ""); // a Null description
    click("MoveNext"); // stays on the last record
    EXPECT_EQ(nav->Recordset()->AbsolutePosition(), 4);
    click("MoveFirst");
    // Already on the first record: the position must stay 1 and not run off to the front of the
    // rows.
    click("MovePrevious");
    EXPECT_EQ(nav->Recordset()->AbsolutePosition(), 1);
    nav->setCaption("Zapis: 1");
    EXPECT_EQ(nav->Caption(), "Zapis: 1");

    // The control opens a new source; the grid shows it.
    nav->setConnection(cn);
    // Two of the four rows and two of the six fields remain, so the counts below can only come
    // from the new source. The label was bound before it and must carry over to it.
    nav->setRecordSource("SELECT SIFRA, NAZIV FROM PARTNER WHERE POSTA > 2000");
    nav->Refresh();
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->Columns().Count(), 2);
    EXPECT_EQ(opis->text(), "Alfa");
}

TEST_F(DataControlTest, AFailedRefreshRaisesErrorAndKeepsTheRecordset)
{
    ui::TestPrompter prompts;
    auto *nav = new grid::Adodc(&window);
    nav->setRecordset(open());
    nav->setConnection(cn);
    nav->setRecordSource("SELECT * FROM NIMA");
    QString message;
    // The handler sets cancel to 1, and the last check of the test expects that no message box was
    // shown.
    QObject::connect(nav, &grid::DataControl::Error, [&](int, const QString &d, int &cancel) {
        message = "ADO napaka:" + d;
        cancel = 1;
    });
    nav->Refresh();
    EXPECT_TRUE(message.startsWith("ADO napaka:"));
    // The failed source must not replace the open recordset, which still has its four rows.
    EXPECT_EQ(nav->Recordset()->RecordCount(), 4);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(Toolbar, ButtonsAreDispatchedByTheirExactDescription)
{
    // Declared before the bar, which is handed a pointer to it, so the list is destroyed after the
    // bar.
    grid::ImageList slike;
    QPixmap a(16, 16), b(16, 16);
    a.fill(Qt::red);
    b.fill(Qt::green);
    slike.add(QIcon(a));
    slike.add(QIcon(b));
    grid::Toolbar bar;
    bar.setObjectName("Gumbi");
    bar.setImageList(&slike);
    bar.addButton("Tiskanje", "Tiskanje", 1);
    // A separator takes up an index too: the buttons around it are 1 and 3, which is why 2 is
    // absent from the clicked indexes.
    bar.addSeparatorButton();
    bar.addButton("Citapise", "Čitanje-pisanje", 1);
    bar.addButton("citapise", "lower case", 2);
    bar.addButton("Postavke", "Postavke", 2);
    std::vector<QString> ran;
    std::vector<int> clicked;
    bar.onDescription("Tiskanje", [&] { ran.push_back("print"); });
    bar.onDescription("Citapise", [&] { ran.push_back("toggle"); });
    bar.onDescription("Citapise", [&] { ran.push_back("second"); });
    // ButtonClick comes for buttons without a description handler as well, here 4 and 5.
    QObject::connect(&bar, &grid::Toolbar::ButtonClick, [&](grid::ToolbarButton *btn) { clicked.push_back(btn->Index()); });
    bar.show();
    for (const char *name : {"Tiskanje", "Citapise", "citapise", "Postavke"})
        QTest::mouseClick(bar.findChild<QToolButton *>(name), Qt::LeftButton);
    EXPECT_EQ(ran, (std::vector<QString>{"print", "toggle"})); // first match only; case counts
    EXPECT_EQ(clicked, (std::vector<int>{1, 3, 4, 5}));
    // The picture of a button changes with its state.
    grid::ToolbarButton *toggle = bar.buttonByDescription("Citapise");
    ASSERT_NE(toggle, nullptr);
    toggle->setImage(2);
    // Image numbers start at 1: picture 2 is the green one, added second.
    EXPECT_EQ(toggle->action()->icon().pixmap(16).toImage().pixelColor(5, 5), QColor(Qt::green));
    // A disabled button runs nothing.
    bar.Buttons(1).setEnabled(false);
    // Button 1 has a handler, so a click let through would make the count 3.
    bar.click(bar.Buttons(1));
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(GridTest, TheWindowsKeyPreviewSeesKeysBeforeTheGrid)
{
    auto rs = bind();
    grid->setCol(1);
    auto *preview = new grid::KeyPreview(&window);
    std::vector<QString> order;
    // Both arguments are references: a code set to 0 ends the key here, and a changed ascii is
    // what the grid then receives.
    preview->KeyDown = [&](int &code, int shift) {
        order.push_back("form down " + QString::number(code));
        if (code == 45 && shift == 0)
            code = 0; // Insert belongs to the window
    };
    preview->KeyPress = [&](int &ascii) {
        if (ascii == 'x')
            ascii = 'y';
    };
    QObject::connect(grid, &grid::DataGrid::KeyDown, [&](int &code, int) { order.push_back("grid down " + QString::number(code)); });
    key(Qt::Key_Insert);
    // The grid's own handler left no entry, so the dropped key never got to it.
    EXPECT_EQ(order, (std::vector<QString>{"form down 45"}));
    type("x");
    EXPECT_EQ(grid->Text(), "y");
    // Guards the two indexed reads that follow.
    ASSERT_GE(order.size(), 3u);
    // KeyDown reports the key, not the character: a typed "x" gives 88, the code of the capital
    // letter, while KeyPress sees 'x' itself.
    EXPECT_EQ(order[1], "form down 88");
    EXPECT_EQ(order[2], "grid down 88");
    // A key in another window is not this window's.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    edit->setFocus();
    // Counted after the window change, so only the key press below could alter it.
    const size_t before = order.size();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(order.size(), before);
}

TEST(Twips, FifteenTwipsAPixelRoundedToTheNearest)
{
    EXPECT_EQ(grid::toPixels(5745), 383);
    // 10 / 15 is 0.67 and goes up to 1, whereas 7 / 15 is 0.47 and goes down to 0.
    EXPECT_EQ(grid::toPixels(10), 1);
    EXPECT_EQ(grid::toPixels(7), 0);
    // -22 / 15 is -1.47; the nearest is -1, where rounding down would give -2.
    EXPECT_EQ(grid::toPixels(-22), -1);
    EXPECT_EQ(grid::toTwips(383), 5745);
    // Position and size are each divided by 15: 4860 becomes 324 and 4035 becomes 269.
    EXPECT_EQ(grid::toPixels(QRect(150, 300, 4860, 4035)), QRect(10, 20, 324, 269));
}

} // namespace
