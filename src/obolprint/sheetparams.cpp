/*
 * Works out the layout numbers, captions and parameters of the statement sheets, and checks the
 * typed count of cost centres per sheet. The functions keep no state; their results depend on the
 * arguments, and checkCount alone talks to the user. For a comparison sheet, comparisonParams
 * brings the pieces together: header, captions, layout number and the width it hands back.
 */
#include "obolprint/sheetparams.h"

#include "core/printwidth.h"
#include "core/tols.h"
#include "platform/grid/fieldcheck.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/vb/strings.h"

#include <QApplication>
#include <cmath>

namespace obolprint {

// The number falls as columns are added, with a correction on both sides of 8: 2 columns give 10,
// 3 give 8, and 7, 8 and 9 all give 4.
int baseLayoutNumber(int n)
{
    int l = 12 - n;
    if (n >= 3 && n <= 7)
        --l;
    if (n >= 9)
        ++l;
    return l;
}

int layoutNumber(int n, Sheet sheet, const QString &delitev, int requested)
{
    const bool komunala = delitev == QLatin1String("KOMUNALA");
    const bool cumulative = sheet == Sheet::StatementCumulative || sheet == Sheet::MassCumulative;
    // Here the requested count decides and n plays no part: 10 gives 6, 11 to 14 give 5, and 15 or
    // more give 4.
    if (komunala && cumulative && requested >= 10)
        return requested == 10 ? 6 : requested <= 14 ? 5 : 4;
    int l = baseLayoutNumber(n);
    // The period window's statement dialog keeps the base rule under every variant.
    if (komunala && sheet != Sheet::Statement && n <= 5 && l > 7)
        l = 7;
    return l;
}

int comparisonLayoutNumber(double v)
{
    double l = 12 - v;
    if (v >= 3 && v < 8)
        l -= 1;
    if (v >= 9)
        l += 1;
    return int(l);
}

QString columnCaption(const QString &code)
{
    return core::PadLeft(QStringLiteral("STRM: ") + code, 19, QStringLiteral(" "));
}

QString nameEntry(const QString &code, const QString &opis)
{
    return core::PadToPrinterWidth(code + QStringLiteral("   ") + opis, 20);
}

QString totalCaption() { return QString(21, QLatin1Char(' ')) + QStringLiteral("Znesek"); }

QString periodHeader(const QString &od, const QString &dd)
{
    return QStringLiteral("Obdobje od: ") + od + QStringLiteral(" do: ") + dd;
}

namespace {

// The count as typed, read as Val reads it; a number no Double holds is no count at all (0).
double typedCount(const QString &text)
{
    return vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading).number();
}

} // namespace

int countOf(const QString &text)
{
    const double v = typedCount(text);
    // CInt yields a 16-bit Integer, so a count outside its range is answered with -1 before the
    // conversion could overflow: 40000 gives -1.
    if (v > 32767 || v < -32768)
        return -1;
    return vb::CInt(vb::Variant(v));
}

bool acceptableCount(const QString &text)
{
    const double v = typedCount(text);
    return v >= 1 && v <= 16 && std::trunc(v) == v;
}

bool checkCount(const QString &text)
{
    if (acceptableCount(text))
        return true;
    // typedCount reads a number too large for a Double as 0, so it has to be caught here; further
    // down it would merely beep, as 0 does.
    if (!vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading).ok()) {
        ui::prompter().msgBox(grid::tooLargeMessage(QStringLiteral("Število stroškovnih mest na enem listu")),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Izpis OBOLA"));
        return false;
    }
    const double v = typedCount(text);
    // A whole number past 16, however large, is told the limit of the sheet; a fraction beeps.
    if (std::isfinite(v) && v > 16 && std::trunc(v) == v)
        ui::prompter().msgBox(QStringLiteral("Na list A4 gre največ 16 stroškovnih mest. Izberite manjše število."),
                              ui::vbOKOnly, QStringLiteral("Izpis OBOLA"));
    else
        QApplication::beep();
    return false;
}

std::vector<vb::Variant> comparisonParams(const ComparisonInput &in, double &width)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString index = QString(13, QLatin1Char(' ')) + QStringLiteral("Index");
    std::vector<vb::Variant> p(10);
    // The count of the dialog plays no part: one amount column and its pairs.
    double v = 1;
    p[1] = in.heading;
    p[0] = periodHeader(in.od, in.dd);
    int fields = 3;
    p[5] = in.cumulative ? QStringLiteral("   Znesek v obdobju") + crlf + in.od + QStringLiteral(" - ") + in.dd
                         : totalCaption();
    if (in.primerjava) {
        p[0] = p[0].toString() + crlf + QStringLiteral("Primerjava od: ") + in.odP + QStringLiteral(" do: ") + in.ddP;
        fields += 2;
        v += 2;
        const QString caption = QString(18, QLatin1Char(' ')) + QStringLiteral("Primerjava");
        p[6] = in.cumulative ? caption + crlf + in.odP + QStringLiteral(" - ") + in.ddP : caption;
        p[7] = index;
    }
    if (in.plan) {
        fields += 2;
        v += 2;
        // The plan's slots follow whatever is already there: 6 and 7 without a comparison, 8 and 9
        // after one. Slot 9 is the last of the ten, so a further pair would need a longer vector.
        p[size_t(fields + 1)] = QString(24, QLatin1Char(' ')) + QStringLiteral("Plan");
        p[size_t(fields + 2)] = index;
    }
    p[3] = vb::Variant::lng(fields);
    p[2] = vb::Variant::integer(int16_t(comparisonLayoutNumber(v)));
    width = v;
    return p;
}

} // namespace obolprint
