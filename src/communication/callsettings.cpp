/*
 * Turns text files of KEY and value lines into the dialer's settings and its table of modem
 * commands. locate finds a file, linesOf cuts it into lines, and applyKeyLines strips remarks,
 * splits each line and hands key and value to SetCallSetting or SetModemDefEntry. These setters
 * throw when a value does not fit; applyKeyLines catches that as a Failure, so the lines before
 * the bad one stay in effect and the rest of the file is not taken. PORT, MODEM and TIP_DATOTEKE
 * are accepted from both files, so the file read later decides them.
 */
#include "communication/callsettings.h"

#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/numberread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace communication {

namespace {

const QString kReadError = QStringLiteral("NAPAKA MED ČITANJEM INICIALIZACIJSKE DATOTEKE");

void readErrorBox(const QString &what)
{
    ui::prompter().msgBox(kReadError + what, ui::vbExclamation, QStringLiteral("MODEM"));
}

QString rtrim(const QString &s)
{
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString ltrim(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString trim(const QString &s)
{
    return ltrim(rtrim(s));
}

// The leading number of a value as a 16-bit integer (half to even); error 6 naming the value
// when no such integer holds it ("40000", "1E400", "NaN").
int16_t intValue(const QString &v)
{
    return static_cast<int16_t>(vb::numberOrRaise(v, vb::NumberType::Integer).intValue());
}

// The leading number of a value, as text; error 6 naming the value when no number holds it.
QString numberText(const QString &v)
{
    return QString::number(vb::numberOrRaise(v, vb::NumberType::Double).doubleValue(), 'g', 15);
}

// The path of a settings file: in the fixed folder when it is there, else in the program
// folder; empty when neither has it.
QString locate(const QString &fileName, bool *inFixed = nullptr)
{
    const QString fixed = vb::findFileNoCase(DialerSettings::fixedFolder() + QLatin1Char('/') + fileName);
    if (QFileInfo(fixed).isFile()) {
        if (inFixed)
            *inFixed = true;
        return fixed;
    }
    if (inFixed)
        *inFixed = false;
    const QString own = vb::findFileNoCase(vb::appPath() + QLatin1Char('/') + fileName);
    return QFileInfo(own).isFile() ? own : QString();
}

// Lines of a settings file, split on CR LF, LF or CR.
QStringList linesOf(const QByteArray &bytes)
{
    QString all = text::decodeCp1250(bytes);
    // CR LF has to go first; replacing the single CR before it would turn each CR LF into two line
    // ends.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// mkdir creates the last level only, so a missing parent folder raises PathNotFound, which ends
// the reading of the file. SetCallSetting stores the value before calling this, so the setting is
// kept even then.
void ensureFolder(const QString &setting)
{
    const QString path = DialerSettings::folderPath(setting);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    if (!QDir().mkdir(path))
        vb::raise(vb::err::PathNotFound, path);
}

} // namespace

QString StripSettingsComment(const QString &line)
{
    const QString s = trim(line);
    if (s.startsWith(QLatin1Char(';')))
        return {};
    for (int i = 0; i < s.size(); ++i) {
        // In KEY "a;b" ; note the first semicolon still has a quote after it and is passed over;
        // the cut falls at the second and leaves KEY "a;b". A remark that itself holds a quote is
        // therefore not cut off.
        if (s.at(i) == QLatin1Char(';') && !s.mid(i + 1).contains(QLatin1Char('"')))
            return rtrim(s.left(i));
    }
    return s;
}

QString SplitKeyValue(QString &line)
{
    const QString s = trim(line);
    // An equals sign wins over an earlier space: "INDIR A=B" gives the key "INDIR A" and the value
    // "B".
    int sep = static_cast<int>(s.indexOf(QLatin1Char('=')));
    if (sep < 0)
        sep = static_cast<int>(s.indexOf(QLatin1Char(' ')));
    // After the trim only "=" can stand at position 0. Such a line comes back whole as the key
    // with an empty value, and applyKeyLines passes over it.
    if (sep >= 1) {
        line = ltrim(s.mid(sep + 1));
        return rtrim(s.left(sep)).toUpper();
    }
    line.clear();
    return s.toUpper();
}

// Called repeatedly on the same text, it hands out the list piece by piece: "A,B", OK, 50 gives
// A,B, then OK, then 50, and empty tokens from then on. A quote left open runs to the end of the
// text. A space in front of a separator stays in the token.
QString NextDefToken(QString &text)
{
    QString token;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            const QString rest = text.mid(i + 1);
            text = c == QLatin1Char(',') && !rest.isEmpty() ? ltrim(rest) : QString();
            return token;
        }
        token += c;
    }
    text.clear();
    return token;
}

namespace {

// What stopped the reading of a file: the key and the value of the failing setting, and why when
// a number could not be held (shown on a line of its own after what the message names, with the
// file and the key it is the value of).
struct Failure {
    QString key;
    QString value;
    QString reason;
    QString after(const QString &what, const QString &file) const
    {
        if (reason.isEmpty())
            return what;
        return what + QLatin1Char('\n')
             + QStringLiteral("Nastavitev %1 datoteke %2: ").arg(key, QDir::toNativeSeparators(file)) + reason;
    }
};

// Hands each "KEY = value" line to set, comments and empty values skipped. Stops at the first
// setting that fails and gives its value; nothing when every line was taken.
std::optional<Failure> applyKeyLines(const QStringList &lines,
                                     const std::function<void(const QString &, const QString &)> &set)
{
    for (const QString &raw : lines) {
        QString line = StripSettingsComment(raw);
        if (line.isEmpty())
            continue;
        const QString key = SplitKeyValue(line);
        // A remark containing a quote survives StripSettingsComment, so KEY ; "x" arrives here
        // with a value that starts with the semicolon; it counts as no value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        try {
            set(key, line);
        } catch (const vb::Error &e) {
            return Failure{key, line, e.number() == vb::err::Overflow ? e.description() : QString()};
        }
    }
    return std::nullopt;
}

} // namespace

