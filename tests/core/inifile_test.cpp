/*
 * Checks that INI values come out as expected by two routes, from disk and from a copy held in one
 * shared cache. The fixture empties that cache around each test; hold() opens a file in it and
 * records its path, and from then on reads that give exactly this path are answered from the copy.
 * One definition text goes through ReadIni, IniSnapshot and IniKeyExists, so the differences
 * between the routes show up as paired expectations. Writes are checked against the bytes on disk
 * as well as by reading back.
 */
#include "core/inifile.h"
#include "platform/text/codepage.h"

#include "support/testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // The cache outlives a single test, so a file held by an earlier one could otherwise answer
    // the reads here.
    void SetUp() override
    {
        core::iniCache().CloseINIFile();
        core::iniCachePath().clear();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the cache lets go of the file while
        // its temporary folder still exists.
        core::iniCache().CloseINIFile();
        core::iniCachePath().clear();
    }
    // Holds the file in the cache as the report printer does.
    void hold(const QString &path)
    {
        // A failed assertion leaves only this helper: the path then stays unset and the calling
        // test goes on.
        ASSERT_TRUE(core::iniCache().OpenINIFile(path));
        // Opening alone is not enough: reads go to the copy only while this path is set, and
        // clearing it sends them back to disk.
        core::iniCachePath() = path;
    }

    testsupport::TempDir dir;
    // Must be declared before windirEnv_, whose initializer uses its path.
    testsupport::TempDir windir;

private:
    // The Windows folder points at `windir` for the whole test.
    testsupport::EnvGuard windirEnv_{"ZEV_WINDIR", windir.path()};
};

// 300 characters in two halves, so a cut at 254 leaves 150 a's and 104 b's and shows that the
// start was kept.
const QString kLong = QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'));

QByteArray definition()
{
    return text::encodeCp1250(
        "[Nastavitve]\r\n"
        "dolga=" + kLong + "\r\n"
        "dvojni=\"  Izpis  \"\r\n"
        "enojni='Izpis'\r\n"
        "narekovaj=\"\r\n"
        "prazen=\r\n"
        "nedef=?" "?<NI DEFINIRANO>?" "?\r\n"
        "  presledki  =  x y  \r\n");
}

TEST_F(IniFileTest, DiskAndMemoryGiveTheSameValuesButForLengthAndQuotes)
{
    const QString path = dir.write("POR_A.INI", definition());
    // Disk reads stop at 254 characters and drop a pair of single or double quotes; the held copy
    // keeps the full length and drops only double ones. A lone quote survives both ways.
    struct Case {
        const char *key;
        QString fromDisk, fromMemory;
    } cases[] = {
        {"dolga", kLong.left(254), kLong},
        {"DVOJNI", "  Izpis  ", "  Izpis  "},
        {"enojni", "Izpis", "'Izpis'"},
        {"narekovaj", "\"", "\""},
        {"prazen", "", ""},
        {"presledki", "x y", "x y"},
        {"manjka", "", ""},
    };
    // The disk pass has to come before hold(), because the same path is answered from memory
    // afterwards.
    for (const auto &c : cases)
        EXPECT_EQ(core::ReadIni("nastavitve", c.key, path), c.fromDisk) << c.key;
    hold(path);
    for (const auto &c : cases)
        EXPECT_EQ(core::ReadIni("nastavitve", c.key, path), c.fromMemory) << c.key;
    // The key exists, but in another section, so the section name must take part in the search.
    EXPECT_EQ(core::ReadIni("Drugje", "dolga", path), "");
}

// A file read once answers every key as a read of its own would: from disk, from the held copy,
// by a bare name in the Windows folder, and for a file that is not there.
TEST_F(IniFileTest, SnapshotAnswersAsReadIni)
{
    const QString path = dir.write("POR_A.INI", definition());
    windir.write("ZE_FORME.INI", definition());
    const char *keys[] = {"dolga", "DVOJNI", "enojni", "narekovaj", "prazen", "nedef", "presledki", "manjka"};
    // Takes a new snapshot on each call, so it reflects whether the file is held at that moment,
    // then compares 2 sections times 8 keys.
    auto same = [&](const QString &file, const char *what) {
        const core::IniSnapshot snapshot(file);
        for (const char *section : {"nastavitve", "Drugje"})
            for (const char *key : keys)
                EXPECT_EQ(snapshot.read(section, key), core::ReadIni(section, key, file)) << what << " " << section << " " << key;
    };
    same(path, "disk");
    same(dir.file("por_a.ini"), "other case");
    same("ze_forme.ini", "Windows folder");
    same(dir.file("none.ini"), "missing");
    hold(path);
    // The same path as in the first call, now held: the snapshot has to switch to the uncut value
    // and the kept single quotes too.
    same(path, "held");
}

