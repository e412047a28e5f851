/*
 * Drives the program's print windows with fixed input so that their printouts arrive in the one
 * shared report printer, report::frmOTISK::instance(), where the caller's onHanded examines them.
 * Data travels through the global report::handover(): a step fills it through request, shown or a
 * window's own button, and a check keeps a copy from handed to feed back through reopen after a
 * print has closed the window. chooseRange and printRange build on reopen and end in a PDF whose
 * laid-out pages are returned. The steps read global connections and settings, so loadFirm has to
 * come before them and closeFirm after.
 */
#include "printwalk.h"

#include "communication/agreements.h"
#include "communication/letters.h"
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "obol/obolstate.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/fixedreport.h"
#include "obolprint/izpisobol.h"
#include "obolprint/printframe.h"
#include "obolprint/realization.h"
#include "obolprint/register.h"
#include "partners/izpispart.h"
#include "planning/printparams.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "sales_reports/fkn.h"
#include "support/demofirm.h"
#include "support/pdfprinter.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/stockhold.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace printwalk {

void PrintChecks::request(const ledger_reports::Request &r)
{
    // The hand-over comes first because onHanded expects the report printer to be open already;
    // the report's own name serves as the family.
    ledger_reports::handOver(r);
    onHanded(r.name);
}

void PrintChecks::shown(const QString &family)
{
    // The caller must have put the report name and parameters into the hand-over by now, since
    // nothing is filled in here.
    report::frmOTISK::instance()->Show();
    onHanded(family);
}

