// The demo firm with two journal entries another program wrote: each posting an amount of money,
// the two on one side together past the range of money. Every report, list, graph and statement
// that sums the ledger refuses them in a plain box naming the column and the postings, never a
// cut or wrapped figure, never the raw error box, never an empty page.
#include "printwalk.h"
#include "sqlitefile.h"

#include "core/globals.h"
#include "graphs/rukgrafi.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/izpis_odprtih.h"
#include "ledger_reports/izpis_salodprtih.h"
#include "ledger_reports/openitems.h"
#include "ledger_reports/requestwindow.h"
#include "obol/obolstate.h"
#include "planning/printdialog.h"
#include "planning/rukpro.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/printframe.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "sales_reports/izpis_fkn.h"
#include "sales_reports/izpis_izdaje.h"
#include "sales_reports/izpis_izdart.h"
#include "sales_reports/izpis_rekapizd.h"
#include "sales_reports/izpisi_invliste.h"
#include "shell/windowregistry.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The firm, written once: the demo's year 2025 and two entries of 900.000.000.000.000,00 each in
// March, a customer's invoice on 1200 against revenue on 7600 of a cost centre.
const QString &firm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File gk(QDir(p).filePath(QStringLiteral("GK.MDB")));
        const QList<QStringList> sample =
            sqlitefile::File(QDir(p).filePath(QStringLiteral("GK.MDB")), false)
                .rows(QStringLiteral("SELECT (SELECT idepa FROM PROMET WHERE konto='1200' AND idepa<>'' LIMIT 1), "
                                     "(SELECT strm FROM PROMET WHERE konto='7600' AND strm<>'' LIMIT 1)"));
        const QString partner = sample.at(0).at(0), centre = sample.at(0).at(1);
        for (const char *doc : {"VS-1", "VS-2"}) {
            const QString d = QString::fromLatin1(doc);
            gk.exec(QStringLiteral("INSERT INTO PROMET (konto, strm, dur, datumknj, temeljnica, stevdok, stevrac, idepa, "
                                   "opis, sitdebet, sitkredit, debet, kredit, valuta, status) VALUES "
                                   "('1200', '', '2025-03-10', '2025-03-10', 'VS', '%1', '%1', '%2', 'Velik račun', "
                                   "900000000000000, 0, 0, 0, '2025-04-10', ''), "
                                   "('7600', '%3', '2025-03-10', '2025-03-10', 'VS', '%1', '%1', '', 'Velik račun', "
                                   "0, 900000000000000, 0, 0, NULL, '')")
                        .arg(d, partner, centre));
        }
        return p;
    }();
    return path;
}

const QString kRefusal = QStringLiteral("Vsota stolpca \"Debet\" je prevelika, program je ne more izračunati "
                                        "(vrstice 1200/VS-1, 1200/VS-2).");

class StoredSums : public ::testing::Test {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(firm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        printwalk::closeFirm();
        vb::setClockForTesting(QDateTime());
    }
    // Every reader of the ledger, as the user asks it: each shows the box `napaka` once for every
    // sum asked, and nothing is handed to the report printer or shown as a figure. Without
    // `inStatement` the postings at fault are of accounts the statement does not sum: its builds
    // read none of them and build the statement.
    void walkLedgerReaders(const QString &napaka, bool inStatement = true);
    // The boxes shown, each as its title and its words.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &c : prompter.calls())
            out << c.title + QStringLiteral(": ") + c.text;
        return out;
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", firm()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

// A request window asked for its report.
template <typename W>
void requested(W *w, const std::function<void(W *)> &fill)
{
    w->show();
    fill(w);
    w->dodaj_Click();
    QApplication::processEvents();
}

} // namespace

// Every reader of the ledger, as the user asks it: the one plain box, and nothing handed to the
// report printer or shown as a figure.
TEST_F(StoredSums, EveryReaderOfTheLedgerRefusesTheSumInAPlainBox)
{
    walkLedgerReaders(QStringLiteral("Napaka: ") + kRefusal);
}

