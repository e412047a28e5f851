// The settings files of the demo installation: Windows-1250 with CRLF, every key the program
// reads, connection strings that name the installation's own files.
#include "demo_fixture.h"

#include "lib/generator.h"
#include "lib/settings.h"
#include "platform/db/connection.h"
#include "platform/text/codepage.h"
#include "platform/vb/files.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The keys a firm section must hold. Two tests share the list: one demands each key in POTI,
// FIRMA1 and FIRMA2, the other compares FIRMA3 with FIRMA1 key by key. A key added here is
// therefore required in the first three sections at once, and must have the same value in FIRMA1
// and FIRMA3 unless that test exempts it.
const char *kFirmKeys[] = {"partner", "gk", "bl", "tolsif", "gax", "gaxshape", "GKshape", "ZEV", "zevshape", "GKARH",
                           "EURSIT", "obol", "TGKOD", "GAXOD", "REZOD", "REZSTRM", "REZVPP", "REZVPO", "POTREZ",
                           "DNFILTER", "VGP", "OFFICEJEZIK", "OBOL_GKSALDO", "GUMBOBOL", "leto", "firma",
                           "delovni imenik", "opravila", "delitev", "zopra", "Izpisi", "dospazur"};

TEST(Settings, FilesAreWindows1250WithCrlfLineEnds)
{
    for (const char *name : {"ZEV.ini", "OBOL.ini", "GK.ini", "GKprvic.ini"}) {
        QFile f(demotest::file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.isEmpty());
        // A bare line feed raises only the first count: "a\r\nb\n" gives 2 against 1.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name;
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
    }
    // A name with Slovenian letters is written in the code page, one byte each.
    const QByteArray bytes = text::encodeCp1250(demo::iniText({{QStringLiteral("POTI"), {{QStringLiteral("firma"), QStringLiteral("Čevljarstvo Žiga")}}}}));
    // The literal is split after \xC8 because a hex escape takes in every hex digit that follows,
    // and the "e" of "evljarstvo" is one. The "i" after \x8E is not, so no split is needed there.
    EXPECT_EQ(bytes, QByteArray("[POTI]\r\nfirma=\xC8" "evljarstvo \x8Eiga\r\n"));
}

TEST(Settings, ZevIniHasEveryKeyAndPointsAtTheInstallation)
{
    const auto ini = demotest::settingsFile(QStringLiteral("ZEV.ini"));
    for (const char *key : {"IZBRANO", "TISK", "OS", "MDBINDEX", "firma", "delovni imenik", "VISTAKBD"})
        EXPECT_TRUE(ini[QStringLiteral("PROGRAM")].contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(ini[QStringLiteral("PROGRAM")][QStringLiteral("IZBRANO")], QStringLiteral("1"));
    for (const char *section : {"POTI", "FIRMA1", "FIRMA2"})
        for (const char *key : kFirmKeys)
            EXPECT_TRUE(ini[QString::fromLatin1(section)].contains(QString::fromLatin1(key))) << section << " " << key;

    // The capture stops at the next semicolon, so it holds the path alone, without the properties
    // that may follow it.
    const QRegularExpression source(QStringLiteral("Data Source=([^;]+)"));
    const auto &firm = ini[QStringLiteral("FIRMA1")];
    for (const char *key : {"partner", "gk", "tolsif", "gax", "gaxshape", "GKshape", "ZEV", "zevshape", "GKARH"}) {
        const QString value = firm[QString::fromLatin1(key)];
        const auto m = source.match(value);
        // Ends the test at once, since the checks below work on the captured path.
        ASSERT_TRUE(m.hasMatch()) << key;
        // Named from the program folder, whichever folder that is.
        const QString file = vb::mapWindowsPath(m.captured(1), demotest::installation());
        EXPECT_TRUE(QFileInfo(file).isFile()) << key << " " << m.captured(1).toStdString();
        // The database must lie directly in the installation folder; one in a subfolder fails here
        // even though the file exists.
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(demotest::installation()).absolutePath()) << key;
        // Compares two yes/no answers, so it checks both directions: gaxshape, GKshape, zevshape
        // and GKARH must go through the MSDataShape provider, and partner, gk, tolsif, gax and ZEV
        // must not.
        EXPECT_EQ(value.startsWith(QLatin1String("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;")),
                  QString::fromLatin1(key).contains(QLatin1String("shape"), Qt::CaseInsensitive) || QString::fromLatin1(key) == QLatin1String("GKARH"))
            << key;
    }
    // Variant 1 of OBOL.ini finds its own database by the "ZEV.MDB" -> "ZEV1.MDB" rule.
    EXPECT_TRUE(firm[QStringLiteral("ZEV")].contains(QLatin1String("ZEV.MDB")));
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("ZEV1.MDB"))));
    EXPECT_EQ(firm[QStringLiteral("leto")], QStringLiteral("2025"));
    EXPECT_EQ(ini[QStringLiteral("FIRMA2")][QStringLiteral("leto")], QStringLiteral("2024"));
    // FIRMA2, the section of the earlier year, has to name the archive databases. "ZEVARH.MDB"
    // does not contain "ZEV.MDB", so the current database cannot pass for the archive.
    EXPECT_TRUE(ini[QStringLiteral("FIRMA2")][QStringLiteral("gk")].contains(QLatin1String("GKARH.MDB")));
    EXPECT_TRUE(ini[QStringLiteral("FIRMA2")][QStringLiteral("ZEV")].contains(QLatin1String("ZEVARH.MDB")));
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("ZEVARH.MDB"))));

    const auto obol = demotest::settingsFile(QStringLiteral("OBOL.ini"));
    for (const char *key : {"IZBRANI", "OBOL0", "OBOL1", "OBOL2", "OBOL3"})
        EXPECT_TRUE(obol[QStringLiteral("OBOL")].contains(QString::fromLatin1(key))) << key;
}

