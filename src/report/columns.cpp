/*
 * Sets up a table's columns from a definition section and prints their header. DOKPostaviSirine,
 * or GENpostavisirine in rawMode, must run first: it sizes the per-column vectors in EngineState
 * and fills headers, widths, gap and tableWidth. setColumnEdges derives the edges from these, and
 * dokPolja prints the header through pt, with rules, separators and titles spanning several
 * columns, then runs the section itself if it has an nt key. The overflow mode set with the header
 * stays in force for later cells.
 */
#include "report/columns.h"

#include "report/cells.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/fonts.h"
#include "report/pages.h"
#include "report/sections.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

#include <QPointF>

#include <cmath>

namespace report {
namespace {

// A negative count becomes 0, and one above 9999 is refused before createTable allocates its
// vectors by it.
int columnsOf(EngineState &st, const QString &se)
{
    QString np = defValue(st, se, QStringLiteral("NP"));
    pretvori(st, np);
    const double n = defWhole(np);
    if (n < 0)
        return 0;
    if (n > 9999)
        throw DefinitionError(deferr::BadCount, QStringLiteral("Ključ NP ima nesmiselno vrednost %1.").arg(np),
                              st.definitionFile, se);
    return int(n);
}

void createTable(EngineState &st, int np)
{
    // One slot more than there are columns, so that column i sits at index i. assign also clears
    // what the previous table left.
    const size_t n = size_t(np) + 1;
    st.columnWidths.assign(n, 0);
    st.columnHeaders.assign(n, QString());
    st.columnSums.assign(n, vb::Variant());
    st.columnLeft.assign(n, 0);
    st.columnRight.assign(n, 0);
    st.columnCenter.assign(n, 0);
}

// The header of column i: the value enclosed in single quotes and split into lines.
QString header(EngineState &st, const QString &se, int i)
{
    QString value = QLatin1Char('\'') + defValue(st, se, QStringLiteral("P%1").arg(i)) + QLatin1Char('\'');
    QStringList lines;
    while (!value.isEmpty()) {
        QString line = core::NextToken(value);
        // Each line is worked on alone; the join then puts in st.lineBreak, the mark at which pt
        // splits the header again.
        pretvori(st, line);
        lines << line;
    }
    return lines.join(st.lineBreak);
}

// The rule above and below the header: a character rule, a drawn line or nothing.
void headerRule(EngineState &st, const QString &HCRTA, bool raw)
{
    if (HCRTA.startsWith(QLatin1Char('=')) || HCRTA.startsWith(QLatin1Char('-'))) {
        GENCRTA(st, HCRTA);
        return;
    }
    if (HCRTA == QLatin1String("NE"))
        return;
    if (raw && HCRTA.isEmpty())
        return;
    // Runs from the pen, so the caller sets X first. tableWidth serves as an X position here,
    // which is why DOKPostaviSirine counts the table's offset into it.
    draw::line(st, std::nullopt, QPointF(st.tableWidth, st.out().CurrentY()));
}

// Takes the next item off the front of the list, so calls must follow the order of the items.
// Callers use one statement per item, since C++ does not fix the order in which arguments are
// evaluated.
double number(QString &list)
{
    return defNumber(core::NextToken(list));
}

} // namespace

int levelColumnCount(EngineState &st, const QString &se)
{
    return columnsOf(st, se);
}

void DOKPostaviSirine(EngineState &st, const QString &se)
{
    if (st.rawMode) {
        GENpostavisirine(st, se);
        return;
    }
    requireDefinition(st, se);
    try {
        const QString px = defValue(st, se, QStringLiteral("PX"));
        st.tableOffsetX = px.isEmpty() ? 0 : defTwips(px) * placeScale(st);
        const int np = columnsOf(st, se);
        createTable(st, np);
        if (np == 0)
            return;
        // Must come before the measuring: the widths below hold for this font, which dokPolja
        // selects again to print.
        dokfont(st, se);
        for (int i = 1; i <= np; ++i)
            st.columnHeaders[size_t(i)] = header(st, se, i);
        Surface &o = st.out();
        st.columnGap = int(std::nearbyint(1.5 * o.TextWidth(QStringLiteral("H"))));
        double total = std::nearbyint(st.tableOffsetX);
        // Rounds up, less a trifle that absorbs noise in the product: 300.2 gives 301, but
        // 300.0000001 gives 300. With offset 100, widths 300 and 200 and gap 60 the total is 100 +
        // 360 + 260 = 720.
        for (int i = 1; i <= np; ++i) {
            // Never narrower than its own header: a width rounded below it would wrap or cut
            // the header itself in the overflow modes.
            st.columnWidths[size_t(i)] =
                int(std::ceil(st.widthFactor * o.TextWidth(st.columnHeaders[size_t(i)]) - 1e-6));
            total += st.columnWidths[size_t(i)] + st.columnGap;
        }
        st.tableWidth = int(total);
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

// Counts in characters: a column is as wide as the longest line of its header. The gap of 1 is the
// blank that ptGEN puts after each cell. Headers with longest lines of 3 and 6 give a tableWidth
// of 4 + 7 = 11.
void GENpostavisirine(EngineState &st, const QString &se)
{
    requireDefinition(st, se);
    try {
        const int np = columnsOf(st, se);
        createTable(st, np);
        if (np == 0)
            return;
        int total = 0;
        for (int i = 1; i <= np; ++i) {
            const QString h = header(st, se, i);
            st.columnHeaders[size_t(i)] = h;
            qsizetype longest = 0;
            for (const QString &line : h.split(st.lineBreak))
                longest = std::max(longest, line.size());
            st.columnWidths[size_t(i)] = int(longest);
            total += int(longest) + 1;
        }
        st.columnGap = 1;
        st.tableWidth = total;
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

// Edges are relative to the table's left side, without tableOffsetX, and must be redone when
// widths or gap change. Gap 60 and widths 300 and 200 give columns from 0 to 300 and 360 to 560,
// with centres 150 and 460.
void setColumnEdges(EngineState &st)
{
    const double g = st.columnGap;
    double x = std::nearbyint(g / 2);
    for (int i = 1; i <= st.columnCount(); ++i) {
        const double w = st.columnWidths[size_t(i)];
        st.columnLeft[size_t(i)] = x - g / 2;
        st.columnRight[size_t(i)] = x + w - g / 2;
        st.columnCenter[size_t(i)] = x + w / 2 - g / 2;
        x += w + g;
    }
}

void dokPolja(EngineState &st, const QString &se)
{
    requireDefinition(st, se);
    try {
        const int p = defWhole(defValue(st, se, QStringLiteral("PISIPOLJA")));
        // With PISIPOLJA 1, a headerCount of 2 returns here before anything is printed; a value
        // below 1 sets no limit. Standing before the rawMode branch, the test holds for text
        // printers too.
        if (p >= 1 && st.headerCount > p)
            return;
        if (st.rawMode) {
            GENPOLJA(st, se);
            return;
        }
        if (st.columnCount() == 0)
            return;
        Surface &o = st.out();
        const QString HCRTA = defValue(st, se, QStringLiteral("HCRTA"));
        const QString CRTA = defValue(st, se, QStringLiteral("CRTA"));
        st.setOverflowMode(defValue(st, se, QStringLiteral("REZIPOLJA")));
        dokfont(st, se);
        const QString py = defValue(st, se, QStringLiteral("PY"));
        if (!py.isEmpty())
            draw::setY(st, defTwips(py));
        draw::setX(st, st.tableOffsetX);
        headerRule(st, HCRTA, false);
        draw::setY(st, o.CurrentY() + 10);
        double top = std::nearbyint(o.CurrentY());

        int x = int(std::nearbyint(st.tableOffsetX));
        // pt only raises rowBottom, so each row has to start it from 0.
        st.rowBottom = 0;
        for (int i = 1; i <= st.columnCount(); ++i)
            x = pt(st, st.columnHeaders[size_t(i)], x, st.columnWidths[size_t(i)], st.columnGap);
        draw::setY(st, st.rowBottom);
        draw::newLine(st);
        draw::setX(st, st.tableOffsetX);
        headerRule(st, HCRTA, false);
        const double below = std::nearbyint(o.CurrentY());

        const bool separators = CRTA != QLatin1String("NE");
        // A copy, because SEPcrte zeroes its argument and top is still needed below. The closing
        // SEPcrte therefore draws only if the titles set start to below.
        double start = top;
        if (separators)
            SEPcrte(st, start);
        // Both lists are read only when gltext1 exists, and each ends at its first empty number,
        // so gltext3 without gltext2 is ignored. Titles come after the full separators because
        // they are printed over them; sepcrta then adds partial ones.
        if (defKeyExists(st, se, QStringLiteral("gltext1"))) {
            for (int i = 1;; ++i) {
                QString g = defValue(st, se, QStringLiteral("gltext%1").arg(i));
                if (g.isEmpty())
                    break;
                const double dy = number(g);
                const QString text = core::NextToken(g);
                const double line = number(g);
                const double c1 = number(g);
                const double c2 = number(g);
                const double factor = number(g);
                const bool underline = vb::Trim(core::NextToken(g)) == QLatin1String("-");
                gltext(st, std::nearbyint(top + dy), text, int(std::nearbyint(line)), int(std::nearbyint(c1)),
                       int(std::nearbyint(c2)), factor, underline);
            }
            for (int i = 1;; ++i) {
                QString s = defValue(st, se, QStringLiteral("sepcrta%1").arg(i));
                if (s.isEmpty())
                    break;
                const double dy1 = number(s);
                const double dy2 = number(s);
                const double c1 = number(s);
                const double c2 = number(s);
                SEPcrta(st, top + dy1, top + dy2, c1, c2);
            }
            start = below;
        }
        draw::setY(st, below + 20);
        draw::setFontBold(st, false);
        if (defKeyExists(st, se, QStringLiteral("nt")))
            SEKCIJA(st, se);
        if (separators)
            SEPcrte(st, start);
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

// dokPolja calls this inside its own try, which adds the section to errors. The header goes out
// row by row, since the raw spooler takes text in sequence and cannot return to the top for the
// next column.
void GENPOLJA(EngineState &st, const QString &se)
{
    if (st.columnCount() == 0)
        return;
    Surface &o = st.out();
    const QString HCRTA = defValue(st, se, QStringLiteral("HCRTA"));
    st.setOverflowMode(defValue(st, se, QStringLiteral("REZIPOLJA")));
    const QString pf = defValue(st, se, QStringLiteral("PF"));
    if (!pf.isEmpty())
        NOVIFONT(st, pf, 1.0); // raw output counts characters: no scale
    const QString py = defValue(st, se, QStringLiteral("PY"));
    if (!py.isEmpty())
        draw::setY(st, defTwips(py));
    draw::setX(st, 0);
    headerRule(st, HCRTA, true);
    draw::setX(st, std::nearbyint(st.tableOffsetX));
    st.rowBottom = 0;
    std::vector<QStringList> lines;
    qsizetype L = 1;
    for (int k = 1; k <= st.columnCount(); ++k) {
        QStringList l;
        QString h = st.columnHeaders[size_t(k)];
        while (!h.isEmpty())
            l << core::NextLine(h);
        L = std::max(L, l.size());
        lines.push_back(l);
    }
    for (qsizetype j = 0; j < L; ++j) {
        int x = int(std::nearbyint(st.tableOffsetX));
        for (int k = 1; k <= st.columnCount(); ++k) {
            const QStringList &l = lines[size_t(k - 1)];
            // A column with fewer lines still prints an empty cell, which ptGEN pads to full width
            // so that the columns after it stay in place.
            x = pt(st, j < l.size() ? l[j] : QString(), x, st.columnWidths[size_t(k)], st.columnGap);
        }
        if (st.rawApi) {
            if (!st.raw)
                throw vb::Error(438, QStringLiteral("ZEV"), QStringLiteral("Surovi izpis na tiskalnik ni na voljo."));
            st.raw->RawSpoolWrite(QStringLiteral("\r\n"), true);
        } else {
            if (o.CurrentY() == 0)
                draw::newLine(st);
            draw::newLine(st);
            draw::setX(st, st.tableOffsetX);
        }
    }
    // The cells raised rowBottom to their own line at most; the line feeds have since moved the
    // pen on.
    st.rowBottom = o.CurrentY();
    draw::setX(st, st.tableOffsetX);
    headerRule(st, HCRTA, true);
    draw::setX(st, st.tableOffsetX);
    draw::setFontBold(st, false);
    if (defKeyExists(st, se, QStringLiteral("nt")))
        SEKCIJA(st, se);
}

// Prints a title over columns c1 to c2, on line Vr counted from dy0, at fs times the current font
// size. The background is opaque meanwhile, so the title and its padding cover the separators
// beneath. Size and height are restored at the end.
void gltext(EngineState &st, double dy0, QString text, int Vr, int c1, int c2, double fs, bool PODCRTANO)
{
    Surface &o = st.out();
    const double y0 = o.CurrentY();
    const double s0 = o.FontSize();
    draw::setFontSize(st, s0 * fs);
    draw::setY(st, dy0);
    if (st.toScreen())
        draw::setFontTransparent(st, false);
    else
        o.setBackgroundOpaque(true);
    for (int i = 1; i < Vr; ++i)
        draw::newLine(st);
    const double g = st.columnGap;
    // A c2 beyond the last column is held to it, where SEPcrta would throw.
    const int last = std::min(c2, st.columnCount());
    // Measured from the table's left edge, like the cells and the full separators.
    double x = std::nearbyint(st.tableOffsetX);
    for (int i = 1; i < c1 && i <= st.columnCount(); ++i)
        x += st.columnWidths[size_t(i)] + g;
    // Reaches from x to the middle of the gap after the last column: widths 100 and 200 with gap
    // 20 give 330.
    double w = -g / 2;
    for (int i = std::max(c1, 1); i <= last; ++i)
        w += st.columnWidths[size_t(i)] + g;
    // Centres by adding a blank on both sides while the text stays under w - g. With a limit of
    // 310, a text 100 wide and blanks of 20, it grows to 300 and stops before 340. The second test
    // ends the loop if blanks add no width.
    for (;;) {
        const QString wider = QLatin1Char(' ') + text + QLatin1Char(' ');
        const double ww = o.TextWidth(wider);
        if (!(ww < w - g) || ww <= o.TextWidth(text))
            break;
        text = wider;
    }
    draw::setX(st, x);
    draw::print(st, text, false);
    // The print has moved the pen to the next line, so this line falls beneath the text, from
    // mid-gap to mid-gap.
    if (PODCRTANO) {
        draw::setX(st, x - g / 2);
        draw::line(st, std::nullopt, QPointF(x + w, o.CurrentY()));
    }
    if (st.toScreen())
        draw::setFontTransparent(st, true);
    else
        o.setBackgroundOpaque(false);
    draw::setFontSize(st, s0);
    draw::setY(st, y0);
}

} // namespace report
