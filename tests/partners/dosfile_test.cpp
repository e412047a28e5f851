// The exchange file for the DOS program: its bytes, the free file number, and a program that
// cannot be started.
#include "partnersfixture.h"

#include "core/compaction.h"
#include "core/globals.h"
#include "core/longwork.h"
#include "partners/dosfile.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

using partnertest::PartnerFirm;

TEST(DosFile, LinesInTheSevenBitAndPlainForms)
{
    PartnerFirm db;
    db.firm.sql("PARTNER.MDB",
                "INSERT INTO PARTNER (Idepa, naziv, kraj, davst, Skupina, Zavezanec, opis) VALUES"
                " ('X1','Čevljar','Šiška','SIČ1','ZAP',NULL,'prva' || char(13) || char(10) || 'druga');");
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM PARTNER WHERE Idepa='X1'"), core::connections().cnPart);
    const QByteArray bytes = partners::dosFileBytes(*rs);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 24); // 22 lines + the description's second line + the end
    EXPECT_EQ(lines[0], "X1\r");
    EXPECT_EQ(lines[1], "^evljar\r");
    EXPECT_EQ(lines[2], " \r"); // Null: one blank
    EXPECT_EQ(lines[11], "[i{ka\r");
    EXPECT_EQ(lines[12], "\r"); // plain line: Null gives an empty line
    EXPECT_EQ(lines[13], QByteArray("SI\xC8" "1\r"));
    EXPECT_EQ(lines[19], "Z\r");
    EXPECT_EQ(lines[20], "N\r");
    EXPECT_EQ(lines[21], "prva\r");
    EXPECT_EQ(lines[22], "druga\r");
    EXPECT_EQ(lines[23], "");
}

TEST(DosFile, TheSmallestFreeNumber)
{
    testsupport::TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    dir.write(QStringLiteral("DOSPA_1.TXT"), "a");
    dir.write(QStringLiteral("dospa_2.txt"), "b");
    EXPECT_EQ(partners::TEMPNAME(folder), folder + "DOSPA_3.TXT");
    QFile::remove(dir.file(QStringLiteral("DOSPA_1.TXT")));
    EXPECT_EQ(partners::TEMPNAME(folder), folder + "DOSPA_1.TXT");
}

TEST(DosFile, AProgramThatCannotRunGivesOneBoxAndTheSaveStands)
{
    PartnerFirm db;
    ui::TestPrompter prompts;
    testsupport::TempDir prog;
    QDir(prog.path()).mkpath(QStringLiteral("DOS"));
    const QString ini = prog.write(QStringLiteral("ZEV.ini"),
                                   "[PROGRAM]\r\nIZBRANO=0\r\n[POTI]\r\ndospazur=" + prog.path().toUtf8()
                                       + "/DOS/PARTN.EXE\r\n");
    core::settings().iniFile = ini;
    auto list = partnertest::openList();
    list->novVnos(false);
    partners::frmVStranke *ed = list->editor();
    ed->Naziv->setText(QStringLiteral("Šiška d.o.o."));
    ed->Skupina->setEditText(QStringLiteral("KUP"));
    prompts.answer(ui::vbOK);
    ed->Dodaj_Click();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "Napaka");
    EXPECT_TRUE(prompts.last().text.startsWith("Pri zapisu podatkov za DOS aplikacije je prišlo do napake!\r\n"));
    EXPECT_FALSE(ed->Novi);
    EXPECT_TRUE(db.codes().contains("10263"));
    EXPECT_TRUE(QFile::exists(prog.file(QStringLiteral("DOS/DOSPA_1.TXT"))));
    // The next save goes through (the row is not taken for another partner's).
    prompts.answer(ui::vbOK);
    ed->Ulica->setText(QStringLiteral("Nova 1"));
    ed->Dodaj_Click();
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().title, "Napaka");
    EXPECT_TRUE(QFile::exists(prog.file(QStringLiteral("DOS/DOSPA_2.TXT"))));
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT ulica FROM PARTNER WHERE Idepa='10263'"), QStringList{"Nova 1"});
    // Without the key nothing is written.
    prog.write(QStringLiteral("ZEV.ini"), "[PROGRAM]\r\nIZBRANO=0\r\n[POTI]\r\ndospazur=\r\n");
    ed->Dodaj_Click();
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_FALSE(QFile::exists(prog.file(QStringLiteral("DOS/DOSPA_3.TXT"))));
    ed->unload();
}

// The hand-over lets the user's clicks through while the file is written and the program
// started: it is long work then, so that a firm switch clicked meanwhile is refused in words
// naming it (and the program's end follows it), never carried out under it.
TEST(DosFile, TheHandOverIsLongWorkWhileItLetsTheUserWork)
{
    PartnerFirm db;
    ui::TestPrompter prompts;
    testsupport::TempDir prog;
    QDir(prog.path()).mkpath(QStringLiteral("DOS"));
    const QString program = prog.write(QStringLiteral("DOS/PARTN.EXE"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    core::settings().iniFile = prog.write(QStringLiteral("ZEV.ini"), "[PROGRAM]\r\nIZBRANO=0\r\n[POTI]\r\ndospazur="
                                                                       + program.toUtf8() + "\r\n");
    auto list = partnertest::openList();
    list->novVnos(false);
    partners::frmVStranke *ed = list->editor();
    ed->Naziv->setText(QStringLiteral("Šiška d.o.o."));
    ed->Skupina->setEditText(QStringLiteral("KUP"));
    // The user's click, once the file is written and the work lets events through.
    QStringList running;
    bool switched = true;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!running.isEmpty() || !QFile::exists(prog.file(QStringLiteral("DOS/DOSPA_1.TXT"))))
            return;
        running = core::longWorkRunning();
        prompts.answer(ui::vbOK);
        switched = !core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja"));
    });
    user.start();
    ed->Dodaj_Click();
    user.stop();
    EXPECT_EQ(running, QStringList{QStringLiteral("Zapis podatkov za DOS aplikacije")});
    EXPECT_FALSE(switched);
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("»Zapis podatkov za DOS aplikacije«")))
        << prompts.last().text.toStdString();
    // Nothing runs once the hand-over has ended.
    EXPECT_EQ(core::longWorkRunning(), QStringList());
    EXPECT_TRUE(db.codes().contains("10263"));
    ed->unload();
}

} // namespace
