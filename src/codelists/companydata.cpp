/*
 * Holds the window-free parts of editing a firm's data: finding and converting its text files, the
 * postal code condition, the home currency, and the editor's colours and selection state. The
 * functions keep no state and need no order of calls. Text is held with plain \n in memory and
 * written in code page 1250 with \r\n, so reading and writing mirror each other.
 */
#include "codelists/companydata.h"

#include "platform/files/replacefile.h"
#include "platform/rtf/rtf.h"
#include "codelists/codelistwindow.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace codelists {

// Looks the name up without regard to case, so "FIRMA.TXT" is found as "firma.txt" on a
// case-sensitive file system too. With no match the path is built from the name as given, which a
// writer can use to create the file.
QString companyFile(const QString &folder, const QString &name)
{
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

QString readFirmaTxt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = text::decodeCp1250(f.readAll());
    // Pairs go first; replacing lone \r before them would turn each \r\n into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool writeFirmaTxt(const QString &path, const QString &text, QString *error)
{
    QString t = text;
    // Brought to \n first, otherwise an existing \r\n would become \r\r\n.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QString why;
    if (!files::replaceFile(path, text::encodeCp1250(t), &why)) {
        if (error)
            *error = QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

// Gives a condition and the column that goes with it. "1000" yields Pošta >='1000', but with
// `byPlace`, or for text such as "Kranj", the condition is on kraj. Being >=, it starts at the
// typed value and does not demand an exact match.
PostalPick postalPick(const QString &typed, bool byPlace)
{
    const QString t = typed.trimmed();
    if (!(typed > QStringLiteral(" ")))
        return {QString(), byPlace ? QStringLiteral("Kraj") : QStringLiteral("Pošta")};
    if (!byPlace && vb::IsNumeric(vb::Variant(t)))
        return {QStringLiteral("Pošta >='") + sqlQuote(t) + QStringLiteral("' "), QStringLiteral("Pošta")};
    return {QStringLiteral("kraj >='") + sqlQuote(t) + QStringLiteral("' "), QStringLiteral("Kraj")};
}

QString homeCurrencyFor(const QDate &day)
{
    return day >= QDate(2007, 1, 1) ? QStringLiteral("EUR") : QStringLiteral("SIT");
}

QColor editorColour(int index)
{
    switch (index) {
    case 1: return QColor(0, 0, 255);   // 16711680 in the Windows order
    case 2: return QColor(255, 0, 0);   // 255
    case 3: return QColor(0, 255, 0);   // 65280
    default: return QColor(0, 0, 0);
    }
}

// Inverse of editorColour() for 0 to 3; rgb() leaves transparency out of the comparison. -1 means
// a colour outside the four.
int editorColourIndex(const QColor &c)
{
    for (int i = 0; i < 4; ++i)
        if (editorColour(i).rgb() == c.rgb())
            return i;
    return -1;
}

// Reports the format of the first selected piece, with a flag for each property telling whether
// the whole selection shares it. Bold text followed by plain gives bold true and boldSame false.
SelectionFormat selectionFormat(const QTextCursor &cursor)
{
    SelectionFormat out;
    const QTextDocument *doc = cursor.document();
    if (!doc)
        return out;
    int from = cursor.selectionStart(), to = cursor.selectionEnd();
    std::vector<QTextCharFormat> formats;
    if (from == to) {
        formats.push_back(cursor.charFormat());
    } else {
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // The selection is half-open: with 5 to 8 selected, a fragment covering 2 to 5
                // only touches it and is skipped.
                if (fr.position() + fr.length() <= from || fr.position() >= to)
                    continue;
                formats.push_back(fr.charFormat());
            }
        }
        // A selection over empty paragraphs has no fragments; the cursor's own format keeps
        // front() below valid.
        if (formats.empty())
            formats.push_back(cursor.charFormat());
    }
    const QTextCharFormat &f0 = formats.front();
    auto size = [](const QTextCharFormat &f) { return f.fontPointSize(); };
    auto family = [](const QTextCharFormat &f) {
        return rtf::faceName(f);
    };
    auto rgb = [](const QTextCharFormat &f) { return f.foreground().color().rgb(); };
    out.size = size(f0);
    out.family = family(f0);
    out.rgb = rgb(f0);
    out.bold = f0.fontWeight() >= QFont::Bold;
    out.underline = f0.fontUnderline();
    out.sizeSame = out.familySame = out.colourSame = out.boldSame = out.underlineSame = true;
    for (const QTextCharFormat &f : formats) {
        out.sizeSame = out.sizeSame && size(f) == out.size;
        out.familySame = out.familySame && family(f) == out.family;
        out.colourSame = out.colourSame && rgb(f) == out.rgb;
        out.boldSame = out.boldSame && (f.fontWeight() >= QFont::Bold) == out.bold;
        out.underlineSame = out.underlineSame && f.fontUnderline() == out.underline;
    }
    return out;
}

} // namespace codelists
