/*
 * Checks how a firm's settings are loaded from ZEV.ini: which section is read, how its keys become
 * settings, and which database connections are open afterwards. The first tests call the rule
 * functions with plain strings; the others set up a firm, write its ZEV.ini, call core::odpribaze
 * and read the global settings and connections. What the load asks of the main window ends up in a
 * Host, whose recorded values are compared. Settings and connections are global and outlive a
 * load, so several tests close the six connections before loading again. Loads that fail are
 * checked too, for what was already done and what must not have been started.
 */
#include "core/registry.h"

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/testprompter.h"
#include "platform/vb/error.h"
#include "shell/firmfixture.h"
#include "support/vberror.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using shelltest::Firm;
using shelltest::jet;
using shelltest::shape;

namespace {

// Records what the settings load does to the main window.
struct Host : core::RegistryHost {
    bool menuVisible = true;
    // Starts at -1 because 0 is a real menu index: a load that marks nothing can be told from one
    // that marks the first firm.
    int checked = -1;
    QString title, bigLabel, upgrade;
    double bigSize = 0;
    bool tasksShown = false;
    // Kept so that a test can count the rows the load handed over.
    std::shared_ptr<db::Recordset> tasks;

    bool firmMenuVisible() const override { return menuVisible; }
    void checkFirm(int index) override { checked = index; }
    void setBigLabel(const QString &t, double size) override { bigLabel = t, bigSize = size; }
    void setTitle(const QString &t) override { title = t; }
    void runUpgrade(const QString &f) override { upgrade = f; }
    void hideTasks() override { tasksShown = false; }
    void showTasks(std::shared_ptr<db::Recordset> rs) override { tasksShown = true, tasks = rs; }
};

// The section every settings file here begins with. extra holds further keys, and the newline
// added after it lets the firm's section follow directly.
QString program(const QString &extra = {})
{
    return QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + extra + QLatin1Char('\n');
}

} // namespace

