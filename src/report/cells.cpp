/*
 * Prints text at the pen as table cells or running text, and draws character rules and the
 * separators between columns. Overflow mode, column widths, gap and pen come from EngineState, so
 * the columns must be set up before a row is printed. A row is a run of pt calls from left to
 * right: each returns the X for the next and may push rowBottom down, and the caller then moves
 * the pen below it. In rawMode pt and PTC hand over to ptGEN and PTCgen, which write to the raw
 * spooler when rawApi is set.
 */
#include "report/cells.h"
#include "report/definition.h"

#include "report/columns.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/pages.h"
#include "report/sections.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include <QPointF>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace report {
namespace {

// A blank code page leaves the text as it is. pt and PTC call this after their rawMode test,
// because the raw functions convert for themselves and the text must be recoded once.
QString converted(const EngineState &st, const QString &text)
{
    return core::isBlank(st.codePage) ? text : core::WindowsToCodePage(vb::Variant(text), st.codePage);
}

// Comes before st.raw is dereferenced, so a missing raw printer raises an error instead of a null
// access.
void requireRaw(const EngineState &st)
{
    if (!st.raw)
        throw vb::Error(438, QStringLiteral("ZEV"), QStringLiteral("Surovi izpis na tiskalnik ni na voljo."));
}

// The length of the first piece of `r` no wider than `s`, ended at its last blank when it has one
// after its first character; the whole of `r` when it fits. A word wider than `s` is cut inside,
// never leaving a single character for a line of its own. Never less than one character.
qsizetype pieceAtBlanks(Surface &o, const QString &r, double s)
{
    const qsizetype len = r.size();
    qsizetype fit = 1;
    while (fit < len && o.TextWidth(r.left(fit + 1)) <= s)
        ++fit;
    if (fit == len)
        return len;
    // The blank stays with the piece it ends: for "ab cd" with room for four characters it is
    // found at index 2 and the piece is "ab ". A blank at index 0 is passed over, as it would make
    // a piece by itself.
    const qsizetype blank = r.lastIndexOf(QLatin1Char(' '), fit - 1);
    if (blank >= 1)
        return blank + 1;
    return fit == len - 1 ? len : fit;
}

// Prints the line in pieces of at most about `limit` wide, on successive lines (LFC, LFCB).
void printPieces(EngineState &st, QString r, int X, int s, bool atBlanks)
{
    Surface &o = st.out();
    const double wX = o.TextWidth(QStringLiteral("X"));
    while (!r.isEmpty()) {
        qsizetype k = 1;
        const qsizetype len = r.size();
        if (atBlanks) {
            // Every piece narrower than the cell: none runs into the next column.
            k = pieceAtBlanks(o, r, s);
        } else {
            // Stops at the first prefix that reaches s - wX, so the piece may pass that mark by
            // its last character.
            while (k < len && o.TextWidth(r.left(k)) < s - wX)
                ++k;
            if (k == len - 1)
                k = len;
        }
        const QString piece = r.left(k);
        r = r.mid(k);
        const bool more = !(r.isEmpty() || r == QLatin1String(" "));
        draw::print(st, piece, !more);
        draw::setX(st, X);
    }
}

// A number, an amount or a date: printed whole, never cut nor broken over lines. A cell too
// narrow for it shows in the layout record as a text wider than its cell.
bool wholeValue(const QString &line)
{
    static const QRegularExpression value(QStringLiteral("^\\s*[-+]?\\d[\\d.,]*[-%]?\\s*$"));
    return value.match(line).hasMatch();
}

} // namespace

QString brokenAtEdge(EngineState &st, const QString &txt)
{
    if (st.rawMode || st.rawApi)
        return txt;
    Surface &o = st.out();
    // Measured from the pen, so the pen must already stand where the text will start. PTC returns
    // to that X after each break, which keeps the room the same.
    const double room = printableRight(st) - o.CurrentX();
    if (room <= 0 || o.TextWidth(txt) <= room)
        return txt;
    QStringList out;
    for (QString line : txt.split(st.lineBreak)) {
        while (!line.isEmpty() && o.TextWidth(line) > room) {
            const qsizetype k = pieceAtBlanks(o, line, room);
            out << line.left(k);
            line = line.mid(k);
        }
        out << line;
    }
    return out.join(st.lineBreak);
}

