#pragma once
// Every read and write of the program's INI files. Reads go to the file on disk, except
// that while the report printer holds its definition file in iniCache() (iniCachePath()
// set), reads of exactly that path are answered from memory. Writes always go to disk.
// A file is a full path or a bare file name (then it lives in the Windows folder).
#include "core/cini.h"
#include "platform/ini/inidocument.h"
#include "platform/vb/variant.h"

#include <QString>

#include <optional>

namespace core {

// The value, trimmed and without enclosing quotes, at most 254 characters from disk;
// empty when the file, the section or the key is missing.
QString ReadIni(const QString &section, const QString &key, const QString &file);
// True when the section of the file has the key (also with an empty value).
bool IniKeyExists(const QString &section, const QString &key, const QString &file);
// Writes a value of any scalar type as text under the regional settings (a decimal
// comma); Null writes the empty text, a value without a text form nothing. Never raises. A
// write that fails (a read-only folder, a full disk) is told to the user once per file (not per
// key) until a write to that file works again; the file keeps everything else it holds.
void WriteIniValue(const QString &section, const QString &key, const QString &file,
                   const vb::Variant &value);
void WriteIniString(const QString &section, const QString &key, const QString &file,
                    const QString &text);

// The leading number of a key (as Val reads it), read by the one settings rule: a filled value
// outside [lo, hi], or one no number holds ("1E400", "NaN"), is refused in a box naming the file,
// the section, the key and the value, and gives nullopt, as a key that is missing or empty does.
std::optional<double> ReadIniNumber(const QString &section, const QString &key, const QString &file, double lo,
                                    double hi);

// A file read once for a run of reads between which nothing can write it (the settings the
// start reads one after another): read() answers as ReadIni would have at that moment, without
// finding, opening and reading the file again for every key.
class IniSnapshot {
public:
    explicit IniSnapshot(const QString &file);
    QString read(const QString &section, const QString &key) const;

private:
    QString file_;
    bool cached_ = false;
    std::optional<ini::Document> doc_;
};

} // namespace core
