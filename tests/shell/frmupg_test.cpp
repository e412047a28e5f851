// The upgrade window: rows of the own tables copied into the new schema, the files swapped, and
// what is left behind when the run fails.
#include "core/compaction.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"
#include "shell/frmupg.h"
#include "shell/hooks.h"
#include "shell/modal.h"
#include "support/ownconnections.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

using dbtest::runPlainSql;
using dbtest::shortJetConnectionString;

namespace {

// Rows of a query run directly on a file, each row's columns joined by "|"; "<error>" when the
// query is refused.
QStringList rows(const QString &path, const char *sql)
{
    // Reads through SQLite directly, not through the program's connection layer, so the result
    // does not depend on the code being tested.
    sqlite3 *h = nullptr;
    // Read-only opening does not create a missing file; the prepare below then fails and the
    // caller gets "<error>" instead of an empty result.
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {QStringLiteral("<error>")};
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        // A null is written as the word NULL, which keeps it apart from empty text: the third obol
        // row reads "300|NULL|NULL" after an upgrade.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                         ? QStringLiteral("NULL")
                         : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
        out << cols.join(QLatin1Char('|'));
    }
    // The statement goes before the connection, because sqlite3_close refuses while a statement is
    // still open and the file would stay in use.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Each object stands for one case: obol has a null amount and a different column order from the
// new schema, plan has two ordinary rows, and User, MSysObjects and the view must not be copied.
// Several tests count on obol having three rows, so a row added here changes their expected values
// too.
const char *kOldSchema =
    "CREATE TABLE obol (STRM VARCHAR(15) COLLATE NOCASE, ZNESEK CURRENCY);"
    "INSERT INTO obol VALUES ('100', 12.5), ('200', 7), ('300', NULL);"
    "CREATE TABLE plan (KONTO VARCHAR(15) COLLATE NOCASE, MESEC INTEGER);"
    "INSERT INTO plan VALUES ('4100', 1), ('4100', 2);"
    "CREATE TABLE [User] (ime VARCHAR(20));"
    "INSERT INTO [User] VALUES ('x');"
    "CREATE TABLE MSysObjects (ime VARCHAR(20));"
    "INSERT INTO MSysObjects VALUES ('y');"
    "CREATE VIEW obolview AS SELECT STRM FROM obol;";

// The new schema: obol's columns in another order and one more; no User, MSys, Partner or
// obolview table, so copying any of them would fail.
const char *kNewSchema =
    "CREATE TABLE obol (ZNESEK CURRENCY, OPOMBA VARCHAR(50) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE);"
    "CREATE TABLE plan (KONTO VARCHAR(15) COLLATE NOCASE, MESEC INTEGER, ZNESEK CURRENCY);";

// A working folder with the own database ZEV.MDB (and an attached table Partner), the upgrade
// file ZEV.upg, and the own connections open as the start-up leaves them.
class UpgradeFolder {
public:
    // Builds the files first and opens the own connections last. With shared set,
    // openOwnConnections is asked for one connection in both roles instead of two.
    explicit UpgradeFolder(const char *newSchema = kNewSchema, bool shared = false)
    {
        // The window is given just the bare name ZEV.upg, so the process works from the fixture's
        // folder during the test; the destructor goes back.
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Takes out the wait around renaming so that the tests run quickly. The setting is static
        // and outlives this object, hence the 1000 put back in the destructor.
        shell::FRMupg::setRenamePause(0);
        runPlainSql(dir.file(QStringLiteral("PARTNER.MDB")), "CREATE TABLE PARTNER (SIFRA VARCHAR(10)); INSERT INTO PARTNER VALUES ('P1');");
        runPlainSql(own(), kOldSchema);
        {
            // The link is made on a short-lived connection that is closed again before the
            // upgrade, which needs the file for itself.
            auto cn = db::Connection::create();
            cn->Open(shortJetConnectionString(own()));
            db::Catalog(cn).CreateLink(QStringLiteral("Partner"), dir.file(QStringLiteral("PARTNER.MDB")), QStringLiteral("PARTNER"));
            cn->Close();
        }
        runPlainSql(dir.file(QStringLiteral("ZEV.upg")), newSchema);

        // The reset comes before the opening at the end, as it would otherwise discard the
        // connections just made.
        core::resetGlobals();
        // The drive path maps onto the program folder.
        saved_ = qgetenv("ZEV_HOME");
        // Must be set before the next line, where C:\ZEV\ZEV.MDB is resolved to the file in this
        // folder.
        qputenv("ZEV_HOME", dir.path().toUtf8());
        testsupport::openOwnConnections(QStringLiteral("C:\\ZEV\\ZEV.MDB"), shared);
    }

