#pragma once
// What the OBOL build and its drivers share with the two statement windows: the window state
// (the names the windows use), the window's choices as the driver reads them, and the progress
// of a build with its stop request.
#include "obol/obolsql.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Recordset;
}

namespace obol {

// State of one statement window (ZevObol or RukObol), shared by the build, the driver and the
// grid fills.
struct ObolWindowState {
    vb::Date obdobjeOd, obdobjeDo;            // the period the driver last read
    // The statement the window shows: its period and comparison period as the fields read when
    // it was opened. Printouts go out under these, not under dates typed (or refused) since.
    struct Shown {
        bool opened = false;
        QString od, dd, odP, ddP;
        vb::Date from, to;
    } shown;
    bool obolOdprt = false;                    // the statement recordset rsObol is open
    std::shared_ptr<db::Recordset> rsObol;     // write recordset of a build, then the statement
    std::shared_ptr<db::Recordset> rsObolP;    // comparison recordset
    std::shared_ptr<db::Recordset> Rsnalogi;   // cost-centre list of DATA2
    std::shared_ptr<db::Recordset> rsVsp;      // kinds lookup
    std::shared_ptr<db::Recordset> rsSeznamVS; // ordered list of kinds (cumulative window)
    // Period window: the tables the next build replaces (the requested period's table and the
    // tables enclosing it), dropped inside that build's transaction; taken by the next
    // kreirajTAB.
    QStringList replacePeriodTables;
};

// The window's controls as the driver reads and sets them.
class ObolChoices {
public:
    virtual ~ObolChoices() = default;
    virtual QString datumod() const = 0;   // text of the masked field "dd.mm.yyyy"
    virtual QString datumdo() const = 0;
    virtual void setDatumod(const QString &text) = 0;
    virtual void setDatumdo(const QString &text) = 0;
    virtual QString datumodP() const = 0;  // comparison period
    virtual QString datumdop() const = 0;
    virtual bool primerjava() const = 0;   // Check3 "Primerjava"
    virtual Level level() const = 0;       // Option1..Option3
    virtual QString nzbir() const = 0;     // characters of the "Zbirno" level
    virtual bool samoAktivni() const { return false; } // Chaktivni (cumulative window)
    // Kreiraj_naloge and binding Rsnalogi to DATA2 (cumulative window, "Samo aktivni").
    virtual void kreirajNaloge() {}
    // The period window's caption.
    virtual void setCaption(const QString &) {}
    // Lets window events run (DoEvents) and pauses (Sleep), so that tests need not wait.
    virtual void yield() {}
    virtual void sleep(int /*milliseconds*/) {}
};

// Progress of a build: which month or period, which stage, how far; and the user's stop.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    // A build starts: "03.2025" for a month, "01.01.2025 - 31.12.2025" for a period.
    virtual void begin(const QString &what) { (void)what; }
    // A stage starts with its caption ("PRIPRAVA ZBIRA IZ GK", "Zapis zbirnih podatkov" ...) and
    // its number of rows (0 when not known yet).
    virtual void stage(const QString &caption, long rows) { (void)caption; (void)rows; }
    // Row `done` (1-based) of the stage is handled; lets events run now and then.
    virtual void step(long done) { (void)done; }
    // True once the user asked to stop.
    virtual bool stopRequested() { return false; }
    // The build has ended (committed, rolled back or failed).
    virtual void end() {}
};

// A stop asked through the progress: the build rolled back and ended.
class BuildStopped : public std::exception {
public:
    const char *what() const noexcept override { return "OBOL build stopped"; }
};

} // namespace obol
