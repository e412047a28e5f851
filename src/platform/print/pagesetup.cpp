/*
 * Works out page geometry in twips and translates paper and bin numbers into the names a print
 * server takes. One table of papers in millimetres serves the lookups of size, media name and, in
 * reverse, paper number. Paper and margins are held for the portrait page, and landscape is
 * applied only when pageSize or printable is asked.
 */
#include "platform/print/pagesetup.h"

#include <cmath>

namespace print {

QSizeF PageSetup::pageSize() const
{
    return orientation == vbPRORLandscape ? paper.transposed() : paper;
}

QRectF PageSetup::printable() const
{
    // Turned to landscape the page's left edge is the portrait page's bottom edge.
    QMarginsF m = margins;
    // Portrait margins left 100, top 200, right 300, bottom 400 become left 400, top 100, right
    // 200, bottom 300.
    if (orientation == vbPRORLandscape)
        m = QMarginsF(margins.bottom(), margins.left(), margins.top(), margins.right());
    const QSizeF s = pageSize();
    // Margins wider than the page still leave an area one twip wide and high.
    return QRectF(m.left(), m.top(), std::max(1.0, s.width() - m.left() - m.right()),
                  std::max(1.0, s.height() - m.top() - m.bottom()));
}

namespace {

struct Paper {
    int code;
    double widthMm, heightMm;
    const char *media;
};

constexpr double inch = 25.4;
const Paper papers[] = {
    {vbPRPSLetter, 8.5 * inch, 11 * inch, "na_letter_8.5x11in"},
    {vbPRPSLegal, 8.5 * inch, 14 * inch, "na_legal_8.5x14in"},
    {vbPRPSA3, 297, 420, "iso_a3_297x420mm"},
    {vbPRPSA4, 210, 297, "iso_a4_210x297mm"},
    {vbPRPSA5, 148, 210, "iso_a5_148x210mm"},
    {vbPRPSEnv10, 4.125 * inch, 9.5 * inch, "na_number-10_4.125x9.5in"},
    {vbPRPSEnvDL, 110, 220, "iso_dl_110x220mm"},
};

// Rounds to whole twips: 210 mm gives 11905.5 and so 11906, the A4 width PageSetup starts with.
double mmToTwips(double mm) { return std::round(mm * 1440.0 / inch); }

} // namespace

QSizeF paperSizeTwips(int paperSize)
{
    for (const Paper &p : papers)
        if (p.code == paperSize)
            return QSizeF(mmToTwips(p.widthMm), mmToTwips(p.heightMm));
    return {};
}

QString paperMediaName(int paperSize)
{
    for (const Paper &p : papers)
        if (p.code == paperSize)
            return QString::fromLatin1(p.media);
    return {};
}

int paperSizeOf(QSizeF paper)
{
    // About 56.7 twips. A sheet of 11950 by 16800 still counts as A4, one 12000 wide does not, and
    // a size given in landscape finds no match.
    const double tolerance = 1440.0 / inch; // 1 mm
    for (const Paper &p : papers) {
        if (std::abs(mmToTwips(p.widthMm) - paper.width()) <= tolerance
            && std::abs(mmToTwips(p.heightMm) - paper.height()) <= tolerance)
            return p.code;
    }
    return vbPRPSUser;
}

QString paperBinSource(int paperBin)
{
    switch (paperBin) {
    case vbPRBNUpper: return QStringLiteral("top");
    case vbPRBNLower: return QStringLiteral("bottom");
    case vbPRBNMiddle: return QStringLiteral("middle");
    case vbPRBNManual: return QStringLiteral("manual");
    case vbPRBNEnvelope: return QStringLiteral("envelope");
    case vbPRBNEnvManual: return QStringLiteral("manual");
    case vbPRBNAuto: return QStringLiteral("auto");
    case vbPRBNLargeCapacity: return QStringLiteral("large-capacity");
    default: return {};
    }
}

} // namespace print