    ~UpgradeFolder()
    {
        // The runner left by runWindow refers to a local variable of that call, so it must not
        // stay installed for a later dialog.
        shell::setModalRunner({});
        auto &c = core::connections();
        // The connections are global and would outlive the fixture. They are closed here, in the
        // destructor's body, because the member dir is destroyed after it and takes the files
        // away.
        core::closeQuietly(c.cnZev);
        core::closeQuietly(c.cnZevShape);
        core::resetGlobals();
        qputenv("ZEV_HOME", saved_);
        QDir::setCurrent(oldCwd_);
        shell::FRMupg::setRenamePause(1000);
    }

    QString own() const { return dir.file(QStringLiteral("ZEV.MDB")); }
    QString file(const char *name) const { return dir.file(QString::fromLatin1(name)); }
    bool exists(const char *name) const { return QFileInfo::exists(file(name)); }

    // The start-up's call, with the window answered by clicking one of its buttons.
    QString runWindow(const char *button)
    {
        // Filled from inside the runner, where the dialog certainly still exists, and before the
        // click changes anything in it.
        QString caption;
        shell::setModalRunner([&caption, button](QDialog &d) {
            d.show();
            caption = d.windowTitle();
            // click() runs the button's handler to its end before returning, so for OKButton the
            // whole upgrade is over when the result is read. The name must be that of an existing
            // button, as the pointer is used unchecked.
            d.findChild<QPushButton *>(QString::fromLatin1(button))->click();
            return d.result();
        });
        shell::showFRMupg(QStringLiteral("ZEV.upg"));
        return caption;
    }