TEST(Settings, TheMunicipalUtilityRunsOnTheSameDatabases)
{
    const auto ini = demotest::settingsFile(QStringLiteral("ZEV.ini"));
    const auto &firm = ini[QStringLiteral("FIRMA1")];
    const auto &komunala = ini[QStringLiteral("FIRMA3")];
    EXPECT_EQ(komunala[QStringLiteral("delitev")], QStringLiteral("KOMUNALA"));
    EXPECT_EQ(komunala[QStringLiteral("GUMBOBOL")], QStringLiteral("KUM"));
    EXPECT_TRUE(komunala[QStringLiteral("firma")].endsWith(QLatin1String("KOMUNALA")));
    for (const char *key : kFirmKeys) {
        const QString k = QString::fromLatin1(key);
        // These three keys have expectations of their own above; every other key must equal that
        // of FIRMA1, which is what puts both firms on the same databases.
        if (k != QLatin1String("delitev") && k != QLatin1String("GUMBOBOL") && k != QLatin1String("firma")) {
            EXPECT_EQ(komunala[k], firm[k]) << key;
        }
    }
    // Its statement layout is the third OBOL variant, which has its own database.
    EXPECT_EQ(demotest::settingsFile(QStringLiteral("OBOL.ini"))[QStringLiteral("OBOL")][QStringLiteral("OBOL2")],
              QStringLiteral("Komunalni OBOL"));
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("ZEV2.MDB"))));
}

TEST(Settings, TheFirstRunSetupIsDoneAndNoUpgradeIsPending)
{
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("GKprvic.ini"))));
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("GKMDB/GK.MDB"))));
    EXPECT_TRUE(QFile::exists(demotest::file(QStringLiteral("GKUPG/TOLSIF.UPG"))));
    // An absence check would also pass on an empty folder; the three files required above rule
    // that out.
    EXPECT_FALSE(QFile::exists(demotest::file(QStringLiteral("ZEV.upg"))));
}

// A copied or moved installation is whole in itself: no file of it names the folder it was
// written in, and every database of its settings opens from the new folder.
TEST(Settings, AMovedInstallationOpensItsOwnDatabases)
{
    // This test generates an installation of its own, because the rename below would take the
    // shared one away from the other tests.
    testsupport::TempDir written, moved;
    demo::Options o;
    o.folder = written.file(QStringLiteral("ZEV"));
    o.postings = 300;
    o.year = 2025;
    demo::generateInstallation(o);
    const QString from = QDir(o.folder).absolutePath();
    const QString to = moved.file(QStringLiteral("KOPIJA"));
    // After the rename the old path is gone, so a setting that still pointed there could not find
    // its database.
    ASSERT_TRUE(QDir().rename(from, to));

    QDirIterator it(to, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Both encodings are searched because they differ for letters outside ASCII: "Č" is two
        // bytes in UTF-8 and the single byte C8 in Windows-1250.
        EXPECT_FALSE(bytes.contains(from.toUtf8()) || bytes.contains(text::encodeCp1250(from)))
            << f.fileName().toStdString() << " names " << from.toStdString();
    }

    // Open below receives only a connection string, so the new folder has to be set here, before
    // the first connection.
    testsupport::EnvGuard home("ZEV_HOME", to);
    QFile ini(to + QStringLiteral("/ZEV.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The key cannot contain "=", so the line is cut at its first one and the later ones stay in
    // the value: "gk=Provider=X;Data Source=Y" yields "Provider=X;Data Source=Y".
    const QRegularExpression connection(QStringLiteral("^[^=]+=(Provider=.*Data Source=.*)$"));
    int opened = 0;
    // Going by lines instead of named sections takes in the connection strings of every section;
    // headers and plain values fail the match and are skipped.
    for (const QString &line : text::decodeCp1250(ini.readAll()).split(QStringLiteral("\r\n"))) {
        const auto m = connection.match(line);
        if (!m.hasMatch())
            continue;
        SCOPED_TRACE(line.toStdString());
        auto cn = db::Connection::create();
        EXPECT_NO_THROW(cn->Open(m.captured(1)));
        // The added slash keeps a neighbouring folder whose name merely begins the same, such as
        // KOPIJA2, from passing.
        EXPECT_TRUE(cn->databaseFile().startsWith(to + QLatin1Char('/'))) << cn->databaseFile().toStdString();
        ++opened;
    }
    // Without this the test would pass with no connection tried, if no line matched the pattern.
    EXPECT_GT(opened, 0);
}

} // namespace
