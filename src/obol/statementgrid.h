#pragma once
// The statement grid of the cumulative window: kinds of revenue and expense by cost centres
// with the total column "SKUPAJ", the group lines and the revenue, expense, profit, added-value
// and staged result lines. The fill reads the statement recordset, the cost-centre list and the
// kinds lookup given to it and writes the grid; the window supplies its check boxes and yields.
//
//   obol::StatementInput in;
//   in.rsObol = state.rsObol; in.nalogi = state.Rsnalogi; in.rsVsp = state.rsVsp;
//   in.stalenOpis = Check2->isChecked(); in.samoAktivneVS = ChkAVS->isChecked();
//   obol::polniTab(*Gridpod, in);
#include "platform/vb/variant.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Recordset;
}
namespace grid {
class FlexGrid;
}

namespace obol {

class GridFigures;

struct StatementInput {
    std::shared_ptr<db::Recordset> rsObol;  // statement: ZNESEK, SPO, skonto, nalog
    std::shared_ptr<db::Recordset> nalogi;  // the cost-centre list (the fill walks a clone)
    std::shared_ptr<db::Recordset> rsVsp;   // kinds lookup, sought by code
    bool stalenOpis = true;                 // Check2: code and description columns fixed
    bool samoAktivneVS = true;              // ChkAVS: only kinds with figures
    bool komunala = false;                  // delitevVariant "KOMUNALA"
    QPixmap sigma;                          // the picture of the summary lines
    int unitTwips = 120;                    // text width of "H" in the window's font
    // Lets events run once per row; true when the user asked to stop.
    std::function<bool()> yieldStop;
    // Where the fill keeps the figures of cells it leaves blank (may be null).
    GridFigures *figures = nullptr;
};

enum class FillEnd { Filled, Empty, Stopped };

// Fills the grid (the window has already handed over to the comparison grid when asked).
// A closed or missing statement recordset counts as one without records.
FillEnd polniTab(grid::FlexGrid &g, const StatementInput &in);

// Makes (R, c) the current cell; optional bold, colour (RGB as a long, VB order) and text.
// Returns the current cell's text.
QString tabT(grid::FlexGrid &g, int R, int c, const std::optional<QString> &t = std::nullopt,
             std::optional<bool> fb = std::nullopt, std::optional<long> fc = std::nullopt);
// Text of (R, c), written first when t is given; the current cell stays.
QString tabTxt(grid::FlexGrid &g, int R, int c, const std::optional<QString> &t = std::nullopt);

// The next kind of the walk over every kind of rsVsp (group headings skipped) merged with the
// statement's next kind tvs ("EOF" at its end).
QString nextVS(db::Recordset &rsVsp, const QString &oldvs, const QString &tvs);

// Index of p1 against the base p2.
double Indfun(double p1, double p2);

// Sizes the total column `col` to the widest text it shows (its bold cells in bold) and a margin
// of `marginTwips`, never narrower than `minTwips`: the company totals stand in view beside the
// cost centres' columns instead of at the far edge of a wide column.
void fitTotalColumn(grid::FlexGrid &g, int col, int minTwips, int marginTwips);
// The figure columns of a comparison grid (from the third on) widened to their widest figure, the
// designed widths the least: a right-aligned figure cut on its left would lose digits or its sign.
void fitFigureColumns(grid::FlexGrid &g, int marginTwips);

// "###,###,##0.00" under the regional settings.
QString formatAmount(vb::Currency c);
// An amount as the grids show it: rounded to the cent, halves away from zero, as formatAmount
// writes it. The fills of both statement windows take every amount through it before they write
// or add it, so that each total a grid shows (and so prints and exports) is the sum of the
// figures shown beside it, not a sum of hidden fractions of a cent.
vb::Currency shownAmount(vb::Currency c);
// The amount of the current row of a statement recordset (its column `iZnesek`) as the grids show
// it. A row of a group of cost centres ("Zbirno", "Enomestno": its chapter rsp holds the group's
// rows with their column strm) is the sum of its centres' amounts, each rounded to the cent as
// "Analitično" shows it, so that a group's column is the sum of its centres' columns; any other
// row is its amount rounded (shownAmount).
vb::Currency shownStatementAmount(db::Recordset &rs, int iZnesek);
// The same with the chapter found once by the caller (groupsChapter), for a walk.
vb::Currency shownStatementAmount(db::Recordset &rs, int iZnesek, int iRsp);
// The index of the chapter rsp of a statement whose rows are groups of cost centres (they carry
// a column strm of their own beside nalog), -1 for a statement of single centres.
int groupsChapter(db::Recordset &rs);

// A VB colour (&HBBGGRR) from red, green, blue.
inline long vbRGB(int r, int g, int b) { return long(r) | (long(g) << 8) | (long(b) << 16); }
inline QColor fromVbColor(long c) { return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)); }

// The summation sign drawn as a small picture (the sum cells of both grids).
QPixmap sigmaPicture();

} // namespace obol