    // The own connections are open and reach the database in place.
    void expectOwnConnectionsOpen()
    {
        // Called after completed, cancelled and failed runs alike: however the upgrade ends, the
        // program must be able to go on working with its own database.
        const auto &c = core::connections();
        // A failed ASSERT leaves this helper but not the test that called it; it is here to keep
        // the lines below from using a null connection.
        ASSERT_TRUE(c.cnZev && c.cnZevShape);
        EXPECT_TRUE(c.cnZev->isOpen());
        EXPECT_TRUE(c.cnZevShape->isOpen());
        // Mode 0 is ADO's unset mode, so no request for exclusive access has been carried over
        // from the upgrade to the connection in use.
        EXPECT_EQ(c.cnZev->Mode(), 0);
        // Old and new database both hold three obol rows, so the same count fits whether the files
        // were swapped or not.
        EXPECT_EQ(c.cnZevShape->ExecuteRecordset(QStringLiteral("SELECT count(*) AS n FROM obol"))->Fields(0).Value().toLong(), 3);
        // A null pointer means that the stack of override cursors is empty, so each wait cursor
        // set during the run was taken off again, on the failing paths too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    testsupport::TempDir dir;

private:
    QString oldCwd_;
    QByteArray saved_;
};

} // namespace

TEST(FRMupg, ControlsAndCaptions)
{
    // The window is only constructed, not shown or run, so no database or upgrade file is needed.
    shell::FRMupg w;
    EXPECT_EQ(w.objectName(), QStringLiteral("FRMupg"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("POSODOBITEV PODATKOVNIH BAZ"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Nameščeni so bili podatki za posodobitev podatkovnih baz!"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Posodobitev lahko traja nekaj minut!"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("Potek posodobitve:"));
    EXPECT_NE(w.findChild<QLabel *>(QStringLiteral("Lbstatus")), nullptr);
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("OKButton"))->text(), QStringLiteral("Izvedi posodobitev"));
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("CancelButton"))->text(), QStringLiteral("Prekliči"));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(FRMupg, CopiesTheOwnTablesByColumnNameAndSwapsTheFiles)
{
    // The own database may be served by one connection in both roles or by two. Both have to be
    // released for exclusive access and opened again afterwards, so the whole run is repeated for
    // each arrangement.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one shared own connection" : "two own connections");
        ui::TestPrompter prompts;
        UpgradeFolder f(kNewSchema, shared);
        // A backup of an earlier upgrade is replaced.
        runPlainSql(f.file("ZEV.OLD"), "CREATE TABLE earlier (x INTEGER);");

        EXPECT_EQ(f.runWindow("OKButton"), QStringLiteral("POSODOBITEV PODATKOVNE BAZE ZEV.upg"));

        // No answer was queued, because a run that succeeds is expected to ask and report nothing.
        EXPECT_TRUE(prompts.calls().empty());
        // The new obol begins with ZNESEK where the old one begins with STRM. Copying by position
        // would put '100' into the amount; copying by name gives 100|12.5, with OPOMBA left null
        // since the old table has no such column.
        EXPECT_EQ(rows(f.own(), "SELECT STRM, ZNESEK, OPOMBA FROM obol ORDER BY STRM"),
                  (QStringList{"100|12.5|NULL", "200|7|NULL", "300|NULL|NULL"}));
        EXPECT_EQ(rows(f.own(), "SELECT KONTO, MESEC, ZNESEK FROM plan ORDER BY MESEC"),
                  (QStringList{"4100|1|NULL", "4100|2|NULL"}));
        // User, MSys tables and attached tables are not carried over.
        EXPECT_EQ(rows(f.own(), "SELECT count(*) FROM sqlite_master WHERE name IN ('User', 'MSysObjects', 'Partner')"),
                  QStringList{"0"});
        // The old database is the backup.
        EXPECT_EQ(rows(f.file("ZEV.OLD"), "SELECT ime FROM [User]"), QStringList{"x"});
        // The table "earlier" was in the previous ZEV.OLD; finding obol with its three rows shows
        // that the file was replaced by the old database.
        EXPECT_EQ(rows(f.file("ZEV.OLD"), "SELECT count(*) FROM obol"), QStringList{"3"});
        // The upgrade file is used up, so the next start has nothing to offer; the working files
        // must be gone as well.
        EXPECT_FALSE(f.exists("ZEV.upg"));
        EXPECT_FALSE(f.exists("ZEVUPG.MDB"));
        EXPECT_FALSE(f.exists("ZEV.MDN"));
        EXPECT_FALSE(f.exists("ZEVUPG.MDN"));
        f.expectOwnConnectionsOpen();
        EXPECT_TRUE(core::connections().cnZevShape->isDataShaping());
        // The old obol has no OPOMBA, so this query works only if the reopened connection reaches
        // the new file and not the backup.
        EXPECT_EQ(core::connections().cnZev->ExecuteRecordset(QStringLiteral("SELECT OPOMBA FROM obol"))->RecordCount(), 3);
    }
}

TEST(FRMupg, TheWindowCannotBeClosedOrRestartedWhileItRuns)
{
    ui::TestPrompter prompts;
    UpgradeFolder f;
    bool firedDuringRun = false;
    // The value -1 is no dialog result, so it would show that the runner was not called at all.
    int result = -1;
    // Tries every way out of the window, and a second start, from within a running upgrade. The
    // attempts are queued before the click, since the click does not return until the upgrade is
    // over.
    shell::setModalRunner([&](QDialog &d) {
        auto &w = static_cast<shell::FRMupg &>(d);
        d.show();
        // Runs while the upgrade lets window events through.
        QTimer::singleShot(0, &d, [&] {
            // Remembers that the attempts really fell inside the run. Without it the test would
            // also pass if the timer fired after the upgrade had ended.
            firedDuringRun = w.isRunning();
            d.reject();
            d.close();
            w.OKButton->click();
            w.CancelButton->click();
        });
        w.OKButton->click();
        result = d.result();
        return result;
    });
    shell::showFRMupg(QStringLiteral("ZEV.upg"));

    EXPECT_TRUE(firedDuringRun);
    // A reject() or close() that took effect would have left Rejected here.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(rows(f.own(), "SELECT count(*) FROM obol"), QStringList{"3"});
    EXPECT_TRUE(f.exists("ZEV.OLD"));
    f.expectOwnConnectionsOpen();
}

