// First-run setup of the program folder and relinking of the ledger's attached tables.
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "shell/prvic.h"
#include "platform/vb/files.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

// A small database whose table `origin` says where the file came from.
void makeDb(const QString &path, const QString &origin, const QString &extraSql = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    const QString sql = QStringLiteral("CREATE TABLE origin (what VARCHAR(20)); INSERT INTO origin VALUES ('%1');").arg(origin) + extraSql;
    char *msg = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(h);
}

QString originOf(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("<missing>");
    sqlite3 *h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(h, "SELECT what FROM origin", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// A ledger with attached tables pointing at the databases of another folder.
void makeLedger(const QString &path, const QString &origin, const QString &oldFolder, const QStringList &linkNames)
{
    makeDb(path, origin, QStringLiteral("CREATE TABLE PROMET (KONTO VARCHAR(10));"));
    auto cn = db::Connection::create();
    cn->Open(jet(path));
    db::Catalog cat(cn);
    for (const QString &l : linkNames) {
        const QString file = l == QLatin1String("Partner") ? QStringLiteral("PARTNER.MDB") : QStringLiteral("TOLSIF.MDB");
        cat.CreateLink(l, QDir(oldFolder).filePath(file), l.toUpper());
    }
    cn->Close();
}

QString linkSource(const QString &ledger, const QString &link)
{
    auto cn = db::Connection::create();
    cn->Open(jet(ledger));
    const QString out = db::Catalog(cn).Table(link).LinkSourceFile;
    cn->Close();
    return out;
}

// A program folder (ZEV_HOME) with the installation's GK.ini, GKMDB and GKUPG.
class Install {
public:
    Install()
    {
        saved_ = qgetenv("ZEV_HOME");
        qputenv("ZEV_HOME", dir.path().toUtf8());
        dir.write(QStringLiteral("GK.ini"), "[GK]\r\nverzija=5\r\n");
        const QString partners = QStringLiteral("CREATE TABLE PARTNER (SIFRA VARCHAR(10)); INSERT INTO PARTNER VALUES ('P1');");
        const QString codes = QStringLiteral("CREATE TABLE KONTI (KONTO VARCHAR(10)); CREATE TABLE NALOGI (NALOG VARCHAR(10));"
                                             "INSERT INTO KONTI VALUES ('4100'); INSERT INTO NALOGI VALUES ('100');");
        makeLedger(file(QStringLiteral("GKMDB/GK.MDB")), QStringLiteral("GKMDB"), QStringLiteral("C:\\GK"),
                   {QStringLiteral("Partner"), QStringLiteral("KONTI"), QStringLiteral("NALOGI")});
        makeDb(file(QStringLiteral("GKMDB/PARTNER.MDB")), QStringLiteral("GKMDB"), partners);
        makeDb(file(QStringLiteral("GKMDB/TOLSIF.MDB")), QStringLiteral("GKMDB"), codes);
        makeDb(file(QStringLiteral("GKMDB/ZEV.MDB")), QStringLiteral("GKMDB"));
        for (const char *name : {"GK.UPG", "PARTNER.UPG", "TOLSIF.UPG"})
            makeDb(file(QStringLiteral("GKUPG/") + QLatin1String(name)), QStringLiteral("GKUPG"));
    }
    ~Install() { qputenv("ZEV_HOME", saved_); }

    QString file(const QString &name) const { return dir.file(name); }
    // Every file of the program folder itself (not of its subfolders), sorted.
    QStringList topFiles() const
    {
        QStringList out = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        return out;
    }

    testsupport::TempDir dir;

private:
    QByteArray saved_;
};

} // namespace

TEST(Prvic, AMarkerSkipsTheWholeSetup)
{
    Install in;
    in.dir.write(QStringLiteral("gkprvic.INI"), "");
    const QStringList before = in.topFiles();

    shell::Prvic();

    EXPECT_EQ(in.topFiles(), before);
    EXPECT_FALSE(QFileInfo::exists(in.file(QStringLiteral("GK.MDB"))));
}

TEST(Prvic, InstallsMissingDatabasesAndUpgradeFilesBesideExistingOnes)
{
    Install in;
    in.dir.write(QStringLiteral("OBOL.ini"), "[OBOL]\r\nIZBRANI=3\r\nOBOL0=Osnovni\r\nOBOL2=Komunala\r\n");
    makeLedger(in.file(QStringLiteral("GK.MDB")), QStringLiteral("existing"), QStringLiteral("D:\\STARO"),
               {QStringLiteral("Partner"), QStringLiteral("KONTI"), QStringLiteral("NALOGI")});
    // An earlier copy of the upgrade file is replaced.
    makeDb(in.file(QStringLiteral("GK.UPG")), QStringLiteral("earlier"));

    shell::Prvic();

    EXPECT_EQ(in.dir.read(QStringLiteral("GKprvic.ini")), in.dir.read(QStringLiteral("GK.ini")));
    EXPECT_EQ(originOf(in.file(QStringLiteral("GK.MDB"))), QStringLiteral("existing"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("GK.UPG"))), QStringLiteral("GKUPG"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("PARTNER.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("TOLSIF.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV.MDB"))), QStringLiteral("GKMDB"));
    // Variant 2 has a caption, variant 3 is selected; variant 1 is neither.
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV2.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV3.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV1.MDB"))), QStringLiteral("<missing>"));
    EXPECT_EQ(in.topFiles(), (QStringList{"GK.MDB", "GK.UPG", "GK.ini", "GKprvic.ini", "OBOL.ini", "PARTNER.MDB",
                                          "TOLSIF.MDB", "ZEV.MDB", "ZEV2.MDB", "ZEV3.MDB"}));

    // The attached tables now point at the program folder, relative to it, and read its databases.
    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("Partner")), QStringLiteral("PARTNER.MDB"));
    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("KONTI")), QStringLiteral("TOLSIF.MDB"));
    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("NALOGI")), QStringLiteral("TOLSIF.MDB"));
    auto cn = db::Connection::create();
    cn->Open(jet(in.file(QStringLiteral("GK.MDB"))));
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT SIFRA FROM Partner"))->Fields(0).Value().toString(), QStringLiteral("P1"));
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT NALOG FROM NALOGI"))->Fields(0).Value().toString(), QStringLiteral("100"));
    cn->Close();
}

