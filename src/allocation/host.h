#pragma once
// What an allocation run needs of the statement window that starts it. Both OBOL windows
// (the cumulative ZevObol and the period RukObol) are reached only through this interface, so
// the runs know nothing of the windows' widgets; tests give a stub that records the calls.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace allocation {

// Which window runs: the cumulative window works on months of OBOL_KUMULATIVNI, the period
// window on its own table Obol_<ddmmyyyy>_<ddmmyyyy>.
enum class Window { Cumulative, Period };

class Host {
public:
    virtual ~Host() = default;

    virtual Window window() const = 0;

    // The texts of the date fields `datumod` and `datumdo` ("dd.mm.yyyy" as typed).
    virtual QString datumod() const = 0;
    virtual QString datumdo() const = 0;
    // Sets the text of `datumod` (a run that rebuilds a part of the period puts it back).
    virtual void setDatumod(const QString &text) = 0;

    // Rebuilds the statement and reopens its recordset: the cumulative window's
    // kreirajTAB(Posodobi), the period window's kreirajTAB (which takes no argument).
    virtual void kreirajTAB(bool posodobi) = 0;
    // Builds the statement of from..to anew inside the run's open transaction, on its
    // connection, committing nothing: the cumulative window the month in OBOL_KUMULATIVNI, the
    // period window its period table (and the tables enclosing it) replaced. The window's
    // statement is closed until kreirajTAB(False) after the commit; the build's notices are
    // returned.
    virtual QStringList rebuildStatement(vb::Date from, vb::Date to) = 0;
    // The statement of from..to built before a run reckons from it, inside the run's transaction
    // (as rebuildStatement builds it): the run reckons from exactly the days it names.
    virtual QStringList buildStatement(vb::Date from, vb::Date to) { return rebuildStatement(from, to); }
    // Refills the statement grid.
    virtual void polni_tab() = 0;
    // True while the window's statement recordset is open (obolOdprt).
    virtual bool obolOdprt() const = 0;

    // The cumulative window's refresh of one month's allocation rows from the direct postings
    // (Kreiraj_obolDirektne); it reopens the own connections. Not offered by the period window.
    virtual void Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo,
                                      const QString &tabmesecod, const QString &tabmesecdo) = 0;

    // The window that owns the run's dialogs and progress (may be null in tests).
    virtual QWidget *parentWidget() const = 0;
    // Lets pending window events run (DoEvents) and pauses; tests make both do nothing.
    virtual void yield() {}
    virtual void sleep(int milliseconds) { (void)milliseconds; }
};

} // namespace allocation