TEST(FRMupg, CancelChangesNothing)
{
    ui::TestPrompter prompts;
    UpgradeFolder f;
    // The file is compared byte by byte at the end, which also notices changes that no query on
    // the tables would show.
    const QByteArray before = f.dir.read(QStringLiteral("ZEV.MDB"));

    f.runWindow("CancelButton");

    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(f.exists("ZEV.upg"));
    EXPECT_FALSE(f.exists("ZEVUPG.MDB"));
    EXPECT_EQ(f.dir.read(QStringLiteral("ZEV.MDB")), before);
    f.expectOwnConnectionsOpen();
}

TEST(FRMupg, AColumnTheNewSchemaLacksStopsTheUpgrade)
{
    ui::TestPrompter prompts;
    // Queues the answer for the one message box that the failure brings up.
    prompts.answer(ui::vbOK);
    // Here obol has no ZNESEK while the old table does. Dropping the column silently would lose
    // amounts, so the run has to stop instead.
    UpgradeFolder f("CREATE TABLE obol (STRM VARCHAR(15)); CREATE TABLE plan (KONTO VARCHAR(15), MESEC INTEGER);");

    f.runWindow("OKButton");

    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Številka napake: "))) << prompts.last().text.toStdString();
    // Two carriage returns divide the message into three lines.
    EXPECT_EQ(prompts.last().text.count(QLatin1Char('\r')), 2);
    // The message has to name the column, otherwise nobody could tell what the new schema is
    // missing.
    EXPECT_TRUE(prompts.last().text.contains(QLatin1String("ZNESEK"))) << prompts.last().text.toStdString();
    // The old database stays in use; the upgrade file stays for the next start (the working
    // copy was made from it).
    EXPECT_EQ(rows(f.own(), "SELECT count(*) FROM plan"), QStringList{"2"});
    // No backup means that the run stopped before the swap and ZEV.MDB was not renamed.
    EXPECT_FALSE(f.exists("ZEV.OLD"));
    EXPECT_TRUE(f.exists("ZEV.upg"));
    EXPECT_TRUE(f.exists("ZEVUPG.MDB"));
    f.expectOwnConnectionsOpen();
}