// The section name keeps the number as typed, without outer blanks, while the menu index is its
// numeric value: "03" gives FIRMA03 but index 3, and "2.5" gives FIRMA2.5 and index 2. Zero, an
// empty text and a text that is no number all lead to POTI and index 0.
TEST(RegistryRules, FirmSectionAndCheckMarkFromIzbrano)
{
    struct Case {
        const char *izbrano, *section;
        int index;
    } cases[] = {{"3", "FIRMA3", 3}, {"03", "FIRMA03", 3}, {"0", "POTI", 0}, {"", "POTI", 0},
                 {"x", "POTI", 0}, {" 7 ", "FIRMA7", 7}, {"2.5", "FIRMA2.5", 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(core::firmSectionFor(QString::fromLatin1(c.izbrano)), QString::fromLatin1(c.section)) << c.izbrano;
        EXPECT_EQ(core::firmMenuIndexFor(QString::fromLatin1(c.izbrano)), c.index) << c.izbrano;
    }
}

TEST(RegistryRules, FoldersBlanksSqlServerAndVariants)
{
    testsupport::TempDir home;
    // ZEV_HOME makes the temporary folder the program's own, against which the folders below are
    // resolved. It is removed again further down so that other tests do not resolve against it.
    qputenv("ZEV_HOME", home.path().toUtf8());
    const QString app = home.path();
    EXPECT_EQ(core::resolveFolder(QStringLiteral("IZPISI\\")), app + QStringLiteral("/IZPISI/"));
    // A leading ".." does not climb out of the program's folder; it gives the same result as the
    // plain name above.
    EXPECT_EQ(core::resolveFolder(QStringLiteral("..\\IZPISI\\")), app + QStringLiteral("/IZPISI/"));
    EXPECT_EQ(core::resolveFolder(QStringLiteral("REP\\")), app + QStringLiteral("/REP/"));
    EXPECT_EQ(core::resolveFolder(QStringLiteral("..")), app);
    // Without a closing backslash the name comes back untouched, unlike "IZPISI\" above.
    EXPECT_EQ(core::resolveFolder(QStringLiteral("IZPISI")), QStringLiteral("IZPISI"));
    const QString once = core::resolveFolder(QStringLiteral("REP\\"));
    // Resolving a resolved folder must change nothing, so a caller may pass either form.
    EXPECT_EQ(core::resolveFolder(once), once);
    // Even a path with a drive letter ends up under the program's folder.
    EXPECT_TRUE(core::resolveFolder(QStringLiteral("D:\\REP\\")).startsWith(app));
    qunsetenv("ZEV_HOME");

    // The rule is not a trim: one blank counts as blank and two do not, and a text starting with a
    // tab counts although a letter follows.
    EXPECT_TRUE(core::isBlank(QString()));
    EXPECT_TRUE(core::isBlank(QStringLiteral(" ")));
    EXPECT_TRUE(core::isBlank(QStringLiteral("\tx")));
    EXPECT_FALSE(core::isBlank(QStringLiteral("  ")));
    EXPECT_FALSE(core::isBlank(QStringLiteral(" x")));

    // The provider is recognised in small and in capital letters, and a Jet string is not taken
    // for one.
    EXPECT_TRUE(core::namesSqlServer(QStringLiteral("Provider=sqloledb;Server=x")));
    EXPECT_TRUE(core::namesSqlServer(QStringLiteral("Provider=SQLNCLI10;Server=x")));
    EXPECT_FALSE(core::namesSqlServer(jet(QStringLiteral("GK.MDB"))));

    // The variant is put behind the file's base name, and the new name comes back in capitals
    // while the folder keeps its case. With no variant, below, the string is returned as it was.
    EXPECT_EQ(core::variantConnStr(QStringLiteral("Data Source=c:\\x\\zev.mdb"), QStringLiteral("2")),
              QStringLiteral("Data Source=c:\\x\\ZEV2.MDB"));
    EXPECT_EQ(core::variantConnStr(QStringLiteral("Data Source=c:\\x\\zev.mdb"), QString()),
              QStringLiteral("Data Source=c:\\x\\zev.mdb"));

    // Twelve characters give 17 points. The longer samples follow 12 / length * 20: 240 / 13 is
    // 18.46 and 240 / 20 is 12, so a longer text gets a smaller size, though thirteen characters
    // get more than twelve.
    EXPECT_DOUBLE_EQ(core::bigLabelPointSize(QStringLiteral("123456789012")), 17.0);
    EXPECT_NEAR(core::bigLabelPointSize(QStringLiteral("1234567890123")), 18.46, 0.01);
    EXPECT_DOUBLE_EQ(core::bigLabelPointSize(QString(20, QLatin1Char('x'))), 12.0);
}

// Gives many keys at once, several in small letters or with trailing text, to show in what form
// each reaches the settings.
TEST(Odpribaze, OpensTheFirmOfIzbranoWithItsKeys)
{
    Firm f;
    f.ini(QStringLiteral("ZEV.ini"),
          program(QStringLiteral("IZBRANO=3\nTISK=xp\nOS=xpsp2")) +
              Firm::firmSection(QStringLiteral("FIRMA3"), QStringLiteral("Podjetje Tri"),
                                QStringLiteral("leto=2011abc\nEURSIT=eur\nVGP=da\nGUMBOBOL=kum\n"
                                               "delitev=KOMUNALA\nIzpisi=REP\\\nDNFILTER=strm<'500'\n"
                                               "zopra=ARHIV 2010 LETO\nopravila=DA")));
    Host host;
    core::odpribaze(host);
    const auto &s = core::settings();
    const auto &c = core::connections();
    EXPECT_EQ(s.firmSection, QStringLiteral("FIRMA3"));
    EXPECT_EQ(host.checked, 3);
    EXPECT_EQ(s.tisk, QStringLiteral("XP"));
    // Comes from the OS key here, as MDBINDEX is absent; a later test shows MDBINDEX setting it
    // without OS.
    EXPECT_TRUE(s.osXpsp2);
    EXPECT_FALSE(s.mdbIndex);
    // Only the leading digits of "2011abc" are used.
    EXPECT_EQ(s.workingYear, 2011);
    EXPECT_TRUE(s.eurSit);
    EXPECT_TRUE(s.vgp);
    EXPECT_EQ(s.gumbObol, QStringLiteral("KUM"));
    EXPECT_EQ(s.delitevVariant, QStringLiteral("KOMUNALA"));
    // Kept exactly as written, since it is a condition for a query; the value of GUMBOBOL above is
    // turned into capitals instead.
    EXPECT_EQ(s.dnFilter, QStringLiteral("strm<'500'"));
    EXPECT_EQ(s.reportsFolder, f.dir.path() + QStringLiteral("/REP/"));
    EXPECT_EQ(s.delovniImenik, f.dir.path() + QLatin1Char('/'));
    // The load also moves the process into the firm's working folder, so relative file names mean
    // that folder from here on.
    EXPECT_EQ(QDir::currentPath(), f.dir.path());
    EXPECT_EQ(s.obolVspTable, QStringLiteral("OBOLVSP"));
    EXPECT_EQ(host.title, QStringLiteral("Podjetje Tri") + QString(23, QLatin1Char(' ')) + core::programTitle());
    EXPECT_EQ(host.bigLabel, QStringLiteral("ARHIV 2010 LETO"));
    // The label has 15 characters, so the size is 12 / 15 * 20 = 16.
    EXPECT_NEAR(host.bigSize, 12.0 / 15 * 20, 1e-9);
    // Jet files, no MDBINDEX: every connection an object of its own; no archive.
    EXPECT_TRUE(c.cnPart->isOpen());
    EXPECT_TRUE(c.cnTol->isOpen());
    EXPECT_NE(c.cnGK, c.cnGKShape);
    EXPECT_NE(c.cnZev, c.cnZevShape);
    // With no GKARH key the archive is the very same object as the shaping ledger connection,
    // which is how other code can tell that the firm has none.
    EXPECT_EQ(c.cnGKArh, c.cnGKShape);
    EXPECT_FALSE(c.sqlGK || c.sqlZev || c.sqlPart || c.sqlTol);
    EXPECT_TRUE(host.tasksShown);
}

TEST(Odpribaze, IzbranoThatNamesNoSectionOrNoNumber)
{
    Firm f;
    f.ini(QStringLiteral("ZEV.ini"), program(QStringLiteral("IZBRANO=03")) +
                                         Firm::firmSection(QStringLiteral("FIRMA3"), QStringLiteral("Tri")));
    Host host;
    // FIRMA03 does not exist: every key reads empty and the partner database cannot open.
    EXPECT_THROW(core::odpribaze(host), vb::Error);
    // The section and the check mark are already set when the load fails, so they show the firm
    // that was asked for, not the one opened before.
    EXPECT_EQ(core::settings().firmSection, QStringLiteral("FIRMA03"));
    EXPECT_EQ(host.checked, 3);
    // The connection may be missing altogether or just closed; either shows that the load did not
    // get past the partner database.
    EXPECT_FALSE(core::connections().cnTol && core::connections().cnTol->isOpen());

    for (const char *izbrano : {"0", "", "x"}) {
        f.ini(QStringLiteral("ZEV.ini"), program(QStringLiteral("IZBRANO=") + QString::fromLatin1(izbrano)) +
                                             Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
        const auto &c = core::connections();
        // Closes what the previous load left open, so that an open connection found afterwards
        // comes from this load.
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
            core::closeQuietly(cn);
        core::odpribaze(host);
        EXPECT_EQ(core::settings().firmSection, QStringLiteral("POTI")) << izbrano;
        EXPECT_EQ(core::settings().firma, QStringLiteral("Pot"));
    }
}

// Two reasons for sharing one connection are mixed here: the ledger shares because of SQL Server
// and MDBINDEX, the own database because of MDBINDEX alone.
TEST(Odpribaze, MdbIndexAndSqlServerMakeThePlainConnectionTheShapingOne)
{
    Firm f;
    // The ledger string names SQL Server; it is never opened, the shaping one serves both.
    f.ini(QStringLiteral("ZEV.ini"),
          program(QStringLiteral("MDBINDEX=ne")) +
              QStringLiteral("[POTI]\nfirma=X\npartner=%1\ntolsif=%2\ngk=Provider=SQLOLEDB;Server=nowhere\n"
                             "GKshape=%3\nZEV=%4\nzevshape=%5\n")
                  .arg(jet(QStringLiteral("PARTNER.MDB")), jet(QStringLiteral("TOLSIF.MDB")),
                       shape(QStringLiteral("GK.MDB")), jet(QStringLiteral("ZEV.MDB")),
                       shape(QStringLiteral("ZEV.MDB"))));
    Host host;
    core::odpribaze(host);
    const auto &c = core::connections();
    // The key holds "ne" and still switches this on: the value is not read as a no.
    EXPECT_TRUE(core::settings().mdbIndex);
    EXPECT_TRUE(core::settings().osXpsp2); // forced by MDBINDEX even without OS
    EXPECT_EQ(c.cnGK, c.cnGKShape);
    EXPECT_TRUE(c.sqlGK);
    // Set on the shaping connection, which here also does the work of the plain one.
    EXPECT_EQ(c.cnGKShape->CommandTimeout(), 2000);
    EXPECT_EQ(c.cnZev, c.cnZevShape);
    // Shows that the shared own database is still a Jet file, so MDBINDEX alone brought about the
    // sharing.
    EXPECT_FALSE(c.sqlZev);
    EXPECT_TRUE(c.cnZev->isOpen());
}

TEST(Odpribaze, ArchiveVariantCurrencyTableAndTasks)
{
    Firm f;
    // The load opens this file in place of ZEV.MDB because variant 2 is chosen below, so it has to
    // exist beforehand.
    f.sql(QStringLiteral("ZEV2.MDB"), "CREATE TABLE obol (VSP VARCHAR(10));");
    f.sql(QStringLiteral("GKARH.MDB"), "CREATE TABLE PROMET (KONTO VARCHAR(10));");
    f.sql(QStringLiteral("GK.MDB"), "CREATE TABLE eursit (EURSIT VARCHAR(3)); INSERT INTO eursit VALUES ('EUR');");
    // One task has an empty confirmation, one Null and one DA. A plain comparison with '' would
    // lose the Null row, as SQL does not count Null as equal to anything.
    f.sql(QStringLiteral("TOLSIF.MDB"),
          "INSERT INTO opravila (za, Besedilo, potrjeno) VALUES ('Ana', 'odprto', '');"
          "INSERT INTO opravila (za, Besedilo, potrjeno) VALUES ('Ana', 'brez potrditve', NULL);"
          "INSERT INTO opravila (za, Besedilo, potrjeno) VALUES ('Ana', 'potrjeno', 'DA');");
    f.ini(QStringLiteral("ZEV.ini"),
          program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X"),
                                        QStringLiteral("GKARH=%1\nEURSIT=SIT\nleto=\n")
                                            .arg(shape(QStringLiteral("GKARH.MDB")))));
    // These three values play the state before the load: the chosen variant steers it, the old
    // filter must be replaced, and the condition from the login must survive.
    core::settings().obolIzbrani = QStringLiteral("2");
    core::settings().dnFilter = QStringLiteral("previous firm's");
    core::user().costCondition = QStringLiteral("from login");
    Host host;
    core::odpribaze(host);
    const auto &c = core::connections();
    const auto &s = core::settings();
    // The variant must reach both strings; otherwise the plain and the shaping connection would
    // read different files.
    EXPECT_TRUE(c.cnZev->databaseFile().endsWith(QStringLiteral("ZEV2.MDB")));
    EXPECT_TRUE(c.cnZevShape->databaseFile().endsWith(QStringLiteral("ZEV2.MDB")));
    EXPECT_EQ(s.obolVspTable, QStringLiteral("OBOLVSP2"));
    EXPECT_NE(c.cnGKArh, c.cnGKShape);
    EXPECT_TRUE(c.cnGKArh->databaseFile().endsWith(QStringLiteral("GKARH.MDB")));
    EXPECT_TRUE(s.eurSit); // the ledger's table wins over the key
    // The key leto is there but empty, so the current year is taken.
    EXPECT_EQ(s.workingYear, QDate::currentDate().year());
    EXPECT_EQ(s.dnFilter, QString()); // this firm has none: the previous firm's is gone
    EXPECT_EQ(core::user().costCondition, QStringLiteral("from login")); // the user's stays
    ASSERT_TRUE(host.tasksShown);
    EXPECT_EQ(host.tasks->RecordCount(), 2); // a Null confirmation is unconfirmed too

    // "eur" in the table is not "EUR".
    f.sql(QStringLiteral("GK.MDB"), "UPDATE eursit SET EURSIT='eur';");
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
        core::closeQuietly(cn);
    // The key EURSIT=eur was accepted in an earlier test, but the text in the ledger's table has
    // to be EUR in capitals.
    core::odpribaze(host);
    EXPECT_FALSE(core::settings().eurSit);
}

// An empty value counts as yes, and otherwise only DA in capitals does; "da" hides the tasks just
// like "NE".
TEST(Odpribaze, TasksSwitchIsCaseSensitive)
{
    Firm f;
    for (const auto &[value, shown] : std::vector<std::pair<QString, bool>>{
             {QString(), true}, {QStringLiteral("DA"), true}, {QStringLiteral("da"), false}, {QStringLiteral("NE"), false}}) {
        f.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X"),
                                                                       QStringLiteral("opravila=") + value));
        const auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
            core::closeQuietly(cn);
        Host host;
        // Starts from the opposite of the expected state, so a load that calls neither showTasks
        // nor hideTasks fails the test.
        host.tasksShown = !shown;
        core::odpribaze(host);
        EXPECT_EQ(host.tasksShown, shown) << value.toStdString();
    }
}

