#include "core/inifile.h"

#include "platform/ini/profile.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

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

void WriteIniString(const QString &section, const QString &key, const QString &file,
                    const QString &text)
{
    ini::writeString(section, key, text, file);
}

} // namespace core
