#pragma once
// One INI file held in memory for reading. The report printer loads its definition file
// into the shared instance iniCache() at the start of a run and closes it at the end;
// while it is open, reads of that file are answered from memory.
//
// Each section is kept as one text: the separator (the bullet, byte 149 of Windows-1250),
// then every line followed by the separator. A key's entry starts where the separator is
// followed by the key and "=", and its value runs to the next separator.
#include <QHash>
#include <QString>

#include <optional>

namespace core {

class Cini {
public:
    // Result codes of GetINIValue.
    enum Code : int {
        Found = 0,
        KeyMissing = 1,
        SectionMissing = 2,
        NoFile = 3,
        Malformed = 4,
    };

    Cini();

    // Loads the file; false when it does not exist (nothing changes then) or cannot be read
    // (then no file is open).
    bool OpenINIFile(const QString &sFilePath);
    // Drops the loaded text: no file is open afterwards.
    void CloseINIFile();
    // The value of the key in the section; returns a Code. `sSection` (with or without
    // brackets, any letter case) comes back upper-cased and bracketed; `sValue` is left
    // alone when the code is 2 or 3, and set (possibly to the empty text) otherwise.
    int GetINIValue(QString &sSection, const QString &sKey, QString &sValue) const;

    bool isOpen() const { return sections_.has_value(); }
    // The path of the last file loaded (kept after CloseINIFile).
    const QString &filePath() const { return path_; }

    static QChar separator();

private:
    int CheckSection(QString &section) const;

    QString path_;
    std::optional<QHash<QString, QString>> sections_;
};

// The one shared instance, created on first use.
Cini &iniCache();
// The path of the file iniCache() holds open; empty when none. Set and cleared by the
// report printer around a run.
QString &iniCachePath();

} // namespace core