TEST(Prvic, ExistingDatabasesAreNeverOverwrittenAndMissingSourcesArePassedOver)
{
    Install in;
    QFile::remove(in.file(QStringLiteral("GK.ini")));
    QFile::remove(in.file(QStringLiteral("GKMDB/TOLSIF.MDB")));
    QFile::remove(in.file(QStringLiteral("GKUPG/PARTNER.UPG")));
    makeDb(in.file(QStringLiteral("partner.mdb")), QStringLiteral("existing"));
    makeDb(in.file(QStringLiteral("ZEV.MDB")), QStringLiteral("existing"));

    shell::Prvic();

    // Without GK.ini the marker is still made, so the setup runs once.
    EXPECT_TRUE(QFileInfo(in.file(QStringLiteral("GKprvic.ini"))).isFile());
    EXPECT_EQ(originOf(in.file(QStringLiteral("partner.mdb"))), QStringLiteral("existing"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV.MDB"))), QStringLiteral("existing"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("GK.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(in.topFiles(), (QStringList{"GK.MDB", "GKprvic.ini", "ZEV.MDB", "partner.mdb"}));
}

// A copy that cannot be written (here a folder stands where the code lists go): the other
// databases are still put in place, the failure is told naming the file and the reason, no
// marker is written and no temporary is left, so the next start runs the setup again, which
// then finishes it and writes the marker.
TEST(Prvic, AFailedCopyIsToldAndTheNextStartRunsTheSetupAgain)
{
    Install in;
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    ASSERT_TRUE(QDir().mkpath(in.file(QStringLiteral("TOLSIF.MDB"))));

    shell::Prvic();

    EXPECT_FALSE(QFileInfo::exists(in.file(QStringLiteral("GKprvic.ini"))));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Prva namestitev programa v mapi %1 ni uspela:\r\ndatoteke %2 ni mogoče zapisati: pod tem "
                             "imenom je mapa.\r\nNamestitev bo ponovljena ob naslednjem zagonu programa.")
                  .arg(in.dir.path(), in.file(QStringLiteral("TOLSIF.MDB"))));
    EXPECT_EQ(originOf(in.file(QStringLiteral("GK.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("PARTNER.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(originOf(in.file(QStringLiteral("ZEV.MDB"))), QStringLiteral("GKMDB"));
    EXPECT_EQ(in.topFiles(), (QStringList{"GK.MDB", "GK.ini", "PARTNER.MDB", "ZEV.MDB"}));

    ASSERT_TRUE(QDir().rmdir(in.file(QStringLiteral("TOLSIF.MDB"))));
    prompts.clear();
    shell::Prvic();

    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(in.dir.read(QStringLiteral("GKprvic.ini")), in.dir.read(QStringLiteral("GK.ini")));
    EXPECT_EQ(originOf(in.file(QStringLiteral("TOLSIF.MDB"))), QStringLiteral("GKMDB"));
    // The databases made the first time are kept; the second run sees them as existing.
    EXPECT_EQ(in.topFiles(), (QStringList{"GK.MDB", "GK.UPG", "GK.ini", "GKprvic.ini", "PARTNER.MDB", "PARTNER.UPG",
                                          "TOLSIF.MDB", "ZEV.MDB"}));
    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("KONTI")), QStringLiteral("TOLSIF.MDB"));
}

TEST(Setlink, AMissingTableDoesNotStopTheOthers)
{
    Install in;
    makeLedger(in.file(QStringLiteral("GK.MDB")), QStringLiteral("existing"), QStringLiteral("D:\\STARO"),
               {QStringLiteral("Partner"), QStringLiteral("NALOGI")});

    shell::Setlink();

    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("Partner")), QStringLiteral("PARTNER.MDB"));
    EXPECT_EQ(linkSource(in.file(QStringLiteral("GK.MDB")), QStringLiteral("NALOGI")), QStringLiteral("TOLSIF.MDB"));
}

