/*
 * Reads, checks and writes the envelope layout, picks an envelope's address lines and draws them
 * on a print surface. Measures travel as text between the INI file and the layout, and the same
 * leading-number reader judges them for storing and turns them into numbers for use. No state is
 * kept between calls, so the checks act only where they are called: writeEnvelopeLayout writes
 * what it is given without going through storableLayout, and drawAddress draws without asking
 * envelopeRefusal.
 */
#include "communication/kuvertalayout.h"

#include "core/inifile.h"
#include "platform/files/replacefile.h"
#include "platform/print/printsurface.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "platform/vb/files.h"
#include "platform/vb/numberread.h"
#include "platform/vb/strings.h"

#include <cmath>


namespace communication {

namespace {

const QString kSection = QStringLiteral("KUVERTA");

// Filled: sorts after a single blank by character codes.
bool filled(const QString &s)
{
    // Two blanks already count as filled, because a longer string sorts after its own beginning. A
    // text that starts with a tab does not, since code 9 is below the blank's 32.
    return s > QStringLiteral(" ");
}

QString numberText(double v)
{
    // Fifteen digits hide the binary rounding tail, and the 'g' format drops trailing zeros: 230.0
    // gives "230" and 0.1 gives "0.1", where 17 digits would give 0.10000000000000001.
    return QString::number(v, 'g', 15);
}

// The settings rule of the file's numbers: a value no number holds, or one past a million
// millimetres, is refused naming the file, the section and the key, and the default stays.
constexpr double kMostMeasure = 1e6;

// A measure the reader takes: blank (the default then), or a leading number within the bounds.
bool storableMeasure(const QString &text)
{
    if (!filled(text))
        return true;
    const vb::NumberRead n = vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading);
    // Both bounds are inclusive and must stay the ones readMeasure hands to the INI reader, or a
    // measure could be saved that is refused when it is read back.
    return n.ok() && n.number() >= -kMostMeasure && n.number() <= kMostMeasure;
}

QString readMeasure(const QString &file, const char *key, const QString &fallback)
{
    const std::optional<double> n = core::ReadIniNumber(kSection, QString::fromLatin1(key), file, -kMostMeasure, kMostMeasure);
    // The text is rebuilt from the number, so the layout holds the number alone and not the
    // characters that stood in the file.
    return n ? numberText(*n) : fallback;
}

int readState(const QString &file, const char *key, int fallback)
{
    const std::optional<double> n = core::ReadIniNumber(kSection, QString::fromLatin1(key), file, -kMostMeasure, kMostMeasure);
    if (!n)
        return fallback;
    // Compared as a double before the cast, so 1.5 falls back to the default where a bare cast
    // would turn it into 1.
    return (*n == 0 || *n == 1 || *n == 2) ? int(*n) : fallback;
}

// A number as the line printer writes it: the sign's place (a blank) before and a blank after.
QString stateText(int state)
{
    return (state < 0 ? QString() : QStringLiteral(" ")) + QString::number(state) + QStringLiteral(" ");
}

} // namespace

QString envelopeLayoutFile()
{
    return vb::findFileNoCase(vb::appPath() + QStringLiteral("/KUVERTA.INI"));
}

EnvelopeLayout readEnvelopeLayout(const QString &file)
{
    EnvelopeLayout l;
    // Each member's initial value is passed as its own fallback, so the defaults are kept in one
    // place, the initialisers of EnvelopeLayout.
    l.width = readMeasure(file, "SIRINA", l.width);
    l.height = readMeasure(file, "VISINA", l.height);
    l.left = readMeasure(file, "LEVI_ROB", l.left);
    l.top = readMeasure(file, "ZGORNJI_ROB", l.top);
    l.firm = readState(file, "FIRMA", l.firm);
    l.contact = readState(file, "KONTAKTNA", l.contact);
    l.bin = readState(file, "BIN", l.bin);
    return l;
}

QByteArray envelopeLayoutBytes(const EnvelopeLayout &l)
{
    // With the default layout the first measure line is "SIRINA=230" and the last line is "BIN= 0
    // ", its blanks coming from stateText.
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QStringLiteral("[KUVERTA]") + crlf                         //
                         + QStringLiteral("SIRINA=") + l.width + crlf               //
                         + QStringLiteral("VISINA=") + l.height + crlf              //
                         + QStringLiteral("LEVI_ROB=") + l.left + crlf              //
                         + QStringLiteral("ZGORNJI_ROB=") + l.top + crlf            //
                         + QStringLiteral("FIRMA=") + stateText(l.firm) + crlf      //
                         + QStringLiteral("KONTAKTNA=") + stateText(l.contact) + crlf //
                         + QStringLiteral("BIN=") + stateText(l.bin) + crlf;
    return text::encodeCp1250(text);
}

EnvelopeLayout storableLayout(EnvelopeLayout typed, const EnvelopeLayout &kept)
{
    // The pairs hold pointers, so the loop changes `typed` itself, which is the function's own
    // copy and leaves the caller's layout alone. A width of "2000000" goes back to the kept one; a
    // blank width passes and stays blank, which means the default at the next reading.
    for (auto [measure, keptMeasure] : {std::pair{&typed.width, &kept.width}, std::pair{&typed.height, &kept.height},
                                        std::pair{&typed.left, &kept.left}, std::pair{&typed.top, &kept.top}})
        if (!storableMeasure(*measure))
            *measure = *keptMeasure;
    return typed;
}

bool writeEnvelopeLayout(const QString &file, const EnvelopeLayout &layout, QString *why)
{
    return files::replaceFile(file, envelopeLayoutBytes(layout), why);
}