// No settings file is written for this firm, so the load has nothing to read.
TEST(Odpribaze, MissingSettingsFileIsReportedAsSuch)
{
    Firm f;
    Host host;
    // Caught by hand because both the number and the words are checked, and the words must name
    // the file.
    try {
        core::odpribaze(host);
        FAIL() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::FileNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("ZEV.ini")));
    }
    // The title is set in spite of the failure; with no firm name it begins with the 23 blanks.
    EXPECT_EQ(host.title, QString(23, QLatin1Char(' ')) + core::programTitle());
    EXPECT_FALSE(core::connections().cnPart && core::connections().cnPart->isOpen());
}

TEST(Odpribaze, FailureStopsAtTheFailingConnectionAndPendingUpgradeIsOffered)
{
    Firm f;
    f.ini(QStringLiteral("ZEV.ini"),
          program() + QStringLiteral("[POTI]\npartner=%1\ntolsif=%2\nGKshape=%3\n")
                          .arg(jet(QStringLiteral("PARTNER.MDB")), jet(QStringLiteral("NIMA.MDB")),
                               shape(QStringLiteral("GK.MDB"))));
    // Fresh connection objects are made first, because the load stops before the ledger and the
    // check below still asks its connection whether it is open.
    core::createConnections();
    Host host;
    EXPECT_THROW(core::odpribaze(host), vb::Error);
    // Partner opens, NIMA.MDB fails and the ledger is not tried, which fixes the order of opening.
    // What was opened before the failure stays open.
    EXPECT_TRUE(core::connections().cnPart->isOpen());
    EXPECT_FALSE(core::connections().cnGKShape->isOpen());

    Firm g;
    // The upgrade file lies in the firm's working folder, and the load passes its bare name to the
    // host.
    g.dir.write(QStringLiteral("ZEV.upg"), "x");
    g.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X")));
    Host h2;
    core::odpribaze(h2);
    EXPECT_EQ(h2.upgrade, QStringLiteral("ZEV.upg"));
}