// Tables that the upgrade file does not know must survive with their data. The test compares the
// table made in the new database with the one in ZEV.OLD: columns, index, creation date and the
// way text is compared.
TEST(FRMupg, TablesTheNewSchemaLacksAreMadeThereWithTheirColumnsAndIndexes)
{
    ui::TestPrompter prompts;
    // The new schema ships without plan and without the period tables the program made.
    UpgradeFolder f("CREATE TABLE obol (ZNESEK CURRENCY, OPOMBA VARCHAR(50) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE);");
    // _tables holds the creation date that the catalog reports, and it may exist already, hence IF
    // NOT EXISTS. The second data row brings a negative amount and a null date, to see both copied
    // unchanged.
    runPlainSql(f.own(), "CREATE TABLE IF NOT EXISTS _tables(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, date_created DATETIME NOT NULL);"
                         "INSERT INTO _tables VALUES ('Obol_01012026_31012026', '2026-02-03 08:15:00');"
                         "CREATE TABLE Obol_01012026_31012026 (SKONTO VARCHAR(10) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE,"
                         " ZNESEK CURRENCY, DATUM DATETIME);"
                         "INSERT INTO Obol_01012026_31012026 VALUES ('410', '100', 10.25, '2026-01-31'), ('411', '200', -3, NULL);");
    {
        auto cn = db::Connection::create();
        cn->Open(shortJetConnectionString(f.own()));
        db::Catalog(cn).AppendIndex(QStringLiteral("Obol_01012026_31012026"),
                                    {QStringLiteral("SKSTRM"), true, false, {QStringLiteral("SKONTO"), QStringLiteral("STRM")}});
        // Closed before the run, because one more open connection to the file would deny the
        // upgrade its exclusive access.
        cn->Close();
    }

    f.runWindow("OKButton");

    EXPECT_TRUE(prompts.calls().empty()) << (prompts.calls().empty() ? "" : prompts.last().text.toStdString());
    EXPECT_TRUE(f.exists("ZEV.OLD"));
    EXPECT_FALSE(f.exists("ZEVUPG.MDB"));
    // The plan table made here has the old columns; the ZNESEK that the usual new schema adds to
    // plan is not part of this one.
    EXPECT_EQ(rows(f.own(), "SELECT KONTO, MESEC FROM plan ORDER BY MESEC"), (QStringList{"4100|1", "4100|2"}));
    EXPECT_EQ(rows(f.own(), "SELECT SKONTO, STRM, ZNESEK, DATUM FROM Obol_01012026_31012026 ORDER BY SKONTO"),
              (QStringList{"410|100|10.25|2026-01-31", "411|200|-3|NULL"}));
    f.expectOwnConnectionsOpen();
    // The columns keep their types and the index its columns and uniqueness.
    auto cn = core::connections().cnZev;
    db::Catalog catalog(cn);
    const auto columns = catalog.Columns(QStringLiteral("Obol_01012026_31012026"));
    // The loop below goes by position, so it checks the order of the columns as well as their
    // types and sizes.
    ASSERT_EQ(columns.size(), 4u);
    // The backup serves as the measure, so the test does not have to spell out which type number
    // each declaration gives.
    auto oldCn = db::Connection::create();
    oldCn->Open(shortJetConnectionString(f.file("ZEV.OLD")));
    const auto oldColumns = db::Catalog(oldCn).Columns(QStringLiteral("Obol_01012026_31012026"));
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].Name, oldColumns[i].Name);
        EXPECT_EQ(columns[i].Type, oldColumns[i].Type) << columns[i].Name.toStdString();
        EXPECT_EQ(columns[i].DefinedSize, oldColumns[i].DefinedSize) << columns[i].Name.toStdString();
    }
    oldCn->Close();
    const db::CatalogIndex ix = catalog.Index(QStringLiteral("Obol_01012026_31012026"), QStringLiteral("SKSTRM"));
    EXPECT_TRUE(ix.Unique);
    // The order counts: an index on STRM, SKONTO would serve other searches than the one on
    // SKONTO, STRM.
    EXPECT_EQ(ix.Columns, (QStringList{"SKONTO", "STRM"}));
    // The date the period's data were made stays with the table.
    EXPECT_EQ(vb::Format(catalog.DateCreated(QStringLiteral("Obol_01012026_31012026")), QStringLiteral("dd.mm.yyyy hh:nn")),
              QStringLiteral("03.02.2026 08:15"));
    // Text still compares without regard to case, as in the old table.
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT ZNESEK FROM Obol_01012026_31012026 WHERE STRM = '100' AND SKONTO = '410'"))
                  ->RecordCount(), 1);
}

TEST(FRMupg, NoExclusiveAccessLeavesTheUpgradeForTheNextStart)
{
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    UpgradeFolder f;
    // A second connection in the same process is enough to stand in for another user. It stays
    // open through the whole run and is closed only after the refusal has been checked.
    auto otherUser = db::Connection::create();
    otherUser->Open(shortJetConnectionString(f.own()));

    f.runWindow("OKButton");

    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Podatkovne baze ni možno odpreti EKSKLUZIVNO!  "
                                                  "Poskrbite, da vsi uporabniki zapustijo program!"));
    EXPECT_TRUE(f.exists("ZEV.upg"));
    // The refusal comes before any work: not even the working copy has been made.
    EXPECT_FALSE(f.exists("ZEVUPG.MDB"));
    otherUser->Close();
    f.expectOwnConnectionsOpen();
}

TEST(FRMupg, AFailedSwapKeepsTheOldDatabaseInPlace)
{
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    UpgradeFolder f;
    // A backup name that cannot be freed: a folder with a file in it.
    QDir().mkpath(f.file("ZEV.OLD"));
    // The file inside keeps the folder from being removed as an empty one, so the name ZEV.OLD
    // stays taken and the old database cannot be renamed to it.
    f.dir.write(QStringLiteral("ZEV.OLD/keep"), "x");

    f.runWindow("OKButton");

    ASSERT_EQ(prompts.calls().size(), 1u);
    // 75 is Visual Basic's number for a path or file access error.
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Številka napake: 75"))) << prompts.last().text.toStdString();
    // The User table exists only in the old schema, so reading it proves that ZEV.MDB is still the
    // old database and not the new one.
    EXPECT_EQ(rows(f.own(), "SELECT ime FROM [User]"), QStringList{"x"});
    // The copying was finished and only the swap failed, so the working copy is still there beside
    // the untouched database.
    EXPECT_TRUE(f.exists("ZEVUPG.MDB"));
    EXPECT_TRUE(f.exists("ZEV.upg"));
    f.expectOwnConnectionsOpen();
}

