#pragma once
// The settings load of the active firm and the connection registry.
//
// odpribaze reads the firm section of the main settings file named by settings().iniFile, fills
// core::settings(), opens the shared connections of core::connections() in their fixed order,
// runs a pending upgrade of the own database and opens the tasks list. What it changes in the
// main window goes through a RegistryHost, so the code runs without a window in tests.
// Errors of steps 1 to 8 end the load and are thrown to the caller as vb::Error.
#include <QString>

#include <functional>
#include <optional>

#include <memory>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace core {

// The program's title, shown after the firm caption in the main window's caption.
QString programTitle();

// What the settings load does to the main window.
class RegistryHost {
public:
    virtual ~RegistryHost() = default;
    // The separator before the firm entries is visible (at least one FIRMA<n> has a caption).
    virtual bool firmMenuVisible() const { return false; }
    // Check mark on firm entry `index`; throws vb::Error when there is no such entry.
    virtual void checkFirm(int index) {}
    // The big label of the main window: its text and font size in points.
    virtual void setBigLabel(const QString &text, double pointSize) {}
    virtual void setTitle(const QString &title) {}
    // A pending upgrade of the own database: shows the upgrade window modally.
    virtual void runUpgrade(const QString &upgradeFile) {}
    // The tasks list: hidden, or shown on a freshly opened recordset.
    virtual void hideTasks() {}
    virtual void showTasks(std::shared_ptr<db::Recordset> tasks) {}
};

// The eight connection objects created when the main window loads, in their fixed order
// (cnPart, cnTol, cnGax, cnGaxShape, cnGKShape, cnGK, cnZevShape, cnZev).
void createConnections();

// True when a connection string names SQL Server.
bool namesSqlServer(const QString &connStr);

// A blank text: empty, or comparing not greater than a single space (one space, or beginning
// with a control character).
bool isBlank(const QString &s);

// The firm section IZBRANO selects ("FIRMA" + trimmed text when its leading number is not 0,
// else "POTI"), and the firm-menu entry that gets the check mark.
QString firmSectionFor(const QString &izbrano);
int firmMenuIndexFor(const QString &izbrano);

// The leading number of a settings value (as Val reads it) when it lies in [lo, hi]. A value
// outside, or one no number can hold ("1E400", "NaN"), is refused in a box naming the file,
// the section, the key and the value ("Nastavitev IZBRANO … ima neveljavno vrednost …"), and
// the caller goes on as for a missing key. A refused value is told once in a session, whoever
// reads it again (the start, a firm's load, a partner's save), until the setting is read valid.
std::optional<double> settingNumber(const QString &file, const QString &section, const QString &key,
                                    const QString &value, double lo, double hi);
// Forgets which refused settings values were told (a new session; resetGlobals calls it).
void forgetToldSettings();

// The folder rules for the working folder and the report folder: a value whose first "\"
// stands at position 4 or later is relative to the program folder, a leading ".." is the
// program folder; drive, network and bare names stay as written. The result is a path of
// this system (with "/").
QString resolveFolder(const QString &value);

// Font size of the big label for a `zopra` text.
double bigLabelPointSize(const QString &text);

// "ZEV.MDB" in an own-database connection string replaced by the variant's file.
QString variantConnStr(const QString &connStr, const QString &obolIzbrani);

// The text of the tasks list's query.
QString tasksQuery();

class IniSnapshot;

// Work a firm's databases may hold unfinished from an earlier session (a rename broken off between
// its commits): each is run by odpribaze, under its name, once the firm's connections are open,
// before the user's write rule is applied. Set at start-up; setting a name again replaces it.
// A vb::Error it throws is shown and the load goes on.
void setFirmOpeningWork(const QString &name, std::function<void()> work);

// Reads the active firm's settings and opens its connections (see the comment at the top).
// `settingsRead`: the settings file as the caller has just read it, when nothing wrote it since.
void odpribaze(RegistryHost &host, const IniSnapshot *settingsRead = nullptr);

// Attaches the ledger as "GK" and the code lists as "tolsif" on the own connections (cnZev and
// cnZevShape), so that the own database's SQL reaches GK.<table> and tolsif.<table>. Only files
// are attached; a database on SQL Server, a closed connection or a failing attach is skipped.
// The load does it after opening the own connections; every reopen of them does it again.
void attachOwnDatabases();

// Closes a connection, ignoring every failure (closing twice is harmless).
void closeQuietly(const std::shared_ptr<db::Connection> &cn);

} // namespace core