TEST(Odpribaze, AMissingOwnDatabaseIsPutBackFromTheUpgradeBackupWhenTheUserSaysSo)
{
    Firm f;
    f.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X")));
    // An upgrade of an older release ended between its two renames.
    ASSERT_TRUE(QDir().rename(f.dir.file(QStringLiteral("ZEV.MDB")), f.dir.file(QStringLiteral("ZEV.OLD"))));
    ui::TestPrompter prompts;
    // The yes has to be ready before the load, which asks in the middle of opening.
    prompts.answerYes();
    Host host;
    core::odpribaze(host);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Najdena je varnostna kopija"))) << prompts.last().text.toStdString();
    // Both connections being open shows that the load carried on after the file was put back and
    // did not end with the question.
    EXPECT_TRUE(core::connections().cnZev->isOpen());
    EXPECT_TRUE(core::connections().cnZevShape->isOpen());
    // The file is back under its own name; the program is not left working on the backup.
    EXPECT_TRUE(QFileInfo::exists(f.dir.file(QStringLiteral("ZEV.MDB"))));
}

TEST(Odpribaze, AWorkingFolderThatCannotBeEnteredEndsTheLoadBeforeAnyConnection)
{
    // The previous firm's folder holds an upgrade file; the new firm's folder is missing, or
    // is a file.
    struct Case {
        const char *folder, *named;
    };
    // The first folder does not exist. The second resolves to the settings file itself, which
    // exists but cannot be entered, so a mere check for existence would let it through.
    for (const auto [folder, named] : {Case{"NIMA\\", "NIMA"}, Case{"..\\ZEV.ini", "ZEV.ini"}}) {
        Firm f;
        const QString previous = f.dir.file(QStringLiteral("prej"));
        QDir().mkpath(previous);
        f.dir.write(QStringLiteral("prej/ZEV.upg"), "x");
        // The process stands in the previous firm's folder, where ZEV.upg lies. A load that
        // ignored the failed change of folder would find that file and offer an upgrade meant for
        // another firm.
        QDir::setCurrent(previous);
        f.ini(QStringLiteral("ZEV.ini"),
              program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X"),
                                            QStringLiteral("delovni imenik=") + QString::fromLatin1(folder)));
        // New objects, so that cnPart below is neither null nor still open from an earlier load.
        core::createConnections();
        Host host;
        QString description;
        EXPECT_EQ(testsupport::errorOf([&] { core::odpribaze(host); }, &description), vb::err::PathNotFound) << folder;
        EXPECT_TRUE(description.contains(QString::fromLatin1(named))) << description.toStdString();
        EXPECT_FALSE(core::connections().cnPart->isOpen()) << folder;
        // Empty because the load ended before it looked for an upgrade file.
        EXPECT_TRUE(host.upgrade.isEmpty()) << folder;
        EXPECT_FALSE(host.tasksShown) << folder;
    }
}