int pt(EngineState &st, QString tTXT, int X, int s, int sep)
{
    if (st.rawMode)
        return ptGEN(st, tTXT, X, s, sep);
    tTXT = converted(st, tTXT);
    Surface &o = st.out();
    // The row's top, to which the pen returns after several lines so that the next cell starts
    // level with this one.
    const double y0 = std::nearbyint(o.CurrentY());
    bool restore = false;
    using Overflow = EngineState::Overflow;
    const Overflow mode = st.overflow;
    // The cell reaches to the column rules, half a gap on either side.
    o.setTextCell(X - sep / 2.0, X + s + sep / 2.0, false);
    while (!tTXT.isEmpty()) {
        const qsizetype p = tTXT.indexOf(st.lineBreak);
        QString line;
        if (p < 0) {
            line = std::move(tTXT);
            tTXT.clear();
        } else {
            line = tTXT.left(p);
            tTXT = tTXT.mid(p + st.lineBreak.size());
        }
        bool broken = p >= 0;
        // Measured only in the modes that use them.
        const auto wX = [&o] { return o.TextWidth(QStringLiteral("X")); };
        const auto wXX = [&o] { return o.TextWidth(QStringLiteral("XX")); };
        const auto whole = [&line] { return wholeValue(line); };

        // Shrinks in whole steps from the size rounded down: 9.75 gives 9, so 8 is tried first,
        // then 7, until the line fits s or the size reaches 3. An overrun of up to two X is left
        // alone.
        if (mode == Overflow::Font && o.TextWidth(line) > s + wXX()) {
            const double size0 = o.FontSize();
            double f = std::floor(size0);
            while (f > 3 && o.TextWidth(line) > s) {
                f -= 1;
                draw::setFontSize(st, f);
            }
            if (line.startsWith(QLatin1Char(' '))) {
                vb::TrimInPlace(line);
                draw::setX(st, X + s - o.TextWidth(line));
            } else {
                draw::setX(st, X);
            }
            draw::print(st, line, true);
            // The exact size comes back (a scaled column font keeps its fraction).
            draw::setFontSize(st, size0);
            draw::setX(st, X);
            continue;
        }

        // A leading blank asks for right alignment: with X 100, s 500 and a trimmed width of 200
        // the line starts at 400. Such a line is not cut below.
        if (line.startsWith(QLatin1Char(' '))) {
            vb::TrimInPlace(line);
            draw::setX(st, X + s - o.TextWidth(line));
        } else {
            draw::setX(st, X);
            // Drops characters from the end until the line is within s plus one X, keeping at
            // least one. The cell is set again with true when something was dropped.
            if (mode == Overflow::Cut && !broken && o.TextWidth(line) > s + wX() && !whole()) {
                const double limit = s + wX();
                const qsizetype length = line.size();
                while (line.size() > 1 && o.TextWidth(line) > limit)
                    line.chop(1);
                if (line.size() < length)
                    o.setTextCell(X - sep / 2.0, X + s + sep / 2.0, true);
            }
        }

        if (mode == Overflow::Lines && o.TextWidth(line) > s + wXX() && !whole()) {
            printPieces(st, line, X, s, false);
            restore = true;
            continue;
        }
        if (mode == Overflow::LinesAtBlanks && o.TextWidth(line) > s && !whole()) {
            printPieces(st, line, X, s, true);
            restore = true;
            continue;
        }
        if ((mode == Overflow::Wrap && o.TextWidth(line) > s + wX()) || broken) {
            draw::print(st, line, false);
            if (broken)
                restore = true;
        } else {
            draw::print(st, line, true);
        }
    }
    o.clearTextCell();
    if (o.CurrentY() > st.rowBottom)
        st.rowBottom = o.CurrentY();
    if (restore)
        draw::setY(st, y0);
    return X + s + sep;
}

int ptGEN(EngineState &st, QString tTXT, int X, int s, int sep)
{
    tTXT = converted(st, tTXT);
    // As in pt, a leading blank means right alignment: " 12" with s 5 becomes three blanks, 12 and
    // the closing blank. X does not place the text, it only feeds the result, so cells must be
    // written in column order.
    if (tTXT.startsWith(QLatin1Char(' ')))
        tTXT = core::PadLeft(vb::Trim(tTXT), s, QStringLiteral(" "));
    else
        tTXT = core::PadRight(vb::Trim(tTXT), s, QStringLiteral(" "));
    tTXT += QLatin1Char(' ');
    if (st.rawApi) {
        requireRaw(st);
        st.raw->RawSpoolWrite(tTXT, true);
    } else {
        draw::print(st, tTXT, true);
    }
    if (st.out().CurrentY() > st.rowBottom)
        st.rowBottom = st.out().CurrentY();
    return X + s + sep;
}