TEST_F(IniFileTest, OnlyTheExactHeldPathIsServedFromMemory)
{
    const QString path = dir.write("POR_A.INI", definition());
    hold(path);
    // The length tells the route: 300 characters come from memory, 254 from disk. The second name
    // differs only in letter case, yet it is read from disk.
    EXPECT_EQ(core::ReadIni("Nastavitve", "dolga", path).size(), 300);
    EXPECT_EQ(core::ReadIni("Nastavitve", "dolga", dir.file("por_a.ini")).size(), 254);

    // A held path of one blank or nothing means no file is held.
    for (const QString held : {" ", ""}) {
        core::iniCachePath() = held;
        const QString bare = dir.write(held.isEmpty() ? "empty.ini" : "blank.ini", definition());
        // The cache still has POR_A.INI open, so a plain comparison of the two equal names would
        // match and give 300 characters.
        EXPECT_EQ(core::ReadIni("Nastavitve", "dolga", held).size(), 0);
        EXPECT_EQ(core::ReadIni("Nastavitve", "dolga", bare).size(), 254);
    }
}

TEST_F(IniFileTest, KeyExists)
{
    const QString path = dir.write("k.ini", definition());
    struct Case {
        const char *section, *key;
        bool onDisk, inMemory;
    } cases[] = {
        {"Nastavitve", "prazen", true, true},
        {"Nastavitve", "dolga", true, true},
        {"nastavitve", "NEDEF", false, true}, // the marker value reads as missing on disk
        {"Nastavitve", "manjka", false, false},
        {"Drugje", "prazen", false, false},
    };
    // An empty value still counts as an existing key by both routes; only the NEDEF row changes
    // its answer once the file is held.
    for (const auto &c : cases)
        EXPECT_EQ(core::IniKeyExists(c.section, c.key, path), c.onDisk) << c.key;
    EXPECT_FALSE(core::IniKeyExists("Nastavitve", "prazen", dir.file("none.ini")));
    hold(path);
    for (const auto &c : cases)
        EXPECT_EQ(core::IniKeyExists(c.section, c.key, path), c.inMemory) << c.key;

    // The cache was asked for a file it could not hold: nothing exists there.
    core::iniCache().CloseINIFile();
    EXPECT_FALSE(core::iniCache().OpenINIFile(dir.file("absent.ini")));
    core::iniCachePath() = dir.file("absent.ini");
    EXPECT_FALSE(core::IniKeyExists("Nastavitve", "prazen", dir.file("absent.ini")));
    EXPECT_EQ(core::ReadIni("Nastavitve", "prazen", dir.file("absent.ini")), "");
}

TEST_F(IniFileTest, WritesGoToDiskAndNotToTheHeldCopy)
{
    const QString path = dir.write("w.ini", "[Nastavitve]\r\nx=1\r\n");
    hold(path);
    core::WriteIniString("Nastavitve", "x", path, "2");
    // The copy was loaded before the write, so it still gives the old value; clearing the path,
    // without closing the cache, is enough to see the new one.
    EXPECT_EQ(core::ReadIni("Nastavitve", "x", path), "1");
    core::iniCachePath().clear();
    EXPECT_EQ(core::ReadIni("Nastavitve", "x", path), "2");
    EXPECT_EQ(dir.read("w.ini"), QByteArray("[Nastavitve]\r\nx=2\r\n"));
}

TEST_F(IniFileTest, BareFileNameLivesInTheWindowsFolder)
{
    core::WriteIniString("Forma", "Polje", "ZE_FORME.INI", QStringLiteral("\u010Dez"));
    // E8 is the code page 1250 byte of the first letter. The literal is split after it because the
    // following "e" would be read as another hex digit.
    EXPECT_EQ(windir.read("ZE_FORME.INI"), QByteArray("[Forma]\r\nPolje=\xE8" "ez\r\n"));
    EXPECT_EQ(core::ReadIni("FORMA", "polje", "ze_forme.ini"), QStringLiteral("\u010Dez"));
    EXPECT_TRUE(core::IniKeyExists("Forma", "Polje", "ZE_FORME.INI"));
}

TEST_F(IniFileTest, ValuesAreWrittenInTheRegionalForm)
{
    const QString path = dir.file("v.ini");
    // Currency counts ten-thousandths, so raw -1234500 is -123.45 and is written with a decimal
    // comma. Null is written as an empty value.
    struct Case {
        const char *key;
        vb::Variant value;
        QString written;
    } cases[] = {
        {"decimal", vb::Variant(12.5), "12,5"},
        {"whole", vb::Variant(7), "7"},
        {"money", vb::Variant(vb::Currency::fromRaw(-1234500)), "-123,45"},
        {"text", vb::Variant("a,b"), "a,b"},
        {"nothing", vb::Variant::null(), ""},
    };
    for (const auto &c : cases) {
        core::WriteIniValue("V", c.key, path, c.value);
        EXPECT_EQ(core::ReadIni("V", c.key, path), c.written) << c.key;
    }
    struct Thing : vb::Object {};
    // An object value neither raises an error nor leaves a key behind.
    EXPECT_NO_THROW(core::WriteIniValue("V", "object", path, vb::Variant(std::make_shared<Thing>())));
    EXPECT_FALSE(core::IniKeyExists("V", "object", path));
}

} // namespace
