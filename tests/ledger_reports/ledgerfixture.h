/*
 * Gives ledger tests a private copy of generated databases and points the program's global state
 * at it. DemoInstallation generates the source folder on first use; LedgerTest::SetUp copies three
 * databases from it, opens four connections on the copies and sets the globals, and TearDown
 * closes and resets them for the next test. Through sql() and column() tests change and read the
 * same files directly with SQLite, past the program's connections. PrintingLedgerTest adds the
 * printing setup, and incomeStatementRequest works only while the ledger connection from SetUp is
 * open.
 */
#pragma once
// The demo firm behind the connections (generated once per test program), the form memory in
// a temporary Windows folder, the clock fixed, a scripted prompter and a beep spy.
#include "core/globals.h"
#include "core/registry.h"
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/requestcommon.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <ostream>

#include "support/qstringprint.h"

namespace ledgertest {

inline QString jet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }
inline QString shape(const QString &path)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// The open items of the customers' account as of the end of June, no other limit.
inline ledger_reports::OdprteInput customersOpenItems()
{
    ledger_reports::OdprteInput in;
    in.datumdo = "30.06.2025";
    // A date left blank is the bare mask, two dots with spaces for the digits, and not an empty
    // string.
    in.primerjavado = in.mindur = in.maxdur = in.minval = "  .  .    ";
    in.konto = "1200";
    in.kontoLabel = "Kupci";
    return in;
}

// The demo installation, made once; each test works on a fresh copy of its databases.
class DemoInstallation {
public:
    static DemoInstallation &instance()
    {
        // Built at the first call and kept to the end of the program, so the folder outlives every
        // test that copies from it or reads its report definitions.
        static DemoInstallation d;
        return d;
    }
    QString path() const { return dir_.path(); }
    QString ledger() const { return ledger_; }

private:
    DemoInstallation()
    {
        demo::Options o;
        o.folder = dir_.path();
        o.postings = 3000;
        o.archive = false;
        o.year = 2025;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        // The ledger is found by its name pattern, leaving out names with ARH. If several remain,
        // the last one listed wins; if none does, ledger_ stays empty.
        for (const QString &f : QDir(dir_.path()).entryList({QStringLiteral("GK*.MDB")}))
            if (!f.contains(QLatin1String("ARH"), Qt::CaseInsensitive))
                ledger_ = f;
    }
    testsupport::TempDir dir_;
    QString ledger_;
};

// googletest makes a new object for each test, so the folder, prompter and beep count start fresh
// by themselves. The connections, settings, clock and handover are global and need SetUp and
// TearDown.
class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resets go before the assignments below, so that they cannot undo them.
        core::resetGlobals();
        report::resetHandover();
        db::registerDataShaping();
        const auto &demo = DemoInstallation::instance();
        for (const QString &f : {QStringLiteral("PARTNER.MDB"), QStringLiteral("TOLSIF.MDB"), demo.ledger()}) {
            // QFile::copy refuses to overwrite, so a file already there has to go first.
            QFile::remove(dir.file(f));
            ASSERT_TRUE(QFile::copy(QDir(demo.path()).filePath(f), dir.file(f)));
            // QFile::copy takes over the source's permissions, and the copy must be writable for
            // sql() and the program.
            QFile(dir.file(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        gk = dir.file(demo.ledger());
        auto &c = core::connections();
        c.cnPart = open(jet(dir.file("PARTNER.MDB")));
        c.cnTol = open(jet(dir.file("TOLSIF.MDB")));
        c.cnGK = open(jet(gk));
        // A second connection to the same ledger file, through the shaping provider registered
        // above.
        c.cnGKShape = open(shape(gk));
        core::settings().eurSit = true;
        // The slash is needed because file names are appended to this text directly. The
        // definitions are read from the shared folder and not from a copy, so a test must not
        // change them there.
        core::settings().reportsFolder = demo.path() + QStringLiteral("/");
        core::user().programCode = QStringLiteral("ZE");
        vb::setClockForTesting(QDateTime(QDate(2025, 5, 12), QTime(10, 0)));
        ledger_reports::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The report window is closed while its connections are still open.
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        // The handler holds a pointer to this test object, which is destroyed after TearDown.
        ledger_reports::setBeepHandler(nullptr);
        vb::setClockForTesting(QDateTime());
        auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape})
            core::closeQuietly(cn);
        core::resetGlobals();
        report::resetHandover();
    }
    static std::shared_ptr<db::Connection> open(const QString &cs)
    {
        auto cn = db::Connection::create();
        cn->Open(cs);
        return cn;
    }
    // Plain SQL on the ledger copy: the first column of every row.
    QStringList column(const QString &query) const { return column(gk, query); }
    // A file that does not open or a query that does not compile gives an empty list, just like a
    // query without rows.
    static QStringList column(const QString &file, const QString &query)
    {
        QStringList out;
        sqlite3 *db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
            return out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char *t = sqlite3_column_text(st, 0);
                // SQL NULL becomes the text "<null>", which keeps it apart from an empty string.
                // The text is copied here because SQLite's pointer is good only until the next
                // step.
                out << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QStringLiteral("<null>"));
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    void sql(const QString &text) const { sql(gk, text); }
    // Runs one or more statements separated by semicolons. An SQL error marks the test as failed
    // but lets it go on; a failed open leaves only this function.
    static void sql(const QString &file, const QString &text)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << text.toStdString();
        sqlite3_free(err);
        sqlite3_close(db);
    }

    // The order of the fields matters: windir takes its value from dir, and prompterGuard refers
    // to prompter, so each must come after the one it uses. Destruction runs the other way round.
    testsupport::TempDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    QString gk;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard prompterGuard{prompter};
    int beeps = 0;
};

// The demo ledger with the printers read and no program opening the files written: the tests
// that print its reports to PDF.
class PrintingLedgerTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called, and first, since the
        // printing setup builds on it.
        LedgerTest::SetUp();
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    void TearDown() override
    {
        office::setFileOpener({});
        LedgerTest::TearDown();
    }
};

// The request of the short income statement ("IPI") as of 31.12.2025 with its rows evaluated on
// the open ledger, in euros or in thousands.
inline ledger_reports::Request incomeStatementRequest(bool thousands)
{
    using namespace ledger_reports;
    BalanceFormEvaluation e(core::connections().cnGK);
    BalanceFormInput f;
    f.form = "IPI";
    f.to = vb::DateSerial(2025, 12, 31);
    f.printZeroRows = true;
    f.negativeAllowed = true;
    f.thousands = thousands;
    // The evaluation is prepared here and gives its rows to sestaviRS below, with the same input
    // f.
    e.pripravi_podatke(f);
    BilobrazciInput in;
    in.obrazec = "IPI";
    in.obropis = "Izkaz poslovnega izida (skrajšan)";
    in.datumod = "  .  .    ";
    in.datumdo = "31.12.2025";
    // The same flag goes into both the evaluation and the request, so that the figures and the
    // printed form agree on the unit.
    in.thousands = thousands;
    Request r = buildBilobrazci(in);
    r.rs0 = e.sestaviRS(f);
    return r;
}

} // namespace ledgertest