TEST(Setlink, AFolderWithoutLedgerOrWithAnUnreadableOneIsLeftAlone)
{
    Install in;
    EXPECT_NO_THROW(shell::Setlink());
    in.dir.write(QStringLiteral("GK.MDB"), QByteArray(2048, 'x'));
    EXPECT_NO_THROW(shell::Setlink());
    EXPECT_EQ(in.dir.read(QStringLiteral("GK.MDB")), QByteArray(2048, 'x'));
}

// A copy of a folder set up by the program reads its own partners and code lists, also when the
// folder it was copied from is gone.
TEST(Prvic, ACopyOfTheInstallationReadsItsOwnDatabases)
{
    testsupport::TempDir elsewhere;
    const QString copy = elsewhere.path() + QStringLiteral("/kopija");
    {
        Install in;
        shell::Prvic();
        ASSERT_TRUE(QDir().mkpath(copy));
        for (const QString &name : in.topFiles())
            ASSERT_TRUE(QFile::copy(in.file(name), QDir(copy).filePath(name))) << name.toStdString();
        // The original's partners differ from the copy's from now on.
        auto cn = db::Connection::create();
        cn->Open(jet(in.file(QStringLiteral("PARTNER.MDB"))));
        cn->Execute(QStringLiteral("UPDATE PARTNER SET SIFRA='IZVIRNIK'"));
        cn->Close();
    }
    auto cn = db::Connection::create();
    cn->Open(jet(QDir(copy).filePath(QStringLiteral("GK.MDB"))));
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT SIFRA FROM Partner"))->Fields(0).Value().toString(), QStringLiteral("P1"));
    EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT KONTO FROM KONTI"))->Fields(0).Value().toString(), QStringLiteral("4100"));
    cn->Close();
}

// A relative ZEV_HOME is the folder of where the program was started, also after the program has
// made another folder current.
TEST(ProgramFolder, ARelativeZevHomeIsResolvedOnce)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/demo")));
    const QString startedIn = QDir::currentPath();
    const QByteArray saved = qgetenv("ZEV_HOME");
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("ZEV_HOME", "demo");
    const QString first = vb::appPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path() + QStringLiteral("/demo")));
    const QString later = vb::appPath();
    QDir::setCurrent(startedIn);
    qputenv("ZEV_HOME", saved);
    EXPECT_EQ(QDir(first).canonicalPath(), QDir(dir.path() + QStringLiteral("/demo")).canonicalPath());
    EXPECT_EQ(later, first);
}