void StoredSums::walkLedgerReaders(const QString &napaka, bool inStatement)
{
    const struct Reader {
        const char *what;
        std::function<void()> ask;
        int asks = 1;           // the sums the user asked for
        bool statement = false; // a build of the statement, which sums the postings of its period
    } readers[] = {
        {"Bilančni obrazci, IPI",
         [] {
             auto *w = new ledger_reports::Izpis_bilobrazcev;
             w->show();
             w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
             w->obrazec->combo->setEditText(QStringLiteral("IPI"));
             ASSERT_TRUE(w->obrazec->combo->validateNow());
             w->Dodaj->click();
             QApplication::processEvents();
         }},
        {"Bilančni obrazci, BS v tisočih",
         [] {
             auto *w = new ledger_reports::Izpis_bilobrazcev;
             w->show();
             w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
             w->obrazec->combo->setEditText(QStringLiteral("BS"));
             ASSERT_TRUE(w->obrazec->combo->validateNow());
             w->Option2->setChecked(true);
             w->Dodaj->click();
             QApplication::processEvents();
         }},
        {"Odprte postavke po računih",
         [] {
             requested<ledger_reports::Izpis_odprtih>(new ledger_reports::Izpis_odprtih, [](auto *w) {
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
             });
         }},
        {"Saldolista odprtih postavk",
         [] {
             requested<ledger_reports::Izpis_salodprtih>(new ledger_reports::Izpis_salodprtih, [](auto *w) {
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
             });
         }},
        {"Saldolista prometa s primerjalnim obdobjem",
         [] {
             requested<ledger_reports::Izpis_salprometa>(new ledger_reports::Izpis_salprometa, [](auto *w) {
                 w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->DatumodP->setMaskedText(QStringLiteral("01.03.2025"));
                 w->DatumdoP->setMaskedText(QStringLiteral("31.03.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
                 w->konto2->combo->setEditText(QStringLiteral("2200"));
             });
         }},
        {"KUPCI",
         [] {
             auto *w = new ledger_reports::OpenItemsWindow(ledger_reports::Side::Customers);
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             QApplication::processEvents();
             EXPECT_FALSE(w->rs && w->rs->RecordCount() > 0) << "a list of balances shown";
             w->close();
         }},
        {"DOBAVITELJI",
         [] {
             auto *w = new ledger_reports::OpenItemsWindow(ledger_reports::Side::Suppliers);
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             QApplication::processEvents();
             EXPECT_FALSE(w->rs && w->rs->RecordCount() > 0) << "a list of balances shown";
             w->close();
         }},
        {"Stroški/prihodki: ob odprtju, po mesecih in po kontih",
         [] {
             graphs::registerWindows();
             auto *w = static_cast<graphs::RUKGRAFI *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKGRAFI")));
             ASSERT_TRUE(w);
             w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
             w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
             w->Command2->click();
             w->Command3->click();
             delete w;
         },
         3}, // the graph of the window's opening, by months, by accounts
        {"STROŠKOVNI PLAN (projekti)",
         [] {
             auto *w = new planning::RUKpro;
             w->show();
             QApplication::processEvents();
             EXPECT_FALSE(w->rs && w->rs->State() == db::adStateOpen && w->rs->RecordCount() > 0)
                 << "projects shown with their costs";
             delete w;
         }},
        {"Tiskanje plana projekta, zbirno in analitično",
         [] {
             for (const auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic}) {
                 // A dialog that handed its report over has closed and is gone.
                 QPointer<planning::PlanPrintDialog> w = new planning::PlanPrintDialog(kind);
                 w->show();
                 w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->dodaj_Click();
                 QApplication::processEvents();
                 delete w.data();
             }
         },
         2},
        {"OBOL obdobja, Posodobi",
         [inStatement] {
             auto w = std::make_unique<obol::RukObol>();
             w->setAttribute(Qt::WA_DeleteOnClose, false);
             w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
             w->setSleep([](int) {});
             w->prviPrikaz = false;
             w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
             w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
             w->Command1->click();
             if (inStatement)
                 EXPECT_FALSE(w->state().obolOdprt);
             w->close();
         },
         1, true},
        {"OBOL kumulativno, Kreiraj obol",
         [] {
             auto w = std::make_unique<obol::ZevObol>();
             w->setAttribute(Qt::WA_DeleteOnClose, false);
             w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
             w->show();
             w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
             w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
             w->Form_Activate();
             w->kreiraj->click();
             w->close();
         },
         1, true},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        r.ask();
        QStringList expected;
        for (int i = 0; i < (r.statement && !inStatement ? 0 : r.asks); ++i)
            expected << napaka;
        EXPECT_EQ(boxes(), expected);
        auto *printer = report::frmOTISK::instance();
        EXPECT_FALSE(printer->isLoaded()) << "handed to the report printer";
        if (printer->isLoaded())
            printer->close();
        report::resetHandover();
    }
}

namespace {

// The demo firm, written once, with a cost plan another program wrote: two amounts of one kind in
// cost centres of the group "9" that each fit, together not.
const QString &planFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File(QDir(p).filePath(QStringLiteral("ZEV.MDB")))
            .exec(QStringLiteral("INSERT INTO plan (Strm, vsp, znesek) VALUES ('91', '101', 900000000000000), "
                                 "('92', '101', 900000000000000)"));
        return p;
    }();
    return path;
}

class StoredPlanSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(planFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard planHome{"ZEV_HOME", planFirm()};
};

} // namespace

