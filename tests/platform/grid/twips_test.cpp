// The three roundings the windows are laid out with, and the controls placed and made by them.
#include "platform/grid/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using grid::Rounding;

// A pixel is 15 twips here. Nearest takes a half or more away from zero, so -8 (-0.53) gives -1;
// Truncated drops the fraction toward zero. The HalfUp column agrees with adding 7 and then
// dividing by 15 toward zero: 8 + 7 = 15 gives 1, -8 + 7 = -1 gives 0, -23 + 7 = -16 gives -1.
TEST(Twips, EachRoundingKeepsItsOwnPixels)
{
    const struct {
        int twips, nearest, truncated, halfUp;
    } cases[] = {
        {0, 0, 0, 0},       {7, 0, 0, 0},       {8, 1, 0, 1},       {14, 1, 0, 1},   {15, 1, 1, 1},
        {22, 1, 1, 1},      {23, 2, 1, 2},      {5745, 383, 383, 383}, {5748, 383, 383, 383},
        {5753, 384, 383, 384}, {-7, 0, 0, 0},   {-8, -1, 0, 0},     {-22, -1, -1, -1}, {-23, -2, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(grid::toPixels(c.twips, Rounding::Nearest), c.nearest);
        // Leaving the rounding out must mean Nearest; callers that pass none depend on it.
        EXPECT_EQ(grid::toPixels(c.twips), c.nearest);
        EXPECT_EQ(grid::toPixels(c.twips, Rounding::Truncated), c.truncated);
        EXPECT_EQ(grid::toPixelsTruncated(c.twips), c.truncated);
        EXPECT_EQ(grid::toPixels(c.twips, Rounding::HalfUp), c.halfUp);
        EXPECT_EQ(grid::toPixelsHalfUp(c.twips), c.halfUp);
    }
}

TEST(Twips, PlaceConvertsEachNumberOnItsOwn)
{
    QWidget w;
    // 8 and 23 twips: where the three roundings part.
    grid::place(&w, 8, 23, 1508, 7523);
    // 1508 / 15 is 100.53 and 7523 / 15 is 501.53, so Nearest raises all four numbers and
    // Truncated none.
    EXPECT_EQ(w.geometry(), QRect(1, 2, 101, 502));
    grid::place(&w, 8, 23, 1508, 7523, Rounding::Truncated);
    EXPECT_EQ(w.geometry(), QRect(0, 1, 100, 501));
    grid::place(&w, 8, 23, 1508, 7523, Rounding::HalfUp);
    // Same rectangle as Nearest, since the two part only below zero in the table above.
    EXPECT_EQ(w.geometry(), QRect(1, 2, 101, 502));
    // Each number on its own: the right edge is not rounded from left + width.
    EXPECT_EQ(grid::toPixels(7, 0, 7, 0, Rounding::Nearest), QRect(0, 0, 0, 0));
}

TEST(Twips, MadeControlsHaveTheirParentNameAndCaption)
{
    // Owns the controls made below and deletes them at the end of the test, so the raw pointers
    // need no delete.
    QWidget parent;
    auto *edit = grid::make<QLineEdit>(&parent, QStringLiteral("Ident"), QStringLiteral("A1"));
    EXPECT_EQ(edit->parentWidget(), &parent);
    EXPECT_EQ(edit->objectName(), QStringLiteral("Ident"));
    EXPECT_EQ(edit->text(), QStringLiteral("A1"));
    auto *check = grid::makeCaptioned<QCheckBox>(&parent, QStringLiteral("Check1"), QStringLiteral("&Vse"));
    auto *label = grid::makeCaptioned<QLabel>(&parent, QStringLiteral("Label1"), QStringLiteral("Od:"));
    auto *frame = grid::makeCaptioned<QGroupBox>(&parent, QStringLiteral("Frame1"), QStringLiteral("VSEBINA:"));
    EXPECT_EQ(check->text(), QStringLiteral("&Vse"));
    EXPECT_EQ(label->text(), QStringLiteral("Od:"));
    // A group box keeps its caption as title, not text; makeCaptioned has to serve both kinds.
    EXPECT_EQ(frame->title(), QStringLiteral("VSEBINA:"));
    for (QWidget *w : {static_cast<QWidget *>(check), static_cast<QWidget *>(label), static_cast<QWidget *>(frame)})
        EXPECT_EQ(w->parentWidget(), &parent);
    EXPECT_EQ(parent.findChild<QGroupBox *>(QStringLiteral("Frame1")), frame);
}

} // namespace
