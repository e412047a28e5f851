/*
 * Turns the position of a text into a place for the pen and prints there. Position takes the
 * written list apart once; GETPOZ evaluates it against the engine's present state and gives y, x
 * and an alignment, which setYXtxt or setYX then apply. A False from GETPOZ means the text is to
 * be left out. GETPOZ can itself move the pen or end the page, so it is to be called once for each
 * text printed.
 */
#include "report/positions.h"

#include "report/cells.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/pages.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace report {
namespace {

// slika counts 56.7 twips to the millimetre, texts 57.6: a 10 is 576 twips here and 567 there.
// Making them equal would move the texts of existing layouts.
constexpr double kTextTwipsPerMm = 57.6;

// A y or x item: its value when numeric and not 0 (none for an empty item).
std::optional<double> coordinate(EngineState &st, bool present, const Expression &item)
{
    if (!present)
        return std::nullopt;
    const vb::Variant v = item.evaluate(st);
    if (!isNumericValue(v) || v.isEmpty())
        return std::nullopt;
    double d = 0;
    try {
        // Val reads the leading number of a string; other values go through CDbl, whose error
        // counts as no coordinate.
        d = v.isString() ? vb::Val(v.stringValue()) : vb::CDbl(v);
    } catch (const vb::Error &) {
        return std::nullopt;
    }
    // A 0 is the same as a missing item: with AL, a y of 0 keeps the pen's line and does not go to
    // the top of the page.
    if (d == 0)
        return std::nullopt;
    return d;
}

double column(const std::vector<double> &edges, const QString &number, const EngineState &st)
{
    // Columns count from 1. A bare "S" reads as 0 and raises the error below; halves round to the
    // even number, so "2.5" is column 2.
    const int n = int(std::nearbyint(vb::Val(number)));
    if (n < 1 || n > st.columnCount() || size_t(n) >= edges.size())
        throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                        QStringLiteral("Stolpec %1 ni v tabeli stolpcev (stolpcev je %2).")
                            .arg(number)
                            .arg(st.columnCount()));
    return edges[size_t(n)];
}

// The page condition ">n" / "<n"; any other item is no condition.
bool pageAllowed(const EngineState &st, const QString &cond)
{
    // Both comparisons are strict: ">1" prints from page 2 on, "<2" no later than page 1.
    const QString c = vb::Trim(cond);
    if (c.startsWith(QLatin1Char('>')))
        return st.pageNumber > vb::Val(c.mid(1));
    if (c.startsWith(QLatin1Char('<')))
        return st.pageNumber < vb::Val(c.mid(1));
    return true;
}

// For AL and AD `vrx` is a place, for RL and RD a distance from the pen. With the pen at 1000, vrx
// 500 and width 300 the results are 500 (AL), 200 (AD), 1500 (RL) and 1200 (RD). Any other code
// clears `set`, and the callers then leave the pen's x alone.
double alignedX(EngineState &st, double vrx, const QString &VRPOR, double width, bool &set)
{
    set = true;
    const double pen = st.out().CurrentX();
    if (VRPOR == QLatin1String("AL"))
        return vrx;
    if (VRPOR == QLatin1String("AD"))
        return vrx - width;
    if (VRPOR == QLatin1String("RL"))
        return pen + vrx;
    if (VRPOR == QLatin1String("RD"))
        return pen + vrx - width;
    set = false;
    return pen;
}

} // namespace

// The first letter is tested before the list is split, so whatever begins with S, C or L is a
// column; an alignment code must not begin with one of them. An empty text keeps the default form,
// the new line. ",10,20" has an empty alignment and becomes AL with y 10 and x 20.
Position::Position(const QString &lt)
{
    if (lt.isEmpty())
        return;
    const QChar first = lt.front().toUpper();
    if (first == QLatin1Char('S') || first == QLatin1Char('C') || first == QLatin1Char('L')) {
        form_ = Form::Column;
        column_ = first;
        columnNumber_ = lt.mid(1);
        return;
    }
    if (lt.toUpper() == QLatin1String("MAXV")) {
        form_ = Form::MaxV;
        return;
    }
    QString list = lt;
    QString align = vb::Trim(core::NextToken(list)).toUpper();
    if (align.isEmpty())
        align = QStringLiteral("AL");
    if (align == QLatin1String("FF")) {
        form_ = Form::FormFeed;
        condition_ = vb::Trim(core::NextToken(list));
        return;
    }
    form_ = Form::Aligned;
    align_ = align;
    const QString yItem = vb::Trim(core::NextToken(list));
    lineFeed_ = yItem.toUpper() == QLatin1String("LF");
    if (!lineFeed_ && !yItem.isEmpty()) {
        hasY_ = true;
        y_ = Expression(yItem);
    }
    const QString xItem = vb::Trim(core::NextToken(list));
    if (!xItem.isEmpty()) {
        hasX_ = true;
        x_ = Expression(xItem);
    }
    condition_ = core::NextToken(list);
}

bool GETPOZ(EngineState &st, const QString &lt, double &vry, double &vrx, QString &VRPOR)
{
    return GETPOZ(st, Position(lt), vry, vrx, VRPOR);
}