// "Plan" reads and checks only the plan of the cost centre and kinds shown: the amounts of cost
// centres not shown that cannot be added leave the comparison shown and "Tiskaj" opens its sheet.
// Amounts of the rows shown that cannot be added refuse it in words, and "Tiskaj" refuses it again
// by the same words and prints no sheet of an empty statement.
TEST_F(StoredPlanSums, PrintingThePlanComparisonChecksTheRowsItShows)
{
    obolprint::registerWindows();
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->show();
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->Form_Activate();
    w->kreiraj->click();
    ASSERT_TRUE(w->state().obolOdprt) << boxes().join('\n').toStdString();
    const QString centre = w->DATA2->Recordset()->Fields("nalog").Value().toString().trimmed();
    ASSERT_FALSE(centre.startsWith(QLatin1Char('9'))) << centre.toStdString();
    prompter.clear();
    w->ChKPLAN->click();
    EXPECT_EQ(boxes(), QStringList{});
    w->menutiskaj->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes(), QStringList{});
    {
        QPointer<obolprint::IzpisObol> shown = obolprint::IzpisObol::instance(true, nullptr);
        EXPECT_TRUE(shown && shown->isVisible()) << "the sheet's dialog of the comparison shown did not open";
        if (shown)
            shown->close();
        QApplication::processEvents();
    }

    // Another program writes amounts of a kind the comparison shows into the cost centre shown.
    w->ChKPLAN->click();
    auto kinds = w->state().rsSeznamVS;
    ASSERT_TRUE(kinds && kinds->RecordCount() > 0);
    const QString kind = kinds->fieldValueAt(1, kinds->fieldIndex(QStringLiteral("vsp"))).toString().trimmed();
    sqlitefile::File(QDir(planFirm()).filePath(QStringLiteral("ZEV.MDB")))
        .exec(QStringLiteral("INSERT INTO plan (Strm, vsp, znesek) VALUES ('%1', '%2', 900000000000000), "
                             "('%1Z', '%2', 900000000000000)")
                  .arg(centre, kind));
    const QString napaka = QStringLiteral("Napaka: Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati "
                                          "(vrstice %1/%2, %1/%2Z).")
                               .arg(kind, centre);
    prompter.clear();
    w->ChKPLAN->click();
    EXPECT_EQ(boxes(), QStringList{napaka});

    prompter.clear();
    w->menutiskaj->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes(), QStringList{napaka});
    auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
    if (sheet->isVisible()) {
        ADD_FAILURE() << "the sheet's dialog opened";
        sheet->Dodaj->click();
        QApplication::processEvents();
    }
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded()) << "an empty statement handed to the report printer";
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    w->close();
}

namespace {

// The demo firm, written once, with revenue of 600.000.000.000.000,00 another program posted (the
// ledger holds it) and the form "IPI" counting the revenue twice in its row 110 (by "76" and by
// "7"): the row's lines add up past the range of money.
const QString &formFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File gk(QDir(p).filePath(QStringLiteral("GK.MDB")));
        gk.exec(QStringLiteral("INSERT INTO PROMET (konto, strm, dur, datumknj, temeljnica, stevdok, stevrac, idepa, "
                               "opis, sitdebet, sitkredit, debet, kredit, valuta, status) VALUES "
                               "('7600', '', '2025-03-10', '2025-03-10', 'VS', 'VS-1', 'VS-1', '', 'Velik račun', "
                               "0, 600000000000000, 0, 0, NULL, '')"));
        gk.exec(QStringLiteral("INSERT INTO defpost (obrazec, aop, zap, nivo, polje, PLUSMINUS, DK) "
                               "VALUES ('IPI', '110', 99, 1, '7', '-', 'S')"));
        return p;
    }();
    return path;
}

class StoredFormSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(formFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard formHome{"ZEV_HOME", formFirm()};
};

} // namespace

// A row of a form whose lines each fit but add up past the range of money: named by the row in
// the plain box, nothing stored or printed (before, the sum wrapped round into another figure).
TEST_F(StoredFormSums, AFormRowWhoseLinesAddUpPastTheRangeIsNamed)
{
    const QString before = sqlitefile::File(QDir(formFirm()).filePath(QStringLiteral("GK.MDB")), false)
                               .rows(QStringLiteral("SELECT group_concat(ifnull(ZNESEK1, ''), ';') FROM izppost "
                                                    "WHERE obrazec='IPI'"))
                               .at(0)
                               .at(0);
    auto *w = new ledger_reports::Izpis_bilobrazcev;
    w->show();
    w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
    w->obrazec->combo->setEditText(QStringLiteral("IPI"));
    ASSERT_TRUE(w->obrazec->combo->validateNow());
    w->Dodaj->click();
    QApplication::processEvents();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Napaka: Vsota stolpca \"Znesek\" je prevelika, program je ne more "
                                                  "izračunati (vrstice 110).")});
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    EXPECT_EQ(sqlitefile::File(QDir(formFirm()).filePath(QStringLiteral("GK.MDB")), false)
                  .rows(QStringLiteral("SELECT group_concat(ifnull(ZNESEK1, ''), ';') FROM izppost WHERE obrazec='IPI'"))
                  .at(0)
                  .at(0),
              before);
}

namespace {

// The demo firm, written once, with two direct postings of the statement another program wrote,
// each an amount, together none.
const QString &directFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File(QDir(p).filePath(QStringLiteral("ZEV.MDB")))
            .exec(QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO, izvor) VALUES "
                                 "('2025-03-15', '91', '101', 900000000000000, 'Neposredno', 'P', ''), "
                                 "('2025-03-16', '92', '101', 900000000000000, 'Neposredno', 'P', '')"));
        return p;
    }();
    return path;
}

class StoredDirectSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(directFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard directHome{"ZEV_HOME", directFirm()};
};

} // namespace

