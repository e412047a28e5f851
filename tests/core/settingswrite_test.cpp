// A settings write that fails (a full disk, a read-only folder): the user is told once per file,
// not per key, and the file keeps what it held.
#include "core/inifile.h"
#include "support/testprompter.h"
#include "support/otherprogram.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

const QByteArray kSettings("[PROGRAM]\r\nTISK=XP\r\n[FIRMA]\r\nIME=Stara\r\n");

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A change of firm: several keys of one file written one after another.
void switchFirm(const QString &file)
{
    core::WriteIniValue(QStringLiteral("FIRMA"), QStringLiteral("IME"), file, vb::Variant(QStringLiteral("Nova")));
    core::WriteIniValue(QStringLiteral("FIRMA"), QStringLiteral("GK"), file, vb::Variant(QStringLiteral("GK2.MDB")));
    core::WriteIniValue(QStringLiteral("PROGRAM"), QStringLiteral("TISK"), file, vb::Variant(QStringLiteral("PDF")));
}

TEST(SettingsWrite, AFullDiskIsToldOnceAndTheFileKeepsEveryKey)
{
    testsupport::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk of its own needs a test run as root";
    const QString file = disk.file(QStringLiteral("ZEV.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSettings);
    }
    disk.fill();
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK); // one message, not three
        switchFirm(file);
        ASSERT_EQ(p.calls().size(), 1u);
        EXPECT_TRUE(p.last().text.startsWith(QStringLiteral("Nastavitve ni bilo mogoče shraniti v datoteko ") + file
                                             + QStringLiteral(": na disku ni dovolj prostora.")))
            << p.last().text.toStdString();
        EXPECT_EQ(p.last().title, QStringLiteral("Opozorilo"));
    }
    EXPECT_EQ(bytes(file), kSettings);
    // With room again the writes go through; a later failure is told again.
    disk.free();
    {
        ui::TestPrompter p;
        switchFirm(file);
        EXPECT_TRUE(p.calls().empty());
    }
    EXPECT_EQ(bytes(file), QByteArray("[PROGRAM]\r\nTISK=PDF\r\n[FIRMA]\r\nIME=Nova\r\nGK=GK2.MDB\r\n"));
    disk.fill();
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    core::WriteIniValue(QStringLiteral("FIRMA"), QStringLiteral("IME"), file, vb::Variant(QStringLiteral("Tretja")));
    EXPECT_EQ(p.calls().size(), 1u);
}

// Another account, for whom the folder is read-only: changes the firm and says what it was told.
TEST(SettingsWriteOtherAccount, DISABLED_SwitchesFirm)
{
    const QString file = qEnvironmentVariable("ZEV_TEST_INI");
    ASSERT_FALSE(file.isEmpty());
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    switchFirm(file);
    std::printf("told:%d:%s\n", static_cast<int>(p.calls().size()),
                p.calls().empty() ? "" : p.last().text.toUtf8().constData());
    std::fflush(stdout);
}

TEST(SettingsWrite, AReadOnlyFolderIsToldOnce)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a second system account needs a test run as root (setuid in the child)";
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("ZEV.ini"), kSettings);
    ::chmod(QFile::encodeName(file).constData(), 0666);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    auto child = testsupport::startChildTestAs(testsupport::kSecondAccount,
                                               QStringLiteral("SettingsWriteOtherAccount.DISABLED_SwitchesFirm"),
                                               {{QStringLiteral("ZEV_TEST_INI"), file}});
    QByteArray out;
    testsupport::waitForWord(*child, "told:", out);
    if (!child->waitForFinished(30000))
        child->kill();
    out += child->readAll();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_TRUE(out.contains(("told:1:Nastavitve ni bilo mogoče shraniti v datoteko " + file + ": mapa " + dir.path()
                              + " je samo za branje.")
                                 .toUtf8()))
        << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(bytes(file), kSettings);
}

} // namespace