void PTC(EngineState &st, QString tTXT)
{
    if (st.rawMode) {
        PTCgen(st, tTXT);
        return;
    }
    Surface &o = st.out();
    st.textTopY = o.CurrentY();
    const double x0 = std::nearbyint(o.CurrentX());
    tTXT = converted(st, tTXT);
    while (!tTXT.isEmpty()) {
        const qsizetype p = tTXT.indexOf(st.lineBreak);
        if (p < 0) {
            draw::print(st, tTXT, true);
            return;
        }
        const QString line = tTXT.left(p);
        tTXT = tTXT.mid(p + st.lineBreak.size());
        if (Nova_stran(st, st.pageEndReserve, st.separatorTop, st.bodyLevel)) {
            DOKglava(st);
            dokPolja(st, QStringLiteral("POLJA%1").arg(st.bodyLevel));
            // Set after dokPolja, whose SEPcrte calls zero separatorTop; the new page's separators
            // then start under the repeated header.
            st.textTopY = st.out().CurrentY();
            st.separatorTop = st.out().CurrentY();
            if (!st.progressHidden && st.showProgress)
                st.showProgress(QStringLiteral("Stran: %1").arg(st.pageNumber));
            draw::setX(st, x0);
        }
        draw::print(st, line, false);
        draw::setX(st, x0);
    }
}

void PTCgen(EngineState &st, QString tTXT)
{
    st.textTopY = st.out().CurrentY();
    if (!core::isBlank(tTXT) && !core::isBlank(st.codePage))
        tTXT = converted(st, tTXT);
    if (st.rawApi) {
        requireRaw(st);
        st.raw->RawSpoolWrite(tTXT, true);
        return;
    }
    draw::print(st, tTXT, true);
    // The pen stays on the text's own line; a caller that wants the next one advances itself, as
    // GENCRTA does.
    draw::setY(st, st.textTopY);
}

void GENCRTA(EngineState &st, const QString &HC)
{
    // The first character of HC is repeated; the second item of the list is the length, or 79 when
    // that is not numeric. A length of 0 or less gives an empty rule, but the line is still ended.
    const QString c = HC.left(1);
    QString list = HC;
    core::NextToken(list);
    const QString count = core::NextToken(list);
    const int n = isNumericText(count) ? defWhole(count) : 79;
    QString rule;
    if (!c.isEmpty() && n > 0)
        rule = QString(n, c.front());
    if (st.rawApi) {
        requireRaw(st);
        st.raw->RawSpoolWrite(rule + QStringLiteral("\r\n"), true);
        return;
    }
    PTCgen(st, rule);
    draw::newLine(st);
}

void SEPcrte(EngineState &st, double &dy)
{
    // Zero means nothing is pending, so calling again with the same variable draws nothing.
    if (!(dy > 0))
        return;
    const double top = dy;
    double x = std::nearbyint(st.tableOffsetX);
    const double g = st.columnGap;
    // Lines stand in the middle of the gaps, with none after the last column. Offset 0, widths
    // 100, 200 and 50 and gap 20 give lines at 110 and 330.
    for (int i = 1; i < st.columnCount(); ++i) {
        const double xl = x + st.columnWidths[size_t(i)] + g / 2;
        draw::line(st, QPointF(xl, top), QPointF(xl, st.out().CurrentY()));
        x += st.columnWidths[size_t(i)] + g;
    }
    dy = 0;
    st.separatorTop = 0;
}

void SEPcrta(EngineState &st, double dy, double dy1, double c1, double c2)
{
    const double y = st.out().CurrentY();
    const int from = int(std::nearbyint(c1));
    const int to = int(std::nearbyint(c2));
    // Keeps the index into columnWidths within the table.
    if (to > st.columnCount())
        throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                        QStringLiteral("Ločilna črta za stolpcem %1: tabela ima le %2 stolpcev.")
                            .arg(to)
                            .arg(st.columnCount()));
    const double g = st.columnGap;
    for (int c = std::max(from, 1); c <= to; ++c) {
        // Starts half a gap to the left so that the sum ends in the middle of a gap, as in
        // SEPcrte: offset 0, widths 100 and 200 and gap 20 give -10 + 120 + 220 = 330 after column
        // 2. Here the last column can have a line too.
        double x = std::nearbyint(st.tableOffsetX) - g / 2;
        for (int i = 1; i <= c; ++i)
            x += st.columnWidths[size_t(i)] + g;
        draw::line(st, QPointF(x, dy), QPointF(x, dy1));
    }
    // The lines end at dy1, so the pen's height is put back for what is printed next.
    draw::setY(st, y);
}

} // namespace report
