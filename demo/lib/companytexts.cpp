// The company's texts in the working folder: the name block Firma.txt and the rich-text
// document header (firmac.rtf) and register data (reg.rtf) that printouts carry, and the
// letter body Dopis.rtf.
#include "model.h"
#include "wholefile.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>

namespace demo {

namespace {

// RTF text of a line: Windows-1250 letters as \'xx, the RTF specials escaped.
QByteArray rtfText(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        // A negative result ends as a question mark below; č has the code E8 and is written as
        // \'e8.
        const int b = text::unicodeToCp1250(c);
        // The specials are tested first because their codes lie below 0x80: the last branch would
        // write them bare, and a loose brace would open or close a group.
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += '\\' + QByteArray(1, static_cast<char>(c.unicode()));
        else if (b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

// Each pair is one paragraph: its text and whether it is bold. Sizes are in half points, so 18
// gives 9-point text and, for a bold line, 18 + 4 = 22, or 11 points.
QByteArray rtfDocument(const QList<std::pair<QString, bool>> &lines, int halfPoints)
{
    // The code page and the font's character set 238 (Eastern European) must agree with the bytes
    // rtfText writes, or letters such as č come out wrong. The first brace stays open until the
    // last append.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial CE;}}\r\n"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";
    bool first = true;
    for (const auto &[text, bold] : lines) {
        if (!first)
            out += "\\par\r\n";
        first = false;
        // \pard\plain resets paragraph and character formatting, so the bold and blue of one line
        // do not run into the next.
        out += "\\pard\\plain\\f0\\fs" + QByteArray::number(bold ? halfPoints + 4 : halfPoints);
        // The space ends the control word and is not printed. Without it a line starting with 30
        // would be read as \cf130.
        out += bold ? "\\b\\cf2 " : "\\cf1 ";
        out += rtfText(text);
    }
    out += "\\par\r\n}\r\n";
    return out;
}

const QString kNameBlock = QStringLiteral("Firma.txt");
const QString kHeader = QStringLiteral("firmac.rtf");
const QString kRegister = QStringLiteral("reg.rtf");
const QString kLetter = QStringLiteral("Dopis.rtf");

} // namespace

QStringList companyTextFiles()
{
    // The generator's list of installation files includes these names, so a file added to
    // writeCompanyTexts belongs here too; otherwise an existing one would be written over without
    // a refusal.
    return {kNameBlock, kHeader, kRegister, kLetter};
}

// The telephone line, the register data and the letter are fixed text and do not follow a changed
// firm.
void writeCompanyTexts(const QString &folder, const Firm &firm)
{
    const QDir dir(folder);
    // The name block: CR LF between the lines, none after the last.
    const QString block = firm.naziv + QStringLiteral("\r\n") + firm.naslov + QStringLiteral("\r\n") + firm.posta +
                          QLatin1Char(' ') + firm.kraj + QStringLiteral("\r\nID za DDV: ") + firm.davcna;
    writeWholeFile(dir.filePath(kNameBlock), text::encodeCp1250(block));
    writeWholeFile(dir.filePath(kHeader),
               rtfDocument({{firm.naziv, true},
                            {firm.naslov + QStringLiteral(", ") + firm.posta + QLatin1Char(' ') + firm.kraj, false},
                            {QStringLiteral("Tel.: 03 425 61 00, e-pošta: info@kovina-lipa.si"), false},
                            {QStringLiteral("ID za DDV: ") + firm.davcna + QStringLiteral(", matična številka: ") +
                                 firm.maticna, false}},
                           18));
    writeWholeFile(dir.filePath(kRegister),
               rtfDocument({{QStringLiteral("Družba je vpisana v sodni register pri Okrožnem sodišču v Celju."), false},
                            {QStringLiteral("Osnovni kapital: 150.000,00 EUR. Direktor: Janez Lipovšek."), false},
                            {QStringLiteral("TRR: SI56 0510 0801 2345 678 (Abanka)"), false}},
                           16));
    // The letter body the letters window starts with.
    writeWholeFile(dir.filePath(kLetter),
               rtfDocument({{QStringLiteral("Spoštovani,"), false},
                            {QString(), false},
                            {QStringLiteral("zahvaljujemo se vam za dosedanje sodelovanje. Obveščamo vas, da bomo "
                                            "s 1. januarjem spremenili plačilne pogoje: računi bodo zapadli v "
                                            "30 dneh od izdaje."), false},
                            {QString(), false},
                            {QStringLiteral("Za vsa vprašanja smo vam na voljo po telefonu ali elektronski pošti."), false},
                            {QString(), false},
                            {QStringLiteral("Lep pozdrav,"), false},
                            {QStringLiteral("Janez Lipovšek, direktor"), true}},
                           20));
}

} // namespace demo