DialerSettings::DialerSettings() = default;

// The pointer leads into table_, so the next ParseModemDefinitions changes what it shows.
const TUKAZ *DialerSettings::find(const QString &name) const
{
    for (int i = 0; i < count_; ++i) {
        if (table_[static_cast<size_t>(i)].name == name)
            return &table_[static_cast<size_t>(i)];
    }
    return nullptr;
}

QString DialerSettings::fixedFolder()
{
    return vb::findFileNoCase(vb::appPath() + QStringLiteral("/zeruriv"));
}

QString DialerSettings::folderPath(const QString &setting)
{
    if (setting.isEmpty())
        return {};
    QString p = setting;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Tested before isRelativePath, because outside Windows Qt takes "C:/x" for a relative path
    // and it would land below the program folder.
    if (p.contains(drive) || p.startsWith(QLatin1String("//")))
        return vb::mapWindowsPath(setting);
    if (QDir::isRelativePath(p))
        p = vb::appPath() + QLatin1Char('/') + p;
    return vb::findFileNoCase(QDir::cleanPath(p));
}

// Puts the defaults back first, so a key that is gone from the file falls back instead of keeping
// its old value. MPORT, Mime and MFTIP are not reset here.
void DialerSettings::ReadCallSettings()
{
    Klic_indir.clear();
    Klic_outdir.clear();
    Klic_lokalno.clear();
    Klic_omrezna.clear();
    Klic_mednarodna.clear();
    Klic_ponovitev = 0;
    Klic_ponovni = 30;
    Klic_prekinitev = 0;
    Klic_nacin = QStringLiteral("P");
    Klic_maxcas = QStringLiteral("60");
    Klic_autoplay = QStringLiteral("1");
    Klic_defmodem = QStringLiteral("MODEM.DEF");
    Klic_vcakaj = Klic_iotel = Klic_iorec = Klic_pokazi = Klic_zvok = 0;

    bool inFixed = false;
    const QString path = locate(QStringLiteral("klic.ini"), &inFixed);
    // The default follows the folder klic.ini was found in; it is set before the lines are read so
    // that a DEF_MODEM key can still replace it.
    if (inFixed)
        Klic_defmodem = QStringLiteral("c:\\zeruriv\\MODEM.DEF");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        readErrorBox(QString());
        return;
    }
    const QStringList lines = linesOf(f.readAll());
    f.close();
    if (const auto failed = applyKeyLines(lines, [this](const QString &key, const QString &value) {
            SetCallSetting(key, value);
        }))
        readErrorBox(failed->after(failed->value, path));
}

void DialerSettings::SetCallSetting(const QString &key, const QString &value)
{
    if (key == QLatin1String("PORT")) {
        const int16_t n = intValue(value);
        // A port outside 1 to 4 becomes 1, so 7 is stored as 1; a number too large for 16 bits
        // raises an error instead.
        MPORT = n >= 1 && n <= 4 ? n : 1;
    } else if (key == QLatin1String("MODEM")) {
        Mime = value;
    } else if (key == QLatin1String("TIP_DATOTEKE")) {
        MFTIP = value;
    } else if (key == QLatin1String("INDIR")) {
        Klic_indir = value;
        ensureFolder(value);
    } else if (key == QLatin1String("OUTDIR")) {
        Klic_outdir = value;
        ensureFolder(value);
    } else if (key == QLatin1String("LOKALNO")) {
        Klic_lokalno = value;
    } else if (key == QLatin1String("OMREZNA_SKUPINA")) {
        Klic_omrezna = value;
    } else if (key == QLatin1String("MEDNARODNA")) {
        Klic_mednarodna = value;
    } else if (key == QLatin1String("PONOVITEV")) {
        Klic_ponovitev = intValue(value);
    } else if (key == QLatin1String("PONOVNI_KLIC")) {
        Klic_ponovni = intValue(value);
    } else if (key == QLatin1String("PREKINITEV")) {
        Klic_prekinitev = intValue(value);
    } else if (key == QLatin1String("NACIN")) {
        Klic_nacin = value;
    } else if (key == QLatin1String("MAXCAS")) {
        Klic_maxcas = numberText(value);
    } else if (key == QLatin1String("AUTOPLAY")) {
        Klic_autoplay = numberText(value);
    } else if (key == QLatin1String("DEF_MODEM")) {
        Klic_defmodem = value;
    } else if (key == QLatin1String("VMES")) {
        const int16_t n = intValue(value);
        Klic_vcakaj = n > 60 ? int16_t(60) : n;
    } else if (key == QLatin1String("IOTEL")) {
        const int16_t n = intValue(value);
        // Only 0, 6 and 9 are kept; 4, for instance, is stored as 6.
        Klic_iotel = n == 0 || n == 6 || n == 9 ? n : int16_t(6);
    } else if (key == QLatin1String("IOREC")) {
        Klic_iorec = intValue(value);
    } else if (key == QLatin1String("ODPRI_OKNO")) {
        Klic_pokazi = intValue(value);
    } else if (key == QLatin1String("ZVOK")) {
        Klic_zvok = intValue(value);
    }
}