// A firm number or year that does not fit is refused in a box naming the file, section, key and
// value; the load goes on as for a missing key and opens every connection.
TEST(Odpribaze, SettingNumbersThatDoNotFitAreRefusedByName)
{
    // The first three rows spoil the firm number and keep a good year; the next four do the
    // reverse. "abc" is refused as it has no digits to start with, while "2011abc" passes as 2011,
    // and an empty year is no fault at all.
    struct Case {
        const char *izbrano, *leto;
        const char *refusedKey; // nullptr: no refusal
        const char *refusedValue;
        const char *section;
        int year; // 0: the year of today
    } cases[] = {
        {"1E20", "2011", "IZBRANO", "1E20", "PROGRAM", 2011},
        {"40000", "2011", "IZBRANO", "40000", "PROGRAM", 2011},
        {"-1", "2011", "IZBRANO", "-1", "PROGRAM", 2011},
        {"", "1E20", "leto", "1E20", "POTI", 0},
        {"", "99999999999", "leto", "99999999999", "POTI", 0},
        {"", "-5", "leto", "-5", "POTI", 0},
        {"", "abc", "leto", "abc", "POTI", 0},
        {"", "", nullptr, nullptr, nullptr, 0},
        {"0", "2011abc", nullptr, nullptr, nullptr, 2011},
    };
    Firm f;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.izbrano) + " / " + c.leto);
        const QString file = f.ini(QStringLiteral("ZEV.ini"),
                                   program(QStringLiteral("IZBRANO=") + QString::fromLatin1(c.izbrano)) +
                                       Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"),
                                                         QStringLiteral("leto=") + QString::fromLatin1(c.leto)));
        // A reference to the global set, so after the load it shows the connections that load
        // opened.
        const auto &cn = core::connections();
        for (const auto &one : {cn.cnPart, cn.cnTol, cn.cnGK, cn.cnGKShape, cn.cnZev, cn.cnZevShape})
            core::closeQuietly(one);
        ui::TestPrompter prompts;
        // An answer is prepared only where a box is expected; the rows without one check further
        // down that none was opened.
        if (c.refusedKey) prompts.answer(ui::vbOK);
        Host host;
        ASSERT_NO_THROW(core::odpribaze(host));
        const auto &s = core::settings();
        // Every row ends at POTI and index 0: a refused number is treated like an empty one and
        // does not pick another firm.
        EXPECT_EQ(s.firmSection, QStringLiteral("POTI"));
        EXPECT_EQ(host.checked, 0);
        // A refused year falls back to the current one, the same as an empty key.
        EXPECT_EQ(s.workingYear, c.year ? c.year : QDate::currentDate().year());
        EXPECT_TRUE(cn.cnZev && cn.cnZev->isOpen());
        EXPECT_TRUE(host.tasksShown);
        if (!c.refusedKey) {
            EXPECT_TRUE(prompts.calls().empty());
            continue;
        }
        ASSERT_EQ(prompts.calls().size(), 1u);
        const QString text = prompts.calls()[0].text;
        EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Napaka"));
        // The file is looked for in the platform's own path form, the way the box shows it, and
        // the value in quotes exactly as typed.
        for (const QString &part : {QString::fromLatin1(c.refusedKey), QStringLiteral("[%1]").arg(QString::fromLatin1(c.section)),
                                    QDir::toNativeSeparators(file), QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.refusedValue))})
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
    }
}
