// The flex grid: shape, cells and their formats, the selection and its SelChange event, and a
// look at a statement-like grid.
#include "platform/grid/flexgrid.h"
#include "platform/grid/twips.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using grid::FlexGrid;

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.resize(500, 300);
        g.setCols(6);
        g.setRows(30);
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c)
                g.setTextMatrix(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
        g.show();
        QApplication::setActiveWindow(&g);
        g.setFocus();
        QApplication::processEvents();
        QObject::connect(&g, &FlexGrid::SelChange, [this] { ++selChanges; });
    }
    QPoint centre(int row, int col) const { return g.cellRect(row, col).center(); }

    FlexGrid g;
    int selChanges = 0;
};

TEST_F(FlexGridTest, RowsAndColumnsGrowAndAreCutAway)
{
    g.setCols(8);
    EXPECT_EQ(g.TextMatrix(5, 5), "5/5");
    EXPECT_EQ(g.TextMatrix(5, 7), "");
    g.setRows(31);
    g.setTextMatrix(30, 7, "new");
    EXPECT_EQ(g.TextMatrix(30, 7), "new");
    g.setCellFontBold(3, 3, true);
    // Cut down to one cell: every other cell goes with its text and format.
    g.setRows(1);
    g.setCols(1);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    g.setCols(4);
    g.setRows(4);
    EXPECT_EQ(g.TextMatrix(3, 3), "");
    EXPECT_FALSE(g.cellFontBold(3, 3));
    EXPECT_EQ(g.TextMatrix(0, 0), "0/0");
    // Cells outside the grid are an error, never a crash.
    EXPECT_NE(testsupport::errorOf([&] { g.TextMatrix(4, 0); }), 0);
    EXPECT_NE(testsupport::errorOf([&] { g.setTextMatrix(0, -1, "x"); }), 0);
    EXPECT_NE(testsupport::errorOf([&] { g.setRow(9); }), 0);
    // A scroll past what the grid can fill is cut to the last place that fills it.
    g.setRows(30);
    g.setTopRow(29);
    EXPECT_LT(g.TopRow(), 29);
}

TEST_F(FlexGridTest, WidthsAndHeightsInTwips)
{
    g.setColWidth(2, 1500);
    g.setRowHeight(4, 10); // a separator rule
    EXPECT_EQ(g.ColWidth(2), 1500);
    EXPECT_EQ(g.cellRect(1, 2).width(), 100);
    EXPECT_EQ(g.RowHeight(4), 10);
    EXPECT_EQ(g.cellRect(4, 1).height(), 1);
    g.setColWidth(2, -1);
    EXPECT_EQ(g.ColWidth(2), grid::toTwips(64));
}

TEST_F(FlexGridTest, CellFormatsStayWithTheirCells)
{
    QPixmap pic(8, 8);
    pic.fill(Qt::red);
    g.setRow(2);
    g.setCol(3);
    g.setCellForeColor(QColor(0, 0, 150));
    g.setCellFontBold(true);
    g.setText(" 1.000,00");
    g.setCellPicture(5, 0, pic);
    g.setCellAlignment(6, 1, grid::flexAlignRightCenter);
    EXPECT_EQ(g.cellForeColor(2, 3), QColor(0, 0, 150));
    EXPECT_TRUE(g.cellFontBold(2, 3));
    EXPECT_EQ(g.TextMatrix(2, 3), " 1.000,00");
    EXPECT_FALSE(g.cellFontBold(2, 4));
    EXPECT_FALSE(g.cellPicture(5, 0).isNull());
    EXPECT_TRUE(g.cellPicture(5, 1).isNull());
    EXPECT_EQ(g.cellAlignment(6, 1), grid::flexAlignRightCenter);
    EXPECT_EQ(g.cellAlignment(6, 2), grid::flexAlignGeneral);
    g.Clear();
    EXPECT_EQ(g.TextMatrix(2, 3), "");
    EXPECT_FALSE(g.cellFontBold(2, 3));
    EXPECT_TRUE(g.cellPicture(5, 0).isNull());
    EXPECT_EQ(g.Rows(), 30);
}

TEST_F(FlexGridTest, CodeMovesRaiseNoSelChange)
{
    g.resize(200, 150);
    QApplication::processEvents();
    g.setRow(4);
    g.setCol(2);
    g.setRowSel(8);
    g.setColSel(4);
    g.setLeftCol(3);
    g.setTopRow(10);
    EXPECT_EQ(selChanges, 0);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.RowSel(), 8);
    EXPECT_EQ(g.LeftCol(), 3);
    EXPECT_EQ(g.TopRow(), 10);
    // Setting the current cell collapses the selection to it.
    g.setRow(5);
    EXPECT_EQ(g.RowSel(), 5);
    EXPECT_EQ(g.ColSel(), 4);
    g.setCol(1);
    EXPECT_EQ(g.ColSel(), 1);
}

