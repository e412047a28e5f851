/*
 * Reads an INI file once and answers key lookups from memory. OpenINIFile() turns each section
 * into one separator-delimited text, and GetINIValue() finds a key there by a plain text search.
 * An empty sections_ means that no file is open, so opening must come before any lookup.
 */
#include "core/cini.h"

#include "platform/ini/inidocument.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

#include <QFile>
#include <QFileInfo>

namespace core {
namespace {

// Collects the lines before the first header. It has no brackets, while CheckSection() always adds
// them, so no lookup reaches it and no header can collide with it.
const QString kGlobal = QStringLiteral("Glo_bal");

// Only the space character is trimmed; tabs stay.
QString trimSpaces(const QString &s)
{
    return vb::Trim(s);
}

// The lines of a text: a line ends at a carriage return, a line feed, or both together.
QStringList splitLines(const QString &all)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << all.mid(start, i - start);
        // Skips the second half of a CR LF pair, which would otherwise count as an extra empty
        // line.
        if (c == QLatin1Char('\r') && i + 1 < n && all[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end; a text that ends with one gets no empty line added.
    if (start < n)
        lines << all.mid(start);
    return lines;
}

} // namespace

Cini::Cini() = default;

QChar Cini::separator()
{
    return QChar(0x2022); // byte 149 of Windows-1250
}

bool Cini::OpenINIFile(const QString &sFilePath)
{
    const QString path = vb::findFileNoCase(vb::mapWindowsPath(sFilePath));
    if (sFilePath.isEmpty() || !QFileInfo(path).isFile())
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read must not leave an earlier file's values
        // answering for it.
        path_ = sFilePath;
        sections_.reset();
        return false;
    }

    const QString sep(separator());
    path_ = sFilePath;
    sections_.emplace();
    QHash<QString, QString> &table = *sections_;
    table.insert(kGlobal, sep);
    QString current;

    for (const QString &raw : splitLines(ini::Document::decode(file.readAll()))) {
        QString line = trimSpaces(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            current = vb::UCase(line);
            // A header that appears again continues the earlier section. The leading separator
            // lets the first key be found like any other.
            if (!table.contains(current))
                table.insert(current, sep);
            continue;
        }
        if (current.isEmpty()) {
            table[kGlobal] += line + sep;
            continue;
        }
        // Only the first "=" divides the line: "Key = a=b" is stored as "Key=a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            line = trimSpaces(line.left(eq)) + QLatin1Char('=') + trimSpaces(line.mid(eq + 1));
        table[current] += line + sep;
    }
    return true;
}

void Cini::CloseINIFile()
{
    sections_.reset();
}

int Cini::CheckSection(QString &section) const
{
    if (!sections_)
        return NoFile;
    // Each bracket is added only if absent, and in the caller's own string.
    if (!section.startsWith(QLatin1Char('[')))
        section.prepend(QLatin1Char('['));
    if (!section.endsWith(QLatin1Char(']')))
        section.append(QLatin1Char(']'));
    return sections_->contains(vb::UCase(section)) ? Found : SectionMissing;
}

int Cini::GetINIValue(QString &sSection, const QString &sKey, QString &sValue) const
{
    sSection = vb::UCase(sSection);
    const int check = CheckSection(sSection);
    if (check != Found)
        return check;

    sValue.clear();
    const QString &text = sections_->value(sSection);
    const QString sep(separator());
    // The leading separator ties the match to the start of an entry, so key "B" does not match
    // "AB=2". Of duplicate keys the first wins.
    const QString wanted = sep + sKey + QLatin1Char('=');
    const qsizetype at = text.indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at < 0)
        return KeyMissing;
    const qsizetype start = at + wanted.size();
    // In a section holding only Width=20, the value starts at 7 and the closing separator is at 9,
    // which gives "20".
    const qsizetype end = text.indexOf(sep, start);
    if (end < 0)
        return Malformed;
    sValue = text.mid(start, end - start);
    return Found;
}

Cini &iniCache()
{
    static Cini instance;
    return instance;
}

QString &iniCachePath()
{
    static QString path;
    return path;
}

} // namespace core
