/*
 * Sums a grid selection and copies the statement grid into a worksheet or into in-memory
 * recordsets for printing. The copies take their amounts through figureAt, where a kept figure
 * wins over the cell's text; the selection sums read the text alone. For a print, kreirajRS
 * settles the first column and the count, printRecordset may shorten that count, and addLines
 * fills the rows. kreirajRS and followColumn share one mapping: list position p belongs to grid
 * column p + 1.
 */
#include "obol/statementexport.h"

#include "core/export.h"

#include "platform/grid/flexgrid.h"
#include "platform/office/xlsxwriter.h"
#include "platform/vb/convert.h"

namespace obol {

// Blank or non-numeric text counts as zero, so such a cell never reaches CCur.
vb::Currency cellAmount(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || !vb::IsNumeric(vb::Variant(s)))
        return vb::Currency{};
    return vb::CCur(vb::Variant(s));
}

vb::Currency figureAt(const grid::FlexGrid &g, const GridFigures *figures, int row, int col)
{
    if (figures)
        if (const vb::Currency *kept = figures->find(row, col))
            return *kept;
    // A column past the grid's last reads as empty text and so as zero.
    return cellAmount(col < g.Cols() ? g.TextMatrix(row, col) : QString());
}

SelectionSums selectionSums(const grid::FlexGrid &g, Level level, bool zbirni)
{
    SelectionSums s;
    const int row = g.Row(), col = g.Col();
    if (g.ColSel() != col) {
        for (int j = col; j <= g.ColSel(); ++j) {
            // The heading's length tells the levels apart: at Zbirno "1000" counts and "10001"
            // does not, at Analiticno the reverse. With zbirni every column counts.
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

void prenosxls(const grid::FlexGrid &g, office::XlsxWriter &sheet, const GridFigures *figures)
{
    // Sheet rows are counted apart from grid rows, so a skipped row leaves no gap.
    int k = 0;
    for (int r = 0; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 1) > QLatin1String(" ")) {
            for (int c = 0; c < g.Cols(); ++c) {
                if (c <= 1 || r == 0)
                    sheet.writeText(k, c, g.TextMatrix(r, c));
                else
                    sheet.writeCurrency(k, c, vb::CDbl(vb::Variant(figureAt(g, figures, r, c))));
            }
            ++k;
        }
        if (r == 0 && core::writeUserCentresLine(sheet, k, 1))
            ++k;
    }
    for (int c = 0; c < g.Cols(); ++c)
        sheet.autoFitColumn(c);
}

} // namespace obol

#include "platform/db/recordset.h"

namespace obol {

namespace {

std::shared_ptr<db::Recordset> newPrintRecordset(const QStringList &amounts)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->Fields().Append(QStringLiteral("VSP"), db::adBSTR, 8);
    rs->Fields().Append(QStringLiteral("Opis"), db::adBSTR, 50);
    for (const QString &f : amounts)
        rs->Fields().Append(f, db::adCurrency);
    rs->Open();
    return rs;
}

bool passesBlankTest(const grid::FlexGrid &g, int r)
{
    return g.TextMatrix(r, 0).trimmed() + g.TextMatrix(r, 1).trimmed() > QLatin1String(" ");
}

void addLines(const grid::FlexGrid &g, db::Recordset &rs, const QStringList &fields, const std::vector<int> &cols,
              const GridFigures *figures)
{
    QStringList names{QStringLiteral("VSP"), QStringLiteral("Opis")};
    names += fields;
    for (int r = 1; r < g.Rows(); ++r) {
        if (!passesBlankTest(g, r))
            continue;
        std::vector<vb::Variant> values{vb::Variant(g.TextMatrix(r, 0).trimmed()), vb::Variant(g.TextMatrix(r, 1).trimmed())};
        for (int c : cols)
            values.emplace_back(figureAt(g, figures, r, c));
        rs.AddNew(names, values);
    }
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
}

} // namespace

std::shared_ptr<db::Recordset> printRecordset(const grid::FlexGrid &g, int s, int &n, const QString &maxstrm,
                                              const GridFigures *figures)
{
    QStringList fields;
    std::vector<int> cols;
    for (int b = 1; b <= n; ++b) {
        // Headings are compared as text, and the first one beyond maxstrm ends the set: with 1001,
        // 1002, 1010 and maxstrm 1005, the caller's n drops from 3 to 2.
        if (g.TextMatrix(0, s + b - 1) > maxstrm) {
            n = b - 1;
            break;
        }
        fields << QStringLiteral("Z%1").arg(b);
        cols.push_back(s + b - 1);
    }
    auto rs = newPrintRecordset(fields);
    addLines(g, *rs, fields, cols, figures);
    return rs;
}

std::shared_ptr<db::Recordset> printRecordsetP(const grid::FlexGrid &g, bool both, const GridFigures *figures)
{
    QStringList fields{QStringLiteral("Z1"), QStringLiteral("P1"), QStringLiteral("I1")};
    std::vector<int> cols{2, 3, 4};
    if (both) {
        fields << QStringLiteral("p2") << QStringLiteral("I2");
        cols.push_back(5);
        cols.push_back(6);
    }
    auto rs = newPrintRecordset(fields);
    addLines(g, *rs, fields, cols, figures);
    return rs;
}

std::shared_ptr<db::Recordset> kreirajRS(grid::FlexGrid &g, long listPosition, int &n, const QString &maxstrm,
                                         const GridFigures *figures)
{
    const int last = g.Cols() - 1;
    int s = last;
    if (g.Col() < last) {
        // Without a list position there is no column to start at: the lines come back with no
        // amount fields.
        if (listPosition <= 0) {
            n = 0;
            return printRecordset(g, 0, n, maxstrm, figures);
        }
        s = int(listPosition) + 1;
        g.setLeftCol(s);
        g.setCol(s);
        // Keeps the last grid column out of the set: with 10 columns, s = 8 and n = 4, n becomes
        // 1.
        if (n + s >= g.Cols())
            n = g.Cols() - s - 1;
    } else {
        n = 1;
    }
    auto rs = printRecordset(g, s, n, maxstrm, figures);
    // Uses n as printRecordset left it, so the grid stops on the first column not yet taken. When
    // that is the last one, a call made from there takes it alone.
    if (s < last && s + n < g.Cols())
        g.setCol(s + n);
    return rs;
}

void followColumn(const grid::FlexGrid &g, db::Recordset *list)
{
    if (!list || list->State() != db::adStateOpen || list->RecordCount() <= 0)
        return;
    const int col = g.Col();
    // With 8 columns, columns 2 to 6 select records 1 to 5 and column 7 the last record; columns 0
    // and 1 leave the list where it is.
    if (col >= 2 && col <= g.Cols() - 2) {
        if (col - 1 <= list->RecordCount() && list->AbsolutePosition() != col - 1)
            list->setAbsolutePosition(col - 1);
    } else if (col == g.Cols() - 1) {
        list->MoveLast();
    }
}

} // namespace obol