SalesPeriods demoSalesPeriods()
{
    // The periods all lie in 2025, the working year writeFirm sets, and are written day.month.year
    // as the windows' text fields take them.
    SalesPeriods periods;
    periods.articles = {QStringLiteral("01.04.2025"), QStringLiteral("30.04.2025")};
    periods.issues = {QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025")};
    periods.ledgerLinks = {QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025")};
    periods.inventoryDay = QStringLiteral("31.01.2025");
    periods.recap = {QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025")};
    return periods;
}

Handed handed()
{
    // The order in the braces must follow the fields of Handed: the two switches are both bool, so
    // swapping them would still compile. The recordset is shared, not duplicated; the copied
    // pointer keeps it alive once the report printer drops its own.
    const auto &h = report::handover();
    return {h.Rs0, h.DOKBREZPOSTAVK, h.Nedovolistatus, h.Mfax};
}

void reopen(const Handed &again, int definition)
{
    auto *w = report::frmOTISK::instance();
    // An open window keeps its hand-over and only changes the definition. After a close, just
    // these four fields are put back, before Show; report name and parameters are not, so a Handed
    // is good only for the report handed over last.
    if (!w->isLoaded()) {
        auto &h = report::handover();
        h.Rs0 = again.rs0;
        h.DOKBREZPOSTAVK = again.withoutItems;
        h.Nedovolistatus = again.noStatus;
        h.Mfax = again.fax;
        w->Show();
    }
    // Qt emits no change signal when the index is already current, so the handler is called
    // directly to load the definition in that case too.
    w->Combotip->setCurrentIndex(definition);
    w->Combotip_Click();
}

void chooseRange(const Handed &again, int definition, int from, int to, int copies, bool collated)
{
    // This must come first: a previous print may have closed the window whose fields are set
    // below.
    reopen(again, definition);
    auto *w = report::frmOTISK::instance();
    w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
    w->Comboprt_Click();
    // The range is typed after the printer's handler has run, so these values are the last ones
    // set. The end may lie beyond the last page: the tests pass 1 to 99999 for a full print.
    w->Stranod->setText(QString::number(from));
    w->Strando->setText(QString::number(to));
    w->Kopij->setCurrentText(QString::number(copies));
    w->Chkcop->setChecked(collated);
}

void eachDefinition(const std::function<void(const Handed &again, int definition, const QString &name)> &check)
{
    auto *w = report::frmOTISK::instance();
    // A failed assertion leaves only this function; the step that called onHanded carries on with
    // its next report.
    ASSERT_TRUE(w->isLoaded());
    // What was handed over and the number of definitions are both taken before the first check,
    // because a check that prints closes the window and drops the recordset.
    const Handed again = handed();
    const int definitions = w->Combotip->count();
    for (int d = 0; d < definitions; ++d) {
        reopen(again, d);
        // The path belongs to the chosen definition, so it is read after reopen. Only the last
        // suffix is cut off, and the tests use the result as a key, such as DOK_DOG.
        const QString name = QFileInfo(w->definitionPath).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        check(again, d, name);
    }
    // The last check may have closed the window by printing, or left it open by not printing.
    if (w->isLoaded())
        w->close();
}

std::vector<print::LaidPage> printRange(ui::TestPrompter &prompter, const QString &folder, const Handed &again,
                                        int definition, int from, int to, int copies, bool collated, QString *pdf)
{
    // The definition must be chosen before the file name is built, as the name comes from
    // definitionPath.
    chooseRange(again, definition, from, to, copies, collated);
    auto *w = report::frmOTISK::instance();
    // For example, pages 1 to 3 of DOK_DOG in two collated copies give DOK_DOG-1-3-2z.pdf, without
    // the z when not collated. Repeating the same arguments yields the same file name.
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2-%3-%4%5.pdf")
                                                   .arg(QFileInfo(w->definitionPath).completeBaseName())
                                                   .arg(from)
                                                   .arg(to)
                                                   .arg(copies)
                                                   .arg(collated ? "z" : ""));
    // The answer has to be waiting before the click, because the save dialog asks for it while the
    // click is still being handled.
    prompter.answerFile(file);
    w->Commandtisk->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
    if (pdf)
        *pdf = file;
    // The pages are looked up by file name and copied out, so the result does not depend on the
    // record afterwards. Without a record the result is empty, which callers notice by the page
    // count; both test fixtures switch layout recording on beforehand.
    const print::LaidDocument *d = print::laidDocument(file);
    return d ? d->pages : std::vector<print::LaidPage>{};
}

StoppedClock::StoppedClock() { vb::setClockForTesting(QDateTime(QDate::currentDate(), QTime(23, 59, 59, 900))); }

// A null time ends the stop. The clock is global, so of two overlapping objects the first
// destroyed would end it for both.
StoppedClock::~StoppedClock() { vb::setClockForTesting(QDateTime()); }

QString writeFirm(const QString &folder, int postings, bool archive, const std::function<void(demo::Options &)> &adjust)
{
    demo::Options o;
    o.folder = folder;
    o.postings = postings;
    o.year = 2025;
    o.archive = archive;
    o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    // An empty std::function would throw when called. The adjustment runs last, so it can override
    // the values set above, as installationOf does with the sales lines.
    if (adjust)
        adjust(o);
    demo::generateInstallation(o);
    return QDir(folder).absolutePath();
}

const QString &installationOf(int postings, int salesLines)
{
    // The map lives until the program ends and so do the temporary folders it owns. Map entries do
    // not move when others are added, so a returned reference stays valid.
    static std::map<std::pair<int, int>, std::pair<std::unique_ptr<testsupport::TempDir>, QString>> written;
    auto &w = written[{postings, salesLines}];
    // A new key gets an empty entry, and the missing folder marks it as not yet written. Sizes
    // {500, 0} and {500, 2000} thus get two folders, while repeated calls share one, including any
    // changes made in it.
    if (!w.first) {
        w.first = std::make_unique<testsupport::TempDir>();
        w.second = writeFirm(w.first->path(), postings, false, [salesLines](demo::Options &o) { o.salesLines = salesLines; });
    }
    return w.second;
}

void loadFirm(const QString &home, std::function<bool(const QString &)> opener)
{
    // Clears what an earlier test may have left, before anything of this firm is loaded.
    report::resetHandover();
    // What the main window does before it loads the firm: the program folder current, the
    // settings file in it, the OBOL variant from OBOL.ini (the base variant in the demo).
    testsupport::startDemoInstallation(home);
    office::setFileOpener(std::move(opener));
    print::refreshPrinters();
}

void closeFirm()
{
    // The order matters: the window and the hand-over let go of their recordsets while the
    // connections are still open, then the connections are closed, and only then are the globals
    // holding them reset.
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    office::setFileOpener({});
    report::resetHandover();
    auto &c = core::connections();
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGax, c.cnGaxShape, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
        core::closeQuietly(cn);
    core::resetGlobals();
    // Loading made the firm's folder current; stepping out of it lets a temporary folder be
    // removed, which Windows refuses for a current directory.
    QDir::setCurrent(QDir::tempPath());
}

void openItemsAndBalanceLists(PrintChecks &checks)
{
    // The three loops make eight requests: two here, four for each mix of overdue and currency,
    // and two with and without the balance restriction. Each is checked in full before the next is
    // built.
    for (const bool overdue : {false, true}) {
        ledger_reports::OdprteInput in;
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");
        in.samoZapadle = overdue;
        checks.request(ledger_reports::buildOdprte(in));
    }
    for (const bool overdue : {false, true})
        for (const char *currency : {"", "USD"}) {
            ledger_reports::SalodprteInput in;
            in.datumdo = QStringLiteral("31.12.2025");
            in.samoZapadle = overdue;
            in.skl = QString::fromLatin1(currency);
            // Only the foreign-currency list is narrowed to an account; the other keeps the
            // input's default.
            if (!in.skl.isEmpty())
                in.konto = QStringLiteral("1210");
            checks.request(ledger_reports::buildSalodprte(in));
        }
    for (const bool withBalance : {false, true}) {
        ledger_reports::SalprometaInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");  // customers
        in.konto2 = QStringLiteral("2200"); // suppliers
        in.onlyWithBalance = withBalance;
        checks.request(ledger_reports::buildSalprometa(in));
    }
}

void balanceSheetForms(PrintChecks &checks)
{
    for (const bool thousands : {false, true}) {
        auto *w = new ledger_reports::Izpis_bilobrazcev;
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->obrazec->combo->setEditText(QStringLiteral("IPI"));
        // Setting the edit text alone does not confirm an entry, so the combo is made to validate
        // it before the button relies on the form.
        ASSERT_TRUE(w->obrazec->combo->validateNow());
        (thousands ? w->Option2 : w->Option1)->setChecked(true);
        w->Dodaj->click();
        // Lets events queued by the click run before the check looks at the report printer.
        QCoreApplication::processEvents();
        checks.onHanded(thousands ? QStringLiteral("POR_biltisoc") : QStringLiteral("POR_bilobrazci"));
    }
}

void salesAndStock(PrintChecks &checks, const SalesPeriods &periods)
{
    // What a sales window holds of the stock database while it is open.
    sales_reports::StockHold stock;
    for (const bool aggregated : {false, true}) {
        sales_reports::IzdartInput in;
        in.datumod = periods.articles.from;
        in.datumdo = periods.articles.to;
        in.aggregated = aggregated;
        checks.request(sales_reports::buildIzdart(in));
    }
    {
        sales_reports::IzdajeInput in;
        in.datumod = periods.issues.from;
        in.datumdo = periods.issues.to;
        checks.request(sales_reports::buildIzdaje(in));
    }
    {
        sales_reports::FknInput in;
        in.datumod = periods.ledgerLinks.from;
        in.datumdo = periods.ledgerLinks.to;
        in.kinds = {QString::fromUtf8("Računi (RAC)"), QStringLiteral("Dobropisi (DBR)")};
        checks.request(sales_reports::buildFkn(in));
    }
    {
        sales_reports::InvlisteInput in;
        in.dan = periods.inventoryDay;
        checks.request(sales_reports::buildInvliste(in));
    }
    {
        sales_reports::RekapInput in;
        in.datumod = periods.recap.from;
        in.datumdo = periods.recap.to;
        checks.request(sales_reports::buildRekap(in));
    }
}

void partnersLettersAndAgreements(PrintChecks &checks, const QString &firm)
{
    // The partner list, as its print window hands it over.
    partners::PrintCriteria criteria;
    report::handover().ImeIzpisa = QStringLiteral("POR_SIFPART");
    report::handover().reportParams = partners::partnerListParams(criteria);
    checks.shown(QStringLiteral("POR_SIFPART"));

    // A letter to the first partner with an agreement, and that agreement.
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // Sorted by partner, so the first row is the same agreement in each run on the same data; its
    // partner receives the letter and its key selects the agreement printed below.
    rs->Open(QStringLiteral("SELECT idepa, KLJUC FROM dogovori ORDER BY idepa"), core::connections().cnPart,
             db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());
    const QString partner = rs->Fields(QStringLiteral("idepa")).Value().toString();
    const vb::Variant key = rs->Fields(QStringLiteral("KLJUC")).Value();

    QFile body(QDir(firm).filePath(QStringLiteral("Dopis.rtf")));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    // The accented letter is written as an RTF hex escape, which keeps the file plain ASCII. The
    // file is closed before its path is handed on, so the text is fully written.
    body.write("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Spo\\'9atovani, besedilo dopisa.\\par}");
    body.close();
    const QStringList templates = communication::letterTemplates(core::settings().reportsFolder);
    ASSERT_FALSE(templates.isEmpty());
    const auto letter = communication::letterHandover(templates[0], vb::Variant(partner), vb::Variant(),
                                                      body.fileName());
    report::handover().ImeIzpisa = letter.reportName;
    report::handover().reportParams = letter.params;
    checks.shown(letter.reportName);
    // A check may leave the letter open; it is closed before the agreement's parameters replace
    // the letter's.
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();

    // Reassigning drops the letter's parameters; the agreement gets three, the first two empty and
    // the selecting condition at index 2.
    report::handover().reportParams.assign(3, vb::Variant());
    report::handover().reportParams[2] = vb::Variant(communication::agreementCondition(partner, key));
    report::handover().ImeIzpisa = QStringLiteral("DOK_DOG");
    checks.shown(QStringLiteral("DOK_DOG"));
}

void projectPlans(PrintChecks &checks)
{
    for (const auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic}) {
        ledger_reports::Request r;
        r.name = planning::planReportInfo(kind).reportName;
        // The same day is passed as a date and as text, so both must be changed together.
        r.params = planning::planReportParams(kind, vb::DateSerial(2025, 12, 31), QStringLiteral("31.12.2025"),
                                              QString(), QString());
        checks.request(r);
    }
}

void statementPrintouts(PrintChecks &checks, const Period &periodWindow)
{
    // The period window's realization.
    {
        auto w = std::make_unique<obol::RukObol>();
        // The unique_ptr owns the window; if close() deleted it as well, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        w->setSleep([](int) {});
        w->prviPrikaz = false;
        w->datumod->setMaskedText(periodWindow.from);
        w->datumdo->setMaskedText(periodWindow.to);
        w->Command1_Click();
        w->Option1->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand.
        w->Option1_Click();
        w->mnurealizacija_Click();
        checks.onHanded(QStringLiteral("POR_realizacija"));
        w->close();
    }
    // The cumulative window: a statement sheet, the plan comparison sheet, the realization and
    // the fixed-layout report.
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->resize(1200, 700);
    w->show();
    // This window always uses March 2025, whatever periodWindow holds, and the comparison and
    // fixed-layout report below use the same month.
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->Form_Activate();
    w->kreiraj->click();
    // The printouts below need the statement built by the click above, so the step stops here
    // without it.
    ASSERT_TRUE(w->state().obolOdprt);
    w->Option1->setChecked(true);
    w->Option1_Click();

    w->menutiskaj->trigger();
    auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    sheet->Combo1->setEditText(QStringLiteral("3"));
    sheet->Dodaj->click();
    checks.onHanded(QStringLiteral("POR_OBOL1"));

    // The comparison with a month built (a comparison of months not built is refused).
    w->datumodP->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdop->setMaskedText(QStringLiteral("31.03.2025"));
    // A click toggles the box: this one turns the comparison on, and the second one below turns it
    // off again before the realization is printed.
    w->Check3->click();
    w->menutiskaj->trigger();
    // The sheet is fetched anew, not reused from the first printout, whose button may have closed
    // it.
    sheet = obolprint::IzpisObol::instance(true, nullptr);
    sheet->Dodaj->click();
    checks.onHanded(QStringLiteral("POR_OBOLP"));
    w->Check3->click();

    obolprint::printRealization(*w);
    checks.onHanded(QStringLiteral("POR_Krealizacija"));

    const auto params = obolprint::fixedReportParams(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"),
                                                     QStringLiteral("1"), QStringLiteral("99999"));
    report::handover().ImeIzpisa = QStringLiteral("POR_OBOLPOR");
    report::handover().reportParams = params;
    // The recordset is created from the very parameters handed over, so the two cannot disagree
    // about period or range.
    report::handover().Rs0 = obolprint::kreirajRS(params);
    checks.shown(QStringLiteral("POR_OBOLPOR"));
    w->close();
    // The interval belongs to the class and outlives these windows, so it is set again for
    // whatever prints later.
    obolprint::PrintFrame::setWaitInterval(1000);
}

} // namespace printwalk