// Both builds of the statement over the direct postings: the plain box naming them, no statement.
TEST_F(StoredDirectSums, TheStatementBuildsNameTheDirectPostings)
{
    const QString napaka = QStringLiteral("Napaka: Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati "
                                          "(vrstice 101/91, 101/92).");
    {
        SCOPED_TRACE("OBOL obdobja");
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        w->setSleep([](int) {});
        w->prviPrikaz = false;
        w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
        w->Command1->click();
        EXPECT_EQ(boxes(), QStringList{napaka});
        EXPECT_FALSE(w->state().obolOdprt);
        w->close();
    }
    {
        SCOPED_TRACE("OBOL kumulativno");
        prompter.clear();
        auto w = std::make_unique<obol::ZevObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        w->show();
        w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
        w->Form_Activate();
        w->kreiraj->click();
        EXPECT_EQ(boxes(), QStringList{napaka});
        w->close();
    }
}

namespace {

// The demo firm, written once, whose cumulative statement of February another program wrote: two
// amounts of one cost centre that each fit, together not.
// A cost centre of the demo's revenues (its statement sheets are printed), found in its ledger.
QString revenueCentre(const QString &firm)
{
    return sqlitefile::File(QDir(firm).filePath(QStringLiteral("GK.MDB")), false)
        .rows(QStringLiteral("SELECT strm FROM PROMET WHERE konto='7600' AND strm<>'' AND dur LIKE '2025-03%' "
                             "ORDER BY strm LIMIT 1"))
        .at(0)
        .at(0);
}

const QString &cumulativeFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File(QDir(p).filePath(QStringLiteral("ZEV.MDB")))
            .exec(QStringLiteral("INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) VALUES "
                                 "(900000000000000, 'S', '201', '%1', 'S', '202502'), "
                                 "(900000000000000, 'S', '202', '%1', 'S', '202502')")
                      .arg(revenueCentre(p)));
        return p;
    }();
    return path;
}

class StoredStatementSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(cumulativeFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard statementHome{"ZEV_HOME", cumulativeFirm()};
};

} // namespace

// The fixed-layout report over February, the mass printout and the realization: the statement's
// sums refused in the plain box by the column and rows, never the error box, nothing handed to the
// report printer.
TEST_F(StoredStatementSums, TheStatementPrintoutsRefuseTheSumInAPlainBox)
{
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->show();
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->Form_Activate();
    w->kreiraj->click();
    ASSERT_TRUE(w->state().obolOdprt) << boxes().join('\n').toStdString();
    const QString napaka = QStringLiteral("Napaka: Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati "
                                          "(vrstice 202502/201/%1, 202502/202/%1).")
                              .arg(revenueCentre(cumulativeFirm()));
    // A printout handed to the report printer is seen there and closed (a mass printout waits
    // for it).
    bool handed = false;
    QTimer printer;
    printer.setInterval(10);
    QObject::connect(&printer, &QTimer::timeout, [&handed] {
        if (report::frmOTISK::instance()->isLoaded()) {
            handed = true;
            report::frmOTISK::instance()->close();
        }
    });
    printer.start();
    {
        SCOPED_TRACE("Tiskanje po obrazcu");
        prompter.clear();
        w->mnuportisk->trigger();
        auto *d = obolprint::IzpisObolPor::instance(nullptr);
        ASSERT_TRUE(d->isVisible());
        d->nalog[0]->setEditText(QStringLiteral("1"));
        d->nalog[1]->setEditText(QStringLiteral("99999"));
        d->datumod->setMaskedText(QStringLiteral("01.02.2025"));
        d->datumdo->setMaskedText(QStringLiteral("28.02.2025"));
        d->Dodaj->click();
        QApplication::processEvents();
        EXPECT_EQ(boxes(), QStringList{napaka});
        EXPECT_FALSE(handed || report::frmOTISK::instance()->isLoaded()) << "handed to the report printer";
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        handed = false;
        if (d->isVisible())
            d->close();
    }
    {
        SCOPED_TRACE("Masovni izpis");
        prompter.clear();
        // The sheets of February, the month another program wrote.
        w->datumod->setMaskedText(QStringLiteral("01.02.2025"));
        w->datumdo->setMaskedText(QStringLiteral("28.02.2025"));
        w->mnuMASizpis->trigger();
        auto *d = obolprint::IzpisObolMas::instance(true, nullptr);
        ASSERT_TRUE(d->isVisible());
        d->Dodaj->click();
        QApplication::processEvents();
        EXPECT_EQ(boxes(), QStringList{napaka});
        EXPECT_FALSE(handed || report::frmOTISK::instance()->isLoaded()) << "handed to the report printer";
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        handed = false;
        if (d->isVisible())
            d->close();
    }
    {
        SCOPED_TRACE("Realizacija");
        prompter.clear();
        w->mnurealizacija->trigger();
        QApplication::processEvents();
        EXPECT_EQ(boxes(), QStringList{napaka});
        EXPECT_FALSE(handed || report::frmOTISK::instance()->isLoaded()) << "handed to the report printer";
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
    }
    w->close();
    obolprint::PrintFrame::setWaitInterval(1000);
}

