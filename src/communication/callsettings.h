#pragma once
// The dialer's settings: the call options of KLIC.INI and the modem's command table of
// MODEM.DEF, read line by line (no sections), and the reading of a voice message file.
// Window-free: the dialer window owns one DialerSettings and reads both files at its load.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>

namespace communication {

// One named modem command.
struct TUKAZ {
    QString name;          // upper case, as read
    QString command;       // sent with a carriage return added
    QString reply;         // accepted besides "OK" and "VCON"
    int16_t timeoutTenths = 0;
};

// The line syntax shared by both files.
// The line without its remark: a line starting with ";" is all remark; otherwise the remark
// starts at the first ";" after which no double quote follows anywhere on the line.
QString StripSettingsComment(const QString &line);
// Splits "KEY = value" or "KEY value": returns the key in upper case and leaves the value in
// `line`. Without a separator at position 2 or later the key is the whole line and the
// value is empty.
QString SplitKeyValue(QString &line);
// Takes the first token of a MODEM.DEF value and leaves the rest in `text`: double quotes
// switch quoting and are dropped, "," or ";" outside quotes end the token, and ";" ends the
// whole list.
QString NextDefToken(QString &text);

class DialerSettings {
public:
    DialerSettings();

    // Both files
    int16_t MPORT = 1;
    QString Mime;
    QString MFTIP;
    // MODEM.DEF
    bool M_DEBUG = false;
    QString Dial_suffix;
    QByteArray Mplaystop;
    QByteArray Mrecstop;
    // KLIC.INI
    QString Klic_indir, Klic_outdir, Klic_lokalno, Klic_omrezna, Klic_mednarodna;
    int16_t Klic_ponovitev = 0, Klic_ponovni = 30, Klic_prekinitev = 0;
    QString Klic_nacin = QStringLiteral("P");
    QString Klic_maxcas = QStringLiteral("60");
    QString Klic_autoplay = QStringLiteral("1");
    QString Klic_defmodem = QStringLiteral("MODEM.DEF");
    int16_t Klic_vcakaj = 0, Klic_iotel = 0, Klic_iorec = 0, Klic_pokazi = 0, Klic_zvok = 0;

    // The command table: entries 1..count() of 100.
    int count() const { return count_; }
    const TUKAZ &entry(int index) const { return table_.at(static_cast<size_t>(index - 1)); }
    // The entry of that exact name, or nullptr.
    const TUKAZ *find(const QString &name) const;

    // Sets the KLIC.INI defaults and reads KLIC.INI (the fixed folder first, then the program
    // folder). A read error shows the "MODEM" box and stops the file.
    void ReadCallSettings();
    // Stores one KLIC.INI key; raises vb::Error when the value cannot be stored.
    void SetCallSetting(const QString &key, const QString &value);
    // Reads the command table from the file of that name (the fixed folder first, then the
    // program folder); a missing file leaves everything as it is.
    void ReadModemDefinitions(const QString &fileName);
    // Empties the table and reads the open file to its end. A read error shows the "MODEM"
    // box with `pathForMessage` and stops the file.
    void ParseModemDefinitions(QIODevice &file, const QString &pathForMessage);
    // Stores one MODEM.DEF key or command; raises vb::Error when the value cannot be stored.
    void SetModemDefEntry(const QString &key, const QString &value);
    // The table index of a name, appending an entry for a new one; 100 when the table is full.
    int16_t INDUKAZ(const QString &name);

    // The fixed settings folder ("C:\zeruriv\" of an installation): <program folder>/zeruriv.
    static QString fixedFolder();
    // The file system folder of an INDIR/OUTDIR value: a relative one is taken in the program
    // folder; empty stays empty.
    static QString folderPath(const QString &setting);

private:
    std::array<TUKAZ, 100> table_;
    int count_ = 0;
};

// The path of a message file: the folder of the setting, a separator and the name; the name
// alone when the setting is empty.
QString messageFilePath(const QString &folderSetting, const QString &name);
// Reads the whole file into `data`; false, with `data` unchanged, when it cannot be read.
bool loadMessageFile(const QString &path, QByteArray &data);

} // namespace communication
