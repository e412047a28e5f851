/*
 * Builds a complete RTF file in memory from a QTextDocument. A first walk over the blocks numbers
 * fonts and colours, a second writes the paragraphs and runs with those numbers, and the tables
 * are then put in front of the finished body. Both tables only grow, so a number once given stays
 * good. Text leaves as ASCII with escapes for the rest.
 */
#include "platform/rtf/rtf.h"

#include "platform/files/replacefile.h"

#include "platform/text/codepage.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace rtf {
namespace {

// Rounds to the nearest twip, 48 pixels giving 720. Lengths read from RTF are whole twips divided
// by 15, so they come back exactly.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const QString face = faceName(f);
    if (!face.isEmpty())
        return face;
    return doc.defaultFont().family();
}

// Falls back to the document's size, and to 12 points when the default font is set in pixels, as
// pointSizeF() is then -1.
double sizeOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    const double def = doc.defaultFont().pointSizeF();
    return def > 0 ? def : 12;
}

class Writer {
public:
    Writer(const QTextDocument &doc, const WriteOptions &options) : doc_(doc), options_(options) {}

    QByteArray run()
    {
        // The tables first, from every run of the document.
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            // The first family met becomes \f0, the font that \deff0 names. A document has at
            // least one block, so the font table has at least one entry.
            fontIndex(familyOf(b.charFormat(), doc_));
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                fontIndex(familyOf(f, doc_));
                colourIndex(f);
            }
        }
        QByteArray body;
        // noNumberOnFirstPage works only together with pageNumbers: \titlepg gives the first page
        // a footer of its own, which is left empty. The "1" is the field's stored result.
        if (options_.pageNumbers) {
            if (options_.noNumberOnFirstPage)
                body += "\\titlepg{\\footerf\\pard\\par}";
            body += "{\\footer\\pard\\qr{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";
        }
        bool first = true;
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            // \par goes between blocks, not after the last: three blocks give two. The reader
            // opens a block at each \par, so the count survives the round trip.
            if (!first)
                body += "\\par\n";
            first = false;
            body += paragraph(b);
        }
        // The body has to be finished by now: charProps() can still add a colour that the first
        // walk did not register, such as one used only by a paragraph mark, and the table below
        // must hold it.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset238 " + escaped(fonts_.at(i), false) + ";}";
        // The leading ';' is entry 0, the default colour, which is why colourIndex() counts from
        // 1.
        out += "}\n{\\colortbl ;";
        for (const QColor &c : colours_)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ';';
        out += "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    int fontIndex(const QString &family)
    {
        int i = static_cast<int>(fonts_.indexOf(family));
        if (i < 0) {
            fonts_.append(family);
            i = static_cast<int>(fonts_.size()) - 1;
        }
        return i;
    }

    // 0 for the default colour, else the 1-based entry of the colour table.
    int colourIndex(const QTextCharFormat &f)
    {
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
            return 0;
        const QColor c = f.foreground().color();
        // rgb() leaves out the alpha, so colours that differ only in transparency share an entry.
        // Black set explicitly gets an entry too, unlike text with no colour set.
        for (int i = 0; i < colours_.size(); ++i)
            if (colours_.at(i).rgb() == c.rgb())
                return i + 1;
        colours_.append(c);
        return static_cast<int>(colours_.size());
    }

    // Writes only what is switched on, so \plain has to stand before it. Sizes go out in half
    // points, 10.5 as \fs21, and weights from DemiBold up as \b.
    QByteArray charProps(const QTextCharFormat &f)
    {
        QByteArray out = "\\f" + QByteArray::number(fontIndex(familyOf(f, doc_))) + "\\fs"
                         + QByteArray::number(static_cast<int>(std::lround(sizeOf(f, doc_) * 2)));
        if (f.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        const int colour = colourIndex(f);
        if (colour > 0)
            out += "\\cf" + QByteArray::number(colour);
        return out;
    }

    QByteArray paragraph(const QTextBlock &b)
    {
        const QTextBlockFormat f = b.blockFormat();
        QByteArray out = "\\pard\\plain";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify)
            out += "\\qj";
        else if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else
            out += "\\ql";
        // A zero can be left out because \pard has just reset the lengths.
        auto length = [&out](const char *word, double pixels) {
            const int t = twips(pixels);
            if (t != 0)
                out += word + QByteArray::number(t);
        };
        length("\\li", f.leftMargin());
        length("\\ri", f.rightMargin());
        length("\\fi", f.textIndent());
        length("\\sb", f.topMargin());
        length("\\sa", f.bottomMargin());
        for (const QTextOption::Tab &t : f.tabPositions()) {
            // The kind has to precede its \tx; a left tab needs no word.
            switch (t.type) {
            case QTextOption::RightTab:
                out += "\\tqr";
                break;
            case QTextOption::CenterTab:
                out += "\\tqc";
                break;
            case QTextOption::DelimiterTab:
                out += "\\tqdec";
                break;
            default:
                break;
            }
            out += "\\tx" + QByteArray::number(twips(t.position));
        }
        // The paragraph mark's own character format.
        out += charProps(b.charFormat());
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // An embedded object (a picture) stands in the text as U+FFFC and has no text of its
            // own; the same character typed as text travels as any other.
            if (frag.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            // Each run starts from plain text, so that it never inherits the paragraph mark's bold
            // or colour (a plain line after a bold blue signature stays plain).
            out += "{\\plain" + charProps(frag.charFormat()) + ' ' + escaped(frag.text(), true) + '}';
        }
        return out;
    }

    // specials is off for font names. The blank after \tab and \line keeps a following letter from
    // joining the word; the reader swallows it.
    static QByteArray escaped(const QString &s, bool specials)
    {
        QByteArray out;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += static_cast<char>(u);
            } else if (specials && u == '\t') {
                out += "\\tab ";
            } else if (specials && (u == QChar::LineSeparator || u == '\n')) {
                out += "\\line ";
            } else if (specials && u == QChar::Nbsp) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x20) {
                // Other control characters carry nothing printable.
            } else {
                const int b = text::unicodeToCp1250(c);
                if (b >= 0x80) {
                    out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
                } else {
                    const int code = u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
                    out += "\\u" + QByteArray::number(code) + '?';
                }
            }
        }
        return out;
    }

    // Walked twice by reference, so the document must not change during run().
    const QTextDocument &doc_;
    WriteOptions options_;
    QStringList fonts_;
    QList<QColor> colours_;
};

} // namespace

QByteArray write(const QTextDocument &document, const WriteOptions &options)
{
    Writer w(document, options);
    return w.run();
}

bool writeFile(const QString &path, const QTextDocument &document, const WriteOptions &options, QString *error)
{
    return files::replaceFile(path, write(document, options), error);
}

} // namespace rtf
