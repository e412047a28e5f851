/*
 * Hands the current partner row to an external DOS program. zapisdos reads the program's command
 * from the settings, finds a free file name beside the program, writes the row there as fixed
 * lines and starts the program with the file's path as its argument. The steps stop at the first
 * failure, which is raised as a vb::Error and turned into one message box at the end, so the
 * caller gets no error of that kind.
 */
#include "partners/dosfile.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "core/longwork.h"
#include "core/registry.h"
#include "core/tols.h"
#include "partners/numbering.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace partners {

namespace {
enum class Line { Plain, SevenBit, FirstLetter, YesNo };

struct LineSpec {
    const char *field;
    Line kind;
};

// The order of the entries is the file's format: the lines carry no names, so the reading program
// can tell them apart only by position. An entry added, dropped or moved shifts the lines after
// it.
const LineSpec kLines[] = {
    {"Idepa", Line::Plain},        {"naziv", Line::SevenBit},     {"naziv1", Line::SevenBit},
    {"konos1", Line::SevenBit},    {"konos2", Line::SevenBit},    {"konos3", Line::SevenBit},
    {"funkcija1", Line::SevenBit}, {"funkcija2", Line::SevenBit}, {"funkcija3", Line::SevenBit},
    {"ulica", Line::SevenBit},     {"posta", Line::SevenBit},     {"kraj", Line::SevenBit},
    {"ziro", Line::Plain},         {"davst", Line::Plain},        {"telefon1", Line::SevenBit},
    {"telefon2", Line::SevenBit},  {"telefon3", Line::SevenBit},  {"fax", Line::SevenBit},
    {"Valuta", Line::SevenBit},    {"Skupina", Line::FirstLetter}, {"Zavezanec", Line::YesNo},
    {"opis", Line::SevenBit},
};

// The direct test answers first; only when it fails is the folder listed, because on a
// case-sensitive file system dospa_1.txt and DOSPA_1.TXT are two names, while here they must count
// as one.
bool existsNoCase(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    const QFileInfo fi(path);
    const QDir dir(fi.absolutePath());
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

// A Null field gives its line too, so the number of entries written does not depend on the row.
// The row must be current; the recordset is not moved.
QByteArray dosFileBytes(db::Recordset &rs)
{
    QString text;
    for (const LineSpec &l : kLines) {
        const vb::Variant v = rs.Fields(QString::fromLatin1(l.field)).Value();
        switch (l.kind) {
        case Line::Plain:
            text += core::NzString(v);
            break;
        case Line::SevenBit:
            text += core::WindowsToYuAscii(v);
            break;
        case Line::FirstLetter:
            text += core::WindowsToYuAscii(vb::Variant(core::NzString(v).left(1)));
            break;
        case Line::YesNo:
            // Null and empty are tested before the conversion and count as N, as does false.
            text += (!v.isNull() && !v.isEmpty() && v.toBool()) ? QStringLiteral("D") : QStringLiteral("N");
            break;
        }
        text += QStringLiteral("\r\n");
    }
    return text::encodeCp1250(text);
}

// Tries the numbers upwards from 1: with DOSPA_1.TXT and dospa_2.txt in the folder the result is
// DOSPA_3.TXT. The name is not reserved, so the file should be created soon after the call.
QString TEMPNAME(const QString &folder)
{
    for (int n = 1; n <= 32767; ++n) {
        const QString name = folder + QStringLiteral("DOSPA_") + QString::number(n) + QStringLiteral(".TXT");
        if (!existsNoCase(name))
            return name;
    }
    throw vb::Error(6, QStringLiteral("TEMPNAME"), QStringLiteral("Prekoračitev obsega."));
}

QString dosCommand()
{
    const QString ini = core::settings().iniFile;
    if (ini.isEmpty() || !QFileInfo::exists(vb::findFileNoCase(ini)))
        return QString();
    // The firm number by the settings rule: a value no firm number holds is refused by the file,
    // the section and the key (told once in the session, core::settingNumber), and the firm of a
    // missing key stands for it, as at the start.
    const QString program = QStringLiteral("PROGRAM"), key = QStringLiteral("IZBRANO");
    const QString value = core::ReadIni(program, key, ini);
    std::optional<double> izbrano;
    if (!core::isBlank(value))
        izbrano = core::settingNumber(ini, program, key, value, 0, 32767);
    const QString section = core::firmSectionFor(izbrano ? QString::number(int(*izbrano)) : QString());
    // Trimmed, so that a key holding only blanks counts as no command.
    return core::ReadIni(section, QStringLiteral("dospazur"), ini).trimmed();
}

void zapisdos(db::Recordset &rs)
{
    try {
        const QString command = dosCommand();
        if (!isFilled(command))
            return;
        // The hand-over lets the user's clicks through while the file is written and the program
        // started: long work, so that the firm is not switched nor the program ended under it. It
        // follows a save that stands, so it is not refused itself.
        const core::LongWork work(QStringLiteral("Zapis podatkov za DOS aplikacije"));
        // The last nine characters are cut off as the program's file name, so the command must
        // have at least that many. C:\DOS\PARTN.EXE has 16 characters and leaves the first 7,
        // C:\DOS\, as the folder.
        if (command.size() < 9)
            throw vb::Error(5, QStringLiteral("zapisdos"), QStringLiteral("Neveljaven klic postopka ali argument."));
        const QString folder = vb::mapWindowsPath(command.left(command.size() - 9));
        // TEMPNAME joins folder and name as they are, so the separator is added here unless the
        // mapped folder already ends with one.
        const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        const QString file = TEMPNAME(vb::findFileNoCase(folder) + separator);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw vb::Error(75, QStringLiteral("zapisdos"), QStringLiteral("Datoteke ") + file
                                                                + QStringLiteral(" ni mogoče zapisati."));
        const QByteArray bytes = dosFileBytes(rs);
        if (f.write(bytes) != bytes.size())
            throw vb::Error(57, QStringLiteral("zapisdos"), f.errorString());
        // Closed before the program starts: until then part of the text could still lie in the
        // file's buffer and the program would read a short file.
        f.close();
        ui::yieldToUser();
        // The program is started only where it can run; on this system a DOS program cannot.
        const QString program = vb::findFileNoCase(vb::mapWindowsPath(command));
        const QFileInfo pi(program);
        if (!pi.exists() || !pi.isFile() || !pi.isExecutable())
            throw vb::Error(53, QStringLiteral("zapisdos"),
                            QStringLiteral("Programa ") + command + QStringLiteral(" ni mogoče zagnati."));
        // The call returns at once and does not wait for the program, so the file must be left in
        // place for it to read.
        if (!QProcess::startDetached(program, {QDir::toNativeSeparators(file)}))
            throw vb::Error(5, QStringLiteral("zapisdos"),
                            QStringLiteral("Programa ") + command + QStringLiteral(" ni mogoče zagnati."));
        ui::yieldToUser();
    } catch (const vb::Error &e) {
        // By now the LongWork of the block above has ended, since leaving the block destroys it:
        // the message is shown outside the long work. A file already written stays in the folder.
        ui::prompter().msgBox(QStringLiteral("Pri zapisu podatkov za DOS aplikacije je prišlo do napake!") +
                                  QStringLiteral("\r\n") + e.description(),
                              ui::vbOKOnly, QStringLiteral("Napaka"));
    }
}

} // namespace partners
