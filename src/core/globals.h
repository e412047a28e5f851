#pragma once
// The program's shared state: settings values, the connection registry and the user.
// Each group is one plain struct reached through one accessor; the settings load fills them,
// every window reads them, tests reset them with resetGlobals().
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QFont;

namespace db {
class Connection;
}

namespace core {

// Values read from the main settings file for the active firm, and the program-wide switches.
struct Settings {
    QString iniFile;          // full path of the main settings file
    QString obolIniPath;      // full path of OBOL.ini
    QString firmSection;      // active firm section (POTI or FIRMA<n>)
    QString partnerConnStr, tolConnStr, gkConnStr, gkShapeConnStr, blConnStr;
    QString gaxConnStr, gaxShapeConnStr, zevConnStr, zevShapeConnStr, gkArhConnStr;
    QString delovniImenik;    // working folder
    QString reportsFolder;    // folder of report definition files
    QString tisk, officeJezik, obolGkSaldo, gumbObol; // upper-cased switches
    QString dnFilter;         // the firm's filter of the statement windows' lists (DNFILTER); restricts nobody
    QString delitevVariant;   // client variant of the overhead allocation
    QString obolDir, tgkOd, gaxOd, rezOd, rezStrm, rezVpp, rezVpo, potRez;
    QString obolIzbrani;      // selected OBOL variant: "" or "1".."3"
    QString obolVspTable;     // "OBOLVSP" + obolIzbrani
    QString firma;            // firm caption
    QString zopra;            // text of the main window's big label
    QString opravila;         // tasks list switch, as written
    bool eurSit = false;
    bool vgp = false;
    bool mdbIndex = false;
    bool osXpsp2 = false;
    bool vistaKbd = false;    // keystroke emulation switch
    long workingYear = 0;
    // Index columns read once per table and index for keyed lookups (created at load when
    // osXpsp2 is set; key: table and index name).
    std::shared_ptr<QHash<QString, QStringList>> indexColumnCache;
    // Font of the envelope window, created at load ("Arial CE", 10 points).
    std::shared_ptr<QFont> envelopeFont;
};

// The shared database connections and their SQL Server flags.
struct Connections {
    std::shared_ptr<db::Connection> cnPart, cnTol, cnGK, cnGKShape, cnZev, cnZevShape;
    std::shared_ptr<db::Connection> cnGax, cnGaxShape, cnGKArh;
    bool sqlPart = false, sqlTol = false, sqlGK = false, sqlZev = false, sqlGax = false,
         sqlGKArh = false;
};

// The logged-in user.
struct User {
    QString userName;           // network name until the login gives one
    QString userLevel;          // "00" (highest) .. "03"
    QString programCode = QStringLiteral("ZE");
    // The condition on NALOGI's columns given with the user's row at login: the user's
    // restriction. It holds until the user logs out whatever firm is chosen; the firm's own
    // filter (Settings::dnFilter, replaced at every firm load) is no part of it.
    QString costCondition;
};

// Run-wide flags.
struct RunState {
    bool stopRequested = false; // set by a progress dialog's stop button, tested by long loops
};

Settings &settings();
Connections &connections();
User &user();
RunState &runState();

// Back to the state of a program that has not loaded anything (for tests).
void resetGlobals();

} // namespace core
