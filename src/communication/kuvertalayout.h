#pragma once
// The envelope layout (KUVERTA.INI in the program folder) and the address an envelope carries.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace print {
class PrintSurface;
}

namespace communication {

// Check-box states as stored: clear, ticked, grey.
enum BoxState : int { BoxClear = 0, BoxTicked = 1, BoxGrey = 2 };

// The layout as the window's fields hold it: the four measures in millimetres as texts, the
// states of the boxes "Podjetje", "Kontaktna oseba" and "Podajelec kuvert".
struct EnvelopeLayout {
    QString width = QStringLiteral("230");
    QString height = QStringLiteral("110");
    QString left = QStringLiteral("130");
    QString top = QStringLiteral("40");
    int firm = BoxTicked;
    int contact = BoxTicked;
    int bin = BoxClear;

    bool operator==(const EnvelopeLayout &) const = default;
};

// The layout file of the program folder (an existing file of that name in any letter case).
QString envelopeLayoutFile();

// Reads the layout: each key starts at its default and takes the file's value when that is
// filled, as the text of its leading number (0 when it has none). A state outside 0..2 keeps
// the default. A missing file or key leaves the default.
EnvelopeLayout readEnvelopeLayout(const QString &file);

// The file's exact bytes: the section and the seven keys in order, each line ended by CR LF,
// the measures as they stand, the states with a blank on either side; Windows-1250 text.
QByteArray envelopeLayoutBytes(const EnvelopeLayout &layout);

// The layout as it may be written: a measure the file's reader would refuse (one no number holds,
// or past a million millimetres) keeps the value of `kept`, what the window read when it opened;
// every other text is written as it stands. A value refused when read is kept out when written.
EnvelopeLayout storableLayout(EnvelopeLayout typed, const EnvelopeLayout &kept);

// Writes the file whole; an old file stays as it was when the new one cannot be written, and
// the reason in words for the user goes to `why`.
bool writeEnvelopeLayout(const QString &file, const EnvelopeLayout &layout, QString *why = nullptr);

// The columns of a partner that an envelope carries.
struct EnvelopeAddress {
    QString naziv, konos1, ulica, posta, kraj;
};

// The lines of the address, each trimmed: the name when "Podjetje" is ticked or grey, the
// contact person when "Kontaktna oseba" is ticked or grey and filled, the street, an empty
// line (a single blank) and the post code, three blanks and the place.
QStringList envelopeLines(const EnvelopeAddress &address, int firmState, int contactState);

// The rules after a click on one of the two line boxes (or a change of its state by the
// window): `clicked` is the box clicked and `other` the other one, both after the click.
// Both clear: the clicked one turns grey. The other grey and the clicked ticked: the other
// is ticked. The other ticked and the clicked clear: the other turns grey.
void lineChoice(int &clicked, int &other);

// A top or left margin the window takes: its leading number (empty = 0) from 0 to 1000 mm.
bool marginAccepted(const QString &text);
// The leading number of a field's text; 0 for one no number holds ("1E400", "NaN"), which the
// window refuses by the field's name before it uses it (measureHeld false).
double measure(const QString &text);
bool measureHeld(const QString &text);

// Why an envelope cannot carry its address, in words, or empty when it can: the address starts
// at `left` and `top` (mm), which must lie inside the envelope (`width` by `height`) and inside
// the printable area of the page it is printed on (`pageWidth` by `pageHeight`, mm).
QString envelopeRefusal(double left, double top, double width, double height, double pageWidth, double pageHeight);

// Draws the address lines on a surface in its current scale: from `top` down, each line at
// `left` and followed by a line end; the empty line at x 0 when `emptyAtEdge` is set.
void drawAddress(print::PrintSurface &surface, const QStringList &lines, double left, double top,
                 bool emptyAtEdge);

} // namespace communication
