#include "obol/statementexport.h"

#include "platform/grid/flexgrid.h"
#include "platform/office/xlsxwriter.h"
#include "platform/vb/convert.h"

namespace obol {

vb::Currency cellAmount(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || !vb::IsNumeric(vb::Variant(s)))
        return vb::Currency{};
    return vb::CCur(vb::Variant(s));
}

SelectionSums selectionSums(const grid::FlexGrid &g, Level level, bool zbirni)
{
    SelectionSums s;
    const int row = g.Row(), col = g.Col();
    if (g.ColSel() != col) {
        for (int j = col; j <= g.ColSel(); ++j) {
            const QString h = g.TextMatrix(0, j);
            const bool counts = (h.size() == 4 && level == Level::Zbirno) || (h.size() > 4 && level == Level::Analiticno)
                || (h != QLatin1String("S") && level == Level::Enomestno) || zbirni;
            if (counts)
                s.row += cellAmount(g.TextMatrix(row, j));
        }
    }
    if (g.RowSel() != row)
        for (int i = row; i <= g.RowSel(); ++i)
            s.col += cellAmount(g.TextMatrix(i, col));
    return s;
}

void prenosxls(const grid::FlexGrid &g, office::XlsxWriter &sheet)
{
    int k = 0;
    for (int r = 0; r < g.Rows(); ++r) {
        if (!(g.TextMatrix(r, 1) > QLatin1String(" ")))
            continue;
        for (int c = 0; c < g.Cols(); ++c) {
            if (c <= 1 || r == 0)
                sheet.writeText(k, c, g.TextMatrix(r, c));
            else
                sheet.writeCurrency(k, c, vb::CDbl(vb::Variant(cellAmount(g.TextMatrix(r, c)))));
        }
        ++k;
    }
    for (int c = 0; c < g.Cols(); ++c)
        sheet.autoFitColumn(c);
}

} // namespace obol
