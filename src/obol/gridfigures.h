#pragma once
// The figures behind a statement grid's cells where the grid shows less than the figure: the
// company total of the added value is left blank when it is not above 0. The fills keep such a
// figure here; whatever takes figures out of the grid for a printout or the spreadsheet reads
// them through figureAt, never the blank.
#include "platform/vb/variant.h"

#include <QHash>

#include <utility>

namespace grid {
class FlexGrid;
}

namespace obol {

class GridFigures {
public:
    void clear() { kept_.clear(); }
    void keep(int row, int col, vb::Currency figure) { kept_.insert({row, col}, figure); }
    const vb::Currency *find(int row, int col) const
    {
        const auto it = kept_.constFind({row, col});
        return it == kept_.constEnd() ? nullptr : &*it;
    }

private:
    QHash<std::pair<int, int>, vb::Currency> kept_;
};

// The figure of a cell: the one a fill kept (with `figures`), else the cell's text as an amount
// (0 when it is no number).
vb::Currency figureAt(const grid::FlexGrid &g, const GridFigures *figures, int row, int col);

} // namespace obol