namespace {

// A ledger posting another program wrote into the demo firm's working year (March 2025) on the
// customers' account 1200; `amounts` the values of sitdebet, sitkredit, debet, kredit.
void postLedger(const QString &firm, const QString &doc, const QString &amounts, const QString &currency = {})
{
    sqlitefile::File(QDir(firm).filePath(QStringLiteral("GK.MDB")))
        .exec(QStringLiteral("INSERT INTO PROMET (konto, strm, dur, datumknj, temeljnica, stevdok, stevrac, idepa, "
                             "opis, sitdebet, sitkredit, debet, kredit, tujavaluta, valuta, status) VALUES "
                             "('1200', '', '2025-03-10', '2025-03-10', 'VS', '%1', '%1', "
                             "(SELECT idepa FROM PROMET WHERE konto='1200' AND idepa<>'' LIMIT 1), 'Velik račun', %2, "
                             "'%3', '2025-04-10', '')")
                  .arg(doc, amounts, currency));
}

// The demo firm, written once, with a debit of 600.000.000.000.000,00 and a negative credit (a
// reversal) of as much: each side adds up, debit less credit does not.
const QString &balanceFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        postLedger(p, QStringLiteral("VS-1"), QStringLiteral("600000000000000, 0, 0, 0"));
        postLedger(p, QStringLiteral("VS-2"), QStringLiteral("0, -600000000000000, 0, 0"));
        return p;
    }();
    return path;
}

class StoredBalanceSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(balanceFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard balanceHome{"ZEV_HOME", balanceFirm()};
};

} // namespace

// A balance is debits less credits: every reader of the ledger refuses postings whose sides each
// add up but whose balance does not, by the column "Saldo" and the postings. The statement sums
// the accounts of costs and revenues alone: the customers' account's postings leave it built.
TEST_F(StoredBalanceSums, EveryReaderRefusesABalancePastTheRange)
{
    walkLedgerReaders(QStringLiteral("Napaka: Vsota stolpca \"Saldo\" je prevelika, program je ne more izračunati "
                                     "(vrstice 1200/VS-1, 1200/VS-2)."),
                      false);
}

namespace {

// The demo firm, written once, with two invoices in US dollars another program wrote: each
// amount in the currency fits, the two together not (the home-currency amounts are small).
const QString &foreignFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        postLedger(p, QStringLiteral("VS-1"), QStringLiteral("100, 0, 900000000000000, 0"), QStringLiteral("USD"));
        postLedger(p, QStringLiteral("VS-2"), QStringLiteral("100, 0, 900000000000000, 0"), QStringLiteral("USD"));
        return p;
    }();
    return path;
}

class StoredForeignSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(foreignFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard foreignHome{"ZEV_HOME", foreignFirm()};
};

} // namespace

// The balance lists by currency sum the amounts in foreign currency: refused by that column in
// the plain box, nothing printed; the lists in the home currency, which do not sum them, print.
TEST_F(StoredForeignSums, TheBalanceListsByCurrencyRefuseTheForeignSum)
{
    const struct {
        const char *what;
        const char *currency;
        bool overdue;
        bool refused;
    } cases[] = {
        {"Saldolista odprtih postavk v valuti", "USD", false, true},
        {"Saldolista zapadlih postavk v valuti", "USD", true, true},
        {"Saldolista odprtih postavk", "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        QPointer<ledger_reports::Izpis_salodprtih> w = new ledger_reports::Izpis_salodprtih;
        w->show();
        w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->konto->combo->setEditText(QStringLiteral("1200"));
        w->Skl->combo->setEditText(QString::fromLatin1(c.currency));
        w->Check2->setChecked(c.overdue);
        w->dodaj_Click();
        QApplication::processEvents();
        auto *printer = report::frmOTISK::instance();
        if (c.refused) {
            EXPECT_EQ(boxes(), QStringList{QStringLiteral("Napaka: Vsota stolpca \"Debet v valuti\" je prevelika, program "
                                                          "je ne more izračunati (vrstice 1200/VS-1, 1200/VS-2).")});
            EXPECT_FALSE(printer->isLoaded()) << "handed to the report printer";
        } else {
            EXPECT_EQ(boxes(), QStringList{});
            EXPECT_TRUE(printer->isLoaded());
            EXPECT_EQ(report::handover().ImeIzpisa, QStringLiteral("POR_salodprte"));
        }
        if (printer->isLoaded())
            printer->close();
        report::resetHandover();
        delete w.data();
    }
}

namespace {

// The demo firm, written once, with stock movements and invoices another program wrote: two
// issues of a million pieces at 900.000.000,00 each (each value 900.000.000.000.000,00, an
// amount; the two values together not) and two invoices of 900.000.000.000.000,00.
const QString &stockFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File gax(QDir(p).filePath(QStringLiteral("GAX.MDB")));
        for (const char *doc : {"90001", "90002"}) {
            gax.exec(QStringLiteral("INSERT INTO gladok (SIFRADOK, stevdok, DATUMDOK, SKL, idepa, nalog, PORABA, status) "
                                    "SELECT 'IZD', %1, '2025-03-10', SKL, idepa, nalog, PORABA, '' FROM gladok "
                                    "WHERE SIFRADOK='IZD' LIMIT 1")
                         .arg(QString::fromLatin1(doc)));
            gax.exec(QStringLiteral("INSERT INTO promet (SKL, SIFRADOK, stevdok, DATUMDOK, ident, naziv, KOLICINA, POPCENA, "
                                    "Cena, Fifocena, VPCENA, MPCENA, nalog, Poraba, normpoz, status) "
                                    "SELECT SKL, 'IZD', %1, '2025-03-10', ident, naziv, 1000000, 900000000, 900000000, "
                                    "900000000, 900000000, 900000000, nalog, Poraba, 0, '' FROM promet "
                                    "WHERE SIFRADOK='IZD' LIMIT 1")
                         .arg(QString::fromLatin1(doc)));
        }
        gax.exec(QStringLiteral("INSERT INTO racuni (vrstadok, strac, datumdok, dur, kupec, referent, zavezanec, Znesek, "
                                "nalog, STATUS) SELECT 'RAC', 'R-' || n, '2025-03-10', '2025-03-10', kupec, referent, "
                                "zavezanec, 900000000000000, nalog, '' FROM racuni, (SELECT 1 AS n UNION SELECT 2) "
                                "WHERE racuni.rowid = (SELECT MIN(rowid) FROM racuni)"));
        return p;
    }();
    return path;
}