TEST(FRMupg, HooksOfTheShell)
{
    ui::TestPrompter prompts;
    // The hooks are shared by the whole process; the copy is put back at the end so that later
    // tests find them as they were.
    const shell::ShellHooks saved = shell::hooks();
    shell::installUpgradeHooks();
    EXPECT_TRUE(shell::hooks().firstRun && shell::hooks().upgrade && shell::hooks().maintenance);

    // The maintenance command hides the main window's tasks grid while it works and shows it
    // again afterwards; only a compaction that was done is announced.
    testsupport::TempDir dir;
    const QString own = dir.file(QStringLiteral("ZEV.MDB"));
    runPlainSql(own, "CREATE TABLE obol (STRM VARCHAR(15));");
    // This test has no UpgradeFolder: it passes the real path instead of the C:\ZEV one, and
    // closes the global connections itself before the folder goes.
    testsupport::openOwnConnections(own, false);
    QWidget main;
    // The window and the grid are plain widgets; what makes them stand in for the real ones is
    // their object names.
    main.setObjectName(QStringLiteral("AKazalo"));
    auto *grid = new QWidget(&main);
    grid->setObjectName(QStringLiteral("Tabela"));
    // A child widget counts as visible only when its window is shown, so without this the checks
    // on the grid would mean nothing.
    main.show();
    ASSERT_TRUE(grid->isVisible());
    bool hiddenWhileAsked = false;
    // Looks at the grid at the very moment the question is asked, which is the one point where the
    // test gets in while the command is at work. onAsk must be set, as calling an empty
    // std::function throws.
    struct Watching : ui::TestPrompter {
        std::function<void()> onAsk;
        bool askYesNo(const QString &text, const QString &title, bool defaultNo) override
        {
            onAsk();
            // Passing the call on keeps the queued answers and the record of calls working as
            // usual.
            return TestPrompter::askYesNo(text, title, defaultNo);
        }
    };
    // Declining comes first, then agreeing. A yes brings a second box that reports the end, so two
    // calls are expected; a no leaves it at the question alone.
    for (bool yes : {false, true}) {
        Watching p;
        p.onAsk = [&] { hiddenWhileAsked = !grid->isVisible(); };
        if (yes) {
            p.answerYes();
            p.answer(ui::vbOK);
        } else {
            p.answerNo();
        }
        shell::hooks().maintenance();
        EXPECT_TRUE(hiddenWhileAsked) << yes;
        EXPECT_TRUE(grid->isVisible()) << yes;
        ASSERT_EQ(p.calls().size(), yes ? 2u : 1u);
        EXPECT_EQ(p.calls()[0].text, QStringLiteral("Želiš izvršiti OPTIMIZACIJO podatkovnih baz?"));
        if (yes) {
            EXPECT_EQ(p.last().text, QStringLiteral("Vzdrževanje podatkovne baze je končano."));
        }
    }
    // A grid the firm keeps hidden stays hidden.
    grid->hide();
    Watching p;
    p.onAsk = [] {};
    p.answerNo();
    shell::hooks().maintenance();
    EXPECT_FALSE(grid->isVisible());
    prompts.clear();
    core::closeQuietly(core::connections().cnZev);
    core::closeQuietly(core::connections().cnZevShape);

    shell::hooks() = saved;
}

// ---- an upgrade ended at any point ------------------------------------------------------------