TEST_F(FlexGridTest, TheUsersSelectionRaisesSelChange)
{
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(2, 1));
    EXPECT_EQ(selChanges, 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    // A drag to another cell extends the selection; the current cell stays.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, centre(3, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(5, 3)), g.viewport()->mapToGlobal(QPointF(centre(5, 3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &move);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, centre(5, 3));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.RowSel(), 5);
    EXPECT_EQ(g.ColSel(), 3);
    EXPECT_EQ(selChanges, 3);
    // Keys: Shift extends, an arrow moves and collapses.
    QTest::keyClick(&g, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(g.ColSel(), 4);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(selChanges, 5);
    // A click on a caption selects its column.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.RowSel(), g.Rows() - 1);
    EXPECT_EQ(selChanges, 6);
    // The same click again changes nothing and raises nothing.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(selChanges, 6);
}

TEST_F(FlexGridTest, FixedRowsAndColumnsStayWhileTheRestScrolls)
{
    g.resize(250, 150);
    QApplication::processEvents();
    g.setFixedCols(2);
    g.setLeftCol(4);
    g.setTopRow(20);
    EXPECT_EQ(g.LeftCol(), 4);
    EXPECT_EQ(g.TopRow(), 20);
    EXPECT_EQ(g.colAt(g.cellRect(0, 1).center().x()), 1);
    EXPECT_EQ(g.colAt(g.cellRect(0, 4).center().x()), 4);
    EXPECT_EQ(g.cellRect(0, 4).left(), g.cellRect(0, 1).right() + 1);
    EXPECT_EQ(g.rowAt(g.cellRect(20, 0).center().y()), 20);
    EXPECT_EQ(g.cellRect(20, 0).top(), g.cellRect(0, 0).bottom() + 1);
    // Keys keep the current cell in view.
    g.setTopRow(1);
    g.setRow(1);
    g.setCol(4);
    for (int i = 0; i < 28; ++i)
        QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 29);
    EXPECT_TRUE(g.viewport()->rect().contains(g.cellRect(29, 4).center()));
}

TEST_F(FlexGridTest, AStatementLikeGridLooksRight)
{
    // The summation sign of the summary lines.
    QPixmap sigma(12, 14);
    sigma.fill(Qt::transparent);
    {
        QPainter p(&sigma);
        QFont f = p.font();
        f.setBold(true);
        f.setPointSize(9);
        p.setFont(f);
        p.drawText(sigma.rect(), Qt::AlignCenter, QStringLiteral("\u03A3"));
    }
    FlexGrid s;
    s.resize(640, 260);
    s.setRedraw(false);
    s.setCols(6);
    s.setRows(9);
    s.setFixedCols(2);
    const QStringList heads{"Vs", "Opis", "1010", "1020", "2010", "SKUPAJ"};
    for (int c = 0; c < heads.size(); ++c)
        s.setTextMatrix(0, c, heads[c]);
    s.setColWidth(0, 600);
    s.setColWidth(1, 2600);
    s.setColWidth(5, 1400);
    const char *rows[][6] = {{"4110", "Prihodki od prodaje", "1.000,00", "2.500,00", "", " 3.500,00"},
                             {"4120", "Drugi prihodki", "120,50", "", "30,00", " 150,50"},
                             {"", "", "", "", "", ""},
                             {"", "PRIHODKI SKUPAJ", "1.120,50", "2.500,00", "30,00", " 3.650,50"},
                             {"", "", "", "", "", ""},
                             {"7010", "Material", "-400,00", "-20,00", "", " -420,00"},
                             {"", "", "", "", "", ""},
                             {"", "DOBIČEK", "720,50", "2.480,00", "30,00", " 3.230,50"}};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            s.setTextMatrix(r + 1, c, QString::fromUtf8(rows[r][c]));
    for (const int sep : {3, 5, 7})
        s.setRowHeight(sep, 10);
    for (const int sum : {4, 8}) {
        s.setCellPicture(sum, 0, sigma);
        for (int c = 2; c < 6; ++c)
            s.setCellForeColor(sum, c, QColor(0, 0, 150));
    }
    s.setCellForeColor(8, 3, QColor(250, 0, 0));
    s.setCellFontBold(1, 1, true);
    s.setRow(1);
    s.setCol(2);
    s.setRedraw(true);
    s.show();
    QApplication::processEvents();
    const QImage img = s.grab().toImage();
    EXPECT_TRUE(img.save(testsupport::buildDir() + QStringLiteral("/grid-flexgrid-statement.png")));
    // The summary line's colour is on screen: the digits' strokes are dark blue (the thin strokes
    // of the 8-point window font are smoothed into the white, so no pixel need be the pure colour).
    const QRect cell = s.cellRect(4, 2);
    bool blue = false;
    for (int x = cell.left(); x <= cell.right() && !blue; ++x)
        for (int y = cell.top(); y <= cell.bottom() && !blue; ++y) {
            const QColor c = img.pixelColor(x + s.viewport()->x(), y + s.viewport()->y());
            blue = c.blue() - c.red() > 60 && c.blue() - c.green() > 60;
        }
    EXPECT_TRUE(blue);
}

} // namespace