// The article the stock movements above were written for.
QString stockArticle()
{
    return sqlitefile::File(QDir(stockFirm()).filePath(QStringLiteral("GAX.MDB")), false)
        .rows(QStringLiteral("SELECT ident FROM promet WHERE stevdok=90001"))
        .at(0)
        .at(0);
}

class StoredStockSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(stockFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard stockHome{"ZEV_HOME", stockFirm()};
};

} // namespace

// Every sales and stock report sums quantities times prices, or the invoices' amounts: the rows
// another program wrote past what can be added are refused by the report's column in the plain
// box, nothing is handed to the report printer (before, the sum was printed as a figure no amount
// can be).
TEST_F(StoredStockSums, EverySalesAndStockReportRefusesTheSumInAPlainBox)
{
    const QString article = stockArticle();
    const auto refusal = [](const char *column, const QString &rows) {
        return QStringLiteral("Napaka: Vsota stolpca \"%1\" je prevelika, program je ne more izračunati (vrstice %2).")
            .arg(QString::fromUtf8(column), rows);
    };
    const QString issues = QStringLiteral("IZD/90001/%1, IZD/90002/%1").arg(article);
    const struct Report {
        const char *what;
        std::function<QWidget *()> ask;
        QString box;
    } reports[] = {
        {"Prodaja artiklov po postavkah",
         [] {
             auto *w = new sales_reports::Izpis_izdart;
             w->show();
             w->dodaj_Click();
             return w;
         },
         refusal("Prodajna vr.", issues)},
        {"Prodaja artiklov zbirno",
         [] {
             auto *w = new sales_reports::Izpis_izdart;
             w->show();
             w->Check2->setChecked(true);
             w->dodaj_Click();
             EXPECT_TRUE(w->input().aggregated);
             return w;
         },
         refusal("Prodajna vr.", issues)},
        {"Rekapitulacija izdaj",
         [] {
             auto *w = new sales_reports::Izpis_rekapIZD;
             w->show();
             w->dodaj_Click();
             return w;
         },
         refusal("Prodajna vr.", issues)},
        {"Izdaje materiala, po FIFO ceni",
         [] {
             auto *w = new sales_reports::Izpis_izdaje;
             w->show();
             w->Optc[2]->click();
             w->dodaj_Click();
             return w;
         },
         refusal("Vrednost", issues)},
        {"Inventurna lista",
         [] {
             auto *w = new sales_reports::Izpisi_invliste;
             w->show();
             w->dodaj_Click();
             return w;
         },
         refusal("Vrednost", issues)},
        {"Prenos računov v glavno knjigo",
         [] {
             auto *w = new sales_reports::Izpis_fkn;
             w->show();
             w->dodaj_Click();
             return w;
         },
         refusal("Znesek", QStringLiteral("RAC/R-1, RAC/R-2"))},
    };
    for (const Report &r : reports) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        QPointer<QWidget> w = r.ask();
        QApplication::processEvents();
        EXPECT_EQ(boxes(), QStringList{r.box});
        auto *printer = report::frmOTISK::instance();
        EXPECT_FALSE(printer->isLoaded()) << "handed to the report printer";
        if (printer->isLoaded())
            printer->close();
        report::resetHandover();
        delete w.data();
    }
}

namespace {

// The demo firm, written once, whose balance-sheet form "IPI" is computed and stored by the test.
const QString &storedFormFirm()
{
    static testsupport::TempDir dir;
    static const QString path = printwalk::writeFirm(dir.path(), 1500, false);
    return path;
}

class StoredFormRows : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(storedFormFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    // "IPI" as of 31.12.2025, computed ("Obračunaj") or printed as stored, in thousands or not.
    void ask(bool compute, bool thousands)
    {
        QPointer<ledger_reports::Izpis_bilobrazcev> w = new ledger_reports::Izpis_bilobrazcev;
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->obrazec->combo->setEditText(QStringLiteral("IPI"));
        ASSERT_TRUE(w->obrazec->combo->validateNow());
        w->Check2->setChecked(compute);
        (thousands ? w->Option2 : w->Option1)->setChecked(true);
        w->Dodaj->click();
        QApplication::processEvents();
        // A window that handed its report over has closed and is gone.
        delete w.data();
    }
    testsupport::EnvGuard formRowsHome{"ZEV_HOME", storedFormFirm()};
};

} // namespace