namespace {

// The program ended while upgrading: runs the upgrade in the folder of its task and, at the
// stage named there, says "ready" and waits to be killed.
TEST(FRMupgKilled, DISABLED_UpgradesUntilKilled)
{
    // The parent test passes the folder and the stage in the environment, since the command line
    // is taken up by the test filter.
    const QString folder = qEnvironmentVariable("ZEV_TEST_UPG_DIR");
    const QString at = qEnvironmentVariable("ZEV_TEST_UPG_STAGE");
    // Run by hand without its task, this stops here instead of upgrading whatever lies in the
    // current folder.
    ASSERT_FALSE(folder.isEmpty());
    QDir::setCurrent(folder);
    shell::FRMupg::setRenamePause(0);
    core::resetGlobals();
    // Repeats the steps by which UpgradeFolder prepares a process, but makes no files: the parent
    // has already put them in the folder.
    qputenv("ZEV_HOME", folder.toUtf8());
    testsupport::openOwnConnections(QStringLiteral("C:\\ZEV\\ZEV.MDB"), false);
    shell::FRMupg::setStageHook([at](const QString &stage) {
        if (stage != at)
            return;
        std::printf("ready\n");
        // Output to a pipe is buffered. Without the flush the word would stay in this process and
        // the parent would wait in vain.
        std::fflush(stdout);
        // The hook does not return, so the upgrade stands still exactly at this stage until the
        // process is killed.
        for (;;)
            QThread::sleep(1);
    });
    ui::TestPrompter prompts;
    shell::setModalRunner([](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        return d.result();
    });
    shell::showFRMupg(QStringLiteral("ZEV.upg"));
    // Reached when the upgrade ran to its end, for example because a stage was renamed in the
    // window but not in the parent's list.
    ADD_FAILURE() << "the stage " << at.toStdString() << " was never reached";
}

} // namespace

// For each stage a second process runs the upgrade up to that point and is killed there. This
// process then checks what lies on the disk and runs the upgrade again over the remains.
TEST(FRMupg, AnUpgradeKilledAtAnyStageLeavesADatabaseAndIsOfferedAgain)
{
    // These strings must match, letter by letter, the names the window gives to its stage hook.
    for (const char *stage : {"kopija", "tabele", "stiskanje", "varnostna kopija", "zamenjava"}) {
        SCOPED_TRACE(stage);
        ui::TestPrompter prompts;
        QString folder;
        {
            UpgradeFolder f;
            folder = f.dir.path();
            // The child needs exclusive access, so the connections that the fixture opened in this
            // process have to go first.
            core::closeOwnConnections();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZEV_TEST_UPG_DIR"), folder);
            env.insert(QStringLiteral("ZEV_TEST_UPG_STAGE"), QString::fromLatin1(stage));
            child.setProcessEnvironment(env);
            // Starts this same test program again, limited to the one disabled test. A separate
            // process is needed because an abrupt end, with no destructors run, cannot be played
            // out inside this one.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=FRMupgKilled.DISABLED_UpgradesUntilKilled"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
            QByteArray out;
            // The word may arrive after the test framework's own lines or split over several
            // reads, so the output is collected. The loop also ends when the child stops or sends
            // nothing for 30 seconds.
            while (!out.contains("ready") && child.state() != QProcess::NotRunning && child.waitForReadyRead(30000))
                out += child.readAllStandardOutput();
            ASSERT_TRUE(out.contains("ready")) << out.toStdString() << child.readAllStandardError().toStdString();
            child.kill();
            // Waits until the process is really gone, and with it its hold on the files, before
            // they are looked at.
            ASSERT_TRUE(child.waitForFinished(30000));

            // The own database is there, old or new, and whole; the upgrade file waits.
            ASSERT_TRUE(f.exists("ZEV.MDB"));
            EXPECT_EQ(rows(f.own(), "PRAGMA integrity_check"), QStringList{"ok"});
            // Three rows are right for the old and the new database alike, so the check holds on
            // either side of the swap.
            EXPECT_EQ(rows(f.own(), "SELECT count(*) FROM obol"), QStringList{"3"});
            // The upgrade file has to outlast every one of these stages, since its presence is
            // what lets the next start try again.
            EXPECT_TRUE(f.exists("ZEV.upg"));

            // The next start offers the upgrade again, and it completes.
            core::reopenOwnConnections(false);
            // Runs over whatever the killed process left, without clearing anything by hand, and
            // must finish without a message.
            f.runWindow("OKButton");
            EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
            // The result is the same for each stage: if ZEV.MDB was already the new database,
            // copying its rows once more neither doubles nor loses any.
            EXPECT_EQ(rows(f.own(), "SELECT STRM, ZNESEK, OPOMBA FROM obol ORDER BY STRM"),
                      (QStringList{"100|12.5|NULL", "200|7|NULL", "300|NULL|NULL"}));
            EXPECT_FALSE(f.exists("ZEV.upg"));
            EXPECT_FALSE(f.exists("ZEVUPG.MDB"));
            f.expectOwnConnectionsOpen();
        }
    }
}