void DialerSettings::ReadModemDefinitions(const QString &fileName)
{
    const QString path = locate(fileName);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        readErrorBox(path);
        return;
    }
    ParseModemDefinitions(f, path);
    f.close();
}

void DialerSettings::ParseModemDefinitions(QIODevice &file, const QString &pathForMessage)
{
    // Only the command table is emptied. Dial_suffix, the stop bytes, M_DEBUG and the port keep
    // their earlier values unless a line of this file sets them.
    count_ = 0;
    for (TUKAZ &t : table_)
        t = TUKAZ();
    const QStringList lines = linesOf(file.readAll());
    if (const auto failed = applyKeyLines(lines, [this](const QString &key, const QString &value) {
            SetModemDefEntry(key, value);
        }))
        readErrorBox(failed->after(pathForMessage, pathForMessage));
}

void DialerSettings::SetModemDefEntry(const QString &key, const QString &value)
{
    QString v = value;
    if (key == QLatin1String("PORT")) {
        const int16_t n = intValue(value);
        MPORT = n >= 1 && n <= 4 ? n : 1;
    } else if (key == QLatin1String("MODEM")) {
        Mime = value;
    } else if (key == QLatin1String("TIP_DATOTEKE")) {
        MFTIP = value;
    } else if (key == QLatin1String("DEBUG")) {
        M_DEBUG = value == QLatin1String("1");
    } else if (key == QLatin1String("DIAL_SUFFIX")) {
        Dial_suffix = NextDefToken(v);
    } else if (key == QLatin1String("PLAYSTOP") || key == QLatin1String("RECSTOP")) {
        QByteArray bytes;
        // Each pass takes one number off v and keeps its low byte, so 16,3 gives the bytes 0x10
        // 0x03. They are collected aside, so a number that raises an error leaves the stored
        // sequence as it was.
        while (!v.isEmpty())
            bytes.append(static_cast<char>(static_cast<uint8_t>(intValue(NextDefToken(v)))));
        (key == QLatin1String("PLAYSTOP") ? Mplaystop : Mrecstop) = bytes;
    } else {
        // Any other key names a modem command, as in ATZ,OK,50 for command, reply and timeout. The
        // three parts are read before INDUKAZ is called, so a bad timeout does not leave a
        // half-filled entry in the table. A name met again overwrites its earlier entry.
        const QString command = NextDefToken(v);
        const QString reply = NextDefToken(v);
        const int16_t timeout = intValue(NextDefToken(v));
        TUKAZ &t = table_[static_cast<size_t>(INDUKAZ(key) - 1)];
        t.name = key;
        t.command = command;
        t.reply = reply;
        t.timeoutTenths = timeout;
    }
}

int16_t DialerSettings::INDUKAZ(const QString &name)
{
    for (int i = 0; i < count_; ++i) {
        if (table_[static_cast<size_t>(i)].name == name)
            return static_cast<int16_t>(i + 1);
    }
    // The new slot has no name until the caller writes it, so asking twice for a new name without
    // storing it takes two slots. Indexes start at 1: with 4 entries held, the next is 5.
    if (count_ < 100)
        return static_cast<int16_t>(++count_);
    return 100;
}

QString messageFilePath(const QString &folderSetting, const QString &name)
{
    const QString folder = DialerSettings::folderPath(folderSetting);
    if (folder.isEmpty())
        return name;
    return folder + QLatin1Char('/') + name;
}

bool loadMessageFile(const QString &path, QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    // readAll reports a failure only through error(); without this check a partly read file would
    // pass for the whole. An empty file counts as read.
    if (f.error() != QFileDevice::NoError)
        return false;
    data = all;
    return true;
}

} // namespace communication