// A stored figure of a form (as another program may have stored it) past the range of money,
// printed without "Obračunaj": refused by its row in the plain box, nothing printed.
TEST_F(StoredFormRows, AStoredRowPastTheRangeIsRefusedByItsRow)
{
    ask(true, false);
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded()) << boxes().join('\n').toStdString();
    report::frmOTISK::instance()->close();
    report::resetHandover();
    sqlitefile::File gk(QDir(storedFormFirm()).filePath(QStringLiteral("GK.MDB")));
    const QString aop = gk.rows(QStringLiteral("SELECT aop FROM izppost WHERE obrazec='IPI' AND ZNESEK1<>0 "
                                               "ORDER BY aop LIMIT 1"))
                            .at(0)
                            .at(0);
    const struct {
        const char *what;
        const char *column;
        bool thousands;
    } cases[] = {{"v evrih", "ZNESEK1", false}, {"v tisočih", "defZNES1", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gk.exec(QStringLiteral("UPDATE izppost SET %1 = 2000000000000000 WHERE obrazec='IPI' AND aop='%2'")
                    .arg(QString::fromLatin1(c.column), aop));
        prompter.clear();
        ask(false, c.thousands);
        EXPECT_EQ(boxes(), QStringList{QStringLiteral("Napaka: Vsota stolpca \"Znesek\" je prevelika, program je ne "
                                                      "more izračunati (vrstice %1).")
                                           .arg(aop.trimmed())});
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded()) << "handed to the report printer";
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        report::resetHandover();
    }
}

namespace {

// The demo firm, written once, with a project plan and plan lines another program wrote: the
// plan's material and work of 900.000.000.000.000,00 each (each an amount, their sum, the direct
// costs, not), and two planned material lines of as much each.
const QString &projectPlanFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, false);
        sqlitefile::File zev(QDir(p).filePath(QStringLiteral("ZEV.MDB")));
        zev.exec(QStringLiteral("INSERT INTO stroskovniplan (projekt, naziv, aktiven, prihodki, material1, delo) VALUES "
                                "('PV-1', 'Velik projekt', 1, 0, 900000000000000, 900000000000000)"));
        zev.exec(QStringLiteral("INSERT INTO porabamateriala (nalog, datum, dp, sifra, naziv, em, cena, kolicina, vrednost) "
                                "VALUES ('PV-2', '2025-03-10', 'P', 'M1', 'Material', 'kos', 900000000000000, 1, "
                                "900000000000000), ('PV-2', '2025-03-11', 'P', 'M2', 'Material', 'kos', "
                                "900000000000000, 1, 900000000000000)"));
        return p;
    }();
    return path;
}

class StoredProjectPlans : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(projectPlanFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    // The plan printout of `kind` asked for up to 31.12.2025, every project.
    void ask(planning::PlanReport kind)
    {
        QPointer<planning::PlanPrintDialog> w = new planning::PlanPrintDialog(kind);
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->dodaj_Click();
        QApplication::processEvents();
        delete w.data();
    }
    testsupport::EnvGuard projectPlanHome{"ZEV_HOME", projectPlanFirm()};
};

} // namespace

// Both plan printouts sum the plan's own amounts: the analytic plan the plan lines' values by
// kind, the summary plan each project's items into its costs and result. Amounts another program
// wrote past what can be added are refused by the report's column and the rows in the plain box,
// nothing handed to the report printer (before, the analytic plan failed while printing and the
// summary plan printed a sum no amount can be).
TEST_F(StoredProjectPlans, BothPlanPrintoutsRefuseThePlansSums)
{
    const struct {
        const char *what;
        planning::PlanReport kind;
        const char *column;
        const char *rows;
    } cases[] = {
        {"Analitični plan", planning::PlanReport::Analytic, "Vrednost", "PV-2/P/M1, PV-2/P/M2"},
        {"Zbirni plan", planning::PlanReport::Summary, "Planirano", "PV-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        ask(c.kind);
        EXPECT_EQ(boxes(), QStringList{QStringLiteral("Napaka: Vsota stolpca \"%1\" je prevelika, program je ne more "
                                                      "izračunati (vrstice %2).")
                                           .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.rows))});
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded()) << "handed to the report printer";
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        report::resetHandover();
    }
}

namespace {

// The demo firm, written once, into whose ledger another program writes while a report waits in
// the report printer.
const QString &laterFirm()
{
    static testsupport::TempDir dir;
    static const QString path = printwalk::writeFirm(dir.path(), 1500, false);
    return path;
}

class StoredLaterSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(laterFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard laterHome{"ZEV_HOME", laterFirm()};
};

} // namespace

