// The user's way through the program's print windows, walked once for every end-to-end program:
// each step makes a window hand a report over to the report printer, and the program's own
// check looks at what was handed.
#pragma once

#include "ledger_reports/requestcommon.h"
#include "lib/generator.h"
#include "platform/db/recordset.h"
#include "platform/print/layoutrecord.h"
#include "support/testprompter.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace printwalk {

// What a program checks of each report a step handed over.
class PrintChecks {
public:
    virtual ~PrintChecks() = default;
    // The report printer is open with what a print window handed over under `family`.
    virtual void onHanded(const QString &family) = 0;
    // A request of a report window, handed over as the window hands it.
    void request(const ledger_reports::Request &r);
    // What was put into the hand-over directly, shown in the report printer as the window shows it.
    void shown(const QString &family);
};

struct Period {
    QString from, to;
};

// What a print window handed over, kept across the runs of the report printer: every button of
// the report printer closes it, and closing drops the caller's recordset and switches.
struct Handed {
    std::shared_ptr<db::Recordset> rs0;
    bool withoutItems = false, noStatus = false;
    QString fax;
};
Handed handed();
// The report printer open again (when a button closed it) with what was handed over, and the
// definition `definition` of its list chosen.
void reopen(const Handed &again, int definition);
// The report printer reopened with the definition, the PDF printer, a page range and copies chosen.
void chooseRange(const Handed &again, int definition, int from, int to, int copies = 1, bool collated = false);
// Runs `check` for every definition the report printer offers for what was handed over, with the
// report printer reopened on it and its file's name; closes the report printer at the end.
void eachDefinition(const std::function<void(const Handed &again, int definition, const QString &name)> &check);
// Prints what chooseRange chose into a PDF file in `folder` named by the definition, the range and
// the copies, the save dialog answered through `prompter`: the pages laid out; `pdf` gets the file.
std::vector<print::LaidPage> printRange(ui::TestPrompter &prompter, const QString &folder, const Handed &again,
                                        int definition, int from, int to, int copies = 1, bool collated = false,
                                        QString *pdf = nullptr);

// The program's clock stopped for the life of the object at the last tenth of a second of today:
// the prints a walk compares (a full print and its page ranges) carry one print date ("Datum
// izpisa: #DATUM#") and time however long the walk runs, also when it runs over midnight.
class StoppedClock {
public:
    StoppedClock();
    ~StoppedClock();
    StoppedClock(const StoppedClock &) = delete;
    StoppedClock &operator=(const StoppedClock &) = delete;
};

// The periods the sales reports are asked for.
struct SalesPeriods {
    Period articles;     // issued articles, itemized and aggregated
    Period issues;       // issues by document
    Period ledgerLinks;  // the ledger transfer of the invoices and credit notes
    QString inventoryDay;
    Period recap;
};
// The periods of the demo's working year the walks ask the sales reports for.
SalesPeriods demoSalesPeriods();

// Writes a demo installation into `folder` as the demo writer makes it, working year 2025, with
// `postings` ledger postings and, when `archive`, the year before in a ledger archive of its own;
// `adjust` may change further options first. Returns the folder's absolute path.
QString writeFirm(const QString &folder, int postings, bool archive,
                  const std::function<void(demo::Options &)> &adjust = {});

// An installation of the demo writer for the working year 2025, without an archive year, written
// once per program for each size: `postings` ledger postings and `salesLines` sales lines (0: the
// ordinary few hundred).
const QString &installationOf(int postings, int salesLines = 0);

// The firm in `home` loaded from its settings file as the main window loads it; `opener` stands
// in for the program that opens a written file.
void loadFirm(const QString &home, std::function<bool(const QString &)> opener);
// Closes what loadFirm opened and what a step left open.
void closeFirm();

void openItemsAndBalanceLists(PrintChecks &checks);
void balanceSheetForms(PrintChecks &checks);
void salesAndStock(PrintChecks &checks, const SalesPeriods &periods);
// The partner list, a letter to the first partner with an agreement, and that agreement; the
// letter's body is written into `firm`.
void partnersLettersAndAgreements(PrintChecks &checks, const QString &firm);
void projectPlans(PrintChecks &checks);
// The period window's realization over `periodWindow`; then the cumulative window: a statement
// sheet, the plan comparison sheet, the realization and the fixed-layout report.
void statementPrintouts(PrintChecks &checks, const Period &periodWindow);

} // namespace printwalk