namespace {

// Another user's program: has the database of its task open until a line comes on its input.
TEST(FRMupgOtherUser, DISABLED_HoldsTheDatabaseOpen)
{
    auto cn = db::Connection::create();
    cn->Open(shortJetConnectionString(qEnvironmentVariable("ZEV_TEST_UPG_OWN")));
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    // Blocks until the parent writes its line, which keeps the connection open for as long as the
    // parent needs it.
    ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
    // Shows that the refused upgrade did not disturb this user: the connection opened before it
    // still reads all three rows.
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT count(*) AS n FROM obol"))->Fields(0).Value().toLong(), 3);
    cn->Close();
}

} // namespace

// The same refusal as with a second connection in this process, but with the lock held by another
// process, as it is between real users.
TEST(FRMupg, AnotherUsersProgramKeepsTheUpgradeForTheNextStart)
{
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    UpgradeFolder f;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEV_TEST_UPG_OWN"), f.own());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FRMupgOtherUser.DISABLED_HoldsTheDatabaseOpen"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray out;
    while (!out.contains("ready") && other.state() != QProcess::NotRunning && other.waitForReadyRead(30000))
        out += other.readAllStandardOutput();
    // The upgrade may start only after the child has reported its connection open, otherwise it
    // could win the race and succeed.
    ASSERT_TRUE(out.contains("ready")) << out.toStdString();

    f.runWindow("OKButton");

    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Podatkovne baze ni možno odpreti EKSKLUZIVNO!  "
                                                  "Poskrbite, da vsi uporabniki zapustijo program!"));
    EXPECT_TRUE(f.exists("ZEV.upg"));
    EXPECT_FALSE(f.exists("ZEV.OLD"));
    EXPECT_EQ(rows(f.own(), "SELECT ime FROM [User]"), QStringList{"x"});
    f.expectOwnConnectionsOpen();
    // The line ends the child's wait, and closing the channel tells it that no more input follows.
    other.write("go\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    out += other.readAll();
    // A filter that matches nothing also ends without an error, so the summary is searched for the
    // one test that must have run and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(StartCheck, AMissingOwnDatabaseIsReportedAndItsBackupOffered)
{
    testsupport::TempDir dir;
    const QString own = dir.file(QStringLiteral("ZEV.MDB"));
    const QString connStr = shortJetConnectionString(own);
    {
        // Without a backup the opening reports the missing file: nothing is asked here.
        ui::TestPrompter prompts;
        // False here means that nothing was restored; it is also the answer at the end, when the
        // database is in place.
        EXPECT_FALSE(core::offerOwnDatabaseRestore(connStr));
        EXPECT_TRUE(prompts.calls().empty());
    }
    runPlainSql(dir.file(QStringLiteral("ZEV.OLD")), "CREATE TABLE obol (STRM VARCHAR(15)); INSERT INTO obol VALUES ('100');");
    // Declining has to come first: after a yes the database exists, and the offer would not be
    // made again.
    for (const bool yes : {false, true}) {
        ui::TestPrompter prompts;
        if (yes)
            prompts.answerYes();
        else
            prompts.answerNo();
        EXPECT_EQ(core::offerOwnDatabaseRestore(connStr), yes);
        ASSERT_EQ(prompts.calls().size(), 1u);
        // The path as the settings name it, not in capitals.
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Podatkovne baze ") + QDir::toNativeSeparators(own) + " ni."))
            << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral(" ni. Morda je bila prekinjena posodobitev")));
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Najdena je varnostna kopija"))) << prompts.last().text.toStdString();
        // The file appears only after a yes; a no leaves the folder as it was, so the second round
        // starts from the same state.
        EXPECT_EQ(QFileInfo::exists(own), yes);
    }
    EXPECT_EQ(rows(own, "SELECT STRM FROM obol"), QStringList{"100"});
    // With the database in place nothing is said.
    ui::TestPrompter prompts;
    EXPECT_FALSE(core::offerOwnDatabaseRestore(connStr));
    EXPECT_TRUE(prompts.calls().empty());
}