// Open items handed to the report printer; then another program posts two invoices whose sum
// cannot be held; printing, the spreadsheet and the CSV file refuse the sum the printer meets in
// the plain box naming its column and group, never as "MED TISKOM JE PRIŠLO DO NAPAKE!", and
// write no file.
TEST_F(StoredLaterSums, ASumRefusedWhilePrintingIsToldInThePlainBox)
{
    QPointer<ledger_reports::Izpis_odprtih> w = new ledger_reports::Izpis_odprtih;
    requested<ledger_reports::Izpis_odprtih>(w, [](auto *w) {
        w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->konto->combo->setEditText(QStringLiteral("1200"));
    });
    delete w.data();
    auto *printer = report::frmOTISK::instance();
    ASSERT_TRUE(printer->isLoaded()) << boxes().join('\n').toStdString();
    const printwalk::Handed again = printwalk::handed();
    postLedger(laterFirm(), QStringLiteral("VS-1"), QStringLiteral("900000000000000, 0, 0, 0"));
    postLedger(laterFirm(), QStringLiteral("VS-2"), QStringLiteral("900000000000000, 0, 0, 0"));
    const struct {
        const char *what;
        const char *file;
        std::function<void(report::frmOTISK *)> run;
    } outputs[] = {
        {"Tiskaj v PDF", "odprte.pdf",
         [](report::frmOTISK *p) {
             p->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
             p->Comboprt_Click();
             p->Commandtisk_Click();
         }},
        {"Predogled", "", [](report::frmOTISK *p) { p->Command2_Click(); }},
        {"Excel", "odprte.xlsx", [](report::frmOTISK *p) { p->XGumb_Click(); }},
        {"CSV", "odprte.csv", [](report::frmOTISK *p) { p->Command5_Click(); }},
    };
    for (const auto &o : outputs) {
        SCOPED_TRACE(o.what);
        printwalk::reopen(again, 0);
        ASSERT_TRUE(printer->isLoaded());
        prompter.clear();
        const QString file = windir.file(QString::fromLatin1(o.file));
        if (*o.file)
            prompter.answerFile(file);
        o.run(printer);
        QApplication::processEvents();
        const QStringList shown = boxes();
        EXPECT_EQ(shown.filter(QStringLiteral("Napaka: Vsota stolpca \"")).size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown.filter(QStringLiteral("MED TISKOM")).isEmpty()) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown.filter(QStringLiteral("Številka napake")).isEmpty()) << shown.join('\n').toStdString();
        if (*o.file)
            EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(report::Zaslon::current() && report::Zaslon::current()->isVisible()) << "a preview left open";
        if (report::Zaslon::current())
            report::Zaslon::current()->close();
    }
    if (printer->isLoaded())
        printer->close();
}

namespace {

// The demo firm, written once, that keeps the year before the working year in a ledger archive of
// its own, into which another program wrote two postings of 2024 whose sum cannot be held; the
// working year's ledger holds every sum.
const QString &archivedFirm()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = printwalk::writeFirm(dir.path(), 1500, true);
        sqlitefile::File arh(QDir(p).filePath(QStringLiteral("GKARH.MDB")));
        for (const char *doc : {"VS-1", "VS-2"})
            arh.exec(QStringLiteral("INSERT INTO PROMET (konto, strm, dur, datumknj, temeljnica, stevdok, stevrac, idepa, "
                                    "opis, sitdebet, sitkredit, debet, kredit, valuta, status) VALUES "
                                    "('1200', '', '2024-03-10', '2024-03-10', 'VS', '%1', '%1', '', 'Velik račun', "
                                    "900000000000000, 0, 0, 0, '2024-04-10', '')")
                         .arg(QString::fromLatin1(doc)));
        return p;
    }();
    return path;
}

class StoredArchiveSums : public StoredSums {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        printwalk::loadFirm(archivedFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    testsupport::EnvGuard archiveHome{"ZEV_HOME", archivedFirm()};
};

} // namespace

// The open-items and balance-list reports read the working year's ledger only: postings of the
// archive they never sum do not refuse them (before, the archive's sums refused every request).
TEST_F(StoredArchiveSums, TheWorkingYearsReportsAreNotRefusedByTheArchive)
{
    ASSERT_NE(core::connections().cnGKArh, core::connections().cnGK) << "no archive of its own";
    const struct Report {
        const char *what;
        std::function<void()> ask;
    } reports[] = {
        {"Odprte postavke po računih",
         [] {
             requested<ledger_reports::Izpis_odprtih>(new ledger_reports::Izpis_odprtih, [](auto *w) {
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
             });
         }},
        {"Saldolista odprtih postavk",
         [] {
             requested<ledger_reports::Izpis_salodprtih>(new ledger_reports::Izpis_salodprtih, [](auto *w) {
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
             });
         }},
        {"Saldolista prometa",
         [] {
             requested<ledger_reports::Izpis_salprometa>(new ledger_reports::Izpis_salprometa, [](auto *w) {
                 w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
                 w->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
                 w->konto->combo->setEditText(QStringLiteral("1200"));
                 w->konto2->combo->setEditText(QStringLiteral("2200"));
             });
         }},
    };
    for (const Report &r : reports) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        r.ask();
        EXPECT_EQ(boxes(), QStringList{});
        auto *printer = report::frmOTISK::instance();
        EXPECT_TRUE(printer->isLoaded()) << "nothing handed to the report printer";
        if (printer->isLoaded())
            printer->close();
        report::resetHandover();
    }
}