QStringList envelopeLines(const EnvelopeAddress &a, int firmState, int contactState)
{
    QStringList lines;
    if (firmState == BoxTicked || firmState == BoxGrey)
        lines << vb::Trim(a.naziv);
    // Trimmed before the test, so a contact of nothing but blanks adds no line. The name above has
    // no such test and takes its line even when it is empty.
    const QString contact = vb::Trim(a.konos1);
    if ((contactState == BoxTicked || contactState == BoxGrey) && filled(contact))
        lines << contact;
    // The separator must stay exactly one blank, because drawAddress recognises the empty line by
    // comparing with it. The outer Trim removes the three joining blanks when the post code or the
    // place is missing.
    lines << vb::Trim(a.ulica) << QStringLiteral(" ")
          << vb::Trim(vb::Trim(a.posta) + QStringLiteral("   ") + vb::Trim(a.kraj));
    return lines;
}

void lineChoice(int &clicked, int &other)
{
    // No branch clears a box, and two clear ones are caught here, so at least one is ticked or
    // grey afterwards. From both ticked, clearing one gives 0 and 1 and the other turns to 2;
    // ticking the first again gives 1 and 2, and the second branch makes both 1.
    if (clicked == BoxClear && other == BoxClear)
        clicked = BoxGrey;
    else if (other == BoxGrey && clicked == BoxTicked)
        other = BoxTicked;
    else if (other == BoxTicked && clicked == BoxClear)
        other = BoxGrey;
}

bool measureHeld(const QString &text)
{
    return vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading).ok();
}

double measure(const QString &text)
{
    return vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading).number();
}

bool marginAccepted(const QString &text)
{
    const double v = measure(text);
    // The range alone is not enough: measure() gives 0 for a text no number holds, and 0 is an
    // accepted margin, so measureHeld has to be asked too.
    return measureHeld(text) && v >= 0 && v <= 1000;
}

QString envelopeRefusal(double left, double top, double width, double height, double pageWidth, double pageHeight)
{
    const auto mm = [](double v) {
        // Whole numbers are shown without decimals and others with one, after a decimal comma: 230
        // gives "230 mm" and 12.5 gives "12,5 mm".
        return QString::number(v, 'f', v == std::floor(v) ? 0 : 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" mm");
    };
    // The size is tested first: with a width of 0, a left margin of 0 would fail the next test and
    // the message would blame the margin.
    if (width <= 0 || height <= 0)
        return QStringLiteral("Kuverta %1 × %2 nima prostora za naslov. Vpišite širino in višino kuverte.")
            .arg(mm(width), mm(height));
    // Equality is refused as well, since a left margin of 230 on an envelope 230 wide leaves no
    // room to print in.
    if (left >= width)
        return QStringLiteral("Naslov bi bil zunaj kuverte: levi rob %1 ni manjši od širine kuverte %2.")
            .arg(mm(left), mm(width));
    if (top >= height)
        return QStringLiteral("Naslov bi bil zunaj kuverte: zgornji rob %1 ni manjši od višine kuverte %2.")
            .arg(mm(top), mm(height));
    if (left >= pageWidth)
        return QStringLiteral("Naslov bi bil zunaj papirja: levi rob %1 ni manjši od širine, ki jo tiskalnik "
                              "potiska (%2).")
            .arg(mm(left), mm(pageWidth));
    if (top >= pageHeight)
        return QStringLiteral("Naslov bi bil zunaj papirja: zgornji rob %1 ni manjši od višine, ki jo tiskalnik "
                              "potiska (%2).")
            .arg(mm(top), mm(pageHeight));
    return QString();
}

void drawAddress(print::PrintSurface &s, const QStringList &lines, double left, double top, bool emptyAtEdge)
{
    // Y is set once and moves down with each printed line's end, while X has to be set again
    // before every Print.
    s.setCurrentY(top);
    const double size = s.FontSize();
    // The room from the left margin to the right edge of the printable area. A line longer than
    // that is printed in a smaller font, down to three quarters of the chosen size, and what still
    // does not fit is wrapped at blanks onto the lines below; nothing is cut at the edge.
    const double room = s.ScaleWidth() - left;
    for (const QString &line : lines) {
        const double x = emptyAtEdge && line == QStringLiteral(" ") ? 0 : left;
        // With no room at all the line is printed as it is; fitting it would only shrink the font
        // and put each word on its own line.
        if (room <= 0 || s.TextWidth(line) <= room) {
            s.setCurrentX(x);
            s.Print(line);
            continue;
        }
        double smaller = size;
        // The limit is tested before the step, so the font never goes below three quarters: from
        // 12 it can fall by halves to 9 and stops there, as 8.5 would be too small. The size is
        // set on the surface at once because TextWidth measures in the current font.
        while (smaller - 0.5 >= size * 0.75 && s.TextWidth(line) > room) {
            smaller -= 0.5;
            s.setFontSize(smaller);
        }
        // A line that fits after shrinking passes through here too and comes out as one piece,
        // with single blanks between its words.
        QStringList pieces;
        QString piece;
        for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = piece.isEmpty() ? word : piece + QLatin1Char(' ') + word;
            // Without the isEmpty test, a first word wider than the room would put an empty piece,
            // and so an empty line, in front of itself.
            if (!piece.isEmpty() && s.TextWidth(longer) > room) {
                pieces << piece;
                piece = word;
            } else {
                piece = longer;
            }
        }
        // The loop stores a piece only when the next word overflows it, so the last one is still
        // open here.
        pieces << piece;
        for (const QString &p : pieces) {
            s.setCurrentX(x);
            s.Print(p);
        }
        // Restores the chosen size, so that one long line does not shrink the lines after it.
        s.setFontSize(size);
    }
}

} // namespace communication
