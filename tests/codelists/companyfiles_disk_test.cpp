// The company texts written from the company data window onto a disk that takes nothing more
// (full, or read-only): the old file keeps every byte, and the window names the file and what
// stands in the way.
#include "codelists/vmaticni.h"
#include "codelistsfixture.h"

#include "core/inifile.h"
#include "platform/grid/toolbar.h"
#include "support/smalldisk.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

enum class Disk { Full, ReadOnly };

struct DiskCase {
    Disk disk;
    const char *name;
};
const DiskCase kDisks[] = {{Disk::Full, "full"}, {Disk::ReadOnly, "read-only"}};

// Builds the end of the expected message. The read-only case names the folder, so for a disk at
// /mnt/x it gives "mapa /mnt/x je samo za branje".
QString reason(Disk d, const testsupport::SmallDisk &disk)
{
    return d == Disk::Full ? QStringLiteral("na disku ni dovolj prostora")
                           : QStringLiteral("mapa %1 je samo za branje").arg(disk.path());
}

// Filling reports no result and counts as done, while makeReadOnly's result is passed on for the
// caller to assert.
bool block(Disk d, testsupport::SmallDisk &disk)
{
    if (d == Disk::Full) {
        disk.fill();
        return true;
    }
    return disk.makeReadOnly();
}

// The QFile closes when it goes out of scope, which flushes the bytes before the caller blocks the
// disk.
void put(const QString &path, const QByteArray &b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

struct CompanyFilesOnABlockedDisk : ::testing::Test {
    codelisttest::Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::Vmaticni> w;
    void SetUp() override
    {
        auto &s = core::settings();
        // The settings file lies in the firm's folder, not on the small disk, so blocking that
        // disk leaves it alone.
        s.iniFile = firm.file("ZEV.ini");
        s.firmSection = "FIRMA1";
        core::WriteIniString("FIRMA1", "firma", s.iniFile, "Staro ime");
        firm.sql("TOLSIF.MDB", "INSERT INTO maticni (Naziv, Naslov, posta, kraj, zavezanec, faktorddv, zastopnikddv,"
                               " EURTECAJ) VALUES ('KOVINA LIPA d.o.o.','Industrijska 12','3000','Celje',-1,1,0,239.64);");
    }
    void TearDown() override
    {
        // A window is still held here if an assertion left the test early; a round that ran
        // through has already reset it.
        if (w)
            w->close();
        w.reset();
    }
    void open()
    {
        w.reset(new codelists::Vmaticni);
        // The unique_ptr owns the window, so Qt must not delete it on closing as well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
};

TEST_F(CompanyFilesOnABlockedDisk, TheNameBlockKeepsItsOldTextAndTheWindowSaysWhy)
{
    const QByteArray old = "KOVINA LIPA d.o.o.\r\nIndustrijska 12";
    for (const DiskCase &c : kDisks) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk;
        // The skip returns from the whole test, so the remaining disk cases aren't tried either.
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        core::settings().delovniImenik = disk.path();
        // The old text goes in while the disk still takes writes; the block comes only after the
        // window is open.
        put(disk.file("Firma.txt"), old);
        open();
        ASSERT_TRUE(block(c.disk, disk));
        w->logo->setPlainText(QStringLiteral("Novo ime\nNov naslov"));
        prompts.clear();
        // The answer is queued before the click, because the box comes up while the click is being
        // handled.
        prompts.answer(ui::vbOK);
        w->zapri->click();
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().title, "NAPAKA !");
        EXPECT_EQ(prompts.last().text, "Datoteke " + disk.file("Firma.txt") + " ni mogoče zapisati: " + reason(c.disk, disk))
            << prompts.last().text.toStdString();
        EXPECT_TRUE(w->isVisible()) << "the window stays open with what was typed";
        EXPECT_EQ(bytes(disk.file("Firma.txt")), old);
        // The window is dropped inside the round, before this round's disk is destroyed and the
        // next one takes its place.
        w->cancel();
        w.reset();
    }
}

TEST_F(CompanyFilesOnABlockedDisk, TheLetterheadKeepsItsOldTextAndTheWindowSaysWhy)
{
    const QByteArray old = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Stara glava\\par}";
    for (const DiskCase &c : kDisks) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        core::settings().delovniImenik = disk.path();
        put(disk.file("firmac.rtf"), old);
        open();
        // The test never selects glava itself; it relies on the window opening with it checked,
        // and expects firmac.rtf to be the file written.
        ASSERT_TRUE(w->glava->isChecked());
        ASSERT_TRUE(block(c.disk, disk));
        w->RACTXT->setPlainText(QStringLiteral("Nova glava"));
        prompts.clear();
        prompts.answer(ui::vbOK);
        // Saving goes through the toolbar's button here, without closing the window, whereas the
        // name block is saved by the click on zapri.
        w->KLavtlb->click(*w->KLavtlb->buttonByDescription("Shrani"));
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().text, "Datoteke " + disk.file("firmac.rtf") + " ni mogoče zapisati: " + reason(c.disk, disk))
            << prompts.last().text.toStdString();
        EXPECT_EQ(bytes(disk.file("firmac.rtf")), old);
        w->cancel();
        w.reset();
    }
}

} // namespace
