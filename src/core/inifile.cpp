#include "core/inifile.h"

#include "core/registry.h"
#include "platform/ini/profile.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace core {
namespace {

// The length of the buffer the values are read into: 254 characters and the terminator.
constexpr int kBufferLength = 255;

// The default text that tells a missing key from an empty one.
const QString kUndefined = QStringLiteral("?" "?<NI DEFINIRANO>?" "?");

// The cache answers for a file only when the name is the same, letter for letter, and
// the held path is more than a blank.
bool servedFromCache(const QString &file)
{
    const QString &held = iniCachePath();
    return file == held && QString::compare(held, QStringLiteral(" "), Qt::CaseSensitive) > 0;
}

} // namespace

QString ReadIni(const QString &section, const QString &key, const QString &file)
{
    if (servedFromCache(file)) {
        QString sec = section;
        QString value;
        if (iniCache().GetINIValue(sec, key, value) != Cini::Found)
            return {};
        if (value.size() > 1 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return ini::readString(section, key, QString(), kBufferLength, file);
}

bool IniKeyExists(const QString &section, const QString &key, const QString &file)
{
    if (file == iniCachePath()) {
        QString sec = section;
        QString value;
        return iniCache().GetINIValue(sec, key, value) == Cini::Found;
    }
    return ini::readString(section, key, kUndefined, kBufferLength, file) != kUndefined;
}

void WriteIniValue(const QString &section, const QString &key, const QString &file,
                   const vb::Variant &value)
{
    // Writing settings never fails its caller: Null writes the empty text, and a value that
    // has no text form (an object) writes nothing.
    QString text;
    try {
        text = value.isNull() ? QString() : vb::CStr(value);
    } catch (const vb::Error &) {
        return;
    }
    WriteIniString(section, key, file, text);
}

namespace {

// The files whose last write failed and was reported: the user hears of a file once, not of
// every key a run of writes (a change of firm) loses, until a write to it works again.
QSet<QString> &reportedFiles()
{
    static QSet<QString> files;
    return files;
}

} // namespace

void WriteIniString(const QString &section, const QString &key, const QString &file,
                    const QString &text)
{
    QString why;
    const QString reported = file.toLower();
    if (ini::writeString(section, key, text, file, &why)) {
        reportedFiles().remove(reported);
        return;
    }
    if (reportedFiles().contains(reported))
        return;
    reportedFiles().insert(reported);
    const QString path = ini::resolvePath(file);
    ui::prompter().msgBox(QStringLiteral("Nastavitve ni bilo mogoče shraniti v datoteko %1: %2.")
                                  .arg(QDir::toNativeSeparators(path.isEmpty() ? file : path), why)
                              + QStringLiteral("\r\nProgram dela z njo naprej, ob naslednjem zagonu pa je ne bo. "
                                               "Druge nastavitve v datoteki so ostale, kot so bile."),
                          ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
}

std::optional<double> ReadIniNumber(const QString &section, const QString &key, const QString &file, double lo,
                                    double hi)
{
    const QString value = ReadIni(section, key, file);
    if (isBlank(value))
        return std::nullopt;
    return settingNumber(file, section, key, value, lo, hi);
}

IniSnapshot::IniSnapshot(const QString &file) : file_(file), cached_(servedFromCache(file))
{
    if (cached_) return;
    const QString path = ini::resolvePath(file);
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) doc_ = ini::Document::parse(f.readAll());
}

QString IniSnapshot::read(const QString &section, const QString &key) const
{
    if (cached_) return ReadIni(section, key, file_);
    if (!doc_) return {};
    const std::optional<QString> value = doc_->value(section, key);
    if (!value) return {};
    // As ini::readString gives it back: without enclosing quotes (single or double), at most
    // the buffer's 254 characters.
    QString v = *value;
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) v = v.mid(1, v.size() - 2);
    }
    return v.left(kBufferLength - 1);
}

} // namespace core
