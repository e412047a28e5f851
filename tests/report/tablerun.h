#pragma once
// A tabular body printed the way the body driver prints level 1: page header, column header,
// one cell per column for each row of slot 1 with the page test before it, the header again
// after every break, the column separators closed, and the end section. For the tests and the
// benchmark of the layout on a real printer surface.
#include "report/cells.h"
#include "report/columns.h"
#include "report/draw.h"
#include "report/engine.h"
#include "report/fonts.h"
#include "report/pages.h"
#include "report/sections.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"

#include <QStringList>

namespace reporttest {

struct TableColumn {
    QString field;
    QString format;   // a format that begins with a blank right-aligns the cell
};

// Prints every row of slot 1; `sumField` is added up into ReportVars(1) before the end section.
inline void printTable(report::EngineState &st, const std::vector<TableColumn> &columns,
                       const QString &sumField, const QString &endSection)
{
    using namespace report;
    SETFONT(st);
    DOKglava(st);
    DOKPostaviSirine(st, QStringLiteral("POLJA1"));
    setColumnEdges(st);
    dokPolja(st, QStringLiteral("POLJA1"));
    st.separatorTop = st.out().CurrentY();
    st.bodyLevel = 1;
    vb::Currency sum;
    auto &rs = *st.recordsets[1];
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        st.pageEndReserve = 2;
        if (Nova_stran(st, st.pageEndReserve, st.separatorTop, 1)) {
            // The last page asked for is done: the run stops.
            if (vb::Val(st.dialog().Strando()) < st.sheetNumber)
                return;
            DOKglava(st);
            dokPolja(st, QStringLiteral("POLJA1"));
            st.separatorTop = st.out().CurrentY();
        }
        draw::setX(st, st.tableOffsetX);
        st.rowBottom = st.out().CurrentY();
        dokfont(st, QStringLiteral("POLJA1"));
        int x = int(st.tableOffsetX);
        for (size_t i = 0; i < columns.size(); ++i) {
            const vb::Variant v = rs.Fields(columns[i].field).Value();
            QString text = vb::Format(v, columns[i].format.trimmed());
            if (columns[i].format.startsWith(QLatin1Char(' ')))
                text.prepend(QLatin1Char(' '));
            x = pt(st, text, x, st.columnWidths[i + 1], st.columnGap);
        }
        sum += rs.Fields(sumField).Value().toCurrency();
        draw::setY(st, st.rowBottom);
        draw::newLine(st);
    }
    SEPcrte(st, st.separatorTop);
    handover().ReportVars[1] = vb::Variant(sum);
    SEKCIJA(st, endSection);
}

} // namespace reporttest