bool GETPOZ(EngineState &st, const Position &p, double &vry, double &vrx, QString &VRPOR)
{
    using Form = Position::Form;
    // Raw output has no pen: `vry`, `vrx` and `VRPOR` stay as the caller passed them, and only a
    // new line sends anything.
    if (st.rawApi) {
        if (p.form_ == Form::NewLine) {
            if (!st.raw)
                throw vb::Error(438, QStringLiteral("ZEV"), QStringLiteral("Surovi izpis na tiskalnik ni na voljo."));
            st.raw->RawSpoolWrite(QStringLiteral("\r\n"), true);
        }
        return true;
    }
    Surface &o = st.out();
    // The line is advanced before the pen is read, so the y returned is that of the new line.
    if (p.form_ == Form::NewLine)
        draw::newLine(st);
    const double startX = o.CurrentX();
    const double startY = o.CurrentY();
    // These defaults hold unless a form below replaces them; columns and MAXV thus keep the pen's
    // y.
    vry = startY;
    vrx = startX;
    VRPOR = QStringLiteral("AL");
    switch (p.form_) {
    case Form::NewLine:
        return true;
    case Form::Column:
        if (p.column_ == QLatin1Char('S')) {
            // AD makes the text end at the column's right edge, so the caller has to measure it
            // before placing it.
            vrx = column(st.columnRight, p.columnNumber_, st) + st.tableOffsetX;
            VRPOR = QStringLiteral("AD");
        } else {
            vrx = column(p.column_ == QLatin1Char('C') ? st.columnCenter : st.columnLeft, p.columnNumber_, st)
                  + st.tableOffsetX;
        }
        return true;
    case Form::MaxV:
        vrx = st.tableWidth;
        return true;
    case Form::FormFeed: {
        const QString &cond = p.condition_;
        // With ">n" on page n or earlier only the page number goes up and no sheet ends: "FF,>1"
        // on page 1 just makes it page 2, and the next one breaks the page.
        if (cond.startsWith(QLatin1Char('>')) && !(st.pageNumber > vb::Val(cond.mid(1)))) {
            ++st.pageNumber;
        } else {
            double d = 0;
            // Nova_stran breaks only when the lines do not fit, so 500 are asked for to force it;
            // the separators' top it returns in `d` is not needed.
            Nova_stran(st, 500, d, 0);
        }
        return false;
    }
    case Form::Aligned:
        break;
    }
    VRPOR = p.align_;
    // For relative alignments y becomes absolute here (10 with the pen at 1000 gives 1576), while
    // x stays a distance that alignedX adds to the pen later. Adding the pen's x here too would
    // count it twice.
    const bool relative = p.align_.startsWith(QLatin1Char('R'));
    if (p.lineFeed_) {
        draw::newLine(st);
        vry = o.CurrentY();
    } else if (const auto y = coordinate(st, p.hasY_, p.y_)) {
        vry = vbRound(*y * kTextTwipsPerMm) + (relative ? o.CurrentY() : 0);
    } else {
        vry = o.CurrentY();
    }
    // Only x follows the turned page: 20 is 1152 twips at a scale of 1 and 576 at 0.5.
    if (const auto x = coordinate(st, p.hasX_, p.x_))
        vrx = vbRound(*x * kTextTwipsPerMm * placeScale(st));
    else
        vrx = relative ? 0 : o.CurrentX(); // a missing x of a relative alignment is no offset
    // Tested last, when LF may already have moved the pen; a refused text puts it back where it
    // stood.
    if (!pageAllowed(st, p.condition_)) {
        draw::setPen(st, startX, startY);
        return false;
    }
    return true;
}

void setYXtxt(EngineState &st, double vry, double vrx, const QString &VRPOR, const QString &txt)
{
    draw::setY(st, vry);
    bool set = false;
    // Only a right-hand alignment needs the width, which is measured in the font now set, so the
    // font must be chosen before this call.
    const bool needsWidth = VRPOR == QLatin1String("AD") || VRPOR == QLatin1String("RD");
    const double x = alignedX(st, vrx, VRPOR, needsWidth ? st.out().TextWidth(txt) : 0, set);
    if (set)
        draw::setX(st, x);
    // A text placed by its left end goes on on the next lines rather than off the paper.
    PTC(st, needsWidth ? txt : brokenAtEdge(st, txt));
}

void setYX(EngineState &st, double vry, double vrx, const QString &VRPOR, const QString &txt, double tdx)
{
    draw::setY(st, vry);
    bool set = false;
    const bool needsWidth = VRPOR == QLatin1String("AD") || VRPOR == QLatin1String("RD");
    // The pitch is added once for each character: 10 characters 800 wide with a pitch of 20 take
    // 1000, so AD at 5000 puts the pen at 4000.
    const double width = needsWidth ? st.out().TextWidth(txt) + double(txt.size()) * tdx : 0;
    const double x = alignedX(st, vrx, VRPOR, width, set);
    if (set)
        draw::setX(st, x);
}

void RTFtiskokvir(EngineState &st, const QString &txt, double maxh, double maxw)
{
    if (!st.richText)
        throw vb::Error(438, QStringLiteral("ZEV"), QStringLiteral("Izpis obogatenega besedila (RTF) ni na voljo."));
    st.rtfPrinting = true;
    // The destructor clears the flag even when PrintRTFOKVIR throws; otherwise the engine would go
    // on as if a rich-text block were being printed.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{st.rtfPrinting};
    st.richText->PrintRTFOKVIR(st, txt, maxh, maxw);
}

} // namespace report
